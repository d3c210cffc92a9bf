// Tollbrook: the road department's traffic-sign inventory.
#include <QApplication>

#include "frame/start_program.h"
#include "wiring/wiring.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tollbrook"));
    QApplication::setOrganizationName(QStringLiteral("Fernlakes, Inc."));
    tb::wiring::registerAll();
    return tb::frame::nqxbv9_app();
}
