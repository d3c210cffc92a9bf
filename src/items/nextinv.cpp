/*
 * Draws the next number from a counter table and hands it to a variable or to the current record
 * of an open table. drawInvoiceNumber finds the file and leaves the counting to drawFromFile;
 * invnoass touches variables and records only once it has a number, so a failed draw leaves them
 * as they were.
 */
#include "items/nextinv.h"

#include "data/counter.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/value.h"
#include "data/variables.h"
#include "ui/data_context.h"

namespace tb::items {

frame::TableDef nextinvTable() {
    frame::TableDef t;
    t.name = "nextinv";
    t.folder = frame::FolderVar::CFI;
    // A character field, so the leading zeros of a number such as "000100" are kept.
    t.fields = {xbase::field("ASSINV", 'C', 16)};
    t.reindexed = false;
    t.shipped = false;
    t.demo = std::vector<frame::DemoRow>{{{"ASSINV", "000100"}}};
    return t;
}

std::optional<std::filesystem::path> nextinvFile(const data::Paths& paths) {
    return data::findNoCase(paths.dataFolder(), "nextinv.dbf");
}

std::optional<std::string> drawInvoiceNumber(const data::Paths& paths, data::Prompts* prompts) {
    const auto file = nextinvFile(paths);
    if (!file) return std::nullopt;
    auto n = data::drawFromFile(*file, "assinv", data::CounterRule::Incnum, prompts,
                                kInvoiceNumberLocked);
    if (n) *n = data::trimRight(*n);
    return n;
}

std::optional<std::string> invnoass(data::Session& session, data::Variables& vars,
                                    const data::Paths& paths, std::string_view popfield) {
    std::optional<std::string> n = drawInvoiceNumber(paths, &ui::prompts());
    if (!n) return std::nullopt;
    vars.setText("workwo", *n);
    // As the dispatchers match bound names: exactly, trailing blanks aside.
    const std::string name = data::trimRight(popfield);
    // Padded once to the widest target and cut for each: "000101" gets ten blanks here, of which
    // rm3head's 15 characters keep nine.
    const std::string padded = data::padRight(*n, 16);
    struct Target {
        const char* name;
        const char* alias;
        const char* field;
        size_t width;
    };
    static const Target targets[] = {
        {"ttran.invoice", "ttran", "invoice", 16},
        {"ttranpay.invoice", "ttranpay", "invoice", 16},
        {"rm3head.invoice", "rm3head", "invoice", 15},
        {"vjob.invnbr", "vjob", "invnbr", 16},
    };
    // Tests the first five characters only; a shorter name just compares unequal.
    if (name.compare(0, 5, "batch") == 0) {
        vars.setText("batchno", padded);
        return n;
    }
    for (const Target& t : targets) {
        if (name != t.name) continue;
        // With the table closed or at its end nothing is written, yet the number is still returned
        // and stays in workwo.
        if (data::Cursor* c = session.find(t.alias); c && !c->eof())
            c->replace(t.field, data::Value::text(padded.substr(0, t.width)));
    }
    return n;
}

}  // namespace tb::items
