// The sign reports: `selsign`, `selmaint`, `selinsp2`, `sellabor` and `sellab2` (Reports
// > Sign Master File, Maintenance, Inspection and both Labor Reports).
#pragma once

namespace tb::signreports {

void registerSubsystem();

}  // namespace tb::signreports
