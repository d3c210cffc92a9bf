// One QApplication for the tests of this folder (network, serial and the map window).
#include <QApplication>

#include "qt_app_env.h"

template ::testing::Environment* const tbtest::registerQtApp<QApplication>;
