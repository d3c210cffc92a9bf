/*
 * Turns the bar tree into the main window's menus and carries a chosen bar to the code behind it.
 * install() builds the tree, adds the favourites, indexes the bars by action name and registers a
 * handler for each name; a chosen bar then comes back through run(), which looks the name up and
 * dispatches on the kind of action. Whether a framework bar is enabled is worked out from the
 * settings and the active form's session when the menu asks. Exceptions from bars and from the
 * window's event handlers both end in reportError().
 */
#include "frame/app_application.h"

#include <QKeySequence>
#include <QMdiArea>
#include <QPrinter>
#include <QProcess>

#include "data/paths.h"
#include "data/session.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "ui/error_boundary.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::frame {

namespace {

Application* theApp = nullptr;

QString q(const std::string& s) { return QString::fromStdString(s); }

// "CTRL+Z" as Qt reads key sequences.
QString qtKey(const std::string& key) {
    // Only the modifier names change, and only in capitals; the rest of the key passes through,
    // and an empty key stays empty, which means no shortcut.
    QString k = q(key);
    k.replace(QStringLiteral("CTRL"), QStringLiteral("Ctrl"));
    k.replace(QStringLiteral("ALT"), QStringLiteral("Alt"));
    k.replace(QStringLiteral("SHIFT"), QStringLiteral("Shift"));
    return k;
}

// The prefix keeps the kinds apart in the action index, so a form and a program with the same
// target get two entries.
const char* kindPrefix(MenuAction a) {
    switch (a) {
        case MenuAction::Form:
            return "form:";
        case MenuAction::Program:
            return "prog:";
        case MenuAction::Framework:
            return "fw:";
        case MenuAction::External:
            return "run:";
        default:
            return "";
    }
}

// Lists the bars that open or run something, each under its caption path, such as "Pad > Submenu >
// Bar". Framework bars are left out. The recursion does not depend on the bar's own kind, so a
// plain submenu heading adds no entry but still lends its caption to the bars below it.
void collectBars(const std::vector<MenuNode>& nodes, const QString& path,
                 std::vector<std::pair<QString, QString>>& out) {
    for (const MenuNode& n : nodes) {
        const QString caption = q(plainCaption(n.caption));
        const QString here = path.isEmpty() ? caption : path + QStringLiteral(" > ") + caption;
        if (n.action == MenuAction::Form || n.action == MenuAction::Program ||
            n.action == MenuAction::External) {
            out.emplace_back(here, actionName(n));
        }
        collectBars(n.children, here, out);
    }
}

// Flattens the tree into a map by action name. When a name occurs twice, as with a favourite and
// its original, the later node replaces the earlier; both have the same kind and target, so either
// runs the same thing.
void indexBars(const std::vector<MenuNode>& nodes, std::map<QString, MenuNode>& out) {
    for (const MenuNode& n : nodes) {
        if (n.action != MenuAction::None && !n.isSeparator()) out[actionName(n)] = n;
        indexBars(n.children, out);
    }
}

}  // namespace

ui::AppInfo appInfo(const AppSettings& s) {
    ui::AppInfo info;
    info.caption = s.caption;
    info.company = s.company;
    info.version = QStringLiteral("Version 9.0");
    info.rights =
        QStringLiteral("Copyright (c) ") + s.company + QStringLiteral(" All rights reserved.");
    info.icon = s.icon;
    return info;
}

QString actionName(const MenuNode& node) {
    return QString::fromLatin1(kindPrefix(node.action)) + q(node.target);
}

Application::Application(AppContext c, QObject* parent)
    : QObject(parent), ctx(c), favs(c.paths.programFolder() / "favorite.txt") {
    setObjectName(QStringLiteral("app_application"));
    // Set before the error reporter is installed, and the reporter captures this object, so the
    // destructor has to take both back.
    theApp = this;
    ui::setApplicationCaption(config.caption);
    // Errors that leave an event handler come here, as those of the bars do.
    ui::setErrorReporter(
        [this](const QString& where, const std::exception& e) { reportError(where, e); });
}

Application::~Application() {
    // Only the object that is still the current one clears the pointer and the reporter; if
    // another was constructed since, its registration stays.
    if (theApp == this) {
        theApp = nullptr;
        ui::setErrorReporter({});
    }
}

Application* Application::instance() { return theApp; }

QPrinter& Application::printer() {
    // Made on first use and kept for the life of the application, so every caller shares one
    // printer object and the settings made on it.
    if (!programPrinter) programPrinter = std::make_unique<QPrinter>();
    return *programPrinter;
}

// The order matters: favourites are looked up among the bars already built, the index must include
// them, and the framework handlers are registered afresh after the old ones are cleared. The menus
// go to the window last, when the actions they name are registered.
void Application::install() {
    bars = mainMenuTree(config.caption.toStdString(), menuBars());
    addFavoriteBars();
    byAction.clear();
    indexBars(bars, byAction);
    framework.clear();
    registerFramework();
    registerGoMenu();
    ui::ActionRegistry& reg = ctx.window.actions();
    for (const auto& [name, node] : byAction) {
        const QString n = name;
        // The handler holds its own copy of the name and looks the bar up when it runs, so it does
        // not depend on a node of the tree staying in place.
        reg.add(n, [this, n] { run(n); });
    }
    std::vector<ui::MenuItem> pads = convert(bars);
    // Pads open by their access letters (each its own), so no pad gets a shortcut.
    for (ui::MenuItem& p : pads) {
        p.shortcut.clear();
        p.listsWindows = plainCaption(p.caption.toStdString()) == "Window";
    }
    ctx.window.setMenus(pads);
    ctx.window.setWindowTitle(config.caption);
}

void Application::addFavoriteBars() {
    if (!config.favorites) return;
    // Indexed before anything is appended. The map holds copies, so growing the pad's children
    // below cannot disturb the entries being looked up.
    std::map<QString, MenuNode> all;
    indexBars(bars, all);
    for (MenuNode& pad : bars) {
        if (plainCaption(pad.caption) != "Favorites") continue;
        bool first = true;
        for (const Favorite& f : favs.list()) {
            auto it = all.find(f.action);
            // Only bars this program has; the file cannot name anything else.
            if (it == all.end() || it->second.action == MenuAction::Framework) continue;
            // The separator is added with the first accepted favourite, so a list that is empty or
            // has no usable entry leaves the pad without a trailing line.
            if (first) {
                MenuNode sep;
                sep.action = MenuAction::Separator;
                pad.children.push_back(sep);
                first = false;
            }
            MenuNode fav = it->second;
            // A doubled ampersand shows as a plain one, where a single one would mark an access
            // key: "R&D" becomes "R&&D" and reads "R&D" in the menu.
            fav.caption = QString(f.caption).replace('&', QStringLiteral("&&")).toStdString();
            fav.status.clear();
            pad.children.push_back(fav);
        }
    }
}

std::vector<ui::MenuItem> Application::convert(const std::vector<MenuNode>& nodes) const {
    std::vector<ui::MenuItem> out;
    for (const MenuNode& n : nodes) {
        if (n.isSeparator()) {
            // A separator becomes a flag on the item before it: bar, separator, bar gives two
            // items, the first flagged. One at the start of a menu has no item to carry it and is
            // dropped, and several in a row count as one.
            if (!out.empty()) out.back().separatorAfter = true;
            continue;
        }
        ui::MenuItem item;
        item.caption = q(n.caption);
        item.status = q(n.status);
        item.shortcut = qtKey(n.hotKey);
        item.shortcutText = q(n.shownKey);
        if (n.action != MenuAction::None) item.action = actionName(n);
        item.items = convert(n.children);
        if (n.action == MenuAction::Framework) {
            // The test keeps its own copy of the node because it is called long after this loop,
            // when the tree may have been replaced by another install().
            MenuNode copy = n;
            item.enabled = [this, copy] { return enabledFor(copy); };
        }
        out.push_back(std::move(item));
    }
    return out;
}

bool Application::enabledFor(const MenuNode& node) const {
    const std::string& t = node.target;
    // Save, Revert, Print and the Go pad act on the active form's session.
    const data::Session* active = activeSession(ctx.window);
    if (t == fw::kClose) return ctx.window.mdi()->activeSubWindow() != nullptr;
    // These need only some open cursor in the session, while the Go bars below need a selected
    // one. Without an active session both are disabled.
    if (t == fw::kSave || t == fw::kRevert || t == fw::kPrint)
        return active && !active->cursors().empty();
    if (t == fw::kUserLogin || t == fw::kChangePassword) return config.userPreferences;
    if (t == fw::kHelp) return !config.helpFile.isEmpty();
    if (t == fw::kOptions || t == fw::kAbout) return true;
    if (t == fw::kQuickStart) return config.startupForm;
    if (t == fw::kGoTop || t == fw::kGoBottom || t == fw::kGoNext || t == fw::kGoPrevious ||
        t == fw::kGoTo || t == fw::kLocate || t == fw::kSortAsc || t == fw::kSortDesc ||
        t == fw::kSetFilter) {
        return active && active->selected() != nullptr;
    }
    // Targets not named above are enabled.
    return true;
}

void Application::run(const QString& action) {
    auto it = byAction.find(action);
    if (it == byAction.end()) {
        featureNotAvailable();
        return;
    }
    // Copied, so the caption is still valid for the error report if the bar's own code rebuilds
    // the index.
    const MenuNode node = it->second;
    try {
        switch (node.action) {
            case MenuAction::Form:
            case MenuAction::Program:
                runTarget(node);
                break;
            case MenuAction::External:
                startCheckdata();
                break;
            case MenuAction::Framework: {
                auto f = framework.find(q(node.target));
                // A name registered with an empty function counts as missing, since calling it
                // would throw.
                if (f == framework.end() || !f->second)
                    featureNotAvailable();
                else
                    f->second();
                break;
            }
            default:
                featureNotAvailable();
                break;
        }
    } catch (const std::exception& e) {
        reportError(q(plainCaption(node.caption)), e);
    }
}

void Application::runTarget(const MenuNode& node) {
    TargetFn fn = findMenuTarget(node.target);
    if (!fn) {
        featureNotAvailable();
        return;
    }
    fn(ctx);
}

void Application::featureNotAvailable() {
    ui::prompter().message(QString::fromLatin1(kFeatureNotAvailable), ui::Buttons::Ok,
                           ui::Icon::None, config.caption);
}

void Application::reportError(const QString& where, const std::exception& e) {
    QString text = QString::fromStdString(e.what());
    // A failed log write does not hide the original error: its text is still shown, with a second
    // paragraph naming the log file.
    if (!ctx.log.add(where.toStdString(), e.what()))
        text += QStringLiteral("\n\nThe error log %1 could not be written.")
                    .arg(QString::fromStdString(ctx.log.file().string()));
    ui::prompter().message(text, ui::Buttons::Ok, ui::Icon::Stop, config.caption);
}

void Application::startCheckdata() {
    // Only the copy in the program folder is run, by its full path and without a shell.
    const auto exe = data::findNoCase(ctx.paths.programFolder(), kCheckdata);
    if (!exe) {
        ui::prompter().message(
            QStringLiteral("%1 was not found in %2")
                .arg(QString::fromLatin1(kCheckdata), q(ctx.paths.programFolder().string())),
            ui::Buttons::Ok, ui::Icon::Exclamation, config.caption);
        return;
    }
    // Made absolute because the program is started with the program folder as its working
    // directory, where a relative path could lead elsewhere.
    const QString program = q(std::filesystem::absolute(*exe).string());
    // Returns once the program has started, without waiting for it, so only a failure to start is
    // reported here.
    if (!QProcess::startDetached(program, {}, q(ctx.paths.programFolder().string()))) {
        ui::prompter().message(QStringLiteral("%1 could not be started").arg(program),
                               ui::Buttons::Ok, ui::Icon::Exclamation, config.caption);
    }
}

std::vector<std::pair<QString, QString>> Application::documents(const QString& padFilter) const {
    std::vector<std::pair<QString, QString>> out;
    for (const MenuNode& pad : bars) {
        const QString caption = q(plainCaption(pad.caption));
        // The filter must equal the pad's plain caption, case included; an empty one takes all
        // pads but Favorites, which is skipped even when named, so its copies are not listed
        // beside the originals.
        if (!padFilter.isEmpty() && caption != padFilter) continue;
        if (caption == QStringLiteral("Favorites")) continue;
        collectBars(pad.children, caption, out);
    }
    return out;
}

}  // namespace tb::frame
