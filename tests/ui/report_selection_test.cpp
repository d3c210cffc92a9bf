// The report-selection screen's hooks for a screen with controls and a run of its own: rows
// it selects itself, the run's start that may refuse it, and controls built once the tables
// are open; the clean-up after every run, failed or refused.
#include "ui/report_selection.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "support/command_output.h"
#include "support/recording_host.h"
#include "ui/bound_widgets.h"
#include "ui/dispatcher.h"
#include "ui_fixture.h"

using namespace tb;
using tbtest::UiTest;

namespace {

class OwnRowsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        tbtest::makeTable(dataFile("codes.dbf"),
                          {xbase::field("class", 'C', 4), xbase::field("desc", 'C', 30)},
                          {{"A", "ARTERIAL"}, {"C", "COLLECTOR"}, {"L", "LOCAL"}});
        host.printTo = root / "shown.pdf";
    }

    // Rows from class "C" on; the run's target, what ran and what was cleaned up are kept.
    ui::ReportSelection screen() {
        ui::ReportSelection s;
        s.formName = QStringLiteral("CODES");
        s.caption = QStringLiteral("Codes");
        s.tables = {{QStringLiteral("codes"), QStringLiteral("codes.dbf")}};
        s.records = ui::Records::Own;
        s.progress = true;
        s.popupUnbound = true;
        s.popupRows = &popups;
        s.xlsButton = QStringLiteral("XLSBUTTON");
        s.choices = {{QStringLiteral("Kind"),
                      QStringLiteral("kind"),
                      {QStringLiteral("All"), QStringLiteral("Signs")},
                      QStringLiteral("All")}};
        s.start = [this](const ui::DataContext& own, const std::string& prtwhere) {
            targets.push_back(prtwhere);
            return own.session && own.vars && !refuse;
        };
        s.select = [this](data::Session& session, const data::Variables&,
                          const std::function<void(int64_t)>& progress) {
            if (failSelect) throw xbase::Error("Cannot read codes");
            counted = bool(progress);
            data::SelectSpec q;
            q.source = &session.cursor("codes");
            q.where.where([](const data::Cursor& c) { return c.text("class") >= "C"; });
            return data::selectRows(q, "rows");
        };
        s.prepare = [this](ui::SelectionRun& r) { rowsRun = int(r.result.recordCount()); };
        s.layout = [](const data::Variables&) { return QStringLiteral("rdclass"); };
        s.cleanup = [this](data::Session&) { ++cleanups; };
        s.build = [](ui::ReportSelectionForm& form) {
            auto* grid = qobject_cast<QGridLayout*>(form.body->layout());
            form.declareRange(QStringLiteral("heading"), data::Value::text("LISTING"));
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(QStringLiteral("Heading"), form.body), row, 0);
            grid->addWidget(
                ui::rangeBox(form.body, form.context(), QStringLiteral("heading"), false, {}), row,
                1);
        };
        return s;
    }

    std::unique_ptr<ui::ReportSelectionForm> open() {
        auto form = std::make_unique<ui::ReportSelectionForm>(screen(), ctx, nullptr);
        form->host = &host;
        form->layoutFolder = TB_SOURCE_DIR "/reports";
        return form;
    }

    tbtest::RecordingHost host;
    std::vector<QString> asked;  // the names F5 passed
    ui::Dispatcher popups{
        {ui::PopupCase::name(QString(), [this](const QString& name) { asked.push_back(name); })}};
    std::vector<std::string> targets;
    bool refuse = false, failSelect = false, counted = false;
    int rowsRun = -1, cleanups = 0;
};

TEST_F(OwnRowsTest, RowsOfItsOwnRunToTheTargetAndGoAfterEveryRun) {
    auto form = open();
    ASSERT_TRUE(form->ok());
    data::Session& own = *form->context().session;
    form->clickOutput(QStringLiteral("Screen"));
    EXPECT_EQ(targets, std::vector<std::string>{"Screen"});
    EXPECT_TRUE(counted);
    EXPECT_EQ(rowsRun, 2);
    EXPECT_EQ(host.previews, std::vector<std::string>{"Road Class Table File Listing"});
    EXPECT_EQ(form->frx2xls1().rdata, "Workfile");
    const std::string shown = tbtest::pdfText(root / "shown.pdf");
    EXPECT_NE(shown.find("COLLECTOR"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ARTERIAL"), std::string::npos) << shown;
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.front().kind, ui::Shown::Kind::Progress);
    EXPECT_EQ(prompter.shown.front().text, "Selecting Records");
    // The rows go with the run; the source is selected again.
    EXPECT_FALSE(own.isOpen("workfile"));
    EXPECT_EQ(own.selectedAlias(), "codes");
    EXPECT_EQ(cleanups, 1);

    // A selection that fails says why and cleans up all the same.
    failSelect = true;
    prompter.clear();
    form->clickOutput(QStringLiteral("Screen"));
    EXPECT_EQ(prompter.texts(), QStringList{"Cannot read codes"});
    EXPECT_EQ(prompter.shown.back().icon, ui::Icon::Stop);
    EXPECT_EQ(host.previews.size(), 1u);
    EXPECT_FALSE(own.isOpen("workfile"));
    EXPECT_EQ(own.selectedAlias(), "codes");
    EXPECT_EQ(cleanups, 2);
}

TEST_F(OwnRowsTest, ARefusedStartRunsNothingButTheCleanUpAndBuiltControlsPrecedeTheButtons) {
    auto form = open();
    ASSERT_TRUE(form->ok());
    refuse = true;
    rowsRun = -1;
    form->clickOutput(QStringLiteral("PDF"));
    EXPECT_EQ(targets, std::vector<std::string>{"PDF"});
    EXPECT_EQ(rowsRun, -1);
    EXPECT_TRUE(prompter.shown.empty());  // no progress, no "File Created"
    EXPECT_EQ(cleanups, 1);

    // The built box is bound and declared, before the buttons in the tab order (the
    // buttons keep theirs); the spreadsheet button has the screen's name, and F5 passes a
    // button's empty name.
    auto* heading = form->findChild<ui::TextBox*>(QStringLiteral("heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(form->context().vars->text("heading"), "LISTING");
    EXPECT_EQ(heading->text(), "LISTING");
    QPushButton* xls = form->button(QStringLiteral("XLSBUTTON"));
    ASSERT_NE(xls, nullptr);
    QStringList chain;
    for (QWidget* w = form->nextInFocusChain(); w && w != form.get(); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
    EXPECT_EQ(chain.join(" ").toStdString(),
              "kind heading cmdprint cmdscreen cmdexit cmdGetDir pdffilename Command3 XLSBUTTON");
    ASSERT_TRUE(tbtest::activate(form.get()));
    prompter.clear();
    xls->setFocus();
    QTest::keyClick(xls, Qt::Key_F5);
    EXPECT_EQ(asked, std::vector<QString>{QString()});
    EXPECT_TRUE(prompter.shown.empty());  // no "Place cursor in textbox first"
}

}  // namespace
