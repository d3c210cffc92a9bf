// One QApplication for the widget tests of this folder.
#include <QApplication>

#include "qt_app_env.h"

template ::testing::Environment* const tbtest::registerQtApp<QApplication>;
