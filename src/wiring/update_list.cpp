/*
 * Builds the list of tables an update works through, pairing each table name with a rule and, for
 * a few, a function that touches up its rows. The two converters read each record by number,
 * change it in memory and write it back only when something changed, so a second pass over
 * converted rows writes nothing. The counter's function seeds an empty table instead. updateList()
 * only hands out pointers to these functions; they do their work on whatever table the caller
 * passes in.
 */
#include <utility>

#include "data/value.h"
#include "frame/updnqxb.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace tb::wiring {

namespace {

// The trimmed text must equal a letter exactly, capital included: "G " becomes "Good", while "g"
// or "Good" stays as it is.
void signRatings(xbase::Table& t) {
    static const std::pair<const char*, const char*> words[] = {
        {"E", "Excellent"}, {"G", "Good"}, {"F", "Fair"}, {"P", "Poor"}, {"U", "Unknown"}};
    std::vector<int> cols;
    // A table without one of these columns is still converted for the others, since only indexes
    // of 0 and up are kept.
    for (const char* f : {"cond", "cond_pole", "visi", "reflect"}) {
        if (int i = t.fieldIndex(f); i >= 0) cols.push_back(i);
    }
    const uint32_t n = t.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = t.read(r);
        bool changed = false;
        for (int c : cols) {
            const std::string v = data::trim(t.get(rec, c).asText());
            // v keeps the text read before the change, so a word just set can't match a later
            // letter.
            for (auto [letter, word] : words) {
                if (v != letter) continue;
                t.set(rec, c, xbase::Value::text(word));
                changed = true;
            }
        }
        if (changed) t.write(r, rec);
    }
}

void townCodes(xbase::Table& t) {
    const int c = t.fieldIndex("mcode");
    if (c < 0) return;
    const uint32_t n = t.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = t.read(r);
        // Only a blank code is filled; a record that has one is skipped without a write.
        if (!data::trim(t.get(rec, c).asText()).empty()) continue;
        t.set(rec, c, xbase::Value::text("T"));
        t.write(r, rec);
    }
}

// The counter needs its one record.
void counterRow(xbase::Table& t) {
    if (t.recordCount() == 0) t.append(t.blankRecord());
}

}  // namespace

// Settings left out of an entry take UpdateEntry's defaults. The row converters stand in sixth
// place and counterRow in seventh, which is why signnum spells out a nullptr between them.
std::vector<frame::UpdateEntry> updateList() {
    using R = frame::UpdateRule;
    return {
        {"sign", "cfs", R::Rebuild, false, {}, &signRatings},
        {"sleg", "cfs"},
        {"tabcause", "cfs", R::Rebuild, true},
        {"tabpwork", "cfs", R::Rebuild, true},
        {"tabswork", "cfs", R::Rebuild, true},
        {"tabstype", "cfs", R::Rebuild, true},
        {"tabmattp", "cfs", R::Rebuild, true},
        {"tabcolor", "cfs", R::Rebuild, true},
        {"tabsuptp", "cfs", R::Rebuild, true},
        {"tabmanuf", "cfs", R::Rebuild, true},
        {"tabmntre", "cfs", R::Rebuild, true},
        {"tabclass", "cfs", R::Rebuild, true},
        {"tabsize", "cfs", R::Rebuild, true},
        {"signnum", "cfs", R::Rebuild, true, {}, nullptr, &counterRow},
        {"maintnum", "cfi", R::CreateMissing},
        {"signmat", "cfs", R::Rebuild, true},
        {"insp2", "cfs", R::Rebuild, true},
        {"maint2", "cfs", R::Rebuild, true},
        {"raw", "cfi"},
        {"radj", "cfi"},
        {"rord", "cfi"},
        {"rrcp", "cfi"},
        {"rsal", "cfi"},
        {"rquo", "cfi"},
        {"name", "cfi"},
        {"dwsfmast", "cfi"},
        {"vehicle", "cfi"},
        {"town", "cft", R::Rebuild, false, {}, &townCodes},
        {"rdmast", "cfi"},
        {"dfilter", ""},
        {"nqxbparm", "cfi"},
        {"rinvloc", "cfi", R::Rebuild, false, "Inventory Locations Table File"},
        {"rdhist", "cfi"},
        {"rm3crew", "cfi"},
        {"rdrec", "cfi", R::CreateMissing},  // its afterUpdate numbers the road sections
        {"rtrans", "cfi"},
        {"rdclass", "cfm", R::Rebuild, false, "Road Class Table File"},
        {"rdtype", "cfm", R::Rebuild, false, "Road Type Table File"},
        {"signpic", "cfm", R::Rebuild, false, "Sign Picture File"},
        {"rawrpts", "cfi", R::Replace},
        {"xlsfile", "cfi", R::CreateMissing},
        {"filestat", "cfi", R::Replace},
        {"gpsport", "cfi", R::Replace},
        {"gpsbaud", "cfi", R::Replace},
        {"gpsdeflt", "cfi", R::Replace},
    };
}

}  // namespace tb::wiring
