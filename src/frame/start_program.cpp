#include "frame/start_program.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <memory>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/password_dialog.h"
#include "frame/startup.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/splash.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// The program-wide variables live as long as the process.
data::Variables& programVariables() {
    static data::Variables vars;
    return vars;
}

void putBackdrop(ui::MainWindow& window, const Backdrop& b) {
    if (b.title) {
        window.setWindowTitle(QString::fromStdString(*b.title));
        return;
    }
    if (!b.picture) return;
    QPixmap pic(QString::fromStdString(b.picture->string()));
    if (pic.isNull()) return;
    // Stretched over the whole screen, aspect ratio not kept.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        pic = pic.scaled(s->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    window.setBackdrop(pic);
}

}  // namespace

void endprg() { std::_Exit(0); }

int nqxbv9_app() {
    StartEnv env;
    env.startFolder = fs::current_path();
    env.tempFolder = QDir::tempPath().toStdString();
    env.station = Workstation::current();
    env.today = data::Date::today();

    ui::setApplicationCaption(QString::fromLatin1(kAppCaption));
    ui::Prompter& prompter = ui::prompter();

    data::Variables& vars = programVariables();
    if (!loadConfiguration(vars, env, prompter)) return 1;
    // Deleted records hidden and tables opened shared: what every form assumes.
    data::Session::common().setShowDeleted(false);

    ui::bindEndprg([] { endprg(); });

    ui::MainWindow window;
    putBackdrop(window, chooseBackdrop(env));
    // Maximised also where no window manager does it (a virtual display).
    if (QScreen* s = QGuiApplication::primaryScreen()) window.setGeometry(s->availableGeometry());
    InstanceLock lock;
    PasswordDialog dialog(&window);
    bool shown = false;
    auto ask = [&] {
        if (!shown) {
            window.showMaximized();
            shown = true;
        }
        return dialog.ask();
    };
    if (passGate(lock, env, prompter, ask) != Gate::Run) return 1;
    if (!shown) window.showMaximized();

    if (Application::instance()) {
        prompter.message(QStringLiteral("Application already running."), ui::Buttons::Ok,
                         ui::Icon::Exclamation, QString::fromLatin1(kAppCaption));
        Application::instance()->context().window.raise();
        return 0;
    }

    AppSettings settings;
    auto splash = std::make_unique<ui::SplashWindow>(appInfo(settings));
    splash->start();

    data::Paths paths(vars, env.startFolder);
    ErrorLog log(paths.programFolder() / "errorlog.txt");
    auto app = std::make_unique<Application>(AppContext{vars, paths, window, log});

    splash->waitMinimum(3000);
    splash.reset();

    app->install();
    window.setWindowIcon(QIcon(settings.icon));
    window.raise();
    window.activateWindow();
    const int rc = QApplication::exec();
    app.reset();
    return rc;
}

}  // namespace tb::frame
