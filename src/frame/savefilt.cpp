#include "data/paths.h"
#include "data/session.h"
#include "frame/helpers.h"

namespace tb::frame {

void savefilt(data::Session& session, const data::Paths& paths) {
    std::optional<std::filesystem::path> file =
        data::findNoCase(paths.startFolder(), "Dfilter.dbf");
    if (!file) return;
    const std::string alias = properAlias(session.selectedAlias());
    // A session of its own leaves the caller's work areas and selection as they were.
    data::Session own("savefilt");
    try {
        data::Cursor& d = own.open("dfilter", *file, xbase::OpenMode::Shared);
        if (d.locate([&](const data::Cursor& c) {
                return data::compareText(c.text("table1"), alias) == 0;
            })) {
            d.replace("filter1", xbase::Value::text(""));
        }
    } catch (const xbase::Error&) {
        // A row held by another workstation keeps its filter; nothing is reported.
    }
    own.closeAll();
}

}  // namespace tb::frame
