// The counters: sign IDs and sign numbers from `signnum`, maintenance IDs from `maintnum`
// and invoice numbers from `nextinv`. One next-number table and one incnum table run
// through every counter of their rule; a held lock hands out nothing; four processes
// draw at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>

#include "data/paths.h"
#include "data/session.h"
#include "data/value.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"
#include "items/nextinv.h"
#include "signs/signnum.h"
#include "support/child_process.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "ui/scripted_prompter.h"
#include "upkeep/tables.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
namespace xb = tb::xbase;
using tb::data::Value;
using tb::testing::ForeignHolder;
using tb::testing::TempInstall;

using tbtest::right;
std::string pad(const std::string& s, size_t n) { return tb::data::padRight(s, n); }

// Opens the table afresh for each call, so the answer is what the file holds. Record 1 must exist,
// and its text comes back with the blanks, since alignment is compared too.
std::string stored(const fs::path& file, const char* field) {
    auto t = xb::Table::open(file, xb::OpenMode::ReadOnly);
    return t->get(t->read(1), t->fieldIndex(field)).asText();
}
// Reads record 1 first and writes the whole of it back, so the other fields survive: `nextnum` and
// `lastsign` share a record of signnum. The exclusive handle closes on return, before a draw needs
// the file.
void store(const fs::path& file, const char* field, const std::string& text) {
    auto t = xb::Table::open(file, xb::OpenMode::Exclusive);
    xb::Record rec = t->read(1);
    t->set(rec, t->fieldIndex(field), Value::text(text));
    t->write(1, rec);
}

// Gives a test its own installation with one record in each table it draws from or writes to. The
// aliases sign and sign2 stand on the same record of sign.dbf. Tests set the counters with store
// and read them back with stored, past the session.
class Counters : public ::testing::Test {
  public:
    void SetUp() override {
        // No record is appended to signnum and maintnum here, though store reads record 1 of both,
        // so createShippedTable has to deliver one.
        for (const char* name : {"signnum", "maintnum", "sign"})
            tb::frame::createShippedTable(*tb::frame::findTable(name), in.data);
        tb::frame::createShippedTable(*tb::frame::findTable("nextinv"), in.data);
        {
            auto t = xb::Table::open(nextinv(), xb::OpenMode::Exclusive);
            t->append(t->blankRecord());
        }
        // The 15 characters are one fewer than the 16 of the `assinv` counter; the test of the
        // invoice targets relies on that.
        auto head = xb::Table::create(in.data / "rm3head.dbf", {xb::field("INVOICE", 'C', 15)});
        head->append(head->blankRecord());
        head->close();
        // Through its index, so the tags hold the record as well.
        auto sign = tb::frame::openIndexed(in.data / "sign.dbf", xb::OpenMode::Exclusive);
        sign->append(sign->blankRecord());
        sign->close();
        session.open("sign", in.data / "sign.dbf").goTop();
        session.open("sign2", in.data / "sign.dbf").goTop();
        session.open("rm3head", in.data / "rm3head.dbf").goTop();
    }
    void TearDown() override { session.closeAll(); }
    fs::path signnum() const { return in.data / "signnum.dbf"; }
    fs::path maintnum() const { return in.data / "maintnum.dbf"; }
    fs::path nextinv() const { return in.data / "nextinv.dbf"; }

    // Declared before the session and so destroyed after it: the installation outlives the cursors
    // open in it.
    TempInstall in;
    tb::data::Session session{"counters"};
    tb::ui::ScriptedPrompter prompter;
};

// A next-number counter: its file and field, the program, and where the number lands.
struct NextCounter {
    const char* what;
    std::function<fs::path(const Counters&)> file;
    std::function<std::optional<std::string>(Counters&)> draw;
    std::function<std::string(Counters&)> written;  // empty: the result itself
};

TEST_F(Counters, NextNumberRuleThroughEveryCounter) {
    struct Case {
        std::string stored;
        std::optional<std::string> use, after;  // nullopt: refused, counter unchanged
    };
    const std::string pad17(17, ' ');
    // The stored number is handed out as it stands and the counter moves on by one, right-aligned
    // in 20 characters: 17 blanks and "101" come out, 17 blanks and "102" stay behind. A blank
    // field or "12B" gives no number and keeps its text.
    const std::vector<Case> cases = {
        {pad17 + "101", pad17 + "101", pad17 + "102"},
        {right("41"), right("41"), right("42")},
        {pad("41", 20), pad("41", 20), right("42")},  // left-aligned: used as stored
        {std::string(20, ' '), std::nullopt, std::nullopt},
        {right("12B"), std::nullopt, std::nullopt},
    };
    // getsnum and getsnum2 draw from the same field and differ in the alias they write.
    // takeMaintNumber writes no record, so its result alone is checked.
    const std::vector<NextCounter> counters = {
        {"getsnum", [](const Counters& c) { return c.signnum(); },
         [](Counters& c) { return tb::signs::getsnum(c.session, *c.in.paths); },
         [](Counters& c) { return c.session.cursor("sign").text("sign_id"); }},
        {"getsnum2", [](const Counters& c) { return c.signnum(); },
         [](Counters& c) { return tb::signs::getsnum2(c.session, *c.in.paths); },
         [](Counters& c) { return c.session.cursor("sign2").text("sign_id"); }},
        {"maintenance", [](const Counters& c) { return c.maintnum(); },
         [](Counters& c) { return tb::upkeep::takeMaintNumber(*c.in.paths, &tb::ui::prompts()); },
         nullptr},
    };
    for (const NextCounter& k : counters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.what) + " \"" + c.stored + "\"");
            store(k.file(*this), "nextnum", c.stored);
            // Blanked so that a number from the case before cannot pass for this one's, and so
            // that 20 blanks after a refusal show nothing was written.
            for (const char* a : {"sign", "sign2"})
                session.cursor(a).replace("sign_id", Value::text(""));
            prompter.clear();
            const auto n = k.draw(*this);
            EXPECT_EQ(n, c.use);
            EXPECT_EQ(stored(k.file(*this), "nextnum"), c.after ? *c.after : c.stored);
            if (k.written) {
                EXPECT_EQ(k.written(*this), c.use ? *c.use : std::string(20, ' '));
            }
            EXPECT_EQ(prompter.texts().size(), c.use ? 0 : 1) << "a refusal says why";
            // ... and where to correct it: the counter's file and field.
            if (!c.use) {
                // value(0) gives an empty string when no message came, so the check fails without
                // reading past the list.
                EXPECT_TRUE(prompter.texts().value(0).endsWith(QString::fromStdString(
                    "\nCorrect the field NEXTNUM of the file " + k.file(*this).string())))
                    << prompter.texts().value(0).toStdString();
            }
        }
    }
    // getsnum2 goes first: getsnum moves the selection to sign and would hide whether getsnum2 had
    // kept it.
    session.select("rm3head");
    // The last case of getsnum2 left "12B" in the counter, which would be refused; 5 lets both
    // draws go through, the second with 6.
    store(signnum(), "nextnum", right("5"));
    tb::signs::getsnum2(session, *in.paths);
    EXPECT_EQ(session.selectedAlias(), "rm3head") << "getsnum2 keeps the caller's table";
    tb::signs::getsnum(session, *in.paths);
    EXPECT_EQ(session.selectedAlias(), "sign");
}

// Here the field holds the last number given, and a draw hands out the one after it. The counter
// and the field that receives the number have separate widths because they can differ: 16 and 15
// for invoices.
struct IncCounter {
    const char* what;
    std::function<fs::path(const Counters&)> file;
    const char* field;
    size_t width;
    std::function<std::optional<std::string>(Counters&)> draw;
    std::function<std::string(Counters&)> written;
    size_t writtenWidth;
};

TEST_F(Counters, IncnumRuleThroughEveryCounter) {
    struct Case {
        std::string last;
        std::optional<std::string> next;  // nullopt: refused, nothing changes
    };
    // A number grows within the width it was stored in: "0099" becomes "0100", and "  99" becomes
    // " 100" by using up a blank. "99" has no place for a third digit and is refused, as is "-4".
    // "A12" is no number, so the count starts again at 1 in three digits.
    const std::vector<Case> cases = {
        {"0099", "0100"}, {"  99", " 100"},     {"  0100", "  0101"}, {"123", "124"},
        {"A12", "001"},   {"99", std::nullopt}, {"-4", std::nullopt},
    };
    tb::data::Variables vars;
    const std::vector<IncCounter> counters = {
        {"signass", [](const Counters& c) { return c.signnum(); }, "lastsign", 20,
         [](Counters& c) { return tb::signs::signass(c.session, *c.in.paths); },
         [](Counters& c) { return c.session.cursor("sign").text("sign_no"); }, 20},
        {"signass2", [](const Counters& c) { return c.signnum(); }, "lastsign", 20,
         [](Counters& c) { return tb::signs::signass2(c.session, *c.in.paths); },
         [](Counters& c) { return c.session.cursor("sign2").text("sign_no"); }, 20},
        {"invnoass", [](const Counters& c) { return c.nextinv(); }, "assinv", 16,
         [&](Counters& c) {
             auto n = tb::items::invnoass(c.session, vars, *c.in.paths, "rm3head.invoice  ");
             // Padded to 20 because signass and signass2 return 20 characters and one comparison
             // below serves all three.
             return n ? std::optional<std::string>(pad(*n, 20)) : std::nullopt;
         },
         [](Counters& c) { return c.session.cursor("rm3head").text("invoice"); }, 15},
    };
    for (const IncCounter& k : counters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.what) + " \"" + c.last + "\"");
            store(k.file(*this), k.field, c.last);
            // Had the targets kept the number of the case before, a refusal that wrote nothing
            // could not be told from one that did.
            session.cursor("sign").replace("sign_no", Value::text("OLD"));
            session.cursor("sign2").replace("sign_no", Value::text("OLD"));
            session.cursor("rm3head").replace("invoice", Value::text("OLD"));
            prompter.clear();
            const auto n = k.draw(*this);
            EXPECT_EQ(n, c.next ? std::optional<std::string>(pad(*c.next, 20)) : std::nullopt);
            EXPECT_EQ(stored(k.file(*this), k.field), pad(c.next ? *c.next : c.last, k.width));
            EXPECT_EQ(k.written(*this), pad(c.next ? *c.next : "OLD", k.writtenWidth));
            EXPECT_EQ(prompter.texts().size(), c.next ? 0 : 1) << "a refusal says why";
        }
    }
    // invnoass runs last, and "A12" is its last case to give a number; "99" and "-4" are refused
    // after it and leave workwo alone.
    EXPECT_EQ(vars.text("workwo"), "001") << "the last number handed out stays in workwo";
}

// A last sign number without a next one in its width names the box a user corrects it
// in; the demo's counter, as wide as the demo's right-aligned sign numbers, goes past 9.
TEST_F(Counters, ALastSignNumberWithoutANextOneSaysWhereToCorrectIt) {
    const QString correction = "\nCorrect \"Last Sign Number\" in System Variables (System menu)";
    // Nothing stands before the digits of "9" and "99", so 10 and 100 do not fit in their width.
    for (const char* last : {"9", "99", "-4"}) {
        SCOPED_TRACE(last);
        store(signnum(), "lastsign", last);
        prompter.clear();
        EXPECT_EQ(tb::signs::signass(session, *in.paths), std::nullopt);
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("LASTSIGN of SIGNNUM (\"%1\") has no next number - "
                                             "no number assigned")
                                  .arg(QString::fromLatin1(last)) +
                              correction});
        EXPECT_EQ(stored(signnum(), "lastsign"), pad(last, 20));
    }
    const auto demo = tb::signs::signnumTable().demo;
    ASSERT_TRUE(demo && demo->size() == 1u);
    // Should the demo row lack LASTSIGN, the "-4" of the loop above would stay in the counter and
    // the draws below would be refused.
    for (const auto& [field, text] : demo->front())
        if (field == "LASTSIGN") store(signnum(), "lastsign", text);
    prompter.clear();
    // The step from 9 to 10 matters most: it uses up a leading blank, which the bare "9" above did
    // not have.
    for (int n = 4; n <= 12; ++n)
        EXPECT_EQ(tb::signs::signass(session, *in.paths), right(std::to_string(n)));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(Counters, InvoiceTargetsByName) {
    tb::data::Variables vars;
    // The counter carries on from here: 008 and 009, then 010 to 012 in the loop, until it is set
    // anew for the long number.
    store(nextinv(), "assinv", "007");
    // This target puts the number into the variable `batchno`, padded to 16 characters, while the
    // result comes back without the blanks.
    EXPECT_EQ(tb::items::invnoass(session, vars, *in.paths, "batch_whatever"), "008");
    EXPECT_EQ(vars.text("batchno"), pad("008", 16));
    EXPECT_EQ(tb::items::invnoass(session, vars, *in.paths, "nothing.here"), "009")
        << "an unknown target still advances the counter";
    EXPECT_EQ(stored(nextinv(), "assinv"), pad("009", 16));
    // Bound names match exactly: another letter case or a leading blank is no target.
    session.cursor("rm3head").replace("invoice", Value::text("OLD"));
    for (const char* other : {"RM3HEAD.INVOICE", " rm3head.invoice", "Batch1"})
        EXPECT_TRUE(tb::items::invnoass(session, vars, *in.paths, other).has_value()) << other;
    EXPECT_EQ(tb::data::trimRight(session.cursor("rm3head").text("invoice")), "OLD");
    EXPECT_EQ(vars.text("batchno"), pad("008", 16));
    store(nextinv(), "assinv", " 999999999999999");  // grows into its leading blank: 16 digits
    // 15 nines and one make a 1 with 15 zeros. The result has the 16 digits, but the field has
    // room for 15, so it loses the last zero.
    EXPECT_EQ(tb::items::invnoass(session, vars, *in.paths, "rm3head.invoice"), "1000000000000000");
    EXPECT_EQ(session.cursor("rm3head").text("invoice"), "100000000000000") << "its first 15";
    fs::remove(nextinv());
    prompter.clear();
    EXPECT_EQ(tb::items::invnoass(session, vars, *in.paths, "rm3head.invoice"), std::nullopt);
    EXPECT_TRUE(prompter.texts().isEmpty()) << "no counter table: nothing happens, nothing said";
}

TEST_F(Counters, AHeldCounterRecordHandsOutNothing) {
    struct Held {
        fs::path file;
        const char* field;
        std::function<std::optional<std::string>()> draw;
        const char* message;
    };
    tb::data::Variables vars;
    // `nextnum` and `lastsign` sit in the same record, so one lock stops both, but each draw
    // reports it with its own message.
    const std::vector<Held> all = {
        {signnum(), "nextnum", [&] { return tb::signs::getsnum(session, *in.paths); },
         tb::signs::kSignIdLocked},
        {signnum(), "lastsign", [&] { return tb::signs::signass(session, *in.paths); },
         tb::signs::kSignNumberLocked},
        {maintnum(), "nextnum",
         [&] { return tb::upkeep::takeMaintNumber(*in.paths, &tb::ui::prompts()); },
         tb::upkeep::kMaintNumberLocked},
        {nextinv(), "assinv",
         [&] { return tb::items::invnoass(session, vars, *in.paths, "rm3head.invoice"); },
         tb::items::kInvoiceNumberLocked},
    };
    for (const Held& h : all) {
        SCOPED_TRACE(h.message);
        // A number that could be drawn, so the lock is the one reason left to refuse.
        store(h.file, h.field, "0041");
        const std::string before = tb::testing::bytesOf(h.file);
        prompter.clear();
        {
            ForeignHolder other(h.file, 1);
            // Without the lock the draw would go through and the case would prove nothing about
            // locking.
            ASSERT_TRUE(other.holding);
            EXPECT_EQ(h.draw(), std::nullopt);
        }
        EXPECT_EQ(prompter.texts(), QStringList{h.message});
        EXPECT_EQ(tb::testing::bytesOf(h.file), before);
    }
    EXPECT_EQ(tb::data::trim(session.cursor("sign").text("sign_id")), "");
    EXPECT_EQ(tb::data::trim(session.cursor("rm3head").text("invoice")), "");
    // A refused invnoass does not even create its variable.
    EXPECT_FALSE(vars.exists("workwo"));
}

// What a draw said: the lock message means another process had the counter.
struct Said : tb::data::Prompts {
    bool question(std::string_view) override { return false; }
    // Copied, because the view need not outlive the call and the child reads the text after the
    // draw has returned.
    void message(std::string_view t) override { text = t; }
    void wait(std::string_view t) override { text = t; }
    std::string text;
};

// Draws the count given from every counter of the installation at the root given, one
// line per number: its counter's letter, then the number. A held lock is tried again
// until the number comes; any other refusal ends the child.
TB_CHILD(DrawFromEveryCounter, link) {
    tb::data::Variables vars;
    TempInstall::pointAt(vars, link.arg(0));
    const tb::data::Paths paths(vars, link.arg(0));
    using Draw = std::function<std::optional<std::string>(Said*)>;
    struct Counter {
        char tag;
        const char* locked;
        Draw draw;
    };
    const Counter counters[] = {
        {'S', tb::signs::kSignIdLocked, [&](Said* p) { return tb::signs::drawSignId(paths, p); }},
        {'M', tb::upkeep::kMaintNumberLocked,
         [&](Said* p) { return tb::upkeep::takeMaintNumber(paths, p); }},
        {'I', tb::items::kInvoiceNumberLocked,
         [&](Said* p) { return tb::items::drawInvoiceNumber(paths, p); }},
    };
    for (int i = 0, n = link.intArg(1); i < n; ++i) {
        for (const Counter& c : counters) {
            std::optional<std::string> got;
            // The text is cleared after each try, so a lock message from one try cannot excuse a
            // silent refusal in the next.
            for (Said said; !got; said.text.clear()) {
                got = c.draw(&said);
                // The counter's own lock message is worth another try. Another text, or none,
                // could repeat without end, so the child leaves with 3, which the parent's check
                // of the exit status catches.
                if (!got && said.text != c.locked) {
                    std::fprintf(stderr, "%c: no number: \"%s\"\n", c.tag, said.text.c_str());
                    return 3;
                }
            }
            link.write(c.tag + tb::data::trim(*got) + "\n");
        }
    }
    return 0;
}

// Four processes draw 100 numbers each from every counter at once: all distinct, and the
// counters end exactly 400 further on.
TEST_F(Counters, FourProcessesDrawDistinctNumbers) {
    constexpr int kProcs = 4, kEach = 100;
    // These two counters hold the next number, the invoice counter the last one. After 400 draws
    // the first two have gone from 1 to 401 and the invoices from 000100 to 000500.
    store(signnum(), "nextnum", right("1"));
    store(maintnum(), "nextnum", right("1"));
    store(nextinv(), "assinv", "000100");
    session.closeAll();
    std::vector<std::unique_ptr<tbtest::ChildProcess>> kids;
    // The children are all started before the first output is read; reading in this loop would run
    // them one after another.
    for (int k = 0; k < kProcs; ++k)
        kids.push_back(std::make_unique<tbtest::ChildProcess>(
            "DrawFromEveryCounter",
            std::vector<std::string>{in.root.string(), std::to_string(kEach)}));
    std::string all;
    for (auto& k : kids) {
        // Read before the wait, so a child is not waited for while its output still needs a
        // reader.
        all += k->readAll();
        EXPECT_EQ(k->wait(), 0);
    }
    std::map<char, std::set<std::string>> seen;
    size_t lines = 0;
    for (size_t at = 0; at < all.size();) {
        const size_t nl = all.find('\n', at);
        seen[all[at]].insert(all.substr(at + 1, nl - at - 1));
        at = nl + 1;
        ++lines;
    }
    // 3 counters, 4 processes and 100 numbers make 1200 lines. The sets drop duplicates, so 400
    // entries for each counter mean no number came twice.
    EXPECT_EQ(lines, size_t(3 * kProcs * kEach));
    for (char tag : {'S', 'M', 'I'}) EXPECT_EQ(seen[tag].size(), size_t(kProcs * kEach)) << tag;
    // The set is sorted as text, where "1" comes before "10" and "2".
    EXPECT_EQ(*seen['S'].begin(), "1");
    EXPECT_TRUE(seen['S'].count("400"));
    EXPECT_TRUE(seen['I'].count("000101") && seen['I'].count("000500"));
    EXPECT_EQ(stored(signnum(), "nextnum"), right("401"));
    EXPECT_EQ(stored(maintnum(), "nextnum"), right("401"));
    EXPECT_EQ(stored(nextinv(), "assinv"), pad("000500", 16));
}

}  // namespace
