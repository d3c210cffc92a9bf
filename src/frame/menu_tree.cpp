#include "frame/menu_tree.h"

namespace tb::frame {

namespace {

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
    n.hotKey = key;
    n.shownKey = std::move(key);
    return n;
}

MenuNode fwBar(std::string caption, const char* target, std::string status = {},
               std::string key = {}) {
    return bar(std::move(caption), MenuAction::Framework, target, std::move(status),
               std::move(key));
}

MenuNode form(std::string caption, std::string target) {
    return bar(std::move(caption), MenuAction::Form, std::move(target));
}

MenuNode prog(std::string caption, std::string target) {
    return bar(std::move(caption), MenuAction::Program, std::move(target));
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

std::vector<MenuNode> dataEntryPad() {
    return {
        form("Sign Master File Form", "sign"),
        form("Sign Maintenance File Form", "maint2"),
        form("Sign Replacement Form", "signrsal"),
        form("Sign Inspection File Form", "insp2"),
        form("Drive By Inspection Form", "driveby"),
        form("Sign MUTCD Code File Form", "sleg"),
        form("Employee Rates File Form", "dwsfmast"),
        form("Crew Table File Form", "rm3crew"),
        form("Township Master File Form", "fltown"),
        form("Road Master File Form", "flroad"),
        form("Road Class Table File", "rdclass"),
        form("Road Surface Type Table File Form", "rdtype"),
        sub("Table Files",
            {
                form("Repair Reason Table File Form", "tabcause"),
                form("Post Work Table File Form", "tabpwork"),
                form("Sign Work Table File Form", "tabswork"),
                form("Sign Type Table File", "tabstype"),
                form("Material Type Table File", "tabmattp"),
                form("Color Table File", "tabcolor"),
                form("Support Type Table File", "tabsuptp"),
                form("Sheeting Table File", "tabmanuf"),
                form("Maintenance Responsiblity Table File", "tabmntre"),
                form("Classification Table File", "tabclass"),
                form("Size Table File", "tabsize"),
            }),
        sub("Consumable Inventory",
            {
                form("Inventory Master File-Road Inventory Only", "rawroad"),
                form("Inventory Master File Form", "raw"),
                form("Inventory Usage Transaction File Form", "rsal"),
                form("Inventory Receipt Transaction File Form", "rrcp"),
            }),
    };
}

std::vector<MenuNode> maintenancePad() {
    return {
        prog("Change MUTCD Code", "chgmutcd"),
        prog("Delete Sign Master File Records", "delsigns"),
        prog("Right Justify Sign Number", "fixsign"),
        prog("Left Justify Sign Number", "leftsign"),
        prog("Add Missing Roads to Road Master File", "addroute"),
        form("Assign Sign Numbers", "asssigno"),
        prog("Remove Duplicate Records from Sign Master File", "fixsign2"),
        prog("Remove Duplicate Records from MUTCD File", "fixsleg"),
        prog("Update Sign Fields in Sign Master File and KVT Master File", "fixsign3"),
        form("Create Records in Sign Master File from Pictures", "getpics"),
        form("Reverse GEO-CODE Sign Records", "getsadd"),
        sub("Work with Pictures",
            {
                form("Create Picture Records for New Pictures", "getpicse"),
                form("Match picture records with Sign Master File Records", "signpic"),
                form("Reverse GEO-CODE Picture Records", "getspadd"),
                prog("Sign Picture File Listing", "selspic"),
                prog("Delete Picture Records", "delsignp"),
            }),
    };
}

std::vector<MenuNode> reportsPad() {
    return {
        prog("Sign Master File Reports", "selsign"),
        prog("Sign Maintenance Reports", "selmaint"),
        prog("Sign Maintenance-Labor Reports", "sellabor"),
        prog("Sign Inspection Reports", "selinsp2"),
        prog("Sign Inspections-Labor Reports", "sellab2"),
        prog("Inventory Usage Reports", "selrsal"),
        prog("Sign MUTCD Code Listing", "selsleg"),
        prog("Employee Rates File Listing", "selemp"),
        prog("Crew Listing", "selcrew"),
        prog("Township Master File Listing", "seltown"),
        prog("Road Master File Reports", "selrdmast"),
        prog("Road Class Table File Listing", "selclass"),
        prog("Road Surface Type Table File Listing", "seltype"),
        prog("Inventory Master File Reports", "selraw"),
        sub("Table Files",
            {
                prog("Repair Reason Table File Listing", "seltabrc"),
                prog("Post Work Table File Listing", "seltabpw"),
                prog("Sign Work Table File Listing", "seltabsw"),
                prog("Sign Type Table File Listing", "selstype"),
                prog("Material Type Table File Listing", "selmattp"),
                prog("Color Table File Listing", "selcolor"),
                prog("Support Type Table File Listing", "selsuptp"),
                prog("Sheeting Table File Listing", "selmanuf"),
                prog("Maintenance Responsibility Table File Listing", "selmntre"),
                prog("Classification Table File Listing", "selsclas"),
                prog("Size Table File", "selsize"),
            }),
        prog("Display Signs on Google Maps", "viewmap2"),
        prog("Sign Picture File Listing", "selspic"),
    };
}

std::vector<MenuNode> systemPad() {
    return {
        prog("Index Data Files", "nqxbidx"),
        form("System Variables", "sysvarb"),
        form("Export Tables to Excel", "tabexcel"),
        form("Export Tables to Text Files", "tabtext"),
        bar("Scan and Repair Data Files", MenuAction::External, "Checkdata.EXE"),
        prog("Print List of NQX Tables", "selfiles"),
        prog("Run System Update", "updnqxb"),
    };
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

std::string plainCaption(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

std::vector<MenuNode> mainMenuTree(const std::string& appCaption) {
    return {
        pad("&File", "ALT+F", {}, "Creates, opens, saves, prints files or quits " + appCaption,
            filePad(appCaption)),
        pad("&Edit", "ALT+E", {}, "Edits text or current selection", editPad()),
        pad("&Tools", "ALT+T", {}, {}, toolsPad()),
        pad("&Window", "ALT+W", {}, {}, windowPad()),
        pad("F&avorites", "ALT+A", "ALT+A", "Easy access to favorite documents", favoritesPad()),
        pad("Data Entr&y", "ALT+Y", {}, {}, dataEntryPad()),
        pad("&Maintenance", "ALT+M", {}, {}, maintenancePad()),
        pad("&Reports", "ALT+R", "ALT+R", "Report Menu", reportsPad()),
        pad("&System", "ALT+S", "ALT+S", {}, systemPad()),
        pad("&Help", "ALT+H", {}, {}, helpPad(appCaption)),
        pad("&Go", "ALT+G", "ALT+G", "Navigates the currently selected table, cursor, or view",
            goPad()),
    };
}

}  // namespace tb::frame
