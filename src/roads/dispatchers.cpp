#include "roads/dispatchers.h"

#include "roads/pickers.h"
#include "ui/prompter.h"

namespace tb::roads {

namespace {

using ui::PopupCase;

// One case of a dispatcher: the name (whole, or its characters from start) and the
// picker it opens; a sibling product's table the picker needs, with its file group.
struct CaseRow {
    PopupCase::Match match;
    int start;
    const char* text;
    const char* picker;
    const char* table = nullptr;
    const char* group = nullptr;
};

constexpr auto Name = PopupCase::Match::Name;
constexpr auto Chars = PopupCase::Match::Chars;

void open(const QString& picker, const QString& popfield) {
    auto& lookups = roadLookups();
    auto it = lookups.find(picker);
    if (it == lookups.end() || !it->second) {
        ui::prompter().message(QStringLiteral("Feature not available."));
        return;
    }
    // A copy: the picker may be replaced while it runs.
    RoadLookup fn = it->second;
    fn(popfield);
}

ui::Dispatcher build(std::initializer_list<CaseRow> rows) {
    std::vector<PopupCase> cases;
    for (const CaseRow& r : rows) {
        QString picker = QString::fromLatin1(r.picker);
        PopupCase c{r.match, QString::fromLatin1(r.text),
                    r.start, {},
                    {},      [picker](const QString& p) { open(picker, p); }};
        if (r.table) c.needs(QString::fromLatin1(r.table), QString::fromLatin1(r.group));
        cases.push_back(std::move(c));
    }
    return ui::Dispatcher(std::move(cases));
}

template <bool (*Fn)(const QString&, const ui::DataContext&)>
RoadLookup own() {
    return [](const QString& p) { Fn(p, ui::programContext()); };
}

}  // namespace

std::map<QString, RoadLookup>& roadLookups() {
    static std::map<QString, RoadLookup> table = {
        {QStringLiteral("gettwp"), own<&gettwp>()},
        {QStringLiteral("getroad"), own<&getroad>()},
        {QStringLiteral("getroute"), own<&getroute>()},
        {QStringLiteral("getrdsec"), own<&getrdsec>()},
        {QStringLiteral("getsnrte"), own<&getsnrte>()},
        {QStringLiteral("getsubd"), own<&getsubd>()},
        {QStringLiteral("getrdblc"), own<&getrdblc>()},
        {QStringLiteral("getclass"), own<&getclass>()},
        {QStringLiteral("gettype"), own<&gettype>()},
    };
    return table;
}

std::vector<ui::PopupCase> roadCodePopupCases() {
    return {
        PopupCase::name(QStringLiteral("rdmast.class"),
                        [](const QString& p) { open(QStringLiteral("getclass"), p); }),
        PopupCase::name(QStringLiteral("rdmast.type"),
                        [](const QString& p) { open(QStringLiteral("gettype"), p); }),
    };
}

const ui::Dispatcher& poproad() {
    static const ui::Dispatcher d = build({
        {Name, 1, "rdmast.twp", "gettwp"},
        {Name, 1, "rdmast.snroute", "getsnrte"},
        {Name, 1, "rdmast.route", "getroute"},
        {Name, 1, "rdmast.roadname", "getroad"},
        {Name, 1, "rdmast.loccode", "getrdsec"},
        {Name, 1, "rdmast.subdiv", "getsubd"},
        {Name, 1, "rdmast.inspector", "getemp"},
        {Name, 1, "rdmast.class", "getclass"},
        {Name, 1, "rdmast.type", "gettype"},
        {Name, 1, "rdhist.inspector", "getemp"},
        {Name, 1, "rdhist.project", "getwork", "project", "Gravelmoor Work Order"},
    });
    return d;
}

const ui::Dispatcher& poproadr() {
    // Order matters: the snow-route ranges must be taken before the route stems.
    static const ui::Dispatcher d = build({
        {Chars, 1, "srout", "getsnrte"},
        {Chars, 2, "snro", "getsnrte"},
        {Chars, 1, "unit", "gettwp"},
        {Chars, 1, "rout", "getroute"},
        {Chars, 1, "road", "getroad"},
        {Chars, 2, "rout", "getroute"},
        {Chars, 2, "rdnam", "getroad"},
        {Chars, 2, "twp", "gettwp"},
        {Chars, 1, "loccod", "getrdsec"},
        {Chars, 2, "loc", "getrdsec"},
        {Chars, 1, "class", "getclass"},
    });
    return d;
}

const ui::Dispatcher& poptown() {
    static const ui::Dispatcher d = build({
        {Name, 1, "town.city", "getcity", "mail", "Mail Routes"},
        {Chars, 1, "unit", "gettwp"},
        {Chars, 2, "unit", "gettwp"},
    });
    return d;
}

}  // namespace tb::roads
