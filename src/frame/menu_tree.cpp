/*
 * Builds the application's main menu as a tree of MenuNode values; it is data only, so a bar
 * carries the name of what it runs and nothing here runs it. mainMenuTree lays out the pads from
 * left to right. The Data Entry, Maintenance, Reports and System pads are filled by holder, which
 * merges the fixed rows of kEntries with the bars passed in, while the other pads have fixed
 * content. holderEntryAt reads the same kEntries, so a caller can learn that a rank is taken
 * before it places a bar there.
 */
#include "frame/menu_tree.h"

#include <algorithm>

namespace tb::frame {

namespace {

// The key that works and the key text that shows are separate, since a pad may have a hot key the
// menu does not display: Edit has ALT+E and an empty shown. action stays None.
MenuNode pad(std::string caption, std::string key, std::string shown, std::string status,
             std::vector<MenuNode> children) {
    MenuNode n;
    n.caption = std::move(caption);
    n.hotKey = std::move(key);
    n.shownKey = std::move(shown);
    n.status = std::move(status);
    n.children = std::move(children);
    return n;
}

MenuNode bar(std::string caption, MenuAction action, std::string target, std::string status = {},
             std::string key = {}) {
    MenuNode n;
    n.caption = std::move(caption);
    n.action = action;
    n.target = std::move(target);
    n.status = std::move(status);
    // Copied, because the next line moves key away; in the other order hotKey would be read from a
    // moved-from string.
    n.hotKey = key;
    n.shownKey = std::move(key);
    return n;
}

// target must not be null, as it is turned into a std::string on the way to bar.
MenuNode fwBar(std::string caption, const char* target, std::string status = {},
               std::string key = {}) {
    return bar(std::move(caption), MenuAction::Framework, target, std::move(status),
               std::move(key));
}

MenuNode sub(std::string caption, std::vector<MenuNode> children) {
    MenuNode n;
    n.caption = std::move(caption);
    n.children = std::move(children);
    return n;
}

MenuNode sep() {
    MenuNode n;
    n.action = MenuAction::Separator;
    return n;
}

std::vector<MenuNode> filePad(const std::string& app) {
    return {
        fwBar("&New...", fw::kNew, "Creates a document"),
        fwBar("&Open...", fw::kOpen, "Opens a document"),
        fwBar("&Close", fw::kClose, "Closes the active form"),
        sep(),
        fwBar("&Save", fw::kSave, "Saves the editing on the current form or formset"),
        fwBar("&Revert", fw::kRevert, "Reverts the editing on the current form or formset"),
        sep(),
        fwBar("&Print...", fw::kPrint, "Prints current data"),
        fwBar("Print Rep&orts...", fw::kPrintReports, "Picks a report"),
        fwBar("Print Set&up....", fw::kPrintSetup),
        sep(),
        fwBar("&Quick Start...", fw::kQuickStart, "Picks a form or report document to run"),
        fwBar("User &Login...", fw::kUserLogin, "Log in as a different User"),
        sep(),
        fwBar("E&xit", fw::kExit, "Exit " + app),
    };
}

// The {} stands in for the status, so that the key lands in the last parameter; a key given second
// to the action name would become the status text instead.
std::vector<MenuNode> editPad() {
    return {
        fwBar("&Undo", fw::kUndo, {}, "CTRL+Z"),
        fwBar("&Redo", fw::kRedo, {}, "CTRL+R"),
        sep(),
        fwBar("Cu&t", fw::kCut, {}, "CTRL+X"),
        fwBar("&Copy", fw::kCopy, {}, "CTRL+C"),
        fwBar("&Paste", fw::kPaste, {}, "CTRL+V"),
        fwBar("Cle&ar", fw::kClear),
        sep(),
        fwBar("Se&lect All", fw::kSelectAll, {}, "CTRL+A"),
        sep(),
        fwBar("&Find...", fw::kFind, {}, "CTRL+F"),
        fwBar("Find A&gain", fw::kFindAgain, {}, "CTRL+G"),
        fwBar("R&eplace...", fw::kReplace, {}, "CTRL+L"),
    };
}

std::vector<MenuNode> toolsPad() {
    // "Record a macro" is left out: no macro key is set.
    return {
        sub("&Macros...",
            {
                fwBar("&Clear macros", fw::kMacroClear),
                fwBar("&Save macros as default", fw::kMacroSave),
                fwBar("&Restore default macros", fw::kMacroRestore),
            }),
        sub("&Error Logs",
            {
                fwBar("&Display Error Log", fw::kLogDisplay),
                fwBar("&Export Log", fw::kLogExport),
                fwBar("&Purge Log", fw::kLogPurge),
            }),
        sep(),
        fwBar("&Options...", fw::kOptions),
        fwBar("Change &Password...", fw::kChangePassword),
    };
}

std::vector<MenuNode> windowPad() {
    return {
        fwBar("&Cascade", fw::kCascade),
        fwBar("&Arrange All", fw::kArrange, "Arranges windows as non-overlapping tiles"),
        fwBar("C&ycle", fw::kCycle, {}, "CTRL+F1"),
    };
}

std::vector<MenuNode> favoritesPad() {
    return {
        fwBar("&Add to Favorites...", fw::kFavAdd, "Add to Favorites menu"),
        fwBar("&Clear Favorites", fw::kFavClear, "Clear list of Favorites"),
    };
}

// The holders' own entries, by rank: the submenus, each a holder of its own, and the outside
// program.
struct Entry {
    MenuHolder holder;
    int rank;
    const char* caption;
    // Ignored when program is set. The outside program's row names System only to reach the next
    // field; following it would make holder call itself without end.
    MenuHolder holds;               // a submenu's
    const char* program = nullptr;  // an outside program's file name, instead
};

// Ranks are shared with the bars of the same holder, so 130 under DataEntry belongs to "Table
// Files". No submenu may lead back to a holder it stands in, because holder recurses through
// holds.
constexpr Entry kEntries[] = {
    {MenuHolder::DataEntry, 130, "Table Files", MenuHolder::DataEntryTables},
    {MenuHolder::DataEntry, 140, "Consumable Inventory", MenuHolder::Inventory},
    {MenuHolder::Maintenance, 120, "Work with Pictures", MenuHolder::Pictures},
    {MenuHolder::Reports, 150, "Table Files", MenuHolder::ReportTables},
    {MenuHolder::System, 50, "Scan and Repair Data Files", MenuHolder::System, "Checkdata.EXE"},
};

// Keeps the rank beside the built node for the sort, as MenuNode has no rank of its own.
struct Ranked {
    int rank;
    MenuNode node;
};

// The holder's entries and its bars, in rising rank; a submenu holds its own holder.
std::vector<MenuNode> holder(MenuHolder h, const std::vector<PlacedBar>& bars) {
    std::vector<Ranked> all;
    // A submenu is filled by recursion over the same bars: the row at 130 under DataEntry calls
    // holder for DataEntryTables, which picks out the bars naming that holder. A submenu without
    // bars is still listed, with no children.
    for (const Entry& e : kEntries)
        if (e.holder == h)
            all.push_back({e.rank, e.program ? bar(e.caption, MenuAction::External, e.program)
                                             : sub(e.caption, holder(e.holds, bars))});
    // Only an exact holder matches, so a bar of a nested submenu does not also appear at this
    // level. These bars get no key and no status text.
    for (const PlacedBar& b : bars)
        if (b.bar.holder == h)
            all.push_back({b.bar.rank, bar(b.bar.caption, b.bar.action, b.target)});
    // Own entries were collected before the bars, so the ranks decide the order only here: bars at
    // 60 and 10 under System, with the entry at 50, come out as 10, 50, 60. Being stable, the sort
    // keeps an own entry ahead of a bar of equal rank, and equal bars in the order they were
    // passed.
    std::stable_sort(all.begin(), all.end(),
                     [](const Ranked& x, const Ranked& y) { return x.rank < y.rank; });
    std::vector<MenuNode> out;
    for (Ranked& r : all) out.push_back(std::move(r.node));
    return out;
}

std::vector<MenuNode> helpPad(const std::string& app) {
    return {
        fwBar("&Help", fw::kHelp, {}, "F1"),
        sep(),
        fwBar("&About " + app + "...", fw::kAbout),
    };
}

std::vector<MenuNode> goPad() {
    return {
        fwBar("&Top", fw::kGoTop),
        fwBar("&Bottom", fw::kGoBottom),
        fwBar("&Next", fw::kGoNext),
        fwBar("&Previous", fw::kGoPrevious),
        sep(),
        fwBar("&Go to...", fw::kGoTo),
        fwBar("&Locate...", fw::kLocate),
        fwBar("Sort &Ascending", fw::kSortAsc),
        fwBar("Sort &Descending", fw::kSortDesc),
        fwBar("Set &Filter...", fw::kSetFilter),
    };
}

}  // namespace

std::string holderName(MenuHolder h) {
    switch (h) {
        case MenuHolder::DataEntry:
            return "Data Entry";
        case MenuHolder::DataEntryTables:
            return "Data Entry > Table Files";
        case MenuHolder::Inventory:
            return "Data Entry > Consumable Inventory";
        case MenuHolder::Maintenance:
            return "Maintenance";
        case MenuHolder::Pictures:
            return "Maintenance > Work with Pictures";
        case MenuHolder::Reports:
            return "Reports";
        case MenuHolder::ReportTables:
            return "Reports > Table Files";
        case MenuHolder::System:
            return "System";
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point at a newly added holder.
    return {};
}

// Looks at kEntries alone: 50 under System gives "Scan and Repair Data Files", while 60 gives an
// empty string even if a bar stands there.
std::string holderEntryAt(MenuHolder h, int rank) {
    for (const Entry& e : kEntries)
        if (e.holder == h && e.rank == rank) return e.caption;
    return {};
}

// A single '&' is dropped and a doubled one stands for a literal '&', so "R&&D &List" becomes "R&D
// List". A lone '&' at the very end is dropped too.
std::string plainCaption(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                // Steps over the second '&' of the pair, which would otherwise be read as a mark
                // of its own.
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Submenu holders are reached only through kEntries. A new holder needs either a pad here or a row
// there, or its bars are left out of the tree without an error. Each pad's hot key repeats its
// access letter by hand ("F&avorites" with ALT+A), so the two have to change together.
std::vector<MenuNode> mainMenuTree(const std::string& appCaption,
                                   const std::vector<PlacedBar>& bars) {
    return {
        pad("&File", "ALT+F", {}, "Creates, opens, saves, prints files or quits " + appCaption,
            filePad(appCaption)),
        pad("&Edit", "ALT+E", {}, "Edits text or current selection", editPad()),
        pad("&Tools", "ALT+T", {}, {}, toolsPad()),
        pad("&Window", "ALT+W", {}, {}, windowPad()),
        pad("F&avorites", "ALT+A", "ALT+A", "Easy access to favorite documents", favoritesPad()),
        pad("Data Entr&y", "ALT+Y", {}, {}, holder(MenuHolder::DataEntry, bars)),
        pad("&Maintenance", "ALT+M", {}, {}, holder(MenuHolder::Maintenance, bars)),
        pad("&Reports", "ALT+R", "ALT+R", "Report Menu", holder(MenuHolder::Reports, bars)),
        pad("&System", "ALT+S", "ALT+S", {}, holder(MenuHolder::System, bars)),
        pad("&Help", "ALT+H", {}, {}, helpPad(appCaption)),
        pad("&Go", "ALT+G", "ALT+G", "Navigates the currently selected table, cursor, or view",
            goPad()),
    };
}

}  // namespace tb::frame
