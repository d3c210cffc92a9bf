// A QApplication for the widget tests of this folder, unless another file made one.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class RoadsQtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_roads";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

  private:
    std::unique_ptr<QApplication> app;
};

[[maybe_unused]] auto* const env = ::testing::AddGlobalTestEnvironment(new RoadsQtEnvironment);

}  // namespace
