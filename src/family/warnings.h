// The family's not-found warnings: each rings the urgent bell once and shows its message
// in a box titled "W A R N I N G" with an OK button and no icon, then puts the default
// bell sound back.
#pragma once

#include <vector>

namespace tb::family {

struct NotFoundWarning {
    const char* program;
    const char* message;
    void (*run)();
};

void warnopcd();
void warneqp();
void warnmat();
void warndept();
void warnvend();
void warndate();
void warnpayt();
void warnemp();

// The eight, in the order above.
const std::vector<NotFoundWarning>& notFoundWarnings();

}  // namespace tb::family
