// One QApplication for every widget test of this folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// GoogleTest calls SetUp before the first test and TearDown after the last, so the tests share
// this application object.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A platform chosen by the caller is kept; otherwise offscreen lets widgets run without a
        // display.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()
                                       ? QByteArray("offscreen")
                                       : qgetenv("QT_QPA_PLATFORM"));
        // QApplication keeps referring to argc and argv, so they must outlive this function.
        static int argc = 1;
        static char name[] = "test_codes";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

  private:
    std::unique_ptr<QApplication> app;
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] auto* const env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
