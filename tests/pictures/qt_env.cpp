// One application object for the widget tests of this folder: the program's own, so an
// exception leaving an event handler is reported as in the program.
#include "qt_app_env.h"
#include "ui/error_boundary.h"

template ::testing::Environment* const tbtest::registerQtApp<tb::ui::GuardedApplication>;
