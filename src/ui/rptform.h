// The report and dialog form class rptform: title label, output target prtwhere, the
// layout name ReportFileName, the PDF writer MakePDF and the spreadsheet writer frx2xls1,
// with the button groups of report-selection forms, dialogs, browse screens and linked
// edit forms. Range variables the form declares are released when it closes.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "report/output.h"
#include "ui/data_context.h"
#include "ui/dispatcher.h"
#include "ui/flform.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tb::ui {

inline const QString kNoViewer = QStringLiteral("No program could be started to show ");
inline const QString kFileCreated = QStringLiteral("File Created");

// Shows a finished file in the desktop's viewer; says so when none could be started.
bool showDocument(
    const std::filesystem::path& file,
    const std::function<bool(const std::filesystem::path&)>& viewer = report::openWithDesktop);

// Printer dialog through the prompter, the preview window and the desktop viewer.
class QtOutputHost : public report::OutputHost {
  public:
    bool choosePrinter(QPrinter& printer) override;
    void showPreview(const std::string& title,
                     const std::function<void(QPrinter&)>& paint) override;
    void openDocument(const std::filesystem::path& file) override;
};
report::OutputHost& outputHost();

// A form opened modeless (the report-selection forms, the utility dialogs) takes
// SessionUse::Own: a data session and a set of variables of its own, the set falling back to
// the caller's, so forms open together share no table, range value or PDF name. Browse
// screens and linked edit forms work in their caller's.
class RptForm : public QDialog {
    Q_OBJECT
  public:
    explicit RptForm(const DataContext& ctx, QWidget* parent = nullptr,
                     SessionUse use = SessionUse::Caller);
    ~RptForm() override;
    // Whether the form could open what it needs, so its launcher shows it; a form that opens
    // tables as it is made says so itself.
    bool ok() const { return true; }

    QLabel* Label1;
    QWidget* body;  // the form's own controls
    const DataContext& context() const { return ctx; }

    // Output state: prtwhere, ReportFileName, frx2xls1 (the report layer's writer).
    report::ReportOutput out;
    QString prtwhere() const { return toQ(out.prtwhere); }
    void setPrtwhere(const QString& t) { out.prtwhere = fromQ(t); }
    report::Frx2Xls& frx2xls1() { return out.frx2xls1; }
    report::OutputHost* host = nullptr;  // the Qt host unless a test sets one

    // The group's click: the form's dispatcher, run after a button set prtwhere.
    std::function<void()> cmdoptsClick;

    // Report-selection form: cmdopts with cmdprint "Printer", cmdscreen "Screen" and
    // cmdexit "Exit"; the PDF name box preset for formName with "PDF File to be Created"
    // and "Create File", and "Create XLS File" when offered.
    void addReportButtons(const QString& formName, bool withXls);
    // Dialog: cmdopts with the continue button (named and captioned as the form says)
    // and cmdexit "Exit".
    void addDialogButtons(const QString& continueName = QStringLiteral("cmdscreen"),
                          const QString& continueCaption = QStringLiteral("Continue"));
    // Browse screen: "Browse/New Filter" (cmdcont), "Exit" (cmdexit), "Browse/Previous
    // Filter" and "Browse/Clear Filter".
    void addBrowseButtons(std::function<void()> previousFilter, std::function<void()> clearFilter);
    // Linked edit form: "End Edit/SAVE" and "End Edit/REVERT" set the result variable
    // and close; REVERT first discards the pending changes of the current table's current record.
    void addLinkedEditButtons(const QString& resultVariable = QStringLiteral("keepedit"));

    QButtonGroup* cmdopts = nullptr;
    QLineEdit* pdffilename = nullptr;
    QPushButton* button(const QString& objectName) const;
    // The text box bound to source ("alias.field"); nullptr when there is none.
    TextBox* box(const QString& source) const { return boundBox(*this, source); }

    // Runs a layout to the target in prtwhere over source (progress echo around it);
    // summaryOnly prints every band but the detail bands, on every target.
    report::OutputResult output(const QString& layout, report::ReportSource& source,
                                const std::filesystem::path& layoutFolder = "reports",
                                bool summaryOnly = false);
    // Writes ReportFileName as a PDF to the name in the box; refuses an invalid name.
    report::OutputResult MakePDF(report::ReportSource& source,
                                 const std::filesystem::path& layoutFolder = "reports");

    // The form's own table list (report-selection forms, most utility dialogs), opened
    // after the data path rewrite and closed with the form.
    std::vector<FormTable> tables;
    bool openTables() { return openFormTables(tables, ctx, opened); }
    void closeTables() { closeFormTables(ctx, opened); }

    // Range variables: declared in the form's set of variables while the form is open.
    void declareRange(const QString& name, const data::Value& initial);

    // Pop-up keys work at any time on these forms.
    const Dispatcher* popup1 = nullptr;   // F5
    const Dispatcher* popup2 = nullptr;   // F6
    const Dispatcher* popup11 = nullptr;  // F11 (while it is not bound to f11key)
    // Or the dispatchers by their registered names, looked up when the key is pressed.
    QString popupName1, popupName2, popupName11;
    bool textBoxCheck = false;
    bool unboundCheck = false;  // a control bound to nothing: "Place cursor in textbox first"
    bool popupKey(int key);
    void refreshForm();

    // Clicks of the buttons (also for tests and keyboard users).
    void clickOutput(const QString& target);

  signals:
    void released();

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    // Runs an output to the form's host, the file shown once "File Created" is said; a
    // failure is said too.
    report::OutputResult handle(
        const std::function<report::OutputResult(report::OutputHost&)>& run);
    // Says what a refused or written output needs said.
    report::OutputResult said(report::OutputResult r);
    void releaseVariables();
    QPushButton* addButton(QWidget* row, const QString& name, const QString& caption);

    std::unique_ptr<data::Session> ownSession;
    std::unique_ptr<data::Variables> ownVars;
    DataContext ctx;
    std::vector<std::string> ranges;
    std::vector<QString> opened;
    bool releasedVars = false;
};

}  // namespace tb::ui
