#include "upkeep/updrsal.h"

#include <filesystem>
#include <utility>

#include "data/session.h"

namespace tb::upkeep {

void updrsal(const frame::ReindexEnv& env) {
    const frame::TableDef* signDef = frame::findTable("sign");
    const frame::TableDef* rsalDef = frame::findTable("rsal");
    if (!signDef || !rsalDef) return;
    const std::filesystem::path signFile = frame::tableFile(*signDef, env);
    const std::filesystem::path rsalFile = frame::tableFile(*rsalDef, env);
    if (!std::filesystem::exists(signFile) || !std::filesystem::exists(rsalFile)) return;

    data::Session own("updrsal");
    own.setShowDeleted(true);  // as every step of the run
    struct Closer {
        data::Session& s;
        ~Closer() { s.closeAll(); }
    } closer{own};
    data::Cursor& signs = own.open("sign2", signFile);
    signs.setBuffering(data::Buffering::None);
    signs.setOrder("sign_id");
    data::Cursor& lines = own.open("rsal2", rsalFile);
    lines.setBuffering(data::Buffering::None);
    lines.setOrder("");
    for (bool more = lines.goTop(); more && !lines.eof(); more = lines.skip(1)) {
        const std::string id = lines.text("signnum");
        if (data::trim(id).empty()) continue;
        if (!signs.seek(data::Value::text(id)) || signs.eof()) continue;
        // Written only where they differ, cut to the line's widths.
        static const std::pair<const char*, const char*> kTaken[] = {{"route_no", "route_no"},
                                                                     {"roadname", "road_name"}};
        for (const auto& [mine, theirs] : kTaken) {
            const std::string now = lines.text(mine);
            const std::string want = signs.text(theirs).substr(0, now.size());
            if (data::compareText(now, want) != 0) lines.replace(mine, data::Value::text(want));
        }
    }
}

}  // namespace tb::upkeep
