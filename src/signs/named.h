// Forms and programs of other subsystems reached by the name their bar or caller knows
// them by (the sign browse, the road section quick edit, the map window): run with the
// application's context, or "Feature not available." while nothing is wired under it.
#pragma once

#include <string_view>

#include "ui/data_context.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::signs {

// Runs in the caller's data context; app may be null: the running application's context
// is taken then. False (after the message) when the name is not wired or no application
// context exists.
bool runNamed(std::string_view name, const ui::DataContext& caller,
              frame::AppContext* app = nullptr);

}  // namespace tb::signs
