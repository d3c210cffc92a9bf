#include "upkeep/updrsal.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/value.h"
#include "frame/reindex.h"
#include "xbase/table.h"

namespace tb::upkeep {

namespace {

struct Road {
    std::string route, name;  // the sign's bytes
};

const xbase::FieldDef& fieldOf(const xbase::Table& t, const char* name) {
    const int i = t.fieldIndex(name);
    if (i < 0) throw xbase::Error(t.path().filename().string() + " has no field " + name);
    return t.fields()[size_t(i)];
}

std::string_view bytesOf(const xbase::Record& rec, const xbase::FieldDef& f) {
    return std::string_view(rec.bytes).substr(f.offset, f.length);
}

// The sign's value cut or blank-padded to the line's field, as a replace stores it.
bool takeInto(xbase::Record& rec, const xbase::FieldDef& f, std::string_view theirs) {
    std::string want(theirs.substr(0, std::min<size_t>(theirs.size(), f.length)));
    want.resize(f.length, ' ');
    if (bytesOf(rec, f) == want) return false;
    std::memcpy(rec.bytes.data() + f.offset, want.data(), f.length);
    return true;
}

}  // namespace

void updrsal(const frame::ReindexEnv& env) {
    const frame::TableDef* signDef = frame::findTable("sign");
    const frame::TableDef* rsalDef = frame::findTable("rsal");
    if (!signDef || !rsalDef) return;
    const std::filesystem::path signFile = frame::tableFile(*signDef, env);
    const std::filesystem::path rsalFile = frame::tableFile(*rsalDef, env);
    if (!std::filesystem::exists(signFile) || !std::filesystem::exists(rsalFile)) return;

    // Every sign's route and road name by its ID, read once; of signs sharing an ID the
    // first in record order counts, as a seek on the sign_id tag finds. Deleted signs
    // count too, as every step of the run sees them.
    std::unordered_map<std::string, Road> signs;
    {
        auto t = xbase::Table::open(signFile, xbase::OpenMode::Shared);
        const xbase::FieldDef &id = fieldOf(*t, "sign_id"), &route = fieldOf(*t, "route_no"),
                              &road = fieldOf(*t, "road_name");
        signs.reserve(t->recordCount());
        t->scan(1, t->recordCount(), [&](uint32_t, const xbase::Record& rec) {
            signs.try_emplace(data::trimRight(bytesOf(rec, id)), Road{std::string(bytesOf(rec, route)),
                                                                     std::string(bytesOf(rec, road))});
        });
        t->close();
    }

    // The lines, held exclusively with their index for the run; each line that changes
    // is written once.
    std::unique_ptr<xbase::Table> lines = frame::openIndexed(rsalFile, xbase::OpenMode::Exclusive);
    const xbase::FieldDef &signnum = fieldOf(*lines, "signnum"),
                          &route = fieldOf(*lines, "route_no"), &road = fieldOf(*lines, "roadname");
    xbase::Record line;
    lines->scan(1, lines->recordCount(), [&](uint32_t recno, const xbase::Record& rec) {
        const std::string id = data::trimRight(bytesOf(rec, signnum));
        if (data::trim(id).empty()) return;
        auto it = signs.find(id);
        if (it == signs.end()) return;
        line = rec;
        const bool a = takeInto(line, route, it->second.route);
        const bool b = takeInto(line, road, it->second.name);
        if (a || b) lines->write(recno, line);
    });
    lines->close();
}

}  // namespace tb::upkeep
