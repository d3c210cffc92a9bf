// What the picture side brings to the program, registered once at start-up: the sign
// picture file, the photo imports, the batch address updates and the picture listing.
#pragma once

namespace tb::pictures {

void registerSubsystem();

}  // namespace tb::pictures
