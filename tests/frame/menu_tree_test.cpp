#include "frame/menu_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "frame/menu_targets.h"

namespace tb::frame {
namespace {

const char* kindName(MenuAction a) {
    switch (a) {
        case MenuAction::None:
            return "";
        case MenuAction::Form:
            return "form ";
        case MenuAction::Program:
            return "prog ";
        case MenuAction::Framework:
            return "fw ";
        case MenuAction::External:
            return "run ";
        case MenuAction::Separator:
            return "";
    }
    return "";
}

void render(std::ostringstream& out, const std::vector<MenuNode>& nodes, int depth) {
    for (const MenuNode& n : nodes) {
        out << std::string(size_t(depth) * 2, ' ');
        if (n.isSeparator()) {
            out << "---\n";
            continue;
        }
        out << plainCaption(n.caption);
        if (!n.hotKey.empty()) out << " [" << n.hotKey << "]";
        if (!n.status.empty()) out << " {" << n.status << "}";
        if (n.action != MenuAction::None) out << " -> " << kindName(n.action) << n.target;
        out << "\n";
        render(out, n.children, depth + 1);
    }
}

TEST(MenuTree, SnapshotOfTheWholeBar) {
    std::ostringstream out;
    render(out, mainMenuTree("APP", menuBars()), 0);
    const char* expected = R"(File [ALT+F] {Creates, opens, saves, prints files or quits APP}
  New... {Creates a document} -> fw new
  Open... {Opens a document} -> fw open
  Close {Closes the active form} -> fw close
  ---
  Save {Saves the editing on the current form or formset} -> fw save
  Revert {Reverts the editing on the current form or formset} -> fw revert
  ---
  Print... {Prints current data} -> fw print
  Print Reports... {Picks a report} -> fw printreports
  Print Setup.... -> fw printsetup
  ---
  Quick Start... {Picks a form or report document to run} -> fw quickstart
  User Login... {Log in as a different User} -> fw userlogin
  ---
  Exit {Exit APP} -> fw exit
Edit [ALT+E] {Edits text or current selection}
  Undo [CTRL+Z] -> fw undo
  Redo [CTRL+R] -> fw redo
  ---
  Cut [CTRL+X] -> fw cut
  Copy [CTRL+C] -> fw copy
  Paste [CTRL+V] -> fw paste
  Clear -> fw clear
  ---
  Select All [CTRL+A] -> fw selectall
  ---
  Find... [CTRL+F] -> fw find
  Find Again [CTRL+G] -> fw findagain
  Replace... [CTRL+L] -> fw replace
Tools [ALT+T]
  Macros...
    Clear macros -> fw macroclear
    Save macros as default -> fw macrosave
    Restore default macros -> fw macrorestore
  Error Logs
    Display Error Log -> fw logdisplay
    Export Log -> fw logexport
    Purge Log -> fw logpurge
  ---
  Options... -> fw options
  Change Password... -> fw changepassword
Window [ALT+W]
  Cascade -> fw cascade
  Arrange All {Arranges windows as non-overlapping tiles} -> fw arrange
  Cycle [CTRL+F1] -> fw cycle
Favorites [ALT+A] {Easy access to favorite documents}
  Add to Favorites... {Add to Favorites menu} -> fw favadd
  Clear Favorites {Clear list of Favorites} -> fw favclear
Data Entry [ALT+Y]
  Sign Master File Form -> form sign
  Sign Maintenance File Form -> form maint2
  Sign Replacement Form -> form signrsal
  Sign Inspection File Form -> form insp2
  Drive By Inspection Form -> form driveby
  Sign MUTCD Code File Form -> form sleg
  Employee Rates File Form -> form dwsfmast
  Crew Table File Form -> form rm3crew
  Township Master File Form -> form fltown
  Road Master File Form -> form flroad
  Road Class Table File -> form rdclass
  Road Surface Type Table File Form -> form rdtype
  Table Files
    Repair Reason Table File Form -> form tabcause
    Post Work Table File Form -> form tabpwork
    Sign Work Table File Form -> form tabswork
    Sign Type Table File -> form tabstype
    Material Type Table File -> form tabmattp
    Color Table File -> form tabcolor
    Support Type Table File -> form tabsuptp
    Sheeting Table File -> form tabmanuf
    Maintenance Responsiblity Table File -> form tabmntre
    Classification Table File -> form tabclass
    Size Table File -> form tabsize
  Consumable Inventory
    Inventory Master File-Road Inventory Only -> form rawroad
    Inventory Master File Form -> form raw
    Inventory Usage Transaction File Form -> form rsal
    Inventory Receipt Transaction File Form -> form rrcp
Maintenance [ALT+M]
  Change MUTCD Code -> prog chgmutcd
  Delete Sign Master File Records -> prog delsigns
  Right Justify Sign Number -> prog fixsign
  Left Justify Sign Number -> prog leftsign
  Add Missing Roads to Road Master File -> prog addroute
  Assign Sign Numbers -> form asssigno
  Remove Duplicate Records from Sign Master File -> prog fixsign2
  Remove Duplicate Records from MUTCD File -> prog fixsleg
  Update Sign Fields in Sign Master File and KVT Master File -> prog fixsign3
  Create Records in Sign Master File from Pictures -> form getpics
  Reverse GEO-CODE Sign Records -> form getsadd
  Work with Pictures
    Create Picture Records for New Pictures -> form getpicse
    Match picture records with Sign Master File Records -> form signpic
    Reverse GEO-CODE Picture Records -> form getspadd
    Sign Picture File Listing -> prog selspic
    Delete Picture Records -> prog delsignp
Reports [ALT+R] {Report Menu}
  Sign Master File Reports -> prog selsign
  Sign Maintenance Reports -> prog selmaint
  Sign Maintenance-Labor Reports -> prog sellabor
  Sign Inspection Reports -> prog selinsp2
  Sign Inspections-Labor Reports -> prog sellab2
  Inventory Usage Reports -> prog selrsal
  Sign MUTCD Code Listing -> prog selsleg
  Employee Rates File Listing -> prog selemp
  Crew Listing -> prog selcrew
  Township Master File Listing -> prog seltown
  Road Master File Reports -> prog selrdmast
  Road Class Table File Listing -> prog selclass
  Road Surface Type Table File Listing -> prog seltype
  Inventory Master File Reports -> prog selraw
  Table Files
    Repair Reason Table File Listing -> prog seltabrc
    Post Work Table File Listing -> prog seltabpw
    Sign Work Table File Listing -> prog seltabsw
    Sign Type Table File Listing -> prog selstype
    Material Type Table File Listing -> prog selmattp
    Color Table File Listing -> prog selcolor
    Support Type Table File Listing -> prog selsuptp
    Sheeting Table File Listing -> prog selmanuf
    Maintenance Responsibility Table File Listing -> prog selmntre
    Classification Table File Listing -> prog selsclas
    Size Table File -> prog selsize
  Display Signs on Google Maps -> prog viewmap2
  Sign Picture File Listing -> prog selspic
System [ALT+S]
  Index Data Files -> prog nqxbidx
  System Variables -> form sysvarb
  Export Tables to Excel -> form tabexcel
  Export Tables to Text Files -> form tabtext
  Scan and Repair Data Files -> run Checkdata.EXE
  Print List of NQX Tables -> prog selfiles
  Run System Update -> prog updnqxb
Help [ALT+H]
  Help [F1] -> fw help
  ---
  About APP... -> fw about
Go [ALT+G] {Navigates the currently selected table, cursor, or view}
  Top -> fw gotop
  Bottom -> fw gobottom
  Next -> fw gonext
  Previous -> fw goprevious
  ---
  Go to... -> fw goto
  Locate... -> fw locate
  Sort Ascending -> fw sortasc
  Sort Descending -> fw sortdesc
  Set Filter... -> fw setfilter
)";
    EXPECT_EQ(out.str(), expected);
}

// The access letters: every pad's letter is the one its hot key names, and no two pads
// share one (Data Entry answers ALT+Y: its D and A are the entry forms' Delete and Add).
TEST(MenuTree, PadAccessLettersMatchTheirHotKeysAndDiffer) {
    std::set<char> seen;
    for (const MenuNode& p : mainMenuTree("APP", menuBars())) {
        const size_t amp = p.caption.find('&');
        ASSERT_NE(amp, std::string::npos) << p.caption;
        const char letter = static_cast<char>(std::toupper(p.caption[amp + 1]));
        EXPECT_EQ("ALT+" + std::string(1, letter), p.hotKey) << p.caption;
        EXPECT_TRUE(seen.insert(letter).second) << p.caption;
    }
}

// Bars stand in their holders by rank, among the holders' own entries, whatever order the
// rows come in; a holder without bars keeps its entries.
TEST(MenuTree, BarsStandInTheirHoldersByRank) {
    const std::vector<PlacedBar> bars = {
        {programBar(MenuHolder::System, 60, "Late"), "late"},
        {formBar(MenuHolder::System, 10, "Early"), "early"},
        {formBar(MenuHolder::ReportTables, 5, "Listing"), "listing"},
    };
    auto pad = [](const std::vector<MenuNode>& tree, const std::string& caption) {
        for (const MenuNode& p : tree)
            if (plainCaption(p.caption) == caption) return p.children;
        return std::vector<MenuNode>{};
    };
    const std::vector<MenuNode> tree = mainMenuTree("APP", bars);
    std::ostringstream out;
    render(out, pad(tree, "System"), 0);
    render(out, pad(tree, "Reports"), 0);
    render(out, pad(tree, "Data Entry"), 0);
    EXPECT_EQ(out.str(), R"(Early -> form early
Scan and Repair Data Files -> run Checkdata.EXE
Late -> prog late
Table Files
  Listing -> form listing
Table Files
Consumable Inventory
)");
}

TEST(MenuTree, PlainCaptionDropsMarksButKeepsDoubledAmpersand) {
    EXPECT_EQ(plainCaption("F&avorites"), "Favorites");
    EXPECT_EQ(plainCaption("A && B"), "A & B");
}

}  // namespace
}  // namespace tb::frame
