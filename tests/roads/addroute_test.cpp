// Add Missing Roads: one section per road name, route and township of the signs that the
// road master file lacks.
#include "roads/addroute.h"

#include "data/session.h"
#include "roads_fixture.h"

using tb::data::trim;

namespace {

// Fills the sign table, runs addMissingRoads with a scripted key press, and reads the road master
// file back as one string per record.
class AddrouteTest : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        make({"sign"});
    }
    // {sign_id, road_name, route_no, unit, loccode, subdiv}
    void signs(const std::vector<std::vector<const char*>>& rows) {
        // Values pair with these names by position. A shorter row leaves its last fields unset; a
        // row may not have more than six values.
        static const char* fields[] = {"sign_id", "road_name", "route_no",
                                       "unit",    "loccode",   "subdiv"};
        std::vector<tbtest::Row> v;
        for (const auto& r : rows) {
            v.emplace_back();
            for (size_t i = 0; i < r.size(); ++i) v.back().push_back({fields[i], r[i]});
        }
        addRows("sign", v);
    }
    // roadname|route|twp|loccode|subdiv|notes|recnum of each section, in record order.
    std::vector<std::string> sections() {
        // A separate session reads the file, so the fixture's own session keeps its open tables as
        // they are.
        tb::data::Session s("look");
        std::vector<std::string> v;
        s.open("r", dataFile("rdmast.dbf")).scan([&](tb::data::Cursor& c) {
            v.push_back(trim(c.text("roadname")) + "|" + trim(c.text("route")) + "|" +
                        trim(c.text("twp")) + "|" + trim(c.text("loccode")) + "|" +
                        trim(c.text("subdiv")) + "|" + trim(c.text("notes")) + "|" +
                        std::to_string(int(c.number("recnum").toDouble())));
            return true;
        });
        return v;
    }
    // Clearing first means texts() afterwards holds this run's prompts alone. The result is empty
    // when the run was refused or not confirmed.
    std::optional<tb::roads::AddedRoads> run(int key = Qt::Key_Y) {
        prompter.clear();
        prompter.then(key);
        return tb::roads::addMissingRoads(*paths);
    }
    const std::string note = tb::roads::kCreatedForSign;
};

// Sign 4 finds ELM ST/5/ABC already there, though its loccode differs, and adds nothing. Signs 1
// and 2 share a section, and sign 1 supplies SEC-A and SOUTH although it is stored second. Main St
// differs from MAIN ST in case and gets its own section. The two signs with a blank road, route
// and township also share one, filled from the blank sign_id. That makes 3 additions.
TEST_F(AddrouteTest, AddsEachMissingCombinationOnceFromTheFirstSignInSignIdOrder) {
    addRows("rdmast", {{{"roadname", txt("ELM ST")},
                        {"route", txt("5")},
                        {"twp", txt("ABC")},
                        {"loccode", txt("OLD")}}});
    signs({{"   2", "MAIN ST", "12", "ABC", "SEC-B", "NORTH"},
           {"   1", "MAIN ST", "12", "ABC", "SEC-A", "SOUTH"},
           {"   3", "Main St", "12", "ABC", "SEC-C", ""},
           {"   4", "ELM ST", "5", "ABC", "NEW", ""},
           {"", "", "", "", "HIST", "BLANK"},  // a history copy comes first
           {"   5", "", "", "", "LATER", ""}});
    auto r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->added, 3);
    // The existing ELM ST record stays first with its OLD loccode and no note; the new ones follow
    // in sign_id order.
    EXPECT_EQ(sections(), (std::vector<std::string>{
                              "ELM ST|5|ABC|OLD||"
                              "|0",
                              "|||HIST|BLANK|" + note + "|0",
                              "MAIN ST|12|ABC|SEC-A|SOUTH|" + note + "|0",
                              "Main St|12|ABC|SEC-C||" + note + "|0",
                          }));
    EXPECT_EQ(prompter.texts(),
              (QStringList{"Press Y to Confirm",
                           "3 RECORDS HAVE BEEN ADDED TO THE ROAD MASTER FILE - PLEASE REINDEX"}));
    expectIndexesSound("rdmast");

    // A second run finds every section.
    r = run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->added, 0);
    EXPECT_EQ(prompter.texts().last(),
              "0 RECORDS HAVE BEEN ADDED TO THE ROAD MASTER FILE - PLEASE REINDEX");
    // One existing section plus the three from the first run; the blank combination is found again
    // too.
    EXPECT_EQ(sections().size(), 4u);
}

// The subdivision has 40 characters: 26 letters, 10 digits and WXYZ. The record keeps the first
// 30, up to the digit 3, while the message gives the section's key with the full text.
TEST_F(AddrouteTest, ASubdivisionTooLongForTheSectionIsReportedNotSilentlyCut) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ";
    signs({{"1", "OAK RD", "7", "XY", "S1", forty.c_str()}});
    auto r = run();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->cut.size(), 1u);
    EXPECT_EQ(sections().front(), "OAK RD|7|XY|S1|" + forty.substr(0, 30) + "|" + note + "|0");
    const QString last = prompter.texts().last();
    EXPECT_TRUE(
        last.startsWith("1 RECORDS HAVE BEEN ADDED TO THE ROAD MASTER FILE - PLEASE "
                        "REINDEX\nSubdivision cut to 30 characters"))
        << last.toStdString();
    EXPECT_TRUE(last.contains(QString::fromStdString("OAK RD/7/XY: " + forty)));
}

// Escape ends the run after the confirmation prompt. In the second half Y is pressed, but the open
// table refuses the run.
TEST_F(AddrouteTest, NothingChangesWithoutYOrWhileATableIsOpenElsewhere) {
    signs({{"1", "OAK RD", "7", "XY", "S1", ""}});
    EXPECT_FALSE(run(Qt::Key_Escape));
    EXPECT_EQ(prompter.texts(), QStringList{"Press Y to Confirm"});

    // A road form of this workstation has the road master file open: it stays open.
    session.open("rdmast", dataFile("rdmast.dbf"));
    EXPECT_FALSE(run());
    EXPECT_EQ(prompter.texts().last(), "Road Master List in Use-Can Not Add Missing Roads");
    EXPECT_TRUE(session.isOpen("rdmast"));
    // Closes the fixture's copy before sections() opens the same file in its own session.
    session.closeAll();
    EXPECT_TRUE(sections().empty());
}

}  // namespace
