// The MUTCD code listing `selsleg` (form object SIGNLEG): the whole file `sleg` in code
// order through the layout "sleg", to the printer, the screen or a PDF file.
#pragma once

#include "codes/listings.h"

namespace tb::codes {

const ListingDef& selslegDef();

}  // namespace tb::codes
