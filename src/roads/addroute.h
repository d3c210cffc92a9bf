// "Add Missing Roads to Road Master File": one road section for each road name, route and
// township found on the signs that `rdmast` lacks.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace tb::data {
class Paths;
}
namespace tb::frame {
struct AppContext;
}

namespace tb::roads {

inline constexpr const char* kCreatedForSign = "RECORD CREATED FOR SIGN LOCATION";

struct AddedRoads {
    int added = 0;
    // Sections whose subdivision was longer than the section's field, as
    // "road name/route/township: subdivision".
    std::vector<std::string> cut;
};

// Asks "Press Y to Confirm", then walks `sign` in sign ID order and appends the missing
// sections, both tables held exclusively in a session of its own. nullopt when nothing
// was done (not confirmed, a table missing or in use).
std::optional<AddedRoads> addMissingRoads(const data::Paths& paths);

// The closing message: the count, then the sections whose subdivision was cut.
QString addedRoadsMessage(const AddedRoads& r);

void addroute(frame::AppContext& app);

}  // namespace tb::roads
