#include "signs/named.h"

#include "frame/app_application.h"
#include "frame/menu_targets.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::signs {

bool runNamed(std::string_view name, frame::AppContext* app) {
    frame::TargetFn fn = frame::findMenuTarget(name);
    if (!app)
        if (frame::Application* a = frame::Application::instance()) app = &a->context();
    if (!fn || !app) {
        ui::prompter().message(ui::kFeatureNotAvailable);
        return false;
    }
    fn(*app);
    return true;
}

}  // namespace tb::signs
