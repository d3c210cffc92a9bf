// Remove Duplicate Records from MUTCD File: the first stored record of each code stays.
#include "codes/fixsleg.h"

#include "codes_fixture.h"
#include "xbase/table.h"

using namespace tb::codes;

namespace {

class FixslegTest : public tbtest::CodesTest {
  protected:
    // recno:legend of every record, deleted ones marked with '*'.
    std::vector<std::string> records() {
        auto t = tb::xbase::Table::open(dataFile("sleg.dbf"), tb::xbase::OpenMode::ReadOnly);
        std::vector<std::string> v;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            tb::xbase::Record rec = t->read(r);
            v.push_back(std::string(rec.deleted() ? "*" : "") +
                        tb::data::trim(t->get(rec, t->fieldIndex("legend")).asText()));
        }
        return v;
    }
};

TEST_F(FixslegTest, KeepsTheEarliestStoredRecordOfEachCode) {
    // Stored out of code order, so the tag has to bring the runs together.
    makeSleg({{"B", "b1"},
              {"A", "a1"},
              {"C", "c1"},
              {"B", "b2"},
              {"A", "a2"},
              {"B", "b3"},
              {"b", "lower case is another code"}});
    prompter.then(int(Qt::Key_Y)).then(0);
    EXPECT_EQ(removeSlegDuplicates(*paths), 3);
    EXPECT_EQ(records(), (std::vector<std::string>{"B", "A", "C", "*B", "*A", "*B", "b"}));
    EXPECT_EQ(prompter.texts(),
              (QStringList{"Press Y to Confirm",
                           "DUPLICATES HAVE BEEN REMOVED FROM THE MUTCD FILE. PLEASE REINDEX"}));
}

TEST_F(FixslegTest, AnyKeyButYAndAFileInUseLeaveItUntouched) {
    makeSleg({{"A"}, {"A"}});
    prompter.then(int(Qt::Key_N));
    EXPECT_EQ(removeSlegDuplicates(*paths), std::nullopt);
    EXPECT_EQ(prompter.texts(), QStringList{"Press Y to Confirm"});

    // The MUTCD code form of this workstation has the file open.
    session.open("sleg", dataFile("sleg.dbf"));
    prompter.clear();
    prompter.then(int(Qt::Key_Y)).then(0);
    EXPECT_EQ(removeSlegDuplicates(*paths), std::nullopt);
    EXPECT_EQ(prompter.texts(), (QStringList{"Press Y to Confirm", kSlegInUse}));
    EXPECT_TRUE(session.isOpen("sleg"));
    session.closeAll();
    EXPECT_EQ(records(), (std::vector<std::string>{"A", "A"}));
}

TEST_F(FixslegTest, AnEmptyFileRemovesNothingAndSaysSo) {
    makeSleg({});
    prompter.then(int(Qt::Key_Y)).then(0);
    EXPECT_EQ(removeSlegDuplicates(*paths), 0);
    EXPECT_TRUE(
        prompter.showed("DUPLICATES HAVE BEEN REMOVED FROM THE MUTCD FILE. PLEASE REINDEX"));
}

}  // namespace
