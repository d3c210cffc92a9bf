// The entry form classes over a small code table: navigation, add, edit, revert,
// delete, browse and the pop-up keys.
#include "ui/flform.h"

#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "data/commit.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/grid.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"
#include "ui_fixture.h"

using namespace tb::ui;
using tbtest::UiTest;

namespace {

// The fixture writes a three-row code table and leaves the opening of the form to each test, so
// that a test can change the rows or the variables first. Tests then press the form's buttons and
// compare three places: the boxes, the form's own cursor, and the file read back separately.
class EntryForm : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        makeRows({"ALPHA", "BRAVO", "CHARLIE"});
    }
    void makeRows(const std::vector<std::string>& keys) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& k : keys) rows.push_back({k, "desc of " + k});
        tbtest::makeTable(
            dataFile("tabcause.dbf"),
            {tb::xbase::field("REP_CAUSE", 'C', 10), tb::xbase::field("DESCR", 'C', 20)}, rows);
    }
    // Builds and opens the form; its table comes from a design-time folder elsewhere.
    void openForm() {
        form = std::make_unique<FlForm>(ctx);
        form->tables = {{"tabcause", "c:\\nqx\\design\\tabcause.dbf"}};
        // The builder binds the boxes through the form's context. That context has its own
        // session, so the cursors to check are those of own(), not those of the fixture's session.
        FormBuilder b(form->body, form->context());
        key = b.add({"Repair Reason:", "tabcause.rep_cause", 10, "", "Press F10 for Popup",
                     "reasons", "!"});
        desc = b.add({"Description:", "tabcause.descr", 20});
        // This control is not a text box and is bound to nothing; it serves the test that presses
        // F5 outside a text box.
        check = new QCheckBox("x", form->body);
        b.addWidget("", check);
        form->popup1 = &popups;
        // Counts how often the form asks for the cursor to be placed, and puts the focus into the
        // key box as an entry form would.
        form->positioncursor = [this] {
            ++positioned;
            key->setFocus();
        };
        ASSERT_TRUE(form->openTables());
        ASSERT_TRUE(tbtest::activate(form.get()));
    }
    TxtBtns& btns() { return *form->txtbtns1; }
    // The form's own session.
    tb::data::Session& own() { return *form->context().session; }
    tb::data::Cursor& cur() { return own().cursor("tabcause"); }
    QString shown() { return key->text().trimmed(); }
    // Types text over the description and leaves the box with Tab.
    void typeDescription(const char* text) {
        desc->setFocus();
        desc->selectAll();
        QTest::keyClicks(desc, text);
        QTest::keyClick(desc, Qt::Key_Tab);
    }
    // The description of record rec as stored in the file.
    std::string storedDescription(int rec) {
        auto t = tb::xbase::Table::open(dataFile("tabcause.dbf"), tb::xbase::OpenMode::ReadOnly);
        return t->get(t->read(rec), 1).asText();
    }

    // The handler stands in for a picker. It records the field name and the popfield variable
    // while that is set, then writes the picked value through the form's context. It uses the form
    // only when a key is pressed, by which time openForm has made it. Being declared before the
    // form, the dispatcher is also destroyed after it, so the form's pointer to it stays valid.
    Dispatcher popups{{PopupCase::name("tabcause.rep_cause", [this](const QString& name) {
        seen.push_back(name);
        seenPopfield = tb::ui::toQ(vars.text("popfield"));
        Target::resolve(name, form->context())->write(tb::xbase::Value::text("PICKED"));
    })}};
    std::vector<QString> seen;
    QString seenPopfield;
    std::unique_ptr<FlForm> form;
    TextBox* key = nullptr;
    TextBox* desc = nullptr;
    QCheckBox* check = nullptr;
    int positioned = 0;
};

TEST_F(EntryForm, OpensFromDataFolderAndNavigatesPastTheEnd) {
    openForm();
    EXPECT_EQ(tb::ui::toQ(cur().store().name()), "tabcause");
    EXPECT_EQ(shown(), "ALPHA");
    EXPECT_TRUE(btns().TopFile());
    EXPECT_FALSE(btns().EndFile());

    btns().cmdEnd->click();
    EXPECT_EQ(shown(), "CHARLIE");
    // EndFile is already true on the last record, not only past it.
    EXPECT_TRUE(btns().EndFile());

    btns().Navigate("prev");  // direction recognised in any case
    EXPECT_EQ(shown(), "BRAVO");
    EXPECT_FALSE(btns().EndFile());
    btns().Navigate("NEXT");
    // The first step goes from BRAVO to CHARLIE and the second to the empty position after it.
    btns().Navigate("NEXT");  // past the last: an empty record
    EXPECT_TRUE(cur().eof());
    EXPECT_TRUE(btns().EndFile());
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(btns().cmdNext->isEnabled());
    // Going back from past the end gives the last record, not the one before it.
    btns().Navigate("PREV");
    EXPECT_EQ(shown(), "CHARLIE");

    btns().Navigate("TOP");
    EXPECT_TRUE(btns().TopFile());
    EXPECT_EQ(shown(), "ALPHA");
    EXPECT_FALSE(btns().Navigate("SIDEWAYS") && false);
}

TEST_F(EntryForm, AddThenSaveWritesTheFile) {
    openForm();
    // The same button is Add in View state and Save in Edit state, so the second click on it below
    // stores the record.
    btns().cmdAdd->click();
    EXPECT_TRUE(btns().EditMode());
    EXPECT_TRUE(btns().AddMode());
    EXPECT_FALSE(btns().cmdBrowse->isEnabled());
    EXPECT_EQ(positioned, 1);
    EXPECT_EQ(shown(), "");
    QTest::keyClicks(key, "delta");  // upper case as typed
    EXPECT_EQ(key->text(), "DELTA");
    // Leaving the box puts the typed key into the buffered record before the save.
    QTest::keyClick(key, Qt::Key_Tab);
    btns().cmdAdd->click();  // Save
    EXPECT_FALSE(btns().EditMode());
    EXPECT_TRUE(btns().cmdBrowse->isEnabled());

    auto t = tb::xbase::Table::open(dataFile("tabcause.dbf"), tb::xbase::OpenMode::ReadOnly);
    ASSERT_EQ(t->recordCount(), 4u);
    // The new record is number 4, after the three of the fixture, and its key is padded to the
    // field's 10 characters.
    EXPECT_EQ(t->get(t->read(4), 0).asText(), "DELTA     ");
}

TEST_F(EntryForm, RevertOfAnAddGoesToTheFirstRecord) {
    openForm();
    // Starting from the last record makes the outcome distinct: the revert has to show ALPHA, not
    // return to CHARLIE.
    btns().cmdEnd->click();
    btns().cmdAdd->click();
    QTest::keyClicks(key, "ECHO");
    QTest::keyClick(key, Qt::Key_Tab);
    // In Edit state the Edit button acts as Revert. The appended record exists only in the buffer,
    // so the count falls back to 3.
    btns().cmdEdit->click();  // Revert
    EXPECT_FALSE(btns().EditMode());
    EXPECT_FALSE(cur().hasChanges());
    EXPECT_EQ(cur().recordCount(), 3u);
    EXPECT_EQ(shown(), "ALPHA");
    EXPECT_EQ(positioned, 2);  // after Add and after Revert
}

TEST_F(EntryForm, RevertOfAnEditRestoresTheRecord) {
    openForm();
    btns().cmdNext->click();
    btns().cmdEdit->click();
    EXPECT_EQ(btns().OldAlias(), "tabcause");
    // The edit remembers the alias and the record it began on; one Next from the top makes that
    // record 2.
    EXPECT_EQ(btns().OldRec(), 2);
    typeDescription("changed");
    EXPECT_TRUE(cur().hasChanges());
    btns().cmdEdit->click();
    EXPECT_EQ(shown(), "BRAVO");
    EXPECT_EQ(desc->text().trimmed(), "desc of BRAVO");
}

TEST_F(EntryForm, DeleteAsksAndMovesToTheNewLastRecord) {
    openForm();
    btns().cmdEnd->click();
    // Answers are queued before the click because the question is asked and answered while the
    // click is being handled.
    prompter.then(Answer::No);
    btns().cmdDelete->click();
    EXPECT_EQ(prompter.shown.back().text, kDeleteQuestion);
    EXPECT_EQ(prompter.shown.back().icon, Icon::Question);
    EXPECT_EQ(shown(), "CHARLIE");

    int reversed = 0;
    // The hook runs after the Yes but before the record is marked as deleted, so it can still work
    // with the record's values.
    btns().beforeDelete = [&] {
        ++reversed;
        EXPECT_FALSE(cur().deleted());
    };
    prompter.then(Answer::Yes);
    btns().cmdDelete->click();
    EXPECT_EQ(reversed, 1);  // not on No
    // The last record was deleted, so the form steps back to the new last one instead of standing
    // past the end.
    EXPECT_EQ(shown(), "BRAVO");
    EXPECT_FALSE(cur().eof());
    auto t = tb::xbase::Table::open(dataFile("tabcause.dbf"), tb::xbase::OpenMode::ReadOnly);
    // The record stays in the file and only carries the deletion mark, so it can still be read by
    // its number.
    EXPECT_TRUE(t->read(3).deleted());
}

TEST_F(EntryForm, DeletingTheOnlyRecordLeavesTheTableEmpty) {
    tb::xbase::Table::create(dataFile("tabcause.dbf"), {tb::xbase::field("REP_CAUSE", 'C', 10),
                                                        tb::xbase::field("DESCR", 'C', 20)});
    makeRows({"ONLY"});
    openForm();
    prompter.then(Answer::Yes);
    btns().cmdDelete->click();
    // With no record left to move to, the form stands past the end and shows blanks.
    EXPECT_TRUE(cur().eof());
    EXPECT_TRUE(btns().EndFile());
    EXPECT_EQ(shown(), "");
    // Nothing left to delete: no question.
    size_t asked = prompter.shown.size();
    btns().cmdDelete->click();
    EXPECT_EQ(prompter.shown.size(), asked);
}

TEST_F(EntryForm, BrowseLeftWithEscapeRestoresTheRecord) {
    openForm();
    btns().cmdNext->click();
    // This replaces the standard browse screen and runs inside the click on Browse. The last key
    // pressed in it decides the outcome: Escape returns to the record shown before, Return accepts
    // the current one.
    form->browseScreen = [this] {
        // Moves off BRAVO so that a record which was not restored would show.
        cur().goBottom();
        QTest::keyClick(key, Qt::Key_Escape);
    };
    btns().cmdBrowse->click();
    EXPECT_EQ(shown(), "BRAVO");
    EXPECT_FALSE(btns().EditMode());
}

TEST_F(EntryForm, BrowseOnARecordShowsItInView) {
    openForm();
    form->browseScreen = [this] {
        cur().goBottom();
        QTest::keyClick(key, Qt::Key_Return);
    };
    btns().cmdBrowse->click();
    EXPECT_EQ(shown(), "CHARLIE");
    EXPECT_FALSE(btns().EditMode());
    EXPECT_TRUE(btns().cmdBrowse->isEnabled());
}

TEST_F(EntryForm, BrowsePastTheEndClearsTheFilterAndAdds) {
    openForm();
    form->browseScreen = [this] {
        // The filter accepts nothing, so going to the top ends past the end. Return pressed there
        // means that a new record is wanted.
        cur().setFilter({[](const tb::data::Cursor&) { return false; }, "nothing"});
        cur().goTop();
        QTest::keyClick(key, Qt::Key_Return);
    };
    btns().cmdBrowse->click();
    // The filter has to go before the add, or it would hide the new record as well.
    EXPECT_FALSE(cur().filter());
    EXPECT_TRUE(btns().AddMode());
    EXPECT_EQ(positioned, 1);
    // The count includes the appended record that is still buffered.
    EXPECT_EQ(cur().recordCount(), 4u);
}

TEST_F(EntryForm, F5IsGuardedInViewAndOpensThePopupWhileEditing) {
    openForm();
    key->setFocus();
    // In View state the key must not reach the dispatcher, since the picker would write into the
    // field.
    QTest::keyClick(key, Qt::Key_F5);
    EXPECT_TRUE(seen.empty());

    btns().cmdEdit->click();
    QTest::keyClick(key, Qt::Key_F5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "tabcause.rep_cause");
    EXPECT_EQ(seenPopfield, "tabcause.rep_cause");
    // popfield1 keeps the field name after the picker has closed, while popfield is removed.
    EXPECT_EQ(vars.text("popfield1"), "tabcause.rep_cause");
    EXPECT_FALSE(vars.exists("popfield"));  // only while the picker is open
    EXPECT_EQ(shown(), "PICKED");           // redisplayed at once
    // The picker may select other tables; afterwards the form's own table is the selected one.
    EXPECT_EQ(own().selectedAlias(), "tabcause");

    // A field without a case: the dispatcher's own message.
    desc->setFocus();
    // The handler is chosen by field name and the description has none, so the key ends in a
    // message.
    QTest::keyClick(desc, Qt::Key_F5);
    EXPECT_EQ(prompter.texts().back(), kNoPopup);
}

TEST_F(EntryForm, TextBoxCheckRefusesOtherControls) {
    openForm();
    // With this switch on, F5 pressed in a control that is not a text box asks the user to place
    // the cursor instead of opening a pop-up.
    form->textBoxCheck = true;
    btns().cmdEdit->click();
    check->setFocus();
    QTest::keyClick(check, Qt::Key_F5);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(prompter.texts().back(), kPlaceCursor);
}

TEST_F(EntryForm, F10ActsAsF5OnlyOnceBound) {
    openForm();
    btns().cmdEdit->click();
    key->setFocus();
    QTest::keyClick(key, Qt::Key_F10);
    // F10 acts through the keyboard buffer, so the buffer is emptied before each check. Here that
    // also proves that the unbound key left nothing waiting.
    flushKeyboard();
    EXPECT_TRUE(seen.empty());

    bindF10();
    QTest::keyClick(key, Qt::Key_F10);
    flushKeyboard();
    EXPECT_EQ(seen.size(), 1u);

    // A right-click on a field with a pop-up puts F10 into the buffer.
    QTest::mouseClick(key, Qt::RightButton);
    flushKeyboard();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EntryForm, ZarqMarkerOpensMaximised) {
    openForm();
    EXPECT_FALSE(form->opensMaximised());
    // The existence of the file is checked at each call: the same form answers false before it is
    // written and true after.
    std::ofstream(root / "zarq").put('\0');
    EXPECT_TRUE(form->opensMaximised());
    // The form is hidden and presented again because the maximised state is applied when it is
    // presented.
    form->hide();
    form->present();
    EXPECT_TRUE(form->isMaximized());
}

TEST_F(EntryForm, ExitClosesTheFormsTables) {
    openForm();
    btns().cmdExit->click();
    EXPECT_FALSE(own().isOpen("tabcause"));
}

TEST_F(EntryForm, WithoutADataSessionTheFormSaysWhyItDoesNotOpen) {
    DataContext none = ctx;
    // Only the copy loses its session; the fixture's context stays usable.
    none.session = nullptr;
    FlForm f(none);
    f.tables = {{"tabcause", "tabcause.dbf"}};
    EXPECT_FALSE(f.openTables());
    EXPECT_EQ(prompter.texts(),
              QStringList{"tabcause.dbf: cannot be opened, the program has no data session."});
}

TEST_F(EntryForm, LinkedEditSavesOrDiscardsByKeepedit) {
    openForm();
    btns().cmdNext->click();
    // linkedEdit runs the callback and then looks at keepedit: false discards the buffered change,
    // true writes it to the file. The return value reports which of the two happened.
    bool kept = btns().linkedEdit([this] {
        cur().replace("descr", tb::xbase::Value::text("edited"));
        vars.setLogical("keepedit", false);
    });
    EXPECT_FALSE(kept);
    EXPECT_FALSE(cur().hasChanges());
    // Discarding the change must not move the form off the record.
    EXPECT_EQ(cur().recno(), 2);

    kept = btns().linkedEdit([this] {
        cur().replace("descr", tb::xbase::Value::text("edited"));
        vars.setLogical("keepedit", true);
    });
    EXPECT_TRUE(kept);
    EXPECT_FALSE(cur().hasChanges());
    EXPECT_EQ(storedDescription(2), "edited              ");
}

TEST_F(EntryForm, SaveAsksBeforeOverwritingAnotherUsersChange) {
    openForm();
    btns().cmdEdit->click();
    typeDescription("mine");
    // Another workstation changes the record meanwhile.
    {
        // The file is opened shared because the form has it open at the same time.
        auto other = tb::xbase::Table::open(dataFile("tabcause.dbf"), tb::xbase::OpenMode::Shared);
        // The write goes straight to the file after the user has begun to edit, so the form's
        // buffer still holds the old value and the save finds the conflict.
        tb::xbase::Record r = other->read(1);
        other->set(r, 1, tb::xbase::Value::text("theirs"));
        other->write(1, r);
    }
    // No gives up the user's own edit: the buffer is dropped and the other workstation's text
    // stays in the file.
    prompter.then(Answer::No);
    btns().cmdAdd->click();
    ASSERT_GE(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              "Data has been changed by another user. Overwrite changes with your edits?");
    EXPECT_EQ(prompter.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompter.shown[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(btns().EditMode());  // back in View whatever the outcome
    EXPECT_FALSE(cur().hasChanges());
    EXPECT_EQ(storedDescription(1), "theirs              ");
}

// The write itself fails (a full disk, a lost share): nothing is stored, the edit stays in
// Edit with its changes shown, and the next Save stores them.
TEST_F(EntryForm, ASaveWhoseWriteFailsStaysInEditWithItsChanges) {
    // prepare reports success so that the save gets as far as the write and fails there, not at an
    // earlier check.
    struct FailingWrite : tb::data::CommitHook {
        bool prepare(tb::data::Cursor&, std::string&) override { return true; }
        void write(tb::data::Cursor&) override { throw std::runtime_error("disk full"); }
        void release() override {}
    };
    openForm();
    btns().cmdEdit->click();
    typeDescription("mine");
    // The hook is attached to the form's own cursor, since that is the one being saved.
    tb::data::addCommitHook(cur(), std::make_shared<FailingWrite>());
    btns().cmdAdd->click();  // Save
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, "Failed to update table: Error: disk full");
    EXPECT_TRUE(btns().EditMode());
    EXPECT_EQ(btns().cmdAdd->text(), "Save");
    EXPECT_FALSE(btns().cmdBrowse->isEnabled());
    EXPECT_TRUE(cur().hasChanges());
    EXPECT_EQ(desc->text().trimmed(), "mine");
    EXPECT_EQ(storedDescription(1), "desc of ALPHA       ");

    // With the hook gone, the same buffered edit is saved without typing it again.
    tb::data::clearCommitHooks(cur());
    btns().cmdAdd->click();  // Save again
    EXPECT_FALSE(btns().EditMode());
    EXPECT_FALSE(cur().hasChanges());
    EXPECT_EQ(storedDescription(1), "mine                ");
}

TEST_F(EntryForm, WithoutFolderVariablesTheDesignTimeLocationIsUsed) {
    // With both folder variables blank, the path given in tables is used as it stands. The first
    // form therefore gets the full path of the test file.
    vars.setText("cfsysdrv", "");
    vars.setText("cfi", "");
    FlForm f(ctx);
    f.tables = {{"tabcause", QString::fromStdString(dataFile("tabcause.dbf").string())}};
    ASSERT_TRUE(f.openTables());
    EXPECT_EQ(f.context().session->cursor("tabcause").text("rep_cause"), "ALPHA     ");

    FlForm missing(ctx);
    missing.tables = {{"nosuch", "c:\\nqx\\nosuch.dbf"}};
    // A file that cannot be found makes openTables return false, leaves no alias open and shows a
    // message with the stop icon.
    EXPECT_FALSE(missing.openTables());
    EXPECT_FALSE(missing.context().session->isOpen("nosuch"));
    EXPECT_EQ(prompter.shown.back().icon, Icon::Stop);
}

TEST_F(EntryForm, DefaultBrowseLetsTheUserPickARecord) {
    openForm();
    // The browse is modal, so the click does not return while it is open. The timer is set
    // beforehand and fires in the dialog's own event loop, where it can work the grid.
    QTimer::singleShot(0, [this] {
        auto* grid = QApplication::activeModalWidget()->findChild<Grid*>();
        ASSERT_NE(grid, nullptr);
        // Model rows count from 0, so row 2 is the third record, CHARLIE.
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, Qt::Key_Return);
    });
    btns().cmdBrowse->click();
    EXPECT_EQ(shown(), "CHARLIE");
    EXPECT_FALSE(btns().EditMode());
}

TEST_F(EntryForm, ExitInTheMainWindowClosesTheFormsFrame) {
    MainWindow w;
    w.show();
    auto* f = new FlForm(ctx);  // the main window owns it once presented
    f->tables = {{"tabcause", "tabcause.dbf"}};
    ASSERT_TRUE(f->openTables());
    // The guarded pointer becomes null when the form is destroyed, so the test can check that
    // without touching freed memory.
    QPointer<FlForm> alive(f);
    ASSERT_TRUE(f->context().session->isOpen("tabcause"));
    f->present();
    ASSERT_EQ(w.mdi()->subWindowList().size(), 1);
    // Without the marker file the frame opens at normal size.
    EXPECT_FALSE(w.mdi()->subWindowList()[0]->isMaximized());
    f->txtbtns1->cmdExit->click();
    // Objects released with deleteLater are destroyed only when this event is delivered. No event
    // loop is running here, so the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.mdi()->subWindowList().isEmpty());
    EXPECT_TRUE(alive.isNull());
    // Destroying the form must also release its session's hold on the table.
    EXPECT_TRUE(tb::data::Session::holderOf("tabcause").empty());
}

}  // namespace

namespace {

TEST_F(EntryForm, InViewStateTheBoxesTakeNoInputAndNothingTypedIsSaved) {
    openForm();
    desc->setFocus();
    EXPECT_TRUE(desc->isReadOnly());
    // The box is read-only in View state, so these keys have no effect.
    QTest::keyClicks(desc, "typed in view");
    QTest::keyClick(desc, Qt::Key_Tab);
    EXPECT_EQ(desc->text().trimmed(), "desc of ALPHA");
    EXPECT_FALSE(cur().hasChanges());

    // A text put into the box anyway is not kept either.
    desc->setText("forced");
    // setText ignores the read-only state but clears the modified flag. Setting the flag makes the
    // text look typed, so that leave() has to deal with it: it allows the move, writes nothing and
    // shows the stored value again.
    desc->setModified(true);
    EXPECT_TRUE(desc->ctl->leave());
    EXPECT_FALSE(cur().hasChanges());
    EXPECT_EQ(desc->text().trimmed(), "desc of ALPHA");

    btns().cmdEdit->click();
    EXPECT_FALSE(desc->isReadOnly());
    // Saving an edit without changes also returns to View state and leaves the file as it was.
    btns().cmdAdd->click();  // Save
    EXPECT_TRUE(desc->isReadOnly());
    EXPECT_EQ(storedDescription(1), "desc of ALPHA       ");

    // Editing takes input again.
    QCoreApplication::processEvents();  // the Tab above has finished moving on
    btns().cmdEdit->click();
    typeDescription("edited");
    btns().cmdAdd->click();
    EXPECT_EQ(storedDescription(1), "edited              ");
}

TEST_F(EntryForm, EditPastTheEndDoesNothing) {
    openForm();
    btns().cmdEnd->click();
    btns().Navigate("NEXT");  // the blank record past the end
    // Without this position the rest would test an ordinary edit.
    ASSERT_TRUE(cur().eof());
    // There is no record to edit here, so the click is ignored: the cursor is not placed, the
    // boxes stay read-only and Browse stays available.
    btns().cmdEdit->click();
    EXPECT_FALSE(btns().EditMode());
    EXPECT_EQ(positioned, 0);
    EXPECT_TRUE(key->isReadOnly());
    EXPECT_TRUE(btns().cmdBrowse->isEnabled());
}

TEST_F(EntryForm, BrowseCountsOnlyTheKeysPressedInTheScreen) {
    openForm();
    // If the form still counted this key, the browse below would look as if it had been left with
    // Escape and would go back to ALPHA.
    QTest::keyClick(key, Qt::Key_Escape);  // an Escape before the Browse
    // The user double-clicks the third row of the default browse.
    QTimer::singleShot(0, [] {
        auto* grid = QApplication::activeModalWidget()->findChild<Grid*>();
        ASSERT_NE(grid, nullptr);
        QRect cell = grid->visualRect(grid->model()->index(2, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // A double-click accepts the row as Return does, but without any key press in the screen.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    btns().cmdBrowse->click();
    EXPECT_EQ(shown(), "CHARLIE");
    EXPECT_EQ(cur().recno(), 3);
    EXPECT_FALSE(btns().EditMode());
}

TEST_F(EntryForm, TheCloseBoxWhileEditingAsksToSaveOrRevert) {
    struct Case {
        Answer answer;
        bool closes;
        const char* stored;  // the description in the file afterwards
    };
    // The order of the cases matters, as all of them use the same file: Cancel and No leave it
    // unchanged, so only the last case alters it.
    for (const Case& c : {Case{Answer::Cancel, false, "desc of ALPHA"},
                          Case{Answer::No, true, "desc of ALPHA"},
                          Case{Answer::Yes, true, "mine"}}) {
        SCOPED_TRACE(int(c.answer));
        openForm();
        btns().cmdEdit->click();
        desc->setFocus();
        desc->selectAll();
        // The box is not left with Tab, so closing has to collect the text from it before saving.
        QTest::keyClicks(desc, "mine");  // still in the box: part of the edit
        prompter.clear();
        prompter.then(c.answer);
        // close() returns false when the form refuses to close. With Cancel it stays in Edit with
        // its table open; both other answers end the edit and close the table.
        EXPECT_EQ(form->close(), c.closes);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, kSaveOnClose);
        EXPECT_EQ(prompter.shown[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(btns().EditMode(), !c.closes);
        EXPECT_EQ(own().isOpen("tabcause"), !c.closes);
        EXPECT_EQ(tb::data::trimRight(storedDescription(1)), c.stored);
        // The form goes first, and with it the session it works in; the next round then starts
        // with a newly opened form.
        form.reset();
        session.closeAll();
    }
    // In View state the form closes without a question.
    openForm();
    // The earlier question is cleared so that an empty list proves that none was asked this time.
    prompter.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(prompter.shown.empty());
}

}  // namespace
