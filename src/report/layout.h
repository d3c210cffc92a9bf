// A named report layout as stored in reports/<name>.json: page setup, bands, items,
// groups and report variables. Positions and sizes are in points (1/72 inch), item
// positions relative to their band and the page margins.
//
//   {"name": "signlaba",
//    "page": {"paper": "Letter|Legal|A4", "orientation": "portrait|landscape",
//             "margins": {"left": 36, "top": 36, "right": 36, "bottom": 36}},
//    "font": {"family": "Arial", "size": 9, "bold": false, "italic": false},
//    "variables": [{"name": "emp_hours", "expr": "hours", "calc": "sum|count",
//                   "reset": "report|<group name>", "child": "rsal"}],
//    "groups": [{"name": "employee", "expr": "employee", "header": BAND, "footer": BAND}],
//    "pageHeading": BAND, "title": BAND, "pageHeader": BAND, "detail": BAND, "summary": BAND,
//    "pageFooter": BAND,
//    "childDetail": [{"source": "rsal", "height": 12, "items": [ITEM...]}]}
//   BAND: {"height": 14, "items": [ITEM...]}
//   ITEM: {"type": "text|field|memo|line|box|image", "x", "y", "w", "h",
//          "text" (text), "expr" (field, memo, image path), "picture" (field),
//          "caption" (spreadsheet heading), "path" (image), "align": "left|center|right",
//          "overflow": "wrap|cut" (text, field), "font": {...}, "pen": 0.5 (line, box)}
// A text or field wider than its item wraps at word boundaries onto further lines (the
// band grows as for a memo) or, with "overflow": "cut", ends at the last whole word that
// fits; it is never clipped within a letter.
//
// Sharing. "extends": "base/portrait" merges the named layout (a file of the layouts'
// folder, relative to the file that names it) under this one: objects key by key, a
// list or a plain value replaced whole, null removing what the base has, a list under
// "items+" (any "key+") appended to the base's "items". "styles":
// {"heading": {ITEM keys...}} names item keys that an item takes with "style": "heading"
// (its own keys win; a font is merged). "columns": [{"heading", "expr", "x", "w",
// "align", "picture", "caption", "overflow", "head": {...}, "cell": {...}}] appends a heading item
// (style "heading") to the page header and a field item (style "cell") to the detail
// band, after their own items.
// Every page begins with the page heading (the bases': owner, run date, page), the title
// and the page header, in that order. An image whose path expression names a file
// lengthens its band to hold it.
// Expressions see the row's fields, the report variables, the program-wide variables
// (also as m.name), _pageno, _pagetotal (the run's number of pages) and _owner (the
// program's cfcompany). A memo grows downwards and may continue on the next page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::report {

struct FontDef {
    std::string family = "Arial";
    double size = 9;
    bool bold = false;
    bool italic = false;
};

enum class ItemType { Text, Field, Memo, Line, Box, Image };
enum class Align { Left, Center, Right };
enum class Overflow { Wrap, Cut };

struct Item {
    ItemType type = ItemType::Text;
    double x = 0, y = 0, w = 0, h = 0;
    std::string text;     // Text: the caption
    std::string expr;     // Field, Memo, Image (a path expression)
    std::string picture;  // Field: "999,999.99", "@Z 9999", "@!"
    std::string caption;  // column heading in spreadsheet output
    std::string path;     // Image: a fixed file, relative to the layout's folder
    Align align = Align::Left;
    Overflow overflow = Overflow::Wrap;  // Text, Field wider than w
    std::optional<FontDef> font;         // the layout's font when absent
    double pen = 0.5;                    // Line, Box
};

struct Band {
    bool present = false;
    double height = 0;
    std::vector<Item> items;
};

// A band printed once for every child row of the current row (e.g. material lines).
struct ChildBand {
    std::string source;  // the name the report source knows the child rows by
    Band band;
};

struct Group {
    std::string name;
    std::string expr;  // a break whenever its value changes
    Band header;
    Band footer;
};

enum class Calc { Sum, Count };

// Reset "report" makes a running total; a group's name restarts it at each group. A
// variable with a child source is taken over those child rows (a job's material lines)
// before the row's own bands print.
struct Variable {
    std::string name;
    std::string expr;
    Calc calc = Calc::Sum;
    std::string reset = "report";
    std::string child;
};

enum class Paper { Letter, Legal, A4 };

struct PageSetup {
    Paper paper = Paper::Letter;
    bool landscape = false;
    double left = 36, top = 36, right = 36, bottom = 36;
};

struct Layout {
    std::string name;
    std::filesystem::path folder;  // where the file was read from (for images)
    PageSetup page;
    FontDef font;
    std::vector<Variable> variables;
    std::vector<Group> groups;  // outermost first
    Band pageHeading, title, pageHeader, detail, summary, pageFooter;
    std::vector<ChildBand> children;
};

// Parses layout JSON; throws xbase::Error naming `origin` and the problem. Bases named by
// "extends" are read from folder (refused without one).
Layout parseLayout(std::string_view json, std::string_view origin);
Layout parseLayout(std::string_view json, std::string_view origin,
                   const std::filesystem::path& folder);
Layout loadLayout(const std::filesystem::path& file);

// What a reader knows the report by: the captions of its title band, else its name.
std::string reportTitle(const Layout& layout);

// The file of a named layout in a folder, matched without regard to case; a trailing
// ".FRX" or ".json" on the name is ignored. Empty when there is none.
std::filesystem::path findLayout(const std::filesystem::path& folder, std::string_view name);

}  // namespace tb::report
