/*
 * Adds a file button and a name box to the form it derives from, and exports the table handed to
 * runExport into the named text file. The name is shared through the program-wide variable
 * pdffilename: the constructor binds the box to it, and runExport stores the box's text there
 * before writing.
 */
#include "frame/tabtext_form.h"

#include <QGridLayout>

#include "frame/tabtext.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::frame {

using ui::fromQ;

TabTextForm::TabTextForm(const ui::DataContext& ctx, QWidget* parent)
    : XlsfileForm(QStringLiteral("tabtext"), QStringLiteral("Export a Table to a Text File"), ctx,
                  parent) {
    // The cast is unchecked: the base form must have given rows a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(rows->layout());
    Command1 = new QPushButton(QStringLiteral("&TXT File to be Created"), rows);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    pdffilename = new ui::TextBox(rows);
    pdffilename->setObjectName(QStringLiteral("pdffilename"));
    pdffilename->ctl->autoAdvance = false;
    // The selection is queued to run after the event that gave the focus, so a mouse click does
    // not clear it again.
    pdffilename->ctl->gotFocus = [this] {
        QMetaObject::invokeMethod(pdffilename, &QLineEdit::selectAll, Qt::QueuedConnection);
    };
    grid->addWidget(Command1, 1, 0);
    grid->addWidget(pdffilename, 1, 1);
    // The report forms declare it; when none has yet, it starts empty.
    if (context().vars && !context().vars->exists("pdffilename"))
        context().vars->declare("pdffilename", data::Value::text(""));
    pdffilename->ctl->setContext(context());
    pdffilename->ctl->setControlSource(QStringLiteral("pdffilename"));
    pdffilename->ctl->refresh();
    connect(Command1, &QPushButton::clicked, this, ui::guard(Command1, [this] {
                pdffilename->setText(ui::prompter().file(
                    {QStringLiteral("TXT File to be Created"),
                     QStringLiteral("Text files (*.TXT *.txt)"), pdffilename->text(), true}));
            }));
}

void TabTextForm::runExport(const std::filesystem::path& table) {
    std::string out = fromQ(pdffilename->text());
    if (context().vars) context().vars->setText("pdffilename", out);
    // The result is not needed here, as success or failure has been shown to the user by then.
    exportTableToText(table, out, ui::prompter());
}

}  // namespace tb::frame
