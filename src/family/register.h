// The sibling products' tables this program reads, registered once at start-up.
#pragma once

namespace tb::family {

void registerSubsystem();

}  // namespace tb::family
