// The sign-file utilities on a small sign file: justify twice, numbers for the blank ones
// from the shared counter (pictures too), duplicates of one ID, the refresh from the MUTCD
// codes, the deletion of one code's signs, and each refused while the file is open.
#include "signs/utilities.h"

#include "sign_fixture.h"
#include "signs/dispatchers.h"
#include "signs/signnum.h"

using namespace signtest;
using tb::ui::Answer;

namespace {

// Runs the bulk utilities on a sign file that starts with signs 100, 101 and 102, so the rows a
// test adds begin at record 4. Answers are queued before a utility is called, and the outcome is
// then read from the files themselves as well as from the messages shown. An empty result means
// that the utility refused or was declined, while a count of 0 means that it ran and found nothing
// to do. Most tests rely on that difference.
class Utilities : public SignTest {
  protected:
    std::string at(uint32_t recno, const char* field) { return stored("sign", recno, field); }
    // Reads one field down the whole table in record order. Only trailing blanks are cut, so
    // leading ones still show in a comparison. With live false, records marked deleted are listed
    // too, which tells a packed file from one with marked records.
    std::vector<std::string> column(std::string_view table, const char* field, bool live = true) {
        auto t = readTable(table);
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const auto rec = t->read(r);
            if (live && rec.deleted()) continue;
            out.push_back(tb::data::trimRight(t->get(rec, t->fieldIndex(field)).asText()));
        }
        return out;
    }
    // Sets the last number given out, so the next one assigned is one higher. The text is stored
    // as passed, leading blanks included, because they affect the width of the next number.
    void setLastSign(const std::string& n) {
        auto t = tb::frame::openIndexed(dataFile("signnum.dbf"), xb::OpenMode::Exclusive);
        xb::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("lastsign"), Value::text(n));
        t->write(1, rec);
    }
};

TEST_F(Utilities, JustifyingSignNumbers) {
    addRows("sign", {{{"SIGN_ID", right("4")}, {"SIGN_NO", "A12"}},
                     {{"SIGN_ID", right("5")}, {"SIGN_NO", ""}},
                     {{"SIGN_ID", right("6")}, {"SIGN_NO", "  B5"}}});
    prompter.then(Answer::Yes);
    // The three signs already in the file plus A12 and B5 make 5.
    EXPECT_EQ(tb::signs::rightJustifySignNumbers(*paths), 5);  // a blank one stays
    EXPECT_EQ(at(4, "sign_no"), right("A12"));
    EXPECT_EQ(at(5, "sign_no"), std::string(20, ' '));
    EXPECT_EQ(at(6, "sign_no"), right("  B5"));  // its leading blanks stay
    EXPECT_TRUE(prompter.texts().last().endsWith(tb::signs::kReindexPlease));
    EXPECT_TRUE(prompter.texts().last().startsWith("5 sign numbers"));
    // A second run changes nothing.
    prompter.then(Answer::Yes);
    // Zero, not an empty result: the utility ran, but each number already stood at the right.
    EXPECT_EQ(tb::signs::rightJustifySignNumbers(*paths), 0);
    EXPECT_EQ(at(4, "sign_no"), right("A12"));
    expectIndexesSound("sign");

    prompter.then(Answer::Yes);
    // Again 5, since the earlier run moved each of them to the right. Unlike that run, this one
    // removes the blanks before B5.
    EXPECT_EQ(tb::signs::leftJustifySignNumbers(*paths), 5);
    EXPECT_EQ(at(4, "sign_no"), tb::data::padRight("A12", 20));
    EXPECT_EQ(at(6, "sign_no"), tb::data::padRight("B5", 20));
    EXPECT_EQ(at(5, "sign_no"), std::string(20, ' '));
    expectIndexesSound("sign");

    // Declined: nothing.
    prompter.clear();
    prompter.then(Answer::No);
    // No gives an empty result, where a run without changes gives 0.
    EXPECT_FALSE(tb::signs::rightJustifySignNumbers(*paths).has_value());
    EXPECT_EQ(at(4, "sign_no"), tb::data::padRight("A12", 20));
    EXPECT_EQ(prompter.shown.front().title, "Confirmation");
    EXPECT_EQ(prompter.shown.front().icon, tb::ui::Icon::Question);
}

// Every bulk utility refuses while a form (or another workstation) has a table open.
TEST_F(Utilities, EachRefusesWhileTheSignFileIsOpen) {
    // This one open session is what the utilities must run into.
    session.open("sign", dataFile("sign.dbf"));
    const std::vector<std::string> numbers = column("sign", "sign_no");
    struct Case {
        const char* name;
        std::function<bool()> run;
        // Some utilities ask with a Yes/No question and others wait for the Y key, so each case
        // brings the kind of reply its question takes.
        tb::ui::ScriptedPrompter::Reply answer;
        QString says;
    } cases[] = {
        {"fixsign", [this] { return tb::signs::rightJustifySignNumbers(*paths).has_value(); },
         Answer::Yes, tb::signs::kSignFileInUse},
        {"leftsign", [this] { return tb::signs::leftJustifySignNumbers(*paths).has_value(); },
         Answer::Yes, tb::signs::kSignFileInUse},
        {"fixsign2", [this] { return tb::signs::removeDuplicateSigns(*paths).has_value(); },
         int(Qt::Key_Y), tb::signs::kSignFileInUse},
        {"fixsign3", [this] { return tb::signs::refreshFromCodes(*paths).has_value(); },
         int(Qt::Key_Y), tb::signs::kSignFileInUse},
        {"delsigns", [this] { return tb::signs::deleteSignsOfCode("R1-1", *paths).has_value(); },
         Answer::Yes, tb::signs::kSignFileInUseNoDelete},
    };
    make({"raw"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Each question is answered in favour of running, so the empty result below cannot come
        // from the user declining.
        prompter.then(c.answer);
        EXPECT_FALSE(c.run());
        // The session holding the table is named.
        EXPECT_TRUE(prompter.showed(c.says + "\n(open in test)"))
            << prompter.texts().join("|").toStdString();
        // The refusal must come before any write: both the numbers and the record count are as
        // they were.
        EXPECT_EQ(column("sign", "sign_no"), numbers);
        EXPECT_EQ(readTable("sign")->recordCount(), 3u);
    }
    // Once the form is closed they run, and leave nothing held.
    session.close("sign");
    prompter.then(Answer::Yes);
    EXPECT_TRUE(tb::signs::rightJustifySignNumbers(*paths).has_value());
    // An exclusive open fails while anything else holds the file, so this shows that the utility
    // let go of it.
    EXPECT_NO_THROW(session.open("sign", dataFile("sign.dbf"), xb::OpenMode::Exclusive));
}

TEST_F(Utilities, DuplicatesKeepTheFirstEntered) {
    // Records 4, 6 and 8 share ID 9. The two history rows between them have no ID at all, and must
    // not be taken for duplicates of each other.
    addRows("sign", {{{"SIGN_ID", right("9")}, {"SIGN_NO", "FIRST"}},
                     {{"SIGN_NO", "HIST1"}, {"ACTIVITY", "Y"}},
                     {{"SIGN_ID", right("9")}, {"SIGN_NO", "SECOND"}},
                     {{"SIGN_NO", "HIST2"}, {"ACTIVITY", "Y"}},
                     {{"SIGN_ID", right("9")}, {"SIGN_NO", "THIRD"}}});
    // Any key but Y does nothing.
    prompter.then(int(Qt::Key_N));
    EXPECT_FALSE(tb::signs::removeDuplicateSigns(*paths).has_value());
    // The three signs from the start and the five added here.
    EXPECT_EQ(column("sign", "sign_no").size(), 8u);

    prompter.then(int(Qt::Key_Y));
    EXPECT_EQ(tb::signs::removeDuplicateSigns(*paths), 2);
    // SECOND and THIRD go, which leaves 6 of the 8. The record entered first is kept, and both
    // history rows stay although their IDs are equally blank.
    EXPECT_EQ(column("sign", "sign_no"),
              (std::vector<std::string>{"100", "101", "102", "FIRST", "HIST1", "HIST2"}));
    EXPECT_TRUE(prompter.texts().last().endsWith(
        "DUPLICATES HAVE BEEN REMOVED FROM THE SIGN MASTER FILE. PLEASE REINDEX"));
    expectIndexesSound("sign");
}

TEST_F(Utilities, RefreshFromTheMutcdCodes) {
    make({"raw"});
    // The code fills the first 12 characters of TAGNUM and the size follows. Only the first row
    // can be refreshed: the second is not marked as a sign item, and the third has a code that is
    // not in the code file.
    addRows("raw", {{{"TAGNUM", "R1-1        30"}, {"ANOTHERI", "Y"}, {"LEGEND", "OLD"}},
                    {{"TAGNUM", "R1-1        36"}, {"ANOTHERI", "N"}, {"LEGEND", "OLD"}},
                    {{"TAGNUM", "ZZ-9        30"}, {"ANOTHERI", "Y"}, {"LEGEND", "OLD"}}});
    // Record 4 comes with its fields filled, to show which are kept and which are replaced. Record
    // 5 is a history copy with the same code, and record 6 has an unknown code.
    addRows("sign", {{{"SIGN_ID", right("4")},
                      {"LEGEND", "R1-1"},
                      {"COST", "12.50"},
                      {"SIZE", "24X24"},
                      {"BACK_COLOR", "GREEN"},
                      {"DESC", "TYPED"}},
                     {{"SIGN_NO", "H"}, {"ACTIVITY", "Y"}, {"LEGEND", "R1-1"}},
                     {{"SIGN_ID", right("5")}, {"LEGEND", "ZZ-9"}, {"DESC", "KEPT"}}});
    prompter.then(int(Qt::Key_Y));
    auto r = tb::signs::refreshFromCodes(*paths);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->items, 1);
    EXPECT_EQ(r->signs, 3);  // sign 1, sign 4 and the history copy

    auto raw = readTable("raw");
    auto item = [&](uint32_t n, const char* f) {
        return tb::data::trimRight(raw->get(raw->read(n), raw->fieldIndex(f)).asText());
    };
    // The rows added above are the last three of the table, whatever came before them: with n
    // records they are n-2, n-1 and n.
    const uint32_t first = raw->recordCount() - 2;
    EXPECT_EQ(item(first, "legend"), "R1-1");
    EXPECT_EQ(item(first, "back_color"), "RED");
    EXPECT_EQ(item(first, "signtype"), "REGULATORY");
    EXPECT_EQ(item(first + 1, "legend"), "OLD");  // not a sign item
    EXPECT_EQ(item(first + 2, "legend"), "OLD");  // a code the file lacks

    // A cost and a size already entered survive the refresh, while the back colour, description
    // and type are taken from the code.
    EXPECT_EQ(stored("sign", 4, "cost"), "12");  // kept
    EXPECT_EQ(tb::data::trimRight(at(4, "size")), "24X24");
    EXPECT_EQ(tb::data::trimRight(at(4, "back_color")), "RED");  // replaced although filled
    EXPECT_EQ(tb::data::trimRight(at(4, "desc")), "STOP");
    EXPECT_EQ(tb::data::trimRight(at(4, "type")), "REGULATORY");
    auto sign = readTable("sign");
    EXPECT_EQ(sign->get(sign->read(1), sign->fieldIndex("cost")).asDouble(), 45.5);  // was 0
    EXPECT_EQ(tb::data::trimRight(at(5, "desc")), "STOP");  // the history copy too
    // Its code ZZ-9 is not on file, so the sign keeps what was typed and is not among the 3
    // counted.
    EXPECT_EQ(tb::data::trimRight(at(6, "desc")), "KEPT");
    EXPECT_TRUE(prompter.texts().last().endsWith(
        "THE SIGN MASTER FILE AND INVENTORY FILE HAVE BEEN UPDATED"));
}

TEST_F(Utilities, AssigningNumbersOnlyToBlankOnesFromTheSharedCounter) {
    // Two signs without a number, with a numbered history row between them. The second has an ID
    // of all nines and is still to be numbered.
    addRows("sign", {{{"SIGN_ID", right("4")}},
                     {{"SIGN_NO", "H9"}, {"ACTIVITY", "Y"}},
                     {{"SIGN_ID", std::string(20, '9')}, {"ROAD_NAME", "DRIVE BY LOG RECORD"}}});
    setLastSign("41");
    auto n = tb::signs::assignSignNumbers(*paths);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->numbered, 2);
    // The counter stood at 41, so the blank ones get 42 and 43 in file order; H9 is passed over
    // and uses up no number.
    EXPECT_EQ(column("sign", "sign_no"),
              (std::vector<std::string>{"100", "101", "102", "42", "H9", "43"}));

    // A picture record draws from the same sequence, then a sign.
    make({"signpic"});
    addRows("signpic", {{{"ROAD_NAME", "ANY"}}});
    session.open("signpic", dataFile("signpic.dbf"));
    prompter.clear();
    // Run from the picture's number field, it puts the new number both in the record and in
    // workwo, and leaves signpic selected.
    EXPECT_TRUE(tb::signs::nqxbpop().run("signpic.sign_no", ctx));
    EXPECT_EQ(session.cursor("signpic").text("sign_no"), tb::data::padRight("44", 20));
    EXPECT_EQ(vars.text("workwo"), tb::data::padRight("44", 20));
    EXPECT_EQ(session.selectedAlias(), "signpic");
    session.open("sign", dataFile("sign.dbf")).go(1);
    // Makes signpic the selected table again, so that the calls below start from a table other
    // than sign.
    session.select("signpic");
    EXPECT_EQ(tb::signs::signass(session, *paths), tb::data::padRight("45", 20));
    // Both functions draw on the one counter, so successive calls give 45 and then 46, each as
    // text filled to 20 characters.
    EXPECT_EQ(tb::signs::signass3(session, *paths), tb::data::padRight("46", 20));
}

TEST_F(Utilities, AssignFormNumbersAndCloses) {
    addRows("sign", {{{"SIGN_ID", right("4")}}});
    // Four characters wide, to test the carry into a third digit.
    setLastSign("  99");
    tb::signs::Asssigno form(ctx);
    EXPECT_EQ(form.windowTitle(), "Assign Sign Number To Sign Records ");
    form.clickOutput("Continue");
    // 99 + 1 is 100, set in the same four characters as the old value, hence the one leading
    // blank.
    EXPECT_EQ(tb::data::trimRight(at(4, "sign_no")), " 100");
    EXPECT_TRUE(prompter.texts().last().startsWith("Sign records have been updated"));
}

TEST_F(Utilities, DeletingOneCodesSigns) {
    make({"rsal"});
    addRows("rsal", {{{"SIGNNUM", right("1")}, {"TAGNUM", "R1-1 30"}}});
    // With sign 1, which has this code already, the history row makes two records to delete.
    addRows("sign", {{{"SIGN_NO", "H1"}, {"ACTIVITY", "Y"}, {"LEGEND", "R1-1"}}});
    // A blank code is refused.
    EXPECT_FALSE(tb::signs::deleteSignsOfCode("            ", *paths).has_value());
    // The refusal is the only message: a blank code never gets as far as the question.
    EXPECT_EQ(prompter.texts(), QStringList{tb::signs::kBlankCode});

    // The question gives the count and the lines that still name the signs; No keeps them.
    prompter.clear();
    prompter.then(Answer::No);
    EXPECT_FALSE(tb::signs::deleteSignsOfCode("R1-1", *paths).has_value());
    // The question is the second message, so there must be two before it is read by index.
    ASSERT_GE(prompter.texts().size(), 2);
    const QString ask = prompter.texts()[1];
    EXPECT_TRUE(ask.startsWith("2 Sign records with MUTCD Code R1-1")) << ask.toStdString();
    // The one material line set up above names sign 1; no inspection or maintenance job does.
    EXPECT_TRUE(ask.contains("1 material lines, 0 inspections and 0 maintenance jobs"));
    EXPECT_EQ(readTable("sign")->recordCount(), 4u);

    prompter.clear();
    prompter.then(Answer::Yes);
    EXPECT_EQ(tb::signs::deleteSignsOfCode("R1-1", *paths), 2);
    // The message has fixed widths: a blank, the count in 6 places, and the code filled to 12
    // characters.
    EXPECT_EQ(prompter.texts().last(), " " + QString("%1").arg(2, 6) +
                                           " Sign records with MUTCD Code R1-1        " +
                                           " have been deleted.");
    // Deleted records are asked for as well, so finding just two shows that the file was packed
    // and not only marked.
    EXPECT_EQ(column("sign", "sign_no", false), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(column("rsal", "signnum").size(), 1u);  // other tables untouched
    expectIndexesSound("sign");

    // A code no sign has still packs and says 0.
    prompter.clear();
    // No answer is queued for this call, and it still runs to the end.
    EXPECT_EQ(tb::signs::deleteSignsOfCode("ZZ-9", *paths), 0);
    EXPECT_EQ(prompter.texts().last(),
              "      0 Sign records with MUTCD Code ZZ-9         have been deleted.");

    // Kept for last, because from here on the sign file is gone from its place. A file that cannot
    // be found gives an empty result and its own message, unlike a code that no sign has.
    std::filesystem::rename(dataFile("sign.dbf"), dataFile("sign.bak"));
    prompter.clear();
    EXPECT_FALSE(tb::signs::deleteSignsOfCode("R1-1", *paths).has_value());
    EXPECT_TRUE(prompter.showed(tb::signs::kNoSignFile));
}

}  // namespace
