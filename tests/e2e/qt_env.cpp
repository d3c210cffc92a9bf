// The program's own application object, as main makes it: an exception leaving an event
// handler is reported, never the end of the run.
#include "qt_app_env.h"
#include "ui/error_boundary.h"

template ::testing::Environment* const tbtest::registerQtApp<tb::ui::GuardedApplication>;
