// The inventory reports' tables and bars: the report-name table, the inventory master,
// usage and receipt report selections.
#pragma once

namespace tb::invreports {

void registerSubsystem();

}  // namespace tb::invreports
