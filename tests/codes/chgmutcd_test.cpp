// Change MUTCD Code: rename and merge in the code file and the signs, the refused pairs,
// the picture copy, records held by another user, and the tables of open forms.
#include "codes/chgmutcd.h"

#include <fstream>

#include "codes_fixture.h"
#include "frame/table_registry.h"
#include "ui/bound_widgets.h"
#include "xbase/table.h"

using namespace tb::codes;
using tb::data::trim;
namespace fs = std::filesystem;

namespace {

class ChgmutcdTest : public tbtest::CodesTest {
  protected:
    void makeSigns(const std::vector<std::string>& legends) {
        std::vector<tb::frame::RowValues> rows;
        int id = 1;
        // sign_id, sign_no, activity, legend
        for (const std::string& l : legends) rows.push_back({std::to_string(id++), "", "", l});
        make(*tb::frame::findTable("sign"), rows);
    }
    // Codes of the visible records in record order.
    std::vector<std::string> codes(const char* table) {
        tb::data::Session s("look");
        std::vector<std::string> v;
        s.open("t", dataFile(std::string(table) + ".dbf")).scan([&](tb::data::Cursor& c) {
            v.push_back(trim(c.text("legend")));
            return true;
        });
        return v;
    }
    void picture(const std::string& code, const std::string& content) {
        fs::create_directories(root / "MUTCD");
        std::ofstream(root / "MUTCD" / (code + ".jpg")) << content;
    }
    std::string pictureOf(const std::string& code) {
        std::ifstream in(root / "MUTCD" / (code + ".jpg"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void change(const std::string& from, const std::string& to) {
        Chgmutcd form(ctx);
        form.context().vars->setText("bmutcd", from);
        form.context().vars->setText("emutcd", to);
        form.refreshForm();
        prompter.then(0);
        form.runChange();
    }
};

TEST_F(ChgmutcdTest, RenamesMergesAndRefusesAsTheCodesDecide) {
    struct Case {
        const char* name;
        std::string from, to;
        std::vector<std::string> sleg, signs;  // afterwards
        QString refused;
        int signsChanged = 2;
    } cases[] = {
        // R1-1 is not in the file as a To code: renamed in every record, lower case kept.
        {"rename",
         "R1-1",
         "R1-1A",
         {"R1-1A", "W1-1", "R1-1A"},
         {"R1-1A", "r1-1", "W1-1", "R1-1A"},
         {}},
        // The earliest record of the From code goes, the later one keeps it; the To record
        // stays as it was and every sign moves.
        {"merge", "R1-1", "W1-1", {"W1-1", "R1-1"}, {"W1-1", "r1-1", "W1-1", "W1-1"}, {}},
        // A code stored in lower case (picked from the list) is matched as stored.
        {"lower case",
         "r1-1",
         "R1-1A",
         {"R1-1", "W1-1", "R1-1"},
         {"R1-1", "R1-1A", "W1-1", "R1-1"},
         {},
         1},
        {"equal",
         "R1-1",
         "R1-1",
         {"R1-1", "W1-1", "R1-1"},
         {"R1-1", "r1-1", "W1-1", "R1-1"},
         kSameCodes},
        {"blank",
         "",
         "W1-1",
         {"R1-1", "W1-1", "R1-1"},
         {"R1-1", "r1-1", "W1-1", "R1-1"},
         kBlankFromCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dataFile("sleg.dbf"));
        fs::remove(dataFile("sleg.cdx"));
        fs::remove(dataFile("sign.dbf"));
        fs::remove(dataFile("sign.cdx"));
        fs::remove(dataFile("sign.fpt"));
        makeSleg({{"R1-1", "STOP"}, {"W1-1", "ARROW"}, {"R1-1", "STOP AGAIN"}});
        makeSigns({"R1-1", "r1-1", "W1-1", "R1-1"});
        prompter.clear();
        change(c.from, c.to);
        EXPECT_EQ(codes("sleg"), c.sleg);
        EXPECT_EQ(codes("sign"), c.signs);
        if (c.refused.isEmpty()) {
            ASSERT_FALSE(prompter.texts().isEmpty());
            EXPECT_TRUE(prompter.texts().last().startsWith(QString::fromStdString(
                "MUTCD Code " + tb::data::padRight(c.from, 12) + " has been changed to " +
                tb::data::padRight(c.to, 12) + "\n" + std::to_string(c.signsChanged) +
                " sign records changed")))
                << prompter.texts().last().toStdString();
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{c.refused});
        }
    }
}

TEST_F(ChgmutcdTest, ShowsTheStepsAndCopiesThePictureOnlyWhenTheNewCodeHasNone) {
    makeSleg({{"R1-1", "STOP"}, {"W1-1", "ARROW"}});
    makeSigns({"R1-1"});
    picture("R1-1", "stop");
    picture("W1-1", "arrow");
    change("R1-1", "R2-1");
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{"\tChecking for new MUTCD code in MUTCD File", "Updating Sign Master File",
                     "MUTCD Code R1-1         has been changed to R2-1        \n"
                     "1 sign records changed"}));
    EXPECT_EQ(pictureOf("R2-1"), "stop");
    EXPECT_EQ(pictureOf("R1-1"), "stop");
    change("R2-1", "W1-1");  // W1-1 has a picture of its own
    EXPECT_EQ(pictureOf("W1-1"), "arrow");
    // A code that names a file outside MUTCD copies nothing there.
    std::ofstream(root / "OUTSIDE.jpg") << "x";
    change("../outside", "X1");
    EXPECT_FALSE(fs::exists(root / "MUTCD" / "X1.jpg"));
}

// The closing message tells what happened: a code that stands nowhere was not changed.
TEST_F(ChgmutcdTest, MissingTablesAreSkippedAndTheMessageStillShown) {
    change("R1-1", "R2-1");
    EXPECT_EQ(prompter.texts(),
              (QStringList{"Updating Sign Master File",
                           "MUTCD Code R1-1         was not found: nothing has been changed"}));
    makeSleg({{"W1-1", "ARROW"}});
    makeSigns({"r1-1"});
    prompter.clear();
    change("R1-1", "R2-1");
    EXPECT_EQ(prompter.texts().last(),
              "MUTCD Code R1-1         was not found: nothing has been changed");
    EXPECT_EQ(codes("sign"), std::vector<std::string>{"r1-1"});
}

TEST_F(ChgmutcdTest, SignsHeldElsewhereKeepTheirCodeAndAreNamedFormsStayOpen) {
    makeSleg({{"R1-1", "STOP"}});
    makeSigns({"R1-1", "R1-1", "R1-1"});
    // An entry form of this workstation has both tables open.
    session.open("sleg", dataFile("sleg.dbf"));
    session.open("sign", dataFile("sign.dbf"));
    // Another workstation holds the second sign.
    auto other = tb::xbase::Table::open(dataFile("sign.dbf"), tb::xbase::OpenMode::Shared);
    ASSERT_TRUE(other->lockRecord(2));
    change("R1-1", "R9-9");
    other.reset();
    EXPECT_EQ(codes("sign"), (std::vector<std::string>{"R9-9", "R1-1", "R9-9"}));
    EXPECT_EQ(codes("sleg"), (std::vector<std::string>{"R9-9"}));
    const QString last = prompter.texts().last();
    EXPECT_TRUE(last.contains("\n2 sign records changed")) << last.toStdString();
    EXPECT_TRUE(last.contains("Signs in use by another user, not changed: 2"))
        << last.toStdString();
    EXPECT_TRUE(session.isOpen("sleg"));
    EXPECT_TRUE(session.isOpen("sign"));
    EXPECT_EQ(session.selectedAlias(), "sign");
}

TEST_F(ChgmutcdTest, F5OnACodeBoxPicksIntoItsVariable) {
    makeSleg({{"R1-1", "STOP"}, {"W1-1", "ARROW"}});
    Chgmutcd form(ctx);
    tb::data::Variables& formVars = *form.context().vars;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* to = form.findChild<tb::ui::TextBox*>("emutcd");
    to->setFocus();
    tbtest::whenPickerShown([](tb::ui::Picker& p) { tbtest::pickRow(p, 1); });
    EXPECT_TRUE(form.popupKey(Qt::Key_F5));
    EXPECT_EQ(trim(formVars.text("emutcd")), "W1-1");
    EXPECT_EQ(to->text().trimmed(), "W1-1");
    form.reject();
    EXPECT_FALSE(formVars.exists("emutcd"));
}

}  // namespace
