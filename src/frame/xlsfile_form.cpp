/*
 * Builds a form around one path box and leaves the export itself to the derived class. The
 * constructor lays out the controls, opens the path table in the form's own session and then binds
 * the box to its field. Continue resolves the typed path, saves it and passes the file found to
 * runExport; a failed open or an unknown file stops it before that.
 */
#include "frame/xlsfile_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "data/paths.h"
#include "frame/xlsfile.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::frame {

using ui::fromQ;
using ui::toQ;

// The base gets the address of this form's session together with the caller's vars and paths.
// session is a member and so is constructed after the base, which may therefore keep the pointer
// but not use it while it is being built.
XlsfileForm::XlsfileForm(const QString& name, const QString& title, const ui::DataContext& ctx,
                         QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent) {
    setObjectName(name);
    setWindowTitle(name.toUpper());
    Label1->setText(title);

    auto* grid = new QGridLayout(body);
    rows = body;
    cmdGetDir = new QPushButton(QStringLiteral("&Select Table to Export"), body);
    cmdGetDir->setObjectName(QStringLiteral("cmdGetDir"));
    cmdGetDir->setAutoDefault(false);
    infile1 = new ui::TextBox(body);
    infile1->setObjectName(QStringLiteral("infile1"));
    infile1->ctl->autoAdvance = false;
    infile1->ctl->gotFocus = [this] {
        // Queued so that the selection is made after the focus event has been handled; a mouse
        // click that gives the focus would otherwise clear it again.
        QMetaObject::invokeMethod(infile1, &QLineEdit::selectAll, Qt::QueuedConnection);
    };
    grid->addWidget(cmdGetDir, 0, 0);
    grid->addWidget(infile1, 0, 1);
    connect(cmdGetDir, &QPushButton::clicked, this, ui::guard(cmdGetDir, [this] {
                infile1->setText(ui::prompter().file({QStringLiteral("Select Table to Export"),
                                                      QStringLiteral("Tables (*.dbf *.DBF)"),
                                                      infile1->text(), false}));
            }));

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    Command3 = new QPushButton(QStringLiteral("Continue"), buttons);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(QStringLiteral("E&xit"), buttons);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command3, Command2}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout()->addWidget(buttons);
    connect(Command3, &QPushButton::clicked, this, ui::guard(Command3, [this] { cont(); }));
    connect(Command2, &QPushButton::clicked, this,
            ui::guard(Command2, [this] { ui::closeForm(this); }));

    // A failure is shown and the form is still built, but opened stays false and cont() then does
    // nothing.
    try {
        data::Cursor& c = openXlsfile(session, dataFolder());
        (void)c;
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    // The binding names the alias xlsfile, so it follows the attempt to open that table.
    infile1->ctl->setContext(context());
    infile1->ctl->setControlSource(QStringLiteral("xlsfile.filename"));
    infile1->ctl->refresh();
}

XlsfileForm::~XlsfileForm() { session.closeAll(); }

std::filesystem::path XlsfileForm::dataFolder() const {
    return context().paths ? context().paths->dataFolder() : std::filesystem::current_path();
}

void XlsfileForm::cont() {
    if (!opened) return;
    std::string infile = fromQ(infile1->text());
    auto table = findExportTable(infile, ui::prompter());
    if (!table) return;
    // The path is stored as typed, not as found: "orders.dbf" stays so even if the file is
    // ORDERS.DBF. Saving before the export keeps the path even when the export throws.
    rememberTable(session.cursor("xlsfile"), data::trimRight(infile));
    runExport(*table);
    infile1->ctl->refresh();
}

}  // namespace tb::frame
