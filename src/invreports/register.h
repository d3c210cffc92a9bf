#pragma once

namespace tb::invreports {

// The inventory reports' bars: the usage and receipt report selections.
void registerSubsystem();

}  // namespace tb::invreports
