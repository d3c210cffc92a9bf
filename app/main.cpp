// Tollbrook: the road department's traffic-sign inventory.
#include "frame/start_program.h"
#include "ui/error_boundary.h"
#include "wiring/wiring.h"

int main(int argc, char** argv) {
    // No exception from an event handler ends the program: it is logged and shown.
    tb::ui::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollbrook"));
    QApplication::setOrganizationName(QStringLiteral("Fernlakes, Inc."));
    tb::wiring::registerAll();
    return tb::frame::nqxbv9_app();
}
