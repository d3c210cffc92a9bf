/*
 * Hands name, caller and application to the shared menu targets unchanged.
 */
#include "signs/named.h"

#include "frame/menu_targets.h"

namespace tb::signs {

bool runNamed(std::string_view name, const ui::DataContext& caller, frame::AppContext* app) {
    return frame::runMenuTarget(name, caller, app);
}

}  // namespace tb::signs
