// "Remove Duplicate Records from MUTCD File": of each run of equal codes in code order the
// earliest-stored record stays; the others are deleted until the next reindex packs them.
#pragma once

#include <QString>
#include <optional>

namespace tb::data {
class Paths;
}
namespace tb::frame {
struct AppContext;
}

namespace tb::codes {

inline const QString kSlegInUse =
    QStringLiteral("Sign Legend File in Use-Can Not Remove Duplicates");

// Asks "Press Y to Confirm", then deletes the repeated codes of `sleg`, held exclusively in
// a session of its own. The number deleted; nullopt when nothing was done (not confirmed,
// the file missing or in use).
std::optional<int> removeSlegDuplicates(const data::Paths& paths);

void fixsleg(frame::AppContext& app);

}  // namespace tb::codes
