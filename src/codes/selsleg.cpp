#include "codes/selsleg.h"

namespace tb::codes {

const ListingDef& selslegDef() {
    static const ListingDef d{"selsleg", "sleg", "Sign MUTCD Code File Report Selection",
                              "SIGNLEG", "sleg", "slgnd"};
    return d;
}

void selsleg(frame::AppContext& app) { runListing(selslegDef(), app); }

}  // namespace tb::codes
