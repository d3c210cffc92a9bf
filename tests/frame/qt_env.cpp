// One QApplication for the widget tests of this folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Has to come before the QApplication, which picks its platform plugin when constructed.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QApplication::instance()) return;
        // QApplication keeps referring to argc and argv, so both must outlive it.
        static int argc = 1;
        static char name[] = "test_frame";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

  private:
    std::unique_ptr<QApplication> app;
};

// googletest takes ownership and deletes the environment itself.
[[maybe_unused]] auto* const env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
