// The sibling products' tables this program reads and the look-up pickers over them,
// registered once at start-up.
#pragma once

namespace tb::family {

void registerSubsystem();

}  // namespace tb::family
