// One Qt application object for the tests of a folder: include from exactly one .cpp of the
// test executable, with the application class it needs. The settings the tests write go to
// a folder of the run's own, never to the user's configuration.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <filesystem>
#include <memory>
#include <string>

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
        settings = std::filesystem::temp_directory_path() /
                   ("tb_settings_" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(settings);
        const QString folder = QString::fromStdString(settings.string());
        for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
            for (QSettings::Scope s : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(f, s, folder);
    }
    void TearDown() override {
        app.reset();
        std::error_code ec;
        if (!settings.empty()) std::filesystem::remove_all(settings, ec);
    }

  private:
    std::unique_ptr<App> app;
    std::filesystem::path settings;
};

template <class App>
inline ::testing::Environment* const registerQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment<App>);

}  // namespace tbtest
