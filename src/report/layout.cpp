/*
 * Reads a report layout from JSON, checks it and builds the structs a report is printed from. The
 * work has two stages: resolve rewrites the JSON object until bases, columns and styles have
 * become plain items, and build then turns that object into a Layout, refusing unknown keys and
 * wrong types. Both report problems through a Reader, which puts the origin of the text before the
 * message and throws. The order inside resolve matters, since columns produce items that name
 * styles, and styles may come from a base.
 */
#include "report/layout.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "xbase/value.h"

namespace tb::report {
namespace {

using xbase::Error;

// The keys each kind of object of a layout may hold, once its bases, columns and styles
// are resolved; any other key is refused (a typo would pass silently). A new key goes here
// and where the object is read.
const std::map<std::string_view, std::set<std::string_view>>& knownKeys() {
    // Built on the first call and kept for the run; the views point at string literals, so they
    // stay valid as long.
    static const std::map<std::string_view, std::set<std::string_view>> keys = {
        {"layout",
         {"name", "page", "font", "variables", "groups", "pageHeading", "title", "pageHeader",
          "detail", "summary", "pageFooter", "childDetail"}},
        {"page", {"paper", "orientation", "margins"}},
        {"margins", {"left", "top", "right", "bottom"}},
        {"font", {"family", "size", "bold", "italic"}},
        {"variable", {"name", "expr", "calc", "reset", "child"}},
        {"group", {"name", "expr", "header", "footer"}},
        {"band", {"height", "items"}},
        {"childDetail", {"source", "height", "items"}},
        {"item",
         {"type", "x", "y", "w", "h", "text", "expr", "picture", "caption", "path", "pen", "align",
          "overflow", "font"}},
        {"column",
         {"x", "w", "align", "heading", "expr", "picture", "caption", "overflow", "head", "cell"}},
    };
    return keys;
}

// Typed access to the keys of JSON objects, with errors that name where the text came from. A
// missing key gives a default or an empty result, while a value of the wrong type throws instead
// of being converted.
struct Reader {
    std::string origin;

    [[noreturn]] void fail(const std::string& what) const { throw Error(origin + ": " + what); }

    // Refuses a key the kind of object does not know.
    void known(const QJsonObject& o, std::string_view kind) const {
        // The kind must be one of the table's own names, as at() throws std::out_of_range for any
        // other.
        const std::set<std::string_view>& keys = knownKeys().at(kind);
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string key = it.key().toStdString();
            if (!keys.count(key)) fail("unknown key \"" + key + "\" in " + std::string(kind));
        }
    }

    std::string str(const QJsonObject& o, const char* key, const std::string& def = {}) const {
        auto v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return def;
        if (!v.isString()) fail(std::string("\"") + key + "\" must be text");
        return v.toString().toStdString();
    }

    double num(const QJsonObject& o, const char* key, double def) const {
        auto v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return def;
        if (!v.isDouble()) fail(std::string("\"") + key + "\" must be a number");
        double d = v.toDouble();
        // Every number of a layout is a size, position, margin or pen width, so a minus is refused
        // here once for all callers.
        if (d < 0) fail(std::string("\"") + key + "\" must not be negative");
        return d;
    }

    // Unlike the other readers this one refuses null, and it has no default to pass in: a missing
    // key is simply false.
    bool flag(const QJsonObject& o, const char* key) const {
        auto v = o.value(QLatin1String(key));
        if (v.isUndefined()) return false;
        if (!v.isBool()) fail(std::string("\"") + key + "\" must be true or false");
        return v.toBool();
    }

    QJsonObject obj(const QJsonObject& o, const char* key) const {
        auto v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return {};
        if (!v.isObject()) fail(std::string("\"") + key + "\" must be an object");
        return v.toObject();
    }

    QJsonArray arr(const QJsonObject& o, const char* key) const {
        auto v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return {};
        if (!v.isArray()) fail(std::string("\"") + key + "\" must be a list");
        return v.toArray();
    }

    FontDef font(const QJsonObject& o, const FontDef& base) const {
        known(o, "font");
        FontDef f = base;
        f.family = str(o, "family", base.family);
        f.size = num(o, "size", base.size);
        if (f.size <= 0) fail("font size must be above 0");
        // flag gives false for a missing key, so without this test a font naming only its size
        // would lose the bold it inherits. With it, {"size": 12} over Arial 9 bold gives Arial 12
        // bold.
        if (o.contains(QLatin1String("bold"))) f.bold = flag(o, "bold");
        if (o.contains(QLatin1String("italic"))) f.italic = flag(o, "italic");
        return f;
    }

    Item item(const QJsonObject& o, const FontDef& base) const {
        static const std::pair<const char*, ItemType> types[] = {
            {"text", ItemType::Text}, {"field", ItemType::Field}, {"memo", ItemType::Memo},
            {"line", ItemType::Line}, {"box", ItemType::Box},     {"image", ItemType::Image}};
        known(o, "item");
        Item it;
        std::string type = str(o, "type");
        auto t = std::find_if(std::begin(types), std::end(types),
                              [&](const auto& p) { return type == p.first; });
        // A missing "type" reads as empty text, which matches no entry, so it is refused here as
        // well.
        if (t == std::end(types)) fail("unknown item type \"" + type + "\"");
        it.type = t->second;
        it.x = num(o, "x", 0);
        it.y = num(o, "y", 0);
        it.w = num(o, "w", 0);
        it.h = num(o, "h", 0);
        it.text = str(o, "text");
        it.expr = str(o, "expr");
        it.picture = str(o, "picture");
        it.caption = str(o, "caption");
        it.path = str(o, "path");
        it.pen = num(o, "pen", 0.5);
        std::string align = str(o, "align", "left");
        if (align == "left") {
            it.align = Align::Left;
        } else if (align == "center") {
            it.align = Align::Center;
        } else if (align == "right") {
            it.align = Align::Right;
        } else {
            fail("unknown alignment \"" + align + "\"");
        }
        const std::string overflow = str(o, "overflow", "wrap");
        if (overflow == "wrap") {
            it.overflow = Overflow::Wrap;
        } else if (overflow == "cut") {
            it.overflow = Overflow::Cut;
        } else {
            fail("unknown overflow \"" + overflow + "\"");
        }
        // Left unset when the item names no font, which tells the item apart from one with a font
        // of its own. The item's font starts from the layout's, so it need only hold the
        // differences.
        if (o.contains(QLatin1String("font"))) it.font = font(obj(o, "font"), base);
        bool needsExpr = it.type == ItemType::Field || it.type == ItemType::Memo;
        if (needsExpr && it.expr.empty()) fail(type + " item without \"expr\"");
        // Either source of the picture will do: a fixed path or an expression giving one.
        if (it.type == ItemType::Image && it.expr.empty() && it.path.empty())
            fail("image item without \"path\" or \"expr\"");
        return it;
    }

    Band band(const QJsonObject& parent, const char* key, const FontDef& base,
              std::string_view kind = "band") const {
        Band b;
        // A missing band is no error: it comes back with present false and no items.
        if (!parent.contains(QLatin1String(key))) return b;
        QJsonObject o = obj(parent, key);
        known(o, kind);
        // Set even for an empty object, so a band without items can still take up its height.
        b.present = true;
        b.height = num(o, "height", 0);
        for (const auto& v : arr(o, "items")) {
            if (!v.isObject()) fail(std::string("items of \"") + key + "\" must be objects");
            b.items.push_back(item(v.toObject(), base));
        }
        return b;
    }
};

std::string lowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- sharing: "extends", "styles" and "columns" ------------------------------------------

// Keys of over replace those of base; objects are merged key by key, a null removes the
// key, and a list under "key+" is appended to the base's list under "key".
QJsonObject mergeObjects(QJsonObject base, const QJsonObject& over) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const QJsonValue& v = it.value();
        const QString key = it.key();
        if (key.endsWith(u'+') && v.isArray()) {
            // "items+": the base's list and then these.
            const QString plain = key.chopped(1);
            // A base without that list counts as having an empty one. Base items of two entries
            // and an "items+" of one give three, the base's first.
            QJsonArray joined = base.value(plain).toArray();
            for (const auto& e : v.toArray()) joined.append(e);
            base.insert(plain, joined);
            continue;
        }
        if (v.isNull()) {
            // With the key gone, the readers fall back to their defaults, just as if the base had
            // never set it.
            base.remove(it.key());
        } else if (v.isObject()) {
            // Over nothing: merged into an empty object all the same, for its "key+" lists.
            base.insert(it.key(), mergeObjects(base.value(it.key()).toObject(), v.toObject()));
        } else {
            base.insert(it.key(), v);
        }
    }
    return base;
}

QJsonObject readObject(const std::string& json, const Reader& r) {
    QJsonParseError err{};
    auto doc =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &err);
    if (err.error != QJsonParseError::NoError)
        r.fail("not a layout (" + err.errorString().toStdString() + " at offset " +
               std::to_string(err.offset) + ")");
    if (!doc.isObject()) r.fail("not a layout (no object)");
    return doc.object();
}

// The object with its chain of bases merged in, the nearest last.
QJsonObject withBases(QJsonObject o, const std::filesystem::path* folder, const Reader& r,
                      std::set<std::string>& seen) {
    // Ends the recursion: a layout without "extends" is the bottom of its chain.
    if (!o.contains(QLatin1String("extends"))) return o;
    const std::string base = r.str(o, "extends");
    // The key has done its work once read; left in, it would be refused as unknown when the layout
    // is built.
    o.remove(QLatin1String("extends"));
    if (base.empty()) r.fail("\"extends\" names no layout");
    if (!folder) r.fail("\"extends\" needs the layouts' folder");
    const std::filesystem::path file = *folder / (base + ".json");
    // The set is shared by the whole chain and holds normalized lower-case paths, so
    // "base/../base/a" and "Base/A" count as one file. The starting layout is not in it, so a
    // circle through that one is noticed when its first base comes up a second time.
    if (!seen.insert(lowerAscii(file.lexically_normal().string())).second)
        r.fail("\"extends\" goes round in a circle at \"" + base + "\"");
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) r.fail("base layout \"" + base + "\" not found");
    const QByteArray bytes = f.readAll();
    // The base gets its own reader and folder: errors then name the base's file, and its own
    // "extends" is looked up relative to where it lies.
    Reader br{file.string()};
    const std::filesystem::path baseFolder = file.parent_path();
    QJsonObject b = withBases(readObject(bytes.toStdString(), br), &baseFolder, br, seen);
    // A name is not inherited. Otherwise a layout without one would carry its base's name, and
    // loadLayout would not fall back to the file's.
    b.remove(QLatin1String("name"));
    // The base already has its own bases merged in, so laying this object over it lets the nearest
    // layout win.
    return mergeObjects(b, o);
}

// An item's style merged under its own keys.
QJsonObject styled(const QJsonObject& item, const QJsonObject& styles, const Reader& r) {
    if (!item.contains(QLatin1String("style"))) return item;
    const std::string name = r.str(item, "style");
    const QJsonValue s = styles.value(QString::fromStdString(name));
    // A style that does not exist reads as undefined, which is no object either, so both cases end
    // here.
    if (!s.isObject()) r.fail("unknown style \"" + name + "\"");
    QJsonObject own = item;
    // Only the item's own "style" is followed. One inside a style stays in the merged item and is
    // refused there as an unknown key, so styles cannot build on each other.
    own.remove(QLatin1String("style"));
    // A style with font size 8 and an item with font bold give an 8 point bold item, as the font
    // objects merge key by key.
    return mergeObjects(s.toObject(), own);
}

QJsonObject styledBand(QJsonObject band, const QJsonObject& styles, const Reader& r) {
    QJsonArray items;
    // An entry that is no object passes through unchanged, so that Reader::band can refuse it with
    // the band's name.
    for (const auto& v : r.arr(band, "items"))
        items.append(v.isObject() ? QJsonValue(styled(v.toObject(), styles, r)) : v);
    if (band.contains(QLatin1String("items"))) band.insert(QLatin1String("items"), items);
    return band;
}

// "columns": each column puts its heading into the page header (style "heading") and its
// field into the detail band (style "cell"), after the bands' own items; "head" and
// "cell" objects of a column override the styles for it alone.
void addColumns(QJsonObject& root, const Reader& r) {
    const QJsonArray cols = r.arr(root, "columns");
    root.remove(QLatin1String("columns"));
    if (cols.isEmpty()) return;
    // These are copies, empty when the layout has no such band, and take effect only when put back
    // at the end. A layout with columns thus always gets both bands.
    QJsonObject header = r.obj(root, "pageHeader"), detail = r.obj(root, "detail");
    QJsonArray heads = r.arr(header, "items"), cells = r.arr(detail, "items");
    for (const auto& v : cols) {
        if (!v.isObject()) r.fail("columns must be objects");
        const QJsonObject c = v.toObject();
        r.known(c, "column");
        QJsonObject common;
        for (const char* k : {"x", "w", "align"})
            if (c.contains(QLatin1String(k)))
                common.insert(QLatin1String(k), c.value(QLatin1String(k)));
        const std::string heading = r.str(c, "heading");
        // A column without a heading adds nothing to the page header but still prints its field.
        if (!heading.empty()) {
            QJsonObject h = common;
            // The item made here has no "type", so the style or the column's "head" must supply
            // it; the same holds for "cell" below.
            h.insert(QLatin1String("style"), QStringLiteral("heading"));
            h.insert(QLatin1String("text"), QString::fromStdString(heading));
            // Merged last, "head" can replace what was set above, even the text or the style's
            // name.
            heads.append(mergeObjects(h, r.obj(c, "head")));
        }
        if (r.str(c, "expr").empty()) r.fail("column without \"expr\"");
        QJsonObject f = common;
        f.insert(QLatin1String("style"), QStringLiteral("cell"));
        for (const char* k : {"expr", "picture", "caption", "overflow"})
            if (c.contains(QLatin1String(k))) f.insert(QLatin1String(k), c.value(QLatin1String(k)));
        // Spreadsheet output takes its column heading from the caption, so the printed heading
        // serves when no caption is given.
        if (!f.contains(QLatin1String("caption")) && !heading.empty())
            f.insert(QLatin1String("caption"), QString::fromStdString(heading));
        cells.append(mergeObjects(f, r.obj(c, "cell")));
    }
    header.insert(QLatin1String("items"), heads);
    detail.insert(QLatin1String("items"), cells);
    root.insert(QLatin1String("pageHeader"), header);
    root.insert(QLatin1String("detail"), detail);
}

// The plain layout object: bases merged, columns made into items, styles applied.
QJsonObject resolve(QJsonObject root, const std::filesystem::path* folder, const Reader& r) {
    std::set<std::string> seen;
    root = withBases(std::move(root), folder, r, seen);
    // Must come before the styles are applied: the new items carry only a style's name, which the
    // loop below resolves along with the bands' own items.
    addColumns(root, r);
    const QJsonObject styles = r.obj(root, "styles");
    root.remove(QLatin1String("styles"));
    for (const char* b : {"pageHeading", "title", "pageHeader", "detail", "summary", "pageFooter"})
        if (root.value(QLatin1String(b)).isObject())
            root.insert(QLatin1String(b), styledBand(r.obj(root, b), styles, r));
    QJsonArray groups;
    for (const auto& v : r.arr(root, "groups")) {
        // An entry that is no object becomes an empty one here, and build then refuses it as a
        // group without name or expression.
        QJsonObject g = v.toObject();
        for (const char* b : {"header", "footer"})
            if (g.value(QLatin1String(b)).isObject())
                g.insert(QLatin1String(b), styledBand(r.obj(g, b), styles, r));
        groups.append(g);
    }
    if (root.contains(QLatin1String("groups"))) root.insert(QLatin1String("groups"), groups);
    QJsonArray children;
    for (const auto& v : r.arr(root, "childDetail"))
        children.append(v.isObject() ? QJsonValue(styledBand(v.toObject(), styles, r)) : v);
    if (root.contains(QLatin1String("childDetail")))
        root.insert(QLatin1String("childDetail"), children);
    return root;
}

// Declared ahead because parseLayout calls it, while its body follows in the reopened unnamed
// namespace.
Layout build(const QJsonObject& root, const Reader& r);

}  // namespace

Layout parseLayout(std::string_view json, std::string_view origin) {
    return parseLayout(json, origin, {});
}

Layout parseLayout(std::string_view json, std::string_view origin,
                   const std::filesystem::path& folder) {
    Reader r{std::string(origin)};
    const QJsonObject root = readObject(std::string(json), r);
    // An empty folder is passed on as null, which withBases takes to mean that "extends" cannot be
    // used.
    return build(resolve(root, folder.empty() ? nullptr : &folder, r), r);
}

namespace {

Layout build(const QJsonObject& root, const Reader& r) {
    // "extends", "columns" and "styles" are gone by now, so they need no place among the layout's
    // keys.
    r.known(root, "layout");
    Layout l;
    l.name = r.str(root, "name");
    QJsonObject page = r.obj(root, "page");
    r.known(page, "page");
    std::string paper = r.str(page, "paper", "Letter");
    if (paper == "Letter") {
        l.page.paper = Paper::Letter;
    } else if (paper == "Legal") {
        l.page.paper = Paper::Legal;
    } else if (paper == "A4") {
        l.page.paper = Paper::A4;
    } else {
        r.fail("unknown paper \"" + paper + "\"");
    }
    std::string orient = r.str(page, "orientation", "portrait");
    if (orient != "portrait" && orient != "landscape")
        r.fail("unknown orientation \"" + orient + "\"");
    l.page.landscape = orient == "landscape";
    QJsonObject margins = r.obj(page, "margins");
    r.known(margins, "margins");
    // Margins left out are 36 points, half an inch, each on its own: giving only "left" keeps the
    // other three.
    l.page.left = r.num(margins, "left", 36);
    l.page.top = r.num(margins, "top", 36);
    l.page.right = r.num(margins, "right", 36);
    l.page.bottom = r.num(margins, "bottom", 36);
    // Read before any band, because every item's font is laid over this one.
    l.font = r.font(r.obj(root, "font"), FontDef{});

    for (const auto& v : r.arr(root, "variables")) {
        QJsonObject o = v.toObject();
        r.known(o, "variable");
        Variable var;
        var.name = r.str(o, "name");
        var.expr = r.str(o, "expr");
        std::string calc = r.str(o, "calc", "sum");
        if (calc == "sum") {
            var.calc = Calc::Sum;
        } else if (calc == "count") {
            var.calc = Calc::Count;
        } else {
            r.fail("unknown calculation \"" + calc + "\"");
        }
        var.reset = r.str(o, "reset", "report");
        var.child = r.str(o, "child");
        if (var.name.empty()) r.fail("variable without a name");
        // Counting needs no expression, summing does.
        if (var.calc == Calc::Sum && var.expr.empty())
            r.fail("sum \"" + var.name + "\" without expr");
        l.variables.push_back(std::move(var));
    }
    for (const auto& v : r.arr(root, "groups")) {
        QJsonObject o = v.toObject();
        r.known(o, "group");
        Group g;
        g.name = r.str(o, "name");
        g.expr = r.str(o, "expr");
        if (g.name.empty() || g.expr.empty()) r.fail("group without name or expr");
        g.header = r.band(o, "header", l.font);
        g.footer = r.band(o, "footer", l.font);
        l.groups.push_back(std::move(g));
    }
    // Checked only now because the groups are read after the variables; a reset must be "report"
    // or the name of one of them.
    for (const auto& var : l.variables) {
        bool known = var.reset == "report" ||
                     std::any_of(l.groups.begin(), l.groups.end(),
                                 [&](const Group& g) { return g.name == var.reset; });
        if (!known) r.fail("variable \"" + var.name + "\" resets on unknown \"" + var.reset + "\"");
    }
    l.pageHeading = r.band(root, "pageHeading", l.font);
    l.title = r.band(root, "title", l.font);
    l.pageHeader = r.band(root, "pageHeader", l.font);
    l.detail = r.band(root, "detail", l.font);
    l.summary = r.band(root, "summary", l.font);
    l.pageFooter = r.band(root, "pageFooter", l.font);
    for (const auto& v : r.arr(root, "childDetail")) {
        QJsonObject o = v.toObject();
        ChildBand c;
        c.source = r.str(o, "source");
        if (c.source.empty()) r.fail("childDetail without \"source\"");
        // Reader::band takes a band by key from a parent, but here the list entry is itself the
        // band, so it is wrapped in an object of one key. The kind "childDetail" lets its "source"
        // key pass.
        QJsonObject wrap;
        wrap.insert(QLatin1String("band"), o);
        c.band = r.band(wrap, "band", l.font, "childDetail");
        l.children.push_back(std::move(c));
    }
    return l;
}

}  // namespace

Layout loadLayout(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) throw Error(file.string() + ": cannot open the layout");
    QByteArray bytes = f.readAll();
    Layout l = parseLayout(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                           file.string(), file.parent_path());
    // The file's name serves for a layout without its own: "signlaba.json" gives "signlaba".
    if (l.name.empty()) l.name = file.stem().string();
    // Only loading from a file sets the folder; a layout parsed from text keeps it empty, even
    // when a folder was given for its bases.
    l.folder = file.parent_path();
    return l;
}

std::filesystem::path findLayout(const std::filesystem::path& folder, std::string_view name) {
    std::string want = lowerAscii(std::string(name));
    while (!want.empty() && want.back() == ' ') want.pop_back();
    while (!want.empty() && want.front() == ' ') want.erase(want.begin());
    // Each ending is tried once, in this order: " Signlaba.FRX " comes down to "signlaba". A name
    // that is nothing but an ending is kept whole.
    for (const char* ext : {".frx", ".json"}) {
        std::string e = ext;
        if (want.size() > e.size() && want.compare(want.size() - e.size(), e.size(), e) == 0)
            want.resize(want.size() - e.size());
    }
    if (want.empty()) return {};
    std::error_code ec;
    // With the error code a folder that cannot be opened gives no entries instead of an exception,
    // so the result is simply empty. Subfolders are not searched, and the first match in directory
    // order is taken.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& p = entry.path();
        if (lowerAscii(p.extension().string()) == ".json" && lowerAscii(p.stem().string()) == want)
            return p;
    }
    return {};
}

std::string reportTitle(const Layout& layout) {
    std::string title;
    for (const Item& it : layout.title.items) {
        if (it.type != ItemType::Text) continue;
        const auto first = it.text.find_first_not_of(' ');
        // Captions of nothing but blanks are passed over, so they add no stray spaces to the
        // title.
        if (first == std::string::npos) continue;
        const std::string text = it.text.substr(first, it.text.find_last_not_of(' ') - first + 1);
        // Captions join in the order the band lists them, not by their place on the page: "Weekly"
        // and "Hours" give "Weekly Hours".
        title += (title.empty() ? "" : " ") + text;
    }
    return title.empty() ? layout.name : title;
}

}  // namespace tb::report
