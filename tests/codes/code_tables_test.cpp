// The eleven code tables as one definition each: the entry form's caption, title and
// navigation order, F5 on its fields, and the reindex program.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "codes/code_form.h"
#include "codes/code_rules.h"
#include "codes/listings.h"
#include "codes/tables.h"
#include "codes_fixture.h"
#include "frame/menu_targets.h"
#include "frame/reindex_env.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "xbase/compound_index.h"

using namespace tb::codes;
using tb::ui::kNoPopup;

namespace {

struct Expected {
    const char* table;
    const char* caption;
    const char* title;
    const char* tag;
    // True when the form steps through the rows in the tag's order, false when it follows the
    // order in which they were entered. With B, C, A entered, true gives A, B, C and false gives
    // B, C, A.
    bool tagOrder;
};

const Expected kTables[] = {
    {"tabcause", "TABCAUSE", "Repair Reason Table File", "cause", true},
    {"tabpwork", "TABPWORK", "Post Work Table File", "postwork", true},
    {"tabswork", "TABSWORK", "Sign Work Table File", "signwork", true},
    {"tabstype", "TABSTYPE", "Sign TYPE Table File", "type", false},
    {"tabmattp", "TABMATTP", "Material Type Table File", "mattype", false},
    {"tabcolor", "TABCOLOR", "Color Table File", "color", false},
    {"tabsuptp", "TABSUPTP", "Support Type Table File", "support", false},
    {"tabmanuf", "TABMANUF", "Sheeting Table File", "manuf", false},
    {"tabmntre", "TABMNTRE", "Maintenance Responsibility Table File", "owner", false},
    {"tabclass", "TABCLASS", "Sign Classification Table File", "sign_class", false},
    {"tabsize", "TABSIZE", "Size Table File", "size", true},
};

class CodeTableTest : public tbtest::CodesTest, public ::testing::WithParamInterface<Expected> {
  protected:
    const CodeTable& def() const { return *findCodeTable(GetParam().table); }
    // Values entered as B, C, A; a second "B" and a blank may stand beside them.
    void makeTable(std::vector<tb::frame::RowValues> rows = {{"B"}, {"C"}, {"A"}}) {
        make(codeTableDef(def()), std::move(rows));
    }
    std::string valueOf(tb::data::Cursor& c) const { return tb::data::trim(c.text(def().field)); }
};

TEST_P(CodeTableTest, FormShowsItsCaptionsAndNavigatesInItsOrder) {
    makeTable();
    tb::ui::CodeForm form(codeFormSetup(def()), ctx);
    ASSERT_TRUE(form.openTables());
    EXPECT_EQ(form.windowTitle(), GetParam().caption);
    EXPECT_EQ(form.Label1->text(), GetParam().title);
    std::vector<std::string> seen;
    tb::data::Cursor* c = form.mainCursor();
    ASSERT_NE(c, nullptr);
    // The starting row is recorded before the loop, because the first NEXT already moves off it.
    seen.push_back(valueOf(*c));
    // Stops when the button refuses to move or when the move ends past the last row; the eof test
    // comes after the step so that no value is read there.
    while (form.txtbtns1->Navigate(QStringLiteral("NEXT")) && !c->eof())
        seen.push_back(valueOf(*c));
    std::vector<std::string> want = GetParam().tagOrder ? std::vector<std::string>{"A", "B", "C"}
                                                        : std::vector<std::string>{"B", "C", "A"};
    EXPECT_EQ(seen, want);
}

TEST_P(CodeTableTest, F5AnswersOnlyWhileEditingAndChangesNothing) {
    makeTable();
    tb::ui::CodeForm form(codeFormSetup(def()), ctx);
    ASSERT_TRUE(form.openTables());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.code->setFocus();
    form.popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.shown.empty());  // view state: nothing

    form.txtbtns1->clickEdit();
    // The answer is queued before the key, as the message that F5 brings up in edit mode takes its
    // reply from the script.
    prompter.then(0);
    EXPECT_TRUE(form.popupKey(Qt::Key_F5));
    EXPECT_EQ(prompter.texts(), QStringList{kNoPopup});
    EXPECT_FALSE(form.mainCursor()->hasChanges());
}

TEST_P(CodeTableTest, BrowseMakesThePickedRowCurrent) {
    makeTable();
    tb::ui::CodeForm form(codeFormSetup(def()), ctx);
    ASSERT_TRUE(form.openTables());
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.code, Qt::Key_Escape);  // a key before the Browse
    std::string picked;
    // The user double-clicks the last row of the list.
    QTimer::singleShot(0, &form, [&picked] {
        // Runs from the event loop that the Browse list keeps going while it is open, so the list
        // is the active modal widget by then.
        auto* grid = QApplication::activeModalWidget()->findChild<tb::ui::Grid*>();
        ASSERT_NE(grid, nullptr);
        QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
        // The value is read from the list itself, so the check does not depend on whether this
        // table is browsed in tag or record order.
        picked = grid->model()->data(last, Qt::EditRole).toString().toStdString();
        QRect cell = grid->visualRect(last);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // The timer above has to be armed before this click, because the click does not return until
    // the list is closed.
    form.txtbtns1->cmdBrowse->click();
    EXPECT_EQ(valueOf(*form.mainCursor()), picked);
    auto* box = qobject_cast<QLineEdit*>(form.code);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().trimmed().toStdString(), picked);
    EXPECT_FALSE(form.txtbtns1->EditMode());
}

TEST_P(CodeTableTest, ReindexRemovesDeletedRowsAndRebuildsTheTag) {
    // Five records go in: B, C, A, a second B and a blank. Record 2, the C, is then marked
    // deleted, so four must be left.
    makeTable({{"B"}, {"C"}, {"A"}, {"B"}, {""}});
    {
        auto t =
            tb::frame::openIndexed(dataFile(def().table + ".dbf"), tb::xbase::OpenMode::Exclusive);
        t->setDeleted(2, true);
        t->close();
    }
    EXPECT_EQ(reindexCodeTable(def().table, env()), tb::frame::ReindexResult::Done);
    EXPECT_EQ(prompter.texts(),
              (QStringList{"Indexing Sign Table Files -- Please Wait", "Sign Table Files",
                           "File Maintenance In Progress - Please Wait"}));
    auto& c = session.open("t", dataFile(def().table + ".dbf"));
    EXPECT_EQ(c.recordCount(), 4u);
    c.setOrder(GetParam().tag);
    std::vector<std::string> seen;
    c.scan([&](tb::data::Cursor& r) {
        seen.push_back(valueOf(r));
        return true;
    });
    // Not unique: both B rows stay, the blank sorts first.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "A", "B", "B"}));

    // Without deleted rows there is no maintenance message.
    session.close("t");
    // The cursor above is closed first so that it does not hold the table against the second
    // reindex, and the messages are cleared so that the check sees just that run.
    prompter.clear();
    reindexCodeTable(def().table, env());
    EXPECT_FALSE(prompter.showed("File Maintenance In Progress - Please Wait"));
}

// The table name becomes the suffix of the test name, so a failure names its table; the names must
// be unique and usable in an identifier.
INSTANTIATE_TEST_SUITE_P(Eleven, CodeTableTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.table); });

class CodeReindexTest : public tbtest::CodesTest {};

TEST_F(CodeReindexTest, TableHeldElsewhereIsLeftAloneAndMissingOneIsPassedOver) {
    make(codeTableDef(*findCodeTable("tabcolor")), {{"RED"}});
    {
        auto t = tb::frame::openIndexed(dataFile("tabcolor.dbf"), tb::xbase::OpenMode::Exclusive);
        t->setDeleted(1, true);
        t->close();
    }
    {
        // Holds the file for the length of this block; the table is opened again below once the
        // holder is gone.
        tb::testing::ForeignHolder holder(dataFile("tabcolor.dbf"));
        ASSERT_TRUE(holder.holding);
        EXPECT_EQ(reindexCodeTable("tabcolor", env()), tb::frame::ReindexResult::InUse);
    }
    EXPECT_TRUE(prompter.showed("Sign Table Files in Use-Can Not Index"));
    // The record count includes records marked deleted, so 1 shows that no pack took place; a pack
    // would have left 0.
    auto t = tb::xbase::Table::open(dataFile("tabcolor.dbf"), tb::xbase::OpenMode::Shared);
    EXPECT_EQ(t->recordCount(), 1u);  // the deleted row is still there
    t->close();

    prompter.clear();
    // No tabsize file was made in this test. The indexing message still appears for it, but
    // nothing is said about the file being absent.
    EXPECT_EQ(reindexCodeTable("tabsize", env()), tb::frame::ReindexResult::Missing);
    EXPECT_EQ(prompter.texts(), QStringList{"Indexing Sign Table Files -- Please Wait"});
}

TEST_F(CodeReindexTest, SlegIsPackedEveryTimeAndGetsBothTags) {
    // Called before makeSleg has run, so the file does not exist yet; unlike a missing code table,
    // it does not even bring up the indexing message.
    EXPECT_EQ(sleg(env()), tb::frame::ReindexResult::Missing);
    EXPECT_TRUE(prompter.shown.empty());  // a missing file says nothing

    makeSleg({{"W1-1", "TURN"}, {"R1-1", "STOP"}, {"R2-1", "SPEED"}});
    {
        auto t = tb::frame::openIndexed(dataFile("sleg.dbf"), tb::xbase::OpenMode::Exclusive);
        // Record 1 is W1-1 with TURN; once packed, R1-1 with STOP and R2-1 with SPEED remain.
        t->setDeleted(1, true);
        t->close();
    }
    EXPECT_EQ(sleg(env()), tb::frame::ReindexResult::Done);
    // A single message, even though a deleted row was removed; the maintenance notice of the code
    // tables does not appear here.
    EXPECT_EQ(prompter.texts(), QStringList{"Indexing Sign Legend File -- Please Wait"});
    auto& c = session.open("sleg", dataFile("sleg.dbf"));
    EXPECT_EQ(c.recordCount(), 2u);
    // The two tags are checked in different ways: ldesc by its first row, SPEED sorting before
    // STOP, and slgnd by a seek on the code.
    c.setOrder("ldesc");
    c.goTop();
    EXPECT_EQ(tb::data::trim(c.text("ldesc")), "SPEED");
    c.setOrder("slgnd");
    EXPECT_TRUE(c.seek(tb::data::Value::text("R2-1")));
}

TEST(CodeTableRegistry, EveryCodeTableAndSlegIsRegistered) {
    std::vector<std::string> names = {"sleg"};
    for (const CodeTable& c : codeTables()) names.push_back(c.table);
    for (const std::string& name : names) EXPECT_NE(tb::frame::findTable(name), nullptr) << name;
}

// A code table's row carries its bars: its entry form under Data Entry > Table Files and its
// listing under Reports > Table Files, each wired to what it runs.
TEST(CodeTableRegistry, EveryCodeTableHasItsFormBarAndItsListing) {
    using tb::frame::MenuHolder;
    // Kept in a named vector because barOf hands out pointers into it; they stay valid as long as
    // it lives and is not changed.
    const std::vector<tb::frame::PlacedBar> bars = tb::frame::menuBars();
    auto barOf = [&](const std::string& target, MenuHolder holder) -> const tb::frame::MenuBar* {
        for (const tb::frame::PlacedBar& b : bars)
            if (b.target == target && b.bar.holder == holder) return &b.bar;
        return nullptr;
    };
    for (const CodeTable& c : codeTables()) {
        SCOPED_TRACE(c.table);
        const tb::frame::MenuBar* form = barOf(c.table, MenuHolder::DataEntryTables);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->caption, c.formBar.caption);
        EXPECT_EQ(form->rank, c.formBar.rank);
        const tb::frame::MenuBar* listing = barOf(c.listing.launcher, MenuHolder::ReportTables);
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(listing->caption, c.listing.bar.caption);
        EXPECT_NE(tb::frame::findMenuTarget(c.table), nullptr);
        EXPECT_NE(tb::frame::findMenuTarget(c.listing.launcher), nullptr);
        EXPECT_NE(findListing(c.listing.launcher), nullptr);
    }
}

}  // namespace

namespace {

class CodeFormExtrasTest : public tbtest::CodesTest {};

TEST_F(CodeFormExtrasTest, NewSignListAndLifeYearsBoxStoreTheirFields) {
    make(codeTableDef(*findCodeTable("tabswork")), {{"REPLACE SIGN", ""}});
    {
        tb::ui::CodeForm form(codeFormSetup(*findCodeTable("tabswork")), ctx);
        ASSERT_TRUE(form.openTables());
        auto* list = form.findChild<tb::ui::DropDown*>("newsign");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        EXPECT_FALSE(list->isEditable());
        form.txtbtns1->clickEdit();
        // Moving the index from code does not raise Qt's activated signal, so the next line emits
        // it by hand.
        list->setCurrentIndex(list->findBound("Y"));
        emit list->activated(list->currentIndex());  // as a user's choice
        list->ctl->commit();
        // Add is pressed with the edit still open; the Y is looked up in the table once this form
        // is gone.
        form.txtbtns1->clickAdd();
    }
    make(codeTableDef(*findCodeTable("tabmanuf")), {{"HIGH INTENSITY", "10"}});
    tb::ui::CodeForm form(codeFormSetup(*findCodeTable("tabmanuf")), ctx);
    ASSERT_TRUE(form.openTables());
    auto* life = form.findChild<tb::ui::TextBox*>("tabmanuf.lifeyears");
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->text().trimmed(), "10");
    // Reads through the installation's paths instead of the form, so it proves that the Y was
    // stored and not merely shown.
    EXPECT_EQ(newsignOf(*paths, "REPLACE SIGN"), "Y");
}

}  // namespace
