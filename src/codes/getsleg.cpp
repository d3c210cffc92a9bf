/*
 * Lets the user pick a sign code from sleg.dbf and carries the columns of the picked record over
 * to the record being edited. Both pickers use one descriptor whose afterPick hook ends in
 * copySlegCompanions, and the list-less fills reach the same function after seeking the code in a
 * view of their own. A single table of exact target names decides which columns go where. The
 * order in force at the choice decides whether fields already filled are kept.
 */
#include "codes/getsleg.h"

#include "data/paths.h"
#include "data/session.h"

namespace tb::codes {

namespace {

const QString kSlegCaption = QStringLiteral("Select Sign MUTCD Code");

// The two names belong to different cursors and may differ: lprice of the code's record goes into
// cost of the caller's.
struct Companion {
    const char* target;  // field of the caller's record
    const char* source;  // field of the code's record
    bool onlyWhenEmpty;  // by code: only into an empty field (a number: zero)
};

struct CompanionRow {
    const char* name;  // popfield, exactly
    std::vector<Companion> copies;
};

// Shared by sign.legend and sign2.legend, so a change here reaches both forms. Only desc has no
// empty-field condition: a new code always brings its own description.
const std::vector<Companion>& legendCopies() {
    static const std::vector<Companion> v = {
        {"cost", "lprice", true},         {"back_color", "back_color", true},
        {"leg_color", "leg_color", true}, {"size", "size", true},
        {"desc", "ldesc", false},         {"mattype", "mattype", true},
        {"type", "type", true},
    };
    return v;
}

// The second and third codes of a sign bring nothing but their description. A target name without
// a row here still gets its code stored, just no companions.
const std::vector<CompanionRow>& companionRows() {
    static const std::vector<CompanionRow> rows = {
        {"sign.legend", legendCopies()},
        {"sign.mutcd2", {{"desc2", "ldesc", false}}},
        {"sign.mutcd3", {{"desc3", "ldesc", false}}},
        {"sign2.legend", legendCopies()},
        {"sign2.mutcd2", {{"desc2", "ldesc", false}}},
        {"sign2.mutcd3", {{"desc3", "ldesc", false}}},
    };
    return rows;
}

// The column the list is sorted by stands first; the four behind the pair are the same in both
// orders.
std::vector<ui::PickerColumn> columns(SlegOrder order) {
    ui::PickerColumn code{QStringLiteral("legend"), 100, QStringLiteral("MUTCD Code")};
    ui::PickerColumn desc{QStringLiteral("ldesc"), 260, QStringLiteral("Description")};
    std::vector<ui::PickerColumn> v;
    if (order == SlegOrder::Code) {
        v = {code, desc};
    } else {
        v = {desc, code};
    }
    v.push_back({QStringLiteral("back_color"), 90, QStringLiteral("Back")});
    v.push_back({QStringLiteral("leg_color"), 90, QStringLiteral("Legend")});
    v.push_back({QStringLiteral("size"), 90, QStringLiteral("Size")});
    v.push_back({QStringLiteral("mattype"), 140, QStringLiteral("Material Type")});
    return v;
}

// The names are those of the two index tags slegTable gives the file. They are in lower case
// because the order of a cursor is lowered before it is compared with them.
const char* tagOf(SlegOrder order) { return order == SlegOrder::Code ? "slgnd" : "ldesc"; }

// The code's record in the view sleg2, found through slgnd; the view is closed when this
// ends and the caller's alias selected again.
void fillFromCode(const ui::DataContext& ctx, const char* codeField, const char* name) {
    // Each return before the closer is set up leaves the session as it was: nothing opened,
    // nothing selected, nothing copied.
    if (!ctx.session || !ctx.paths) return;
    data::Cursor* sign2 = ctx.session->find("sign2");
    if (!sign2 || sign2->eof()) return;
    auto file = data::findNoCase(ctx.paths->dataFolder(), "sleg.dbf");
    if (!file) return;
    if (ctx.session->isOpen("sleg2")) return;  // never replace a view someone holds
    data::Value code = sign2->get(codeField);
    // Declared before the open so that its destructor covers every way out from here on, a code
    // that is not found included. Without it a leftover sleg2 would make the isOpen test above
    // turn down each later fill.
    struct Closer {
        data::Session& s;
        ~Closer() {
            s.close("sleg2");
            if (s.isOpen("sign2")) s.select("sign2");
        }
    } closer{*ctx.session};
    data::Cursor& view = ctx.session->open("sleg2", *file);
    // The seek compares its value with the key of the current order, so slgnd, the tag on legend,
    // has to be set first.
    view.setOrder("slgnd");
    if (!view.seek(code) || view.eof()) return;
    // Passing the code order keeps what the user has already typed, as a choice from the code list
    // does.
    copySlegCompanions(view, QString::fromLatin1(name), SlegOrder::Code, ctx);
}

}  // namespace

// Looks up the row for popfield, takes the part before the dot as the alias and copies column by
// column. For sign2.mutcd2 the alias is sign2 and the single copy puts ldesc into desc2.
void copySlegCompanions(const data::Cursor& code, const QString& popfield, SlegOrder order,
                        const ui::DataContext& ctx) {
    if (!ctx.session) return;
    // Trailing blanks are cut because the names in the rows have none. Case and leading blanks
    // count, so Sign.Legend finds no row.
    QString name = popfield;
    while (!name.isEmpty() && name.back() == u' ') name.chop(1);
    for (const CompanionRow& row : companionRows()) {
        if (name != QLatin1String(row.name)) continue;
        std::string alias = ui::fromQ(name.left(name.indexOf(u'.')));
        data::Cursor* caller = ctx.session->find(alias);
        // At end of file there is no record to write to, so the companions are dropped.
        if (!caller || caller->eof()) return;
        for (const Companion& c : row.copies) {
            if (order == SlegOrder::Code && c.onlyWhenEmpty && !caller->get(c.target).empty())
                continue;
            // By code, a cost of 12.00 stays and a cost of zero takes lprice; by description, the
            // 12.00 is overwritten as well.
            caller->replace(c.target, code.get(c.source));
        }
        return;
    }
}

// Does for a record already found what the picker does after a choice: store the code, then run
// the hook for the companions.
void storeSlegPick(SlegOrder order, data::Cursor& pick, const QString& popfield,
                   const ui::DataContext& ctx) {
    ui::PickerDescriptor d = slegPickerDescriptor(order, ctx);
    // The order must be right before the hook runs, since the hook reads it from the cursor to
    // tell a choice by code from one by description.
    if (data::lower(pick.order()) != tagOf(order)) pick.setOrder(tagOf(order));
    ui::storePick(d, pick, popfield, ctx);
    d.afterPick(pick, popfield);
}

// Both orders differ only in the starting tag and the column layout. The hook keeps its own copy
// of ctx, so the descriptor can outlive this call.
ui::PickerDescriptor slegPickerDescriptor(SlegOrder order, const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("sleg.dbf");
    d.alias = QStringLiteral("slegpop");
    d.tag = QString::fromLatin1(tagOf(order));
    d.caption = kSlegCaption;
    d.title = kSlegCaption;
    d.columns = columns(order);
    // The code is what gets stored, also when the list runs by description.
    d.keyField = QStringLiteral("legend");
    d.sortLabel = QStringLiteral("Sort Codes by:");
    // Letters 1-3, 3-5 or 2-4 "leg", or 2-6 "mutcd": a range variable.
    d.stems = {{1, QStringLiteral("leg")},
               {3, QStringLiteral("leg")},
               {2, QStringLiteral("leg")},
               {2, QStringLiteral("mutcd")}};
    // Each button re-sorts in its own order and hands over to the twin in the other.
    d.sorts = {
        {QStringLiteral("Description"), QStringLiteral("ldesc"), true,
         columns(SlegOrder::Description)},
        {QStringLiteral("MUTCD Code"), QStringLiteral("slgnd"), true, columns(SlegOrder::Code)}};
    // The twin shares this hook: the order the choice was made in decides the copy.
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        // Read from the cursor at the moment of choice and not from the order parameter, because
        // the sort buttons may have changed it since the descriptor was built.
        bool byDesc = data::lower(pick.order()) == "ldesc";
        copySlegCompanions(pick, popfield, byDesc ? SlegOrder::Description : SlegOrder::Code, ctx);
        // After a choice by description, a separate cursor open as sleg is put into code order;
        // the picker's own cursor is left as it is.
        if (byDesc && ctx.session)
            if (data::Cursor* own = ctx.session->find("sleg"); own && own != &pick)
                own->setOrder("slgnd");
    };
    return d;
}

bool getsleg(const QString& popfield, const ui::DataContext& ctx) {
    return ui::runPicker(slegPickerDescriptor(SlegOrder::Code, ctx), popfield, ctx);
}

bool getslegd(const QString& popfield, const ui::DataContext& ctx) {
    return ui::runPicker(slegPickerDescriptor(SlegOrder::Description, ctx), popfield, ctx);
}

// The first name is the field of sign2 holding the code to look up, the second the row of
// companions to copy: getsleg3 seeks the value of mutcd2 and fills desc2.
void getsleg2(const ui::DataContext& ctx) { fillFromCode(ctx, "legend", "sign2.legend"); }
void getsleg3(const ui::DataContext& ctx) { fillFromCode(ctx, "mutcd2", "sign2.mutcd2"); }
void getsleg4(const ui::DataContext& ctx) { fillFromCode(ctx, "mutcd3", "sign2.mutcd3"); }

}  // namespace tb::codes
