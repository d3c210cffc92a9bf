// One QCoreApplication for the tests of this folder (network and serial need an event loop).
#include "qt_app_env.h"

template ::testing::Environment* const tbtest::registerQtApp<QCoreApplication>;
