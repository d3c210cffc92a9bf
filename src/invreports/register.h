// The inventory reports' tables and menu targets, registered once at start-up.
#pragma once

namespace tb::invreports {

void registerSubsystem();

}  // namespace tb::invreports
