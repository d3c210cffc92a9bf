// The main menu and the Go menu as data: pads, bars, captions, hot keys, status texts and
// the name of what each bar runs. The application's own pads and submenus are holders the
// subsystems' bars stand in, each bar where its row places it.
#pragma once

#include <string>
#include <vector>

namespace tb::frame {

// What choosing a bar does.
enum class MenuAction {
    None,       // a pad or a submenu holder
    Form,       // opens the form named by target
    Program,    // runs the program named by target
    Framework,  // one of the application's own actions (target is its name)
    External,   // starts an outside program (target is the file name)
    Separator,
};

struct MenuNode {
    std::string caption;   // with '&' before the access letter
    std::string hotKey;    // "ALT+F", "CTRL+Z", "F1"; empty when none
    std::string shownKey;  // key text shown beside the caption, when the menu shows one
    std::string status;    // status-bar message
    MenuAction action = MenuAction::None;
    std::string target;
    std::vector<MenuNode> children;

    bool isSeparator() const { return action == MenuAction::Separator; }
};

// The pads and submenus the subsystems' bars stand in.
enum class MenuHolder {
    DataEntry,
    DataEntryTables,  // Data Entry > Table Files
    Inventory,        // Data Entry > Consumable Inventory
    Maintenance,
    Pictures,  // Maintenance > Work with Pictures
    Reports,
    ReportTables,  // Reports > Table Files
    System,
};

// A bar of a form or a program: where it stands (its holder, and its rank there: a holder
// shows its entries in rising rank) and its caption.
struct MenuBar {
    MenuHolder holder;
    int rank;
    std::string caption;
    MenuAction action = MenuAction::Program;
};

inline MenuBar formBar(MenuHolder holder, int rank, std::string caption) {
    return {holder, rank, std::move(caption), MenuAction::Form};
}
inline MenuBar programBar(MenuHolder holder, int rank, std::string caption) {
    return {holder, rank, std::move(caption), MenuAction::Program};
}

// A bar with the name of what it runs.
struct PlacedBar {
    MenuBar bar;
    std::string target;
};

// "Data Entry > Table Files".
std::string holderName(MenuHolder holder);
// The caption of the holder's own entry at rank (a submenu, an outside program); empty when
// the rank is free for a bar.
std::string holderEntryAt(MenuHolder holder, int rank);

// Caption without its access-letter mark ("F&avorites" -> "Favorites").
std::string plainCaption(const std::string& caption);

// The whole bar from left to right, Go pad included, with bars in their holders. caption is
// the application's caption, which some status texts and the about bar carry.
std::vector<MenuNode> mainMenuTree(const std::string& appCaption,
                                   const std::vector<PlacedBar>& bars);

// Framework action names used as targets of MenuAction::Framework bars.
namespace fw {
inline constexpr const char* kNew = "new";
inline constexpr const char* kOpen = "open";
inline constexpr const char* kClose = "close";
inline constexpr const char* kSave = "save";
inline constexpr const char* kRevert = "revert";
inline constexpr const char* kPrint = "print";
inline constexpr const char* kPrintReports = "printreports";
inline constexpr const char* kPrintSetup = "printsetup";
inline constexpr const char* kQuickStart = "quickstart";
inline constexpr const char* kUserLogin = "userlogin";
inline constexpr const char* kExit = "exit";
inline constexpr const char* kUndo = "undo";
inline constexpr const char* kRedo = "redo";
inline constexpr const char* kCut = "cut";
inline constexpr const char* kCopy = "copy";
inline constexpr const char* kPaste = "paste";
inline constexpr const char* kClear = "clear";
inline constexpr const char* kSelectAll = "selectall";
inline constexpr const char* kFind = "find";
inline constexpr const char* kFindAgain = "findagain";
inline constexpr const char* kReplace = "replace";
inline constexpr const char* kMacroClear = "macroclear";
inline constexpr const char* kMacroSave = "macrosave";
inline constexpr const char* kMacroRestore = "macrorestore";
inline constexpr const char* kLogDisplay = "logdisplay";
inline constexpr const char* kLogExport = "logexport";
inline constexpr const char* kLogPurge = "logpurge";
inline constexpr const char* kOptions = "options";
inline constexpr const char* kChangePassword = "changepassword";
inline constexpr const char* kCascade = "cascade";
inline constexpr const char* kArrange = "arrange";
inline constexpr const char* kCycle = "cycle";
inline constexpr const char* kFavAdd = "favadd";
inline constexpr const char* kFavClear = "favclear";
inline constexpr const char* kGoTop = "gotop";
inline constexpr const char* kGoBottom = "gobottom";
inline constexpr const char* kGoNext = "gonext";
inline constexpr const char* kGoPrevious = "goprevious";
inline constexpr const char* kGoTo = "goto";
inline constexpr const char* kLocate = "locate";
inline constexpr const char* kSortAsc = "sortasc";
inline constexpr const char* kSortDesc = "sortdesc";
inline constexpr const char* kSetFilter = "setfilter";
inline constexpr const char* kHelp = "help";
inline constexpr const char* kAbout = "about";
}  // namespace fw

}  // namespace tb::frame
