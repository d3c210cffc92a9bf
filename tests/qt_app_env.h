// One Qt application object for the tests of a folder: include from exactly one .cpp of the
// test executable, with the application class it needs.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace tbtest {

template <class App>
class QtAppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tollbrook-test";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<App>(argc, argv);
    }
    void TearDown() override { app.reset(); }

  private:
    std::unique_ptr<App> app;
};

template <class App>
inline ::testing::Environment* const registerQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<App>);

}  // namespace tbtest
