// The sign reports: `selsign` (Reports > Sign Master File Reports).
#pragma once

namespace tb::signreports {

void registerSubsystem();

}  // namespace tb::signreports
