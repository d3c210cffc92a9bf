// The road and township dispatchers: which picker each name reaches, the messages for
// names without a case and for missing sibling tables, and the caller's selected table.
#include "pick_fixture.h"
#include "roads/dispatchers.h"
#include "ui/grid.h"
#include "ui/picker.h"

using namespace tb::roads;
using roadtest::RoadTest;

namespace {

const QString kNo = tb::ui::kNoPopup;

// Swaps the picker registry's runner for one that only records, so a dispatcher call yields a name
// instead of a window. `reach` folds each outcome, picker or message, into one string that the
// case table can compare.
class Dispatch : public RoadTest {
  protected:
    void SetUp() override {
        RoadTest::SetUp();
        // Copied before anything is replaced, so TearDown can put the registry back and a test can
        // return to the real pickers midway.
        saved = tb::ui::pickers();
        // The other subsystems' pickers, as they will register them.
        for (const char* n : {"getemp", "getwork", "getcity"})
            tb::ui::pickers().replace(QString::fromLatin1(n), [](const tb::ui::DataContext&) {
                // An empty descriptor is enough, because the runner below ignores that argument.
                return tb::ui::PickerDescriptor{};
            });
        // The runner captures the fixture, so it must not stay registered after the test; TearDown
        // overwrites the registry for that reason.
        tb::ui::pickers().setRunner([this](const QString& name, const tb::ui::PickerDescriptor&,
                                           const QString& popfield, const tb::ui::DataContext&) {
            // The picker reads the target's name from popfield.
            opened = name + u' ' + tb::ui::toQ(vars.text("popfield"));
            // Everything after the first blank is the target's name, so this checks that the
            // variable and the argument agree.
            EXPECT_EQ(opened.section(u' ', 1), popfield);
            return false;
        });
    }
    void TearDown() override {
        tb::ui::pickers() = saved;
        RoadTest::TearDown();
    }
    // The picker opened, or the message shown.
    QString reach(const tb::ui::Dispatcher& d, const QString& name) {
        // Both records are cleared, otherwise the previous case's picker or message could answer
        // for this one.
        opened.clear();
        prompter.clear();
        d.run(name, ctx);
        // A picker wins over a message. With neither, value(0) gives an empty string, so a silent
        // dispatcher fails the comparison.
        if (!opened.isEmpty()) return opened.section(u' ', 0, 0);
        return prompter.texts().value(0);
    }
    tb::ui::PickerRegistry saved;
    QString opened;
};

// The same name can end differently by dispatcher: "routeb2" gets the message from poproad() but
// opens getroute through poproadr(). Matching is case sensitive, as "RDMAST.TWP" shows.
TEST_F(Dispatch, EachNameReachesItsPickerOrTheMessage) {
    struct Case {
        const tb::ui::Dispatcher& d;
        const char* name;
        QString want;
    } cases[] = {
        {poproad(), "rdmast.twp", "gettwp"},
        {poproad(), "rdmast.snroute", "getsnrte"},
        {poproad(), "rdmast.route", "getroute"},
        {poproad(), "rdmast.roadname", "getroad"},
        {poproad(), "rdmast.loccode", "getrdsec"},
        {poproad(), "rdmast.subdiv", "getsubd"},
        {poproad(), "rdmast.inspector", "getemp"},
        {poproad(), "rdmast.class", "getclass"},
        {poproad(), "rdmast.type", "gettype"},
        {poproad(), "rdhist.inspector", "getemp"},
        {poproad(), "rdhist.project", "Gravelmoor Work Order File not found"},
        {poproad(), "rdmast.length", kNo},
        {poproad(), "rdmast.notes", kNo},
        {poproad(), "RDMAST.TWP", kNo},
        {poproad(), "", kNo},
        {poproad(), "routeb2", kNo},
        // The road report and browse ranges.
        {poproadr(), "roadnameb2", "getroad"},
        {poproadr(), "roadnamee2", "getroad"},
        {poproadr(), "routeb2", "getroute"},
        {poproadr(), "unite2", "gettwp"},
        {poproadr(), "loccodb2", "getrdsec"},
        {poproadr(), "loccode2", "getrdsec"},
        {poproadr(), "classb2", "getclass"},
        {poproadr(), "srouteb2", "getsnrte"},  // before the route stems
        {poproadr(), "sroutee2", "getsnrte"},
        {poproadr(), "brdname7", "getroad"},
        {poproadr(), "eroute7", "getroute"},
        {poproadr(), "btwp7", "gettwp"},
        {poproadr(), "eloc7", "getrdsec"},
        {poproadr(), "bsnroute7", "getsnrte"},
        {poproadr(), "typeb2", kNo},
        {poproadr(), "dateb2", kNo},
        {poproadr(), "rdmast.twp", kNo},
        // The township screens.
        {poptown(), "town.city", "Mail Routes File not found"},
        {poptown(), "town.unit", kNo},
        {poptown(), "unitb3", "gettwp"},
        {poptown(), "unite3", "gettwp"},
        {poptown(), "xunit", "gettwp"},
        {poptown(), "town.tname", kNo},
    };
    for (const Case& c : cases) EXPECT_EQ(reach(c.d, c.name), c.want) << c.name;

    // With the sibling tables in the data folder their pickers open.
    roadtest::makeTable(data("PROJECT.DBF"), {"project"});
    roadtest::makeTable(data("mail.dbf"), {"city"});
    // Both names gave a "not found" message in the table above; only the presence of the files has
    // changed since.
    EXPECT_EQ(reach(poproad(), "rdhist.project"), "getwork");
    EXPECT_EQ(reach(poptown(), "town.city"), "getcity");
}

TEST_F(Dispatch, CallersTableIsSelectedAgainAfterARealPicker) {
    // Brings back the real pickers and runner, so the call below opens a window.
    tb::ui::pickers() = saved;
    session.open("rdhist", data("rdhist.dbf"));
    session.open("rdmast", data("rdmast.dbf"));
    session.select("rdhist");
    // Arranged before run(), which does not return until the picker is closed. Escape leaves
    // without a choice, yet run() still reports true.
    roadtest::whenPicker([](tb::ui::Picker& p) { QTest::keyClick(p.list(), Qt::Key_Escape); });
    EXPECT_TRUE(poproad().run("rdmast.twp", ctx));
    EXPECT_EQ(session.selectedAlias(), "rdhist");
    // The table the township picker works on and the popfield variable must both be gone
    // afterwards.
    EXPECT_FALSE(session.isOpen("towns"));
    EXPECT_FALSE(vars.exists("popfield"));
}

}  // namespace
