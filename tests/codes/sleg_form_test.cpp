// The MUTCD code form: the picture path of a code, the placeholder, the path written only
// with a save, F5 and F6 by state, and Browse ending on an empty filter.
#include "codes/sleg_form.h"

#include <QApplication>
#include <fstream>

#include "codes/mutcd_picture.h"
#include "codes_fixture.h"
#include "ui/dispatcher.h"
#include "ui/txtbtns.h"

using namespace tb::codes;
using tb::data::trim;

namespace {

namespace fs = std::filesystem;

// The folders are made first because ofstream does not create them. The content is no real
// picture, which is enough here since the tests compare paths.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

class MutcdPictureTest : public tbtest::CodesTest {};

// mutcdPicturePath builds the path whether or not the file exists, while mutcdPictureShown falls
// back to nopict.jpg. Creating and then removing the file between calls shows that its presence is
// looked up anew on a call and not remembered.
TEST_F(MutcdPictureTest, CodeTrimmedInsideTheMutcdFolderElsePlaceholder) {
    const fs::path pic = root / "MUTCD" / "R1-1.jpg";
    EXPECT_EQ(mutcdPicturePath(root, "R1-1        "), pic);
    EXPECT_EQ(mutcdPicturePath(root, "  R1-1 "), pic);
    EXPECT_EQ(mutcdPictureShown(root, "R1-1"), root / "nopict.jpg");
    touch(pic);
    EXPECT_EQ(mutcdPictureShown(root, "R1-1  "), pic);
    fs::remove(pic);
    EXPECT_EQ(mutcdPictureShown(root, "R1-1"), root / "nopict.jpg");

    // A code is free text: separators, drive colons and ".." name no file.
    touch(root / "secret.jpg");
    // secret.jpg really exists one folder above MUTCD, so simply joining folder and code would
    // find it for "../secret". Getting the placeholder therefore shows that the code itself was
    // turned down, not that a file was absent.
    for (const char* code : {"../secret", "..\\secret", "a/b", "a\\b", "C:x", "/etc/x", ".."}) {
        EXPECT_EQ(mutcdPicturePath(root, code), std::nullopt) << code;
        EXPECT_EQ(mutcdPictureShown(root, code), root / "nopict.jpg") << code;
    }
}

// Shows a live SlegForm over two codes. The tests compare what the form displays and buffers with
// what has reached the table file.
class SlegFormTest : public tbtest::CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        makeSleg({{"R1-1", "STOP", "45.00", "RED", "WHITE", "30X30"},
                  {"W1-1", "TURN", "30.00", "YELLOW", "BLACK", "36X36"}});
        make(codeTableDef(*findCodeTable("tabsize")), {{"48X48"}});
        touch(root / "MUTCD" / "R1-1.jpg");
        // The form comes after the tables and the picture, since openTables() needs them on disk.
        form = std::make_unique<SlegForm>(ctx);
        ASSERT_TRUE(form->openTables());
        form->show();
        QApplication::setActiveWindow(form.get());
        // Focus and key presses go to the active window, so a test must not start before the form
        // has become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The form was built on ctx from the base class, so it has to be destroyed before the base
    // takes its own state down.
    void TearDown() override {
        form.reset();
        CodesTest::TearDown();
    }
    // Reads the file through a table handle of its own, going around the form's cursor. An edit
    // that is still buffered in the form is therefore not seen here, only what was saved. Shared
    // mode is needed because the form has the same file open.
    std::string stored(tb::data::RecNo r, const char* f) {
        auto t = tb::xbase::Table::open(dataFile("sleg.dbf"), tb::xbase::OpenMode::Shared);
        tb::xbase::Record rec = t->read(uint32_t(r));
        std::string v = trim(t->get(rec, t->fieldIndex(f)).asText());
        t->close();
        return v;
    }
    // Usable only after openTables() has succeeded, because the reference comes from dereferencing
    // the form's main cursor.
    tb::data::Cursor& sleg() { return *form->mainCursor(); }
    std::unique_ptr<SlegForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

TEST_F(SlegFormTest, ViewingShowsThePictureAndWritesNothingSavingWritesThePath) {
    const QString pic = QString::fromStdString((root / "MUTCD" / "R1-1.jpg").string());
    EXPECT_EQ(form->windowTitle(), "SLEG");
    EXPECT_EQ(form->Label1->text(), "Sign MUTCD Code File");
    EXPECT_EQ(form->MUTCDPIC->shownFile(), pic);
    // Moving to record 2 changes the picture shown, yet must leave neither a pending change nor a
    // stored path behind.
    form->txtbtns1->Navigate("NEXT");
    EXPECT_EQ(form->MUTCDPIC->shownFile(),
              QString::fromStdString((root / "MUTCD" / "W1-1.jpg").string()));
    EXPECT_FALSE(sleg().hasChanges());
    EXPECT_EQ(stored(2, "mutcdpic"), "");

    form->txtbtns1->clickEdit();
    form->txtbtns1->clickAdd();  // Save
    EXPECT_EQ(stored(2, "mutcdpic"), (root / "MUTCD" / "W1-1.jpg").string());
    // Record 1 was displayed too but not saved, so its path stays empty: the save writes the path
    // for the record being edited.
    EXPECT_EQ(stored(1, "mutcdpic"), "");
}

// Outside editing both keys are refused without a message. While editing, F5 on lprice and F6 on
// size have no list to offer and say so, and F5 on size opens the size list.
TEST_F(SlegFormTest, PopUpKeysAnswerOnlyWhileEditing) {
    form->box("sleg.size")->setFocus();
    EXPECT_FALSE(form->popupKey(Qt::Key_F5));
    EXPECT_FALSE(form->popupKey(Qt::Key_F6));
    EXPECT_TRUE(prompter.shown.empty());

    form->txtbtns1->clickEdit();
    form->box("sleg.lprice")->setFocus();
    // Two answers are queued before the keys are pressed, one for each of the two messages that
    // follow.
    prompter.then(0).then(0);
    form->popupKey(Qt::Key_F5);
    form->box("sleg.size")->setFocus();
    form->popupKey(Qt::Key_F6);
    EXPECT_EQ(prompter.texts(), (QStringList{tb::ui::kNoPopup, tb::ui::kNoPopup}));

    tbtest::whenPickerShown([](tb::ui::Picker& p) { tbtest::pickRow(p, 0); });
    form->box("sleg.size")->setFocus();
    EXPECT_TRUE(form->popupKey(Qt::Key_F5));
    EXPECT_EQ(form->box("sleg.size")->text().trimmed(), "48X48");
    // A pick must reach both the text box and the cursor behind it, and must leave sleg selected
    // although another table was opened for the list.
    EXPECT_EQ(trim(sleg().text("size")), "48X48");
    EXPECT_EQ(own().selectedAlias(), "sleg");
}

TEST_F(SlegFormTest, BrowseThatLeavesNoCodeBeginsANewOne) {
    setSlegBrowseScreen([](tb::ui::FlForm& f) {
        f.mainCursor()->setFilter({[](const tb::data::Cursor&) { return false; }, "none"});
        // The filter leaves no visible record, so goTop() puts the cursor past the end, the state
        // in which the form has to take over.
        f.mainCursor()->goTop();
        QTest::keyClick(&f, Qt::Key_Return);
    });
    form->txtbtns1->clickBrowse();
    // The browse screen is set through a free function and not on the form, so it is cleared here
    // to keep later tests from getting it.
    setSlegBrowseScreen(nullptr);
    EXPECT_TRUE(form->txtbtns1->AddMode());
    EXPECT_FALSE(sleg().filter());
    EXPECT_EQ(QApplication::focusWidget(), form->box("sleg.legend"));
}

}  // namespace
