// One QApplication for the end-to-end tests.
#include <QApplication>

#include "qt_app_env.h"

template ::testing::Environment* const tbtest::registerQtApp<QApplication>;
