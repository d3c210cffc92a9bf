/*
 * Checks the menu tree that mainMenuTree builds from a program name and a list of placed bars,
 * mostly by rendering it to indented text and comparing that with a literal. render walks the
 * nodes recursively with kindName's word before the target, and holderNode finds a submenu by its
 * path so that the registered bars can be compared with its children. The tests share no state.
 * The literal texts come from an empty or hand-made bar list, so newly registered bars do not
 * disturb them; the other tree tests take menuBars().
 */
#include "frame/menu_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "frame/menu_targets.h"

namespace tb::frame {
namespace {

// The trailing space belongs to the word, because render writes the target straight after it:
// Framework with the target "new" gives "fw new".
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

// Writes one line per node and then its children, two spaces deeper for each level, so depth 2
// starts with four spaces. An empty hot key or status and the action None leave nothing behind,
// not even brackets or an arrow.
void render(std::ostringstream& out, const std::vector<MenuNode>& nodes, int depth) {
    for (const MenuNode& n : nodes) {
        out << std::string(size_t(depth) * 2, ' ');
        // A separator is finished with its dashes; its caption, hot key and children are not
        // looked at.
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

// The frame's own pads and the holders' own entries, without a subsystem's bar.
TEST(MenuTree, TheFramesOwnPadsAndEntries) {
    std::ostringstream out;
    render(out, mainMenuTree("APP", {}), 0);
    // The empty bar list leaves just what mainMenuTree supplies itself. The whole text is
    // compared, so order, separators and indentation all count, and a holder such as Data Entry >
    // Table Files still has to appear as a bare title with nothing in it.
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
  Table Files
  Consumable Inventory
Maintenance [ALT+M]
  Work with Pictures
Reports [ALT+R] {Report Menu}
  Table Files
System [ALT+S]
  Scan and Repair Data Files -> run Checkdata.EXE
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

// The node of a holder ("Data Entry > Table Files") in the tree; nullptr when missing.
const MenuNode* holderNode(const std::vector<MenuNode>& tree, MenuHolder holder) {
    // Goes down one part of the path per turn: "Data Entry > Table Files" looks for "Data Entry"
    // among the pads, then for "Table Files" among its children. The result points into the tree
    // passed in, so the tree has to outlive it.
    const std::vector<MenuNode>* level = &tree;
    const MenuNode* found = nullptr;
    std::string path = holderName(holder);
    while (!path.empty()) {
        const size_t cut = path.find(" > ");
        const std::string part = path.substr(0, cut);
        // The separator is three characters long, so the rest starts at cut + 3. Without one, part
        // already holds the whole path, and the empty path ends the loop.
        path = cut == std::string::npos ? "" : path.substr(cut + 3);
        // Reset for each part; otherwise a miss further down would return the parent found the
        // turn before.
        found = nullptr;
        // There is no break on a match, so the last of several nodes with the same caption wins.
        for (const MenuNode& n : *level)
            if (plainCaption(n.caption) == part) found = &n;
        if (!found) return nullptr;
        level = &found->children;
    }
    return found;
}

// Every registered bar stands in its holder with its caption and target, and each holder's
// bars come in rising rank.
TEST(MenuTree, TheTreeHoldsEveryRegisteredBarAtItsRank) {
    const std::vector<PlacedBar> bars = menuBars();
    ASSERT_FALSE(bars.empty());
    const std::vector<MenuNode> tree = mainMenuTree("APP", bars);
    // Holds pointers into bars, so the sort below moves the pointers and leaves the bars in place.
    std::map<MenuHolder, std::vector<const PlacedBar*>> byHolder;
    for (const PlacedBar& b : bars) byHolder[b.bar.holder].push_back(&b);
    for (auto& [holder, placed] : byHolder) {
        SCOPED_TRACE(holderName(holder));
        const MenuNode* node = holderNode(tree, holder);
        ASSERT_NE(node, nullptr);
        // std::sort promises no order for equal ranks, so the comparison needs the ranks within
        // one holder to differ.
        std::sort(placed.begin(), placed.end(),
                  [](const PlacedBar* a, const PlacedBar* b) { return a->bar.rank < b->bar.rank; });
        std::vector<std::string> want, shown;
        for (const PlacedBar* b : placed) want.push_back(b->target + " " + b->bar.caption);
        // Framework and External entries and nodes without a target are not bars and are skipped.
        // The rest stays in tree order, unsorted, so a bar at the wrong rank shows as a
        // difference. Captions are compared raw, with their access marks.
        for (const MenuNode& n : node->children)
            if (!n.target.empty() && n.action != MenuAction::Framework &&
                n.action != MenuAction::External)
                shown.push_back(n.target + " " + n.caption);
        EXPECT_EQ(shown, want);
    }
}

// The access letters: every pad's letter is the one its hot key names, and no two pads
// share one (Data Entry answers ALT+Y: its D and A are the entry forms' Delete and Add).
TEST(MenuTree, PadAccessLettersMatchTheirHotKeysAndDiffer) {
    std::set<char> seen;
    for (const MenuNode& p : mainMenuTree("APP", menuBars())) {
        const size_t amp = p.caption.find('&');
        // Must stop the test here: npos + 1 wraps round to 0, and the next line would take the
        // first letter as if it were marked.
        ASSERT_NE(amp, std::string::npos) << p.caption;
        const char letter = static_cast<char>(std::toupper(p.caption[amp + 1]));
        // A caption "F&avorites" gives the letter A, so its hot key has to read "ALT+A".
        EXPECT_EQ("ALT+" + std::string(1, letter), p.hotKey) << p.caption;
        EXPECT_TRUE(seen.insert(letter).second) << p.caption;
    }
}

// Bars stand in their holders by rank, among the holders' own entries, whatever order the
// rows come in; a holder without bars keeps its entries.
TEST(MenuTree, BarsStandInTheirHoldersByRank) {
    // Late comes first in the list but has rank 60 against 10 for Early. The holder's own Scan and
    // Repair entry is expected between the two.
    const std::vector<PlacedBar> bars = {
        {programBar(MenuHolder::System, 60, "Late"), "late"},
        {formBar(MenuHolder::System, 10, "Early"), "early"},
        {formBar(MenuHolder::ReportTables, 5, "Listing"), "listing"},
    };
    // Returns a copy of the pad's children. A missing pad gives an empty list, which renders as
    // nothing and so fails the text comparison.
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
    // Only children were rendered, so the pads' own captions are absent. The last two lines are
    // Data Entry, which was given no bar.
    EXPECT_EQ(out.str(), R"(Early -> form early
Scan and Repair Data Files -> run Checkdata.EXE
Late -> prog late
Table Files
  Listing -> form listing
Table Files
Consumable Inventory
)");
}

// holderNode and the pad lookup above compare plain captions, so they depend on this.
TEST(MenuTree, PlainCaptionDropsMarksButKeepsDoubledAmpersand) {
    EXPECT_EQ(plainCaption("F&avorites"), "Favorites");
    EXPECT_EQ(plainCaption("A && B"), "A & B");
}

}  // namespace
}  // namespace tb::frame
