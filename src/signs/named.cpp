#include "signs/named.h"

#include "frame/menu_targets.h"

namespace tb::signs {

bool runNamed(std::string_view name, frame::AppContext* app) {
    return frame::runMenuTarget(name, app);
}

}  // namespace tb::signs
