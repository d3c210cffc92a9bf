/*
 * Ties the names "sign" and "adsign" to calls that run in the caller's data context; only "sign"
 * also brings a bar.
 */
#include "signs/menu.h"

#include "signs/sign_form.h"
#include "signs/signa.h"

namespace tb::signs {

std::vector<frame::MenuTarget> signMenuTargets() {
    using frame::AppContext;
    return {
        {"sign",
         [](AppContext& app) { openSignForm(&app, frame::callerContext(app)); },
         {frame::formBar(frame::MenuHolder::DataEntry, 10, "Sign Master File Form")}},
        {"adsign", [](AppContext& app) { adsign(frame::callerContext(app)); }},
    };
}

}  // namespace tb::signs
