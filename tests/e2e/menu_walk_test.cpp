// Every bar of the menu tree, run through the menu of a started program on the demo: each
// opens its form or dialog, asks its question or answers its message, and none reports a
// missing table or an error. The walk goes over the tree itself; the case table says what
// each bar that is wired (and each framework bar) does. A bar wired later needs a row here.
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <map>
#include <set>

#include "data/session.h"
#include "frame/document_picker.h"
#include "frame/menu_targets.h"
#include "frame/menu_tree.h"
#include "maps/map_window.h"
#include "program_run.h"
#include "xbase/table.h"

namespace e2e {
namespace {

using tb::frame::MenuAction;
using tb::frame::MenuNode;

// A bar without a case must answer with exactly this message: the walk compares the whole message
// list with it, so a second message fails as well.
const QString kNotAvailable = QString::fromLatin1(tb::frame::kFeatureNotAvailable);

// One runnable entry of the menu tree, flattened for the walk: path is what run() follows, node
// tells isWired() whether something stands behind it, and action is the key that finds its rows in
// cases().
struct Bar {
    QStringList path;
    MenuNode node;
    QString action;
};

// What a bar does.
enum class Does {
    // The titles of the forms opened must equal this one title in full, so an extra form also
    // fails.
    OpensForm,    // a form in the main window, titled `what`
    OpensDialog,  // a modal dialog, titled `what` (starting with it)
    // One matching message among those shown is enough, whichever comes first.
    Says,         // a message or wait window (starting with `what`)
    Asks,         // a question of the prompter ("Input: Find:", "File: ...", "Printer")
    Disabled,     // not available in this state
    EndsRun,      // the program's event loop returns
    // For these mismatch() looks no further than whether the bar was enabled, so the row needs an
    // acted check to prove anything more.
    Acts,         // changes what `acted` checks
};

// The state a bar is run in.
enum class Given {
    Start,     // the program as started
    RoadForm,  // the Road Master File form open
    // Cascade, Arrange and Cycle need a second form, as their checks compare two frames or two
    // active windows.
    TwoForms,  // the road and township forms open
    Text,      // a focused text box holding "second" (typed over "first"), all selected
    LogEntry,  // a line in the error log
};

// Declared ahead because the rows hold functions that take the fixture, while the fixture is
// defined after Case.
class MenuWalk;
using Step = std::function<void(MenuWalk&)>;
using Check = std::function<bool(MenuWalk&)>;

// One expectation for one action. Rows are filled by position, so the order of the fields matters,
// and the defaults let a short row stop early. An action may have several rows, one for each state
// worth trying, such as fw:close with no form open and again with the road form.
struct Case {
    const char* action;
    Does does;
    // Leave it empty only for Disabled, EndsRun and Acts, which compare no text.
    const char* what = "";
    Given given = Given::Start;
    // Runs once the state is in place, so it can use the text box or the cursor. Answers for the
    // prompter and handlers for a modal window are set here, since run() needs them while the bar
    // is at work.
    Step prepare = {};  // after `given`, before the bar
    // Called before the forms are closed, so it can still look at them.
    Check acted = {};   // Acts: the change the bar made
};

// The fixture that walks the tree. The rows live in a static table and their lambdas capture
// nothing, so what prepare notes for acted goes through the members here. One test runs the whole
// walk on one fixture object, which is why Find Again can rely on the text an earlier Find was
// given.
class MenuWalk : public ProgramRun {
  public:
    // Set by give() for the Text state and usable until the forms are closed; the walk then puts
    // it back to null.
    QLineEdit* text = nullptr;
    // The table selected in the active form's session.
    tb::data::Cursor* cursor() { return tb::frame::activeSession(window())->selected(); }
    // The record number a Go case expects to land on, noted by prepare and compared by acted.
    int64_t mark = 0;
    // The form that was active before Cycle; the case passes when another one is active
    // afterwards.
    QMdiSubWindow* active = nullptr;

    // Brings the program into the state a row asks for, before its prepare step. It expects to
    // start with no forms left from the row before, which the walk ensures by closing them after
    // each case. It returns void because the ASSERT macros can be used only in such a function.
    void give(Given g) {
        switch (g) {
            case Given::Start:
                break;
            case Given::RoadForm:
                ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
                break;
            case Given::TwoForms:
                ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
                // One form is expected here although the road form is still open: an outcome lists
                // what its own run opened.
                ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
                break;
            case Given::Text: {
                text = new QLineEdit;
                window().addForm(text, false);
                QApplication::setActiveWindow(&window());
                text->setFocus();
                // setText clears the undo history, while insert over the selection can be undone.
                // That leaves "first" to go back to from "second", which the Undo and Redo cases
                // depend on.
                text->setText(QStringLiteral("first"));
                text->selectAll();
                text->insert(QStringLiteral("second"));
                // Selected again so that Cut, Copy, Clear and Paste work on the whole word.
                text->selectAll();
                settle();
                // The Edit bars are meant for the focused widget; without the focus here their
                // cases would say nothing about this box.
                ASSERT_EQ(QApplication::focusWidget(), text);
                break;
            }
            case Given::LogEntry:
                // Added before the bar is run, because an error found in the outcome of the run
                // itself makes mismatch() fail.
                program->errorLog().add("walk", "a logged error");
                break;
        }
    }
    // The outer frames of the open forms, in the coordinates of the area that holds them, so they
    // can be compared with each other.
    QList<QRect> formFrames() {
        QList<QRect> out;
        for (QMdiSubWindow* s : window().mdi()->subWindowList()) out << s->geometry();
        return out;
    }
};

// The clipboard outlives a case: Cut leaves "second" on it. The Copy, Paste and Clear cases
// therefore put a text of their own there first, or Copy could pass on what Cut had left.
QString clipboard() { return QApplication::clipboard()->text(); }

// The rows are built once and returned by reference. The walk keeps pointers to them across calls,
// so the vector must stay static and unchanged.
const std::vector<Case>& cases() {
    static const std::vector<Case> rows = {
        // File
        {"fw:new", Does::OpensDialog, "New"},
        {"fw:open", Does::OpensDialog, "Open"},
        {"fw:close", Does::Disabled},
        {"fw:close",
         Does::Acts,
         "",
         Given::RoadForm,
         {},
         [](MenuWalk& w) { return w.window().mdi()->subWindowList().isEmpty(); }},
        {"fw:save", Does::Disabled},
        // The entry forms keep their own Save, Revert and Print buttons.
        {"fw:save", Does::Says, "Feature not available.", Given::RoadForm},
        {"fw:revert", Does::Disabled},
        {"fw:revert", Does::Says, "Feature not available.", Given::RoadForm},
        {"fw:print", Does::Disabled},
        {"fw:print", Does::Says, "Feature not available.", Given::RoadForm},
        {"fw:printreports", Does::OpensDialog, "Print Reports"},
        {"fw:printsetup", Does::Asks, "Printer"},
        {"fw:quickstart", Does::OpensDialog, "Quick Start"},
        {"fw:userlogin", Does::Disabled},
        {"fw:exit", Does::EndsRun, "", Given::RoadForm},
        // Edit, on the focused text box
        {"fw:undo",
         Does::Acts,
         "",
         Given::Text,
         {},
         [](MenuWalk& w) { return w.text->text() == "first"; }},
        {"fw:redo", Does::Acts, "", Given::Text, [](MenuWalk& w) { w.text->undo(); },
         [](MenuWalk& w) { return w.text->text() == "second"; }},
        {"fw:cut",
         Does::Acts,
         "",
         Given::Text,
         {},
         [](MenuWalk& w) { return w.text->text().isEmpty() && clipboard() == "second"; }},
        {"fw:copy", Does::Acts, "", Given::Text,
         [](MenuWalk&) { QApplication::clipboard()->setText("old"); },
         [](MenuWalk& w) { return w.text->text() == "second" && clipboard() == "second"; }},
        {"fw:paste", Does::Acts, "", Given::Text,
         [](MenuWalk&) { QApplication::clipboard()->setText("pasted"); },
         [](MenuWalk& w) { return w.text->text() == "pasted"; }},
        {"fw:clear", Does::Acts, "", Given::Text,
         [](MenuWalk&) { QApplication::clipboard()->setText("kept"); },
         [](MenuWalk& w) { return w.text->text().isEmpty() && clipboard() == "kept"; }},
        {"fw:selectall", Does::Acts, "", Given::Text, [](MenuWalk& w) { w.text->deselect(); },
         [](MenuWalk& w) { return w.text->selectedText() == "second"; }},
        {"fw:find", Does::Acts, "", Given::Text,
         [](MenuWalk& w) {
             // Without this the box would still have "second" selected. Afterwards a selection of
             // "con", characters 2 to 4 counted from 0, can only come from the search.
             w.text->deselect();
             w.prompter.then(QStringLiteral("con"));
         },
         [](MenuWalk& w) { return w.text->selectedText() == "con"; }},
        // Runs after Find, so it looks for the same text again without asking.
        {"fw:findagain", Does::Acts, "", Given::Text,
         [](MenuWalk& w) {
             w.text->deselect();
             // The box is a new one and selecting all left its cursor at the end, position 6. From
             // 0 the "con" at position 2 lies ahead of the search.
             w.text->setCursorPosition(0);
         },
         [](MenuWalk& w) { return w.text->selectedText() == "con" && w.prompter.shown.empty(); }},
        {"fw:replace", Does::Acts, "", Given::Text,
         [](MenuWalk& w) { w.prompter.then(QStringLiteral("sec")).then(QStringLiteral("SEC")); },
         [](MenuWalk& w) { return w.text->text() == "SECond"; }},
        // Tools
        {"fw:macroclear", Does::Says, "Feature not available."},
        {"fw:macrosave", Does::Says, "Feature not available."},
        {"fw:macrorestore", Does::Says, "Feature not available."},
        {"fw:logdisplay", Does::OpensDialog, "Error Log - ", Given::LogEntry},
        {"fw:logexport", Does::Acts, "", Given::LogEntry,
         [](MenuWalk& w) {
             // The export asks for a file name; this answer puts the file in the test's own
             // folder, where the check looks for it.
             w.prompter.then(QString::fromStdString((w.root / "log.txt").string()));
         },
         [](MenuWalk& w) {
             // For a missing file this overload does not throw but returns the largest value of
             // its type, which is also greater than 0. The test of ec is what tells that from a
             // file with content.
             std::error_code ec;
             return fs::file_size(w.root / "log.txt", ec) > 0 && !ec;
         }},
        {"fw:logpurge",
         Does::Acts,
         "",
         Given::LogEntry,
         {},
         [](MenuWalk& w) { return w.program->errorLog().entries().empty(); }},
        {"fw:options", Does::Says, "Feature not available."},
        {"fw:changepassword", Does::Disabled},
        // Window
        {"fw:cascade", Does::Acts, "", Given::TwoForms,
         [](MenuWalk& w) { w.window().mdi()->tileSubWindows(); },
         [](MenuWalk& w) {
             // The prepare step tiled the forms side by side, so an overlap now is the work of the
             // bar. Different corners rule out two forms lying exactly on each other.
             const QList<QRect> f = w.formFrames();
             return f.size() == 2 && f[0].intersects(f[1]) && f[0].topLeft() != f[1].topLeft();
         }},
        {"fw:arrange",
         Does::Acts,
         "",
         Given::TwoForms,
         {},
         [](MenuWalk& w) {
             // Frames that merely touch do not intersect: one covering x 0 to 99 and its neighbour
             // starting at 100 share no pixel.
             const QList<QRect> f = w.formFrames();
             return f.size() == 2 && !f[0].intersects(f[1]);
         }},
        {"fw:cycle", Does::Acts, "", Given::TwoForms,
         [](MenuWalk& w) { w.active = w.window().mdi()->activeSubWindow(); },
         [](MenuWalk& w) { return w.window().mdi()->activeSubWindow() != w.active; }},
        // Favorites
        {"fw:favadd", Does::Acts, "", Given::Start,
         [](MenuWalk& w) {
             // The handler is set before the bar is run, since the picker is modal and run() would
             // otherwise have nobody to answer it.
             w.whenModal([](QWidget* m) {
                 auto* d = qobject_cast<tb::frame::DocumentPicker*>(m);
                 // Matched by the end of the label, so text in front of the form's name does not
                 // matter. value(0) below gives null for an empty result, where an index would be
                 // out of range.
                 const auto hits = d->list()->findItems("Road Master File Form", Qt::MatchEndsWith);
                 d->list()->setCurrentItem(hits.value(0));
                 d->accept();
             });
         },
         [](MenuWalk& w) {
             // Looks for the new entry in the menu itself, not just in the stored list.
             return w.bar({"Favorites", "Road Master File Form"}) != nullptr;
         }},
        {"fw:favclear", Does::Acts, "", Given::Start,
         [](MenuWalk& w) {
             w.app().favorites().add({"Road Master File Form", "form:flroad"});
             // The favorite was added behind the menu's back, so the menu is installed again to
             // show it. The check can then see both the list emptied and the entry gone.
             w.app().install();
         },
         [](MenuWalk& w) {
             return w.app().favorites().list().empty() &&
                    !w.bar({"Favorites", "Road Master File Form"});
         }},
        // Data Entry
        {"form:sleg", Does::OpensForm, "SLEG"},
        {"form:fltown", Does::OpensForm, "TOWN"},
        {"form:raw", Does::OpensForm, "RAW"},
        {"form:rawroad", Does::OpensForm, "RAWROAD"},
        {"form:flroad", Does::OpensForm, "Road Master File"},
        {"form:sign", Does::OpensForm, "Sign Master File"},
        {"form:maint2", Does::OpensForm, "Sign Maintenance"},
        {"form:insp2", Does::OpensForm, "INSP2"},
        {"form:driveby", Does::OpensDialog, "Drive By Inspection Entry"},
        {"form:rdclass", Does::OpensForm, "RDCLASS"},
        {"form:rdtype", Does::OpensForm, "RDTYPE"},
        {"form:dwsfmast", Does::OpensForm, "DWSFMAST"},
        {"form:rm3crew", Does::OpensForm, "RM3CREW"},
        {"form:rrcp", Does::OpensForm, "RRCP"},
        {"form:signrsal", Does::OpensForm, "SIGNRSAL"},
        {"form:rsal", Does::OpensForm, "RSAL"},
        {"form:tabcause", Does::OpensForm, "TABCAUSE"},
        {"form:tabpwork", Does::OpensForm, "TABPWORK"},
        {"form:tabswork", Does::OpensForm, "TABSWORK"},
        {"form:tabstype", Does::OpensForm, "TABSTYPE"},
        {"form:tabmattp", Does::OpensForm, "TABMATTP"},
        {"form:tabcolor", Does::OpensForm, "TABCOLOR"},
        {"form:tabsuptp", Does::OpensForm, "TABSUPTP"},
        {"form:tabmanuf", Does::OpensForm, "TABMANUF"},
        {"form:tabmntre", Does::OpensForm, "TABMNTRE"},
        {"form:tabclass", Does::OpensForm, "TABCLASS"},
        {"form:tabsize", Does::OpensForm, "TABSIZE"},
        // Maintenance (the confirmations are answered with no key)
        {"prog:chgmutcd", Does::OpensDialog, "Change MUTCD Code"},
        {"prog:addroute", Does::Says, "Press Y to Confirm"},
        {"prog:fixsleg", Does::Says, "Press Y to Confirm"},
        {"prog:delsigns", Does::OpensDialog, "Delete Signs From Sign Master File"},
        // A message box's first button answers: the numbers are justified on the demo.
        {"prog:fixsign", Does::Says, "Are you sure you want to Right Justify the Sign Number?"},
        {"prog:leftsign", Does::Says, "Are you sure you want to Left Adjust the Sign Number?"},
        {"form:asssigno", Does::OpensDialog, "Assign Sign Number To Sign Records "},
        {"prog:fixsign2", Does::Says, "Of each group of signs sharing one sign ID"},
        {"prog:fixsign3", Does::Says, "Press Y to Confirm-This procedure will update"},
        {"form:getpics", Does::OpensDialog, "Create Records in Sign Master File from Pictures "},
        {"form:getsadd", Does::OpensDialog, "Update Sign Records with Physical Address "},
        {"form:getpicse", Does::OpensDialog, "Create Records in from Pictures "},
        {"form:getspadd", Does::OpensDialog, "Update Sign Picture Records with Physical Address "},
        {"form:signpic", Does::OpensForm, "SIGNPIC"},
        {"prog:selspic", Does::OpensDialog, "Sign Picture File Report Selection"},
        // The picture file is emptied without a question or a message.
        {"prog:delsignp", Does::Acts, "", Given::Start, {},
         [](MenuWalk& w) {
             // The table is opened afresh from disk, so the count is that of the file and not of a
             // cursor the program may hold.
             return tb::xbase::Table::open(w.dataFolder() / "signpic.dbf",
                                           tb::xbase::OpenMode::ReadOnly)
                        ->recordCount() == 0;
         }},
        // Reports
        // The map window over every sign, shown beside the main window (closed again here).
        {"prog:viewmap2", Does::Acts, "", Given::Start, {},
         [](MenuWalk&) {
             tb::maps::MapWindow* m = tb::maps::MapWindow::current();
             // Must be read before the window is deleted; a missing window gives false, and
             // deleting null does nothing.
             const bool open = m && m->windowTitle() == "Location on Google Maps" && m->isVisible();
             delete m;
             return open;
         }},
        {"prog:selsleg", Does::OpensDialog, "Sign MUTCD Code File Report Selection"},
        {"prog:seltown", Does::OpensDialog, "Township Master File Report Selection"},
        {"prog:selemp", Does::OpensDialog, "Employee Rates File Report Selection"},
        {"prog:selcrew", Does::OpensDialog, "Crew Table File Report Selection"},
        {"prog:selrdmast", Does::OpensDialog, "Road Master File Report Selection"},
        {"prog:selraw", Does::OpensDialog, "Inventory Master File Report Selection"},
        {"prog:selsign", Does::OpensDialog, "Sign Master File Report Selection"},
        {"prog:selmaint", Does::OpensDialog, "Maintenance Report Selection"},
        {"prog:selinsp2", Does::OpensDialog, "Inspection Report Selection"},
        {"prog:sellabor", Does::OpensDialog, "Labor Report Selection"},
        {"prog:sellab2", Does::OpensDialog, "Inspection Labor Report Selection"},
        {"prog:selrsal", Does::OpensDialog, "Inventory Usage Report Selection"},
        {"prog:selclass", Does::OpensDialog, "Road Class Table File Report Selection"},
        {"prog:seltype", Does::OpensDialog, "Road Surface Type Table File Report Selection"},
        {"prog:seltabrc", Does::OpensDialog, "Repair Reason Table File Report Selection"},
        {"prog:seltabpw", Does::OpensDialog, "Post Work Table File Report Selection"},
        {"prog:seltabsw", Does::OpensDialog, "Sign Work Table  File Report Selection"},
        {"prog:selstype", Does::OpensDialog, "Sign Type Table File Report Selection"},
        {"prog:selmattp", Does::OpensDialog, "Material Type Table File Report Selection"},
        {"prog:selcolor", Does::OpensDialog, "Color Table File Report Selection"},
        {"prog:selsuptp", Does::OpensDialog, "Support Type Table File Report Selection"},
        {"prog:selmanuf", Does::OpensDialog, "Sheeting Table File Report Selection"},
        {"prog:selmntre", Does::OpensDialog,
         "Maintenance Responsibility Table File Report Selection"},
        {"prog:selsclas", Does::OpensDialog, "Sign Classification Table File Report Selection"},
        {"prog:selsize", Does::OpensDialog, "Size Table File Report Selection"},
        // System
        {"prog:nqxbidx", Does::Says, "Indexing completed"},
        {"form:sysvarb", Does::OpensForm, "System Variables"},
        {"form:tabexcel", Does::OpensDialog, "TABEXCEL"},
        {"form:tabtext", Does::OpensDialog, "TABTEXT"},
        // A sibling program the demo does not have.
        {"run:Checkdata.EXE", Does::Says, "Checkdata.EXE was not found in "},
        {"prog:selfiles", Does::OpensDialog, "NQX Table Listing"},
        {"prog:updnqxb", Does::Says, "System Update Directory Not Present -- Press Any Key"},
        // Help
        {"fw:help", Does::Disabled},
        {"fw:about", Does::OpensDialog, "About Tollbrook 9.0 by Fernlakes, Inc."},
        // Go, on the road form's table
        {"fw:gotop", Does::Disabled},
        {"fw:gotop", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) {
             // The first record is found by going there and noting its number, as in the current
             // order it need not be record 1. The cursor then moves to the other end, so that a
             // bar that does nothing fails.
             w.cursor()->goTop();
             w.mark = w.cursor()->recno();
             w.cursor()->goBottom();
         },
         [](MenuWalk& w) { return w.cursor()->recno() == w.mark; }},
        {"fw:gobottom", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) {
             // The same in reverse: the last record is noted and the cursor is left at the top.
             // The check also wants eof false, so standing past the last record does not pass.
             w.cursor()->goBottom();
             w.mark = w.cursor()->recno();
             w.cursor()->goTop();
         },
         [](MenuWalk& w) { return w.cursor()->recno() == w.mark && !w.cursor()->eof(); }},
        {"fw:gonext", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) {
             // Notes the second record in the current order and returns to the first, from where
             // one step must reach it.
             w.cursor()->goTop();
             w.cursor()->skip(1);
             w.mark = w.cursor()->recno();
             w.cursor()->goTop();
         },
         [](MenuWalk& w) { return w.cursor()->recno() == w.mark; }},
        {"fw:goprevious", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) {
             // Starts one step past the noted first record, so that Previous has a record to go
             // back to.
             w.cursor()->goTop();
             w.mark = w.cursor()->recno();
             w.cursor()->skip(1);
         },
         [](MenuWalk& w) { return w.cursor()->recno() == w.mark; }},
        {"fw:goto", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) { w.prompter.then(QStringLiteral("3")); },
         [](MenuWalk& w) { return w.cursor()->recno() == 3; }},
        {"fw:locate", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) {
             // Two questions are answered in turn, the field and then the value. The value is in
             // lower case and only the start of the name, yet it must find CEDAR RIDGE ROAD.
             w.prompter.then(QStringLiteral("roadname")).then(QStringLiteral("cedar"));
         },
         [](MenuWalk& w) { return w.cursor()->text("roadname").starts_with("CEDAR RIDGE ROAD"); }},
        {"fw:sortasc", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) { w.prompter.then(QStringLiteral("roadname")); },
         [](MenuWalk& w) { return w.cursor()->text("roadname").starts_with("BIRCH HOLLOW"); }},
        {"fw:sortdesc", Does::Says, "Feature not available.", Given::RoadForm},
        {"fw:setfilter", Does::Acts, "", Given::RoadForm,
         [](MenuWalk& w) { w.prompter.then(QStringLiteral("twp")).then(QStringLiteral("02")); },
         [](MenuWalk& w) {
             // The current record is read before skip moves the cursor. skip(1) is false when no
             // record follows, so the case passes when the cursor is on a record of township 02
             // and no other comes after it.
             tb::data::Cursor* c = w.cursor();
             const bool first = c->text("twp").starts_with("02");
             return first && !c->skip(1);
         }},
    };
    return rows;
}

// Decides what a bar without a case means: if this is true the table lacks a row, otherwise the
// bar must answer that the feature is not available. Framework and external bars count as wired by
// their kind; the others are looked up by their target.
bool isWired(const MenuNode& n) {
    if (n.action == MenuAction::Framework) return true;
    if (n.action == MenuAction::External) return true;
    return tb::frame::findMenuTarget(n.target) != nullptr;
}

// Why the outcome is not what the case says; empty when it is.
std::string mismatch(const Case& c, const Outcome& o) {
    auto startsAny = [](const QStringList& list, const QString& want) {
        for (const QString& s : list)
            if (s.startsWith(want)) return true;
        return false;
    };
    // Also used further down: the row for Checkdata.EXE expects a text with "not found" in it, and
    // this prefix exempts that message from the search for missing files.
    const QString what = QString::fromLatin1(c.what);
    bool ok = true;
    switch (c.does) {
        case Does::OpensForm:
            // Compared as a whole list, so no form, two forms or another title all fail.
            ok = o.forms == QStringList{what};
            break;
        case Does::OpensDialog:
            // Only the first dialog is compared, by the start of its title, as in "Error Log - "
            // where more may follow. The empty test comes first because front() needs an element.
            ok = !o.dialogs.isEmpty() && o.dialogs.front().startsWith(what);
            break;
        case Does::Says:
            ok = startsAny(o.messages(), what);
            break;
        case Does::Asks:
            // The question must match in full here, unlike the titles and messages, which are
            // compared by their start.
            ok = o.questions().contains(what);
            break;
        case Does::Disabled:
            ok = !o.enabled;
            break;
        case Does::EndsRun:
            ok = o.endedRun;
            break;
        case Does::Acts:
            // What the bar changed is checked by the caller through acted.
            ok = o.enabled;
            break;
    }
    // The wrong kind of outcome is reported first; the checks below apply to bars that otherwise
    // did what their row says.
    if (!ok) return "expected another outcome";
    // Whatever a bar does, it reports no missing file and no error.
    for (const QString& m : o.messages())
        if (m.contains(QStringLiteral("not found")) &&
            !(c.does == Does::Says && m.startsWith(what)))
            return "reports " + m.toStdString();
    // A message with the stop icon counts as a failure even where its text is the one expected.
    for (const auto& s : o.shown)
        if (s.icon == tb::ui::Icon::Stop) return "stops with " + s.text.toStdString();
    if (!o.errors.isEmpty()) return "logs an error";
    return {};
}

// Walks the tree against the table in both directions: a wired bar without a row fails, and so
// does a row whose action no bar has. The checks in the loop are EXPECTs, so one bad bar does not
// keep the others from being run.
TEST_F(MenuWalk, EveryBarDoesWhatItsCaseSays) {
    // The bars are copied before the first one is run, so what a bar does to the menus later does
    // not change the walk.
    std::vector<Bar> bars;
    for (const TreeBar& b : treeBars(app().tree()))
        bars.push_back({b.path, b.node, tb::frame::actionName(b.node)});
    // A tree that came out too short stops here with one failure, before every missing bar shows
    // up as a row that is in no menu.
    ASSERT_GT(bars.size(), 100u);

    // Rows with the same key keep the order they were added in, so those of fw:close run as in the
    // table: first disabled with no form, then with the road form.
    std::multimap<QString, const Case*> byAction;
    for (const Case& c : cases()) byAction.emplace(QString::fromLatin1(c.action), &c);
    // Held as a set because two bars may share an action; the rows are then run for each of them
    // but noted once.
    std::set<const Case*> used;

    for (const Bar& b : bars) {
        const std::string where = b.path.join(" > ").toStdString();
        auto [from, to] = byAction.equal_range(b.action);
        if (from == to) {
            // Parts not built yet answer the message; a wired bar needs its case here.
            EXPECT_FALSE(isWired(b.node)) << where << " (" << b.action.toStdString()
                                          << ") is wired: add its case to the walk";
            const Outcome o = run(b.path);
            EXPECT_EQ(o.messages(), QStringList{kNotAvailable}) << where << ": " << o.describe();
            EXPECT_TRUE(o.forms.isEmpty() && o.dialogs.isEmpty()) << where;
            // No form is expected here, but if one did open it must not be in the way of the next
            // bar.
            closeForms();
            continue;
        }
        for (auto it = from; it != to; ++it) {
            const Case& c = *it->second;
            used.insert(&c);
            // Puts the menu path on failures inside give() and the steps as well, which do not
            // know the bar they serve.
            SCOPED_TRACE(where);
            give(c.given);
            // Many rows have no step, and calling an empty std::function throws.
            if (c.prepare) c.prepare(*this);
            const Outcome o = run(b.path, c.does == Does::EndsRun);
            // Compared with an empty text rather than tested as a bool, so a failure prints the
            // reason.
            EXPECT_EQ(mismatch(c, o), "") << where << ": " << o.describe();
            if (c.acted) {
                // Called even when the outcome was wrong. For the map bar this matters, since its
                // check also deletes the map window.
                EXPECT_TRUE(c.acted(*this)) << where << " did not act: " << o.describe();
            }
            // Exit is run with the road form open and must have closed it. This has to be asked
            // before closeForms(), which would hide the difference.
            if (c.does == Does::EndsRun) {
                EXPECT_TRUE(window().mdi()->subWindowList().isEmpty()) << where;
            }
            closeForms();
            // The box belonged to the forms just closed, so the pointer is dropped with them.
            text = nullptr;
        }
    }
    // Catches a misspelt action or a bar taken out of the menus, whose row would otherwise go
    // unrun without notice.
    for (const Case& c : cases()) EXPECT_TRUE(used.count(&c)) << c.action << " is in no menu";
}

}  // namespace
}  // namespace e2e
