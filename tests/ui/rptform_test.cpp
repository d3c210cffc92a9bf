// The report and dialog form class: output buttons, the PDF name box, range variables
// and the linked edit buttons.
#include "ui/rptform.h"

#include <QLineEdit>
#include <QPushButton>

#include "report/memory_source.h"
#include "support/recording_host.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/form_builder.h"
#include "ui/txtbtns.h"
#include "ui_fixture.h"

using namespace tb::ui;
using tb::xbase::field;
using tb::xbase::Value;
using tbtest::UiTest;

namespace {

// Gives each test a report form with output buttons, a recording host in place of a real viewer,
// and a handler that notes each target it is called for.
class RptFormTest : public UiTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the form is built on the context it prepares.
        UiTest::SetUp();
        form = std::make_unique<RptForm>(ctx);
        form->host = &host;
        form->addReportButtons("TOWNSHIP", true);
        // The handler records the target before acting on it, and only PDF goes on to make a
        // document. For Screen and XLS the tests therefore see the button's own effects and
        // nothing from a report run.
        form->cmdoptsClick = [this] {
            targets.push_back(form->prtwhere());
            if (form->prtwhere() == "PDF") {
                form->out.ReportFileName = "town";
                form->MakePDF(source);
            }
        };
    }
    tb::report::MemorySource source{"town", {{"unit", Value::Kind::Text, 3}}};
    // Declared before the form, so it is destroyed after it: the form keeps a plain pointer to
    // this host.
    tbtest::RecordingHost host;
    std::unique_ptr<RptForm> form;
    std::vector<QString> targets;
};

TEST_F(RptFormTest, PdfNameIsPresetAndACancelledDialogEmptiesIt) {
    QString preset = form->pdffilename->text();
    // Either path separator is accepted, so the check holds on Windows and elsewhere.
    EXPECT_TRUE(preset.endsWith(QStringLiteral("pdffiles/TOWNSHIP.pdf")) ||
                preset.endsWith(QStringLiteral("pdffiles\\TOWNSHIP.pdf")))
        << preset.toStdString();
    // A colon would mean a drive letter, so the preset has to be a path without one.
    EXPECT_FALSE(preset.contains(u':'));

    // The scripted answer must be queued before the click, because the click opens the file dialog
    // and uses it up.
    prompter.then(ScriptedPrompter::Cancel{});
    form->button("cmdpdfname")->click();
    EXPECT_EQ(form->pdffilename->text(), "");

    // With the name emptied, the PDF button still sets the target, but the run ends in a message
    // and no document is opened.
    form->button("Command3")->click();
    EXPECT_EQ(form->prtwhere(), "PDF");
    EXPECT_EQ(prompter.texts().back(), "Please Enter a Valid Name of the PDF to Create");
    EXPECT_EQ(prompter.shown.back().title, " ");
    EXPECT_EQ(prompter.shown.back().icon, Icon::Information);
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(form->button("Command3")->toolTip(), "Runs the Report");
}

TEST_F(RptFormTest, ExitNeverProducesOutputAndClosesTheForm) {
    form->show();
    form->button("cmdscreen")->click();
    EXPECT_EQ(targets, std::vector<QString>{"Screen"});
    EXPECT_TRUE(form->isVisible());  // stays open for another output
    // Exit sets prtwhere like the other buttons but does not call the handler, so the count stays
    // at the one entry from Screen.
    form->button("cmdexit")->click();
    EXPECT_EQ(form->prtwhere(), "Exit");
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RptFormTest, XlsNamesTheSelectedAliasAndCloses) {
    tbtest::makeTable(dataFile("mycursor.dbf"), {field("UNIT", 'C', 3)}, {});
    // The folder in this path does not exist in the test's data. Opening still has to succeed, so
    // the table is found by its file name in the data folder.
    form->tables = {{"MYCURSOR", "c:\\old\\place\\mycursor.dbf"}};
    ASSERT_TRUE(form->openTables());
    form->show();
    form->button("XLSCOM")->click();
    EXPECT_EQ(targets.back(), "XLS");
    // The alias was given as MYCURSOR and is handed on with only its first letter in upper case.
    EXPECT_EQ(form->frx2xls1().rdata, "Mycursor");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(session.isOpen("mycursor"));  // its tables close with it
}

// Range variables are declared through the form but read from the shared variables. Closing the
// form has to take them away, so that they do not linger for whatever runs next.
TEST_F(RptFormTest, RangeVariablesLiveWhileTheFormIsOpen) {
    form->declareRange("bunit", Value::text("   "));
    form->declareRange("eunit", Value::text("ZZZ"));
    EXPECT_EQ(vars.text("eunit"), "ZZZ");
    form->show();
    form->close();
    EXPECT_FALSE(vars.exists("bunit"));
    EXPECT_FALSE(vars.exists("eunit"));
}

// Follows F5 from a bound text box through the dispatcher and back into the box, then repeats it
// on a control that is not a text box.
TEST_F(RptFormTest, F5OnARangeBoxHandsTheVariableNameOnAtAnyTime) {
    form->declareRange("roadnameb2", Value::text("          "));
    FormBuilder b(form->body, ctx);
    TextBox* from = b.add({"Road Name From:", "roadnameb2", 10, "", "", "roads"});
    auto* order = new DropDown(form->body);
    order->setValues({"Road Name", "Route"});
    b.addWidget("Report Order", order);
    std::vector<QString> asked;
    // The case matches on the leading characters, so roadnameb2 is caught by "roadname", and the
    // handler receives the full variable name rather than the matched part.
    Dispatcher d({PopupCase::chars(1, "roadname", [&](const QString& n) {
        asked.push_back(n);
        // The write goes to the variable, not to the box. The box shows the new value only because
        // it is refreshed once the dispatcher returns.
        Target::resolve(n, ctx)->write(Value::text("MAIN ST   "));
    })});
    form->popup1 = &d;
    form->textBoxCheck = true;
    from->ctl->refresh();
    // Key events and focus need an active window, so the test stops here if the form does not
    // become one.
    ASSERT_TRUE(tbtest::activate(form.get()));
    from->setFocus();
    QTest::keyClick(from, Qt::Key_F5);
    EXPECT_EQ(asked, std::vector<QString>{"roadnameb2"});
    EXPECT_EQ(from->text(), "MAIN ST");  // redisplayed after the dispatcher

    // A drop-down has no range variable to pass on, so the dispatcher is not called a second time
    // and the user is told where to place the cursor.
    order->setFocus();
    QTest::keyClick(order, Qt::Key_F5);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(prompter.texts().back(), kPlaceCursor);
}

// Uses a form of its own, because the fixture's form already has the report buttons. Continue
// reaches the handler, while Exit only sets prtwhere.
TEST_F(RptFormTest, DialogButtonsSetContinueAndExit) {
    RptForm dialog(ctx);
    std::vector<QString> seen;
    dialog.addDialogButtons("cmdcont");
    dialog.cmdoptsClick = [&] { seen.push_back(dialog.prtwhere()); };
    dialog.button("cmdcont")->click();
    dialog.button("cmdexit")->click();
    EXPECT_EQ(seen, std::vector<QString>{"Continue"});
    EXPECT_EQ(dialog.prtwhere(), "Exit");
}

TEST_F(RptFormTest, LinkedEditFormHandsKeepeditBack) {
    tbtest::makeTable(dataFile("insp2.dbf"), {field("NOTES", 'C', 10)}, {{"one"}, {"two"}});
    FlForm caller(ctx);
    caller.tables = {{"insp2", "insp2.dbf"}};
    ASSERT_TRUE(caller.openTables());
    // Moves to the second record, so that the checks below can tell staying in place from falling
    // back to the first.
    caller.txtbtns1->Navigate("NEXT");
    auto& c = caller.context().session->cursor("insp2");
    // The edit form is built on the caller's context, so both work on the same cursor and the
    // change is still pending when the button is clicked. The button decides what linkedEdit
    // returns.
    auto runEdit = [&](const char* button) {
        return caller.txtbtns1->linkedEdit([&] {
            RptForm edit(caller.context());
            edit.addLinkedEditButtons();
            c.replace("notes", Value::text("changed"));
            edit.button(button)->click();
        });
    };
    // Reverting returns false, drops the pending change and leaves the cursor on record 2. The
    // field is ten wide, so "two" reads back with seven trailing spaces.
    EXPECT_FALSE(runEdit("cmdrevert"));
    EXPECT_FALSE(c.hasChanges());
    EXPECT_EQ(c.recno(), 2);
    EXPECT_EQ(c.text("notes"), "two       ");

    // Saving returns true and leaves nothing pending, now with the new text in the record.
    EXPECT_TRUE(runEdit("cmdsave"));
    EXPECT_FALSE(c.hasChanges());
    EXPECT_EQ(c.text("notes"), "changed   ");
}

TEST_F(RptFormTest, TheWrittenFileIsShownAfterFileCreatedIsSaid) {
    // The viewer is started only once the message is out.
    struct Host : tbtest::RecordingHost {
        ScriptedPrompter* said = nullptr;
        QStringList saidBeforeOpen;
        void openDocument(const std::filesystem::path& file) override {
            // Copies the messages shown so far at the moment of opening. Checking them after the
            // run could not tell which came first.
            saidBeforeOpen = said->texts();
            RecordingHost::openDocument(file);
        }
    } viewer;
    viewer.said = &prompter;
    form->host = &viewer;
    using K = Value::Kind;
    tb::report::MemorySource towns{"town",
                                   {{"unit", K::Text, 3},
                                    {"tname", K::Text, 30},
                                    {"fname", K::Text, 10},
                                    {"lname", K::Text, 10},
                                    {"city", K::Text, 10},
                                    {"state", K::Text, 2},
                                    {"phone", K::Text, 12}}};
    // One row is enough for a report with content; the blank fields still have to be given, one
    // value per column in the order declared.
    towns.add({Value::text("01"), Value::text("ASHFORD"), Value::text(""), Value::text(""),
               Value::text(""), Value::text(""), Value::text("")});
    const std::filesystem::path pdf = root / "towns.pdf";
    // Replaces the preset name with a full path in the test's temporary folder, which is then
    // expected both in the message and at the host.
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    form->out.ReportFileName = "townc";
    const auto r = form->MakePDF(towns, TB_SOURCE_DIR "/reports");
    EXPECT_EQ(r.outcome, tb::report::Outcome::Done);
    ASSERT_EQ(viewer.opened, std::vector<std::filesystem::path>{pdf});
    EXPECT_EQ(viewer.saidBeforeOpen,
              QStringList{kFileCreated + '\n' + QString::fromStdString(pdf.string())});
}

// The second argument does the launching and returns whether a viewer started. Success stays
// silent, while failure returns false and names the file, so the user can still find it.
TEST_F(RptFormTest, ShowDocumentSaysWhenNoViewerStarts) {
    const std::filesystem::path file = root / "out.pdf";
    EXPECT_TRUE(showDocument(file, [](const std::filesystem::path&) { return true; }));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(showDocument(file, [](const std::filesystem::path&) { return false; }));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, kNoViewer + QString::fromStdString(file.string()));
    EXPECT_EQ(prompter.shown[0].icon, Icon::Exclamation);
}

}  // namespace
