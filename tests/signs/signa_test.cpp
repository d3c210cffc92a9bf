// The quick Add/Update Sign form over the caller's `sign2`: its own buffering, the code's
// defaults, the log-point rules, SAVE through the conflict-checked commit (open on
// failure) and REVERT.
#include "signs/signa.h"

#include <QDialog>

#include "data/commit.h"
#include "frame/reindex_env.h"
#include "sign_fixture.h"
#include "ui/bound_widgets.h"

using namespace signtest;
using tb::signs::Signa;

namespace {

// Opens sign.dbf under the alias `sign2` and stands on record 2 before a form is built, because
// Signa edits the caller's cursor and record. Checks of the disk therefore read record 2 as well.
class QuickForm : public SignTest {
  protected:
    void SetUp() override {
        SignTest::SetUp();
        session.open("sign2", dataFile("sign.dbf")).go(2);
    }
    tb::data::Cursor& sign2() { return session.cursor("sign2"); }
    std::string text2(const char* f) { return tb::data::trimRight(sign2().text(f)); }
};

// A known code fills cost and size only where they are zero or blank, but replaces the description
// in either case: 9.00 and 24X24 survive while TYPED becomes STOP. An unknown code, a blank code
// or a missing sleg table changes nothing and shows no message.
TEST_F(QuickForm, CodeDefaults) {
    struct Case {
        const char* code;
        const char* cost;
        const char* size;
        const char* desc;
        bool slegPresent;
        const char* wantCost;
        const char* wantSize;
        const char* wantDesc;
    } cases[] = {
        {"R1-1", "0", "", "TYPED", true, "45.50", "30X30", "STOP"},
        {"R1-1", "9", "24X24", "TYPED", true, "9.00", "24X24", "STOP"},
        {"ZZ-9", "0", "", "TYPED", true, "0.00", "", "TYPED"},
        {"", "0", "", "TYPED", true, "0.00", "", "TYPED"},
        {"R1-1", "0", "", "TYPED", false, "0.00", "", "TYPED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.slegPresent ? "" : " without sleg"));
        // Hides the table before the form is built; the rename at the end of the round puts it
        // back for whatever follows.
        if (!c.slegPresent) std::filesystem::rename(dataFile("sleg.dbf"), dataFile("sleg.bak"));
        Signa form(ctx);
        sign2().replace("legend", Value::text(c.code));
        sign2().replace("cost", Value::dbl(std::stod(c.cost)));
        sign2().replace("size", Value::text(c.size));
        sign2().replace("desc", Value::text(c.desc));
        prompter.clear();
        form.legendLeft();
        // Rescaled to two decimals so that an untouched zero compares as "0.00".
        EXPECT_EQ(sign2().number("cost").rescaled(2).toString(), c.wantCost);
        EXPECT_EQ(text2("size"), c.wantSize);
        EXPECT_EQ(text2("desc"), c.wantDesc);
        EXPECT_TRUE(prompter.shown.empty());
        // Drops the buffered edits, so the next case starts from the stored record again.
        form.revertAndClose();
        if (!c.slegPresent) std::filesystem::rename(dataFile("sleg.bak"), dataFile("sleg.dbf"));
    }
}

TEST_F(QuickForm, BuffersSign2AndRevertDiscards) {
    Signa form(ctx);
    EXPECT_EQ(sign2().buffering(), tb::data::Buffering::Table);
    EXPECT_EQ(form.windowTitle(), "SIGNA");
    EXPECT_EQ(form.box("sign2.size")->maxLength(), 10);
    // A tenth of a mile is 0.1 * 5280 = 528 feet, which logPointLeft() derives from log_point.
    sign2().replace("log_point", Value::dbl(0.1));
    form.logPointLeft();
    EXPECT_EQ(sign2().get("log_feet").asDouble(), 528);
    // Set beforehand so that the check after the revert shows the form clearing it.
    vars.setLogical("keepedit", true);
    form.revertAndClose();
    EXPECT_FALSE(vars.logical("keepedit"));
    EXPECT_FALSE(sign2().hasChanges());
    EXPECT_EQ(sign2().recno(), 2);
    // The 528 lived only in the buffer and did not reach the disk.
    EXPECT_EQ(stored("sign", 2, "log_feet"), "0");
}

TEST_F(QuickForm, SaveCommitsAndStaysOpenWhenItCannot) {
    Signa form(ctx);
    form.show();
    sign2().replace("adddesc", Value::text("QUICK"));
    {
        // Holds record 2 until the end of this block. The first save fails while it is held, and
        // the second, after the release, goes through with the same buffered text.
        tb::testing::ForeignHolder holder(dataFile("sign.dbf"), 2);
        ASSERT_TRUE(holder.holding);
        form.saveAndClose();
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromLatin1(tb::data::kFailedToUpdate) +
                                            QString::fromLatin1(tb::data::kRecordInUse)});
    EXPECT_EQ(text2("adddesc"), "QUICK");  // kept for another try
    prompter.clear();
    form.saveAndClose();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(vars.logical("keepedit"));
    EXPECT_EQ(stored("sign", 2, "adddesc"), tb::data::padRight("QUICK", 30));
}

TEST_F(QuickForm, AChangeByAnotherUserIsAskedAbout) {
    Signa form(ctx);
    form.show();
    sign2().replace("adddesc", Value::text("QUICK"));
    // Written after the form has buffered its own edit, so the save finds a stored value other
    // than the one it read. No keeps THEIRS on disk and the form open with its edit; Yes
    // overwrites it with QUICK.
    writeAsOther(dataFile("sign.dbf"), 2, "adddesc", "THEIRS");
    prompter.then(tb::ui::Answer::No);
    form.saveAndClose();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(stored("sign", 2, "adddesc"), tb::data::padRight("THEIRS", 30));
    prompter.then(tb::ui::Answer::Yes);
    form.saveAndClose();
    EXPECT_EQ(stored("sign", 2, "adddesc"), tb::data::padRight("QUICK", 30));
}

}  // namespace
