/*
 * Holds the listing definition of sleg, built at the first call and shared by reference.
 */
#include "codes/selsleg.h"

namespace tb::codes {

const ListingDef& selslegDef() {
    static const ListingDef d{"selsleg", "sleg", "Sign MUTCD Code File Report Selection",
                              "SIGNLEG", "sleg", "slgnd"};
    return d;
}

}  // namespace tb::codes
