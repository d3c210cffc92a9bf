// What the inventory items brings to the program, registered once at start-up: its tables.
#pragma once

namespace tb::items {

void registerSubsystem();

}  // namespace tb::items
