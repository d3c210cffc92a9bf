// What the inventory items bring to the program, registered once at start-up: their tables,
// pickers and the Inventory Master File bars.
#pragma once

namespace tb::items {

void registerSubsystem();

}  // namespace tb::items
