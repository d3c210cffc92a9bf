/*
 * Brings the program up to its event loop and takes it down again. startProgram fills a
 * RunningProgram step by step: configuration, main window, instance lock and login, folders, error
 * log, recovery of interrupted saves and finally the application object. Later steps use what
 * earlier ones made, so their order matters. A refusal returns nullptr, and the partly filled
 * object goes through the same destructor as a finished run. nqxbv9_app puts the Qt event loop
 * between start and teardown.
 */
#include "frame/start_program.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <memory>

#include "data/paths.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/instance_lock.h"
#include "frame/password_dialog.h"
#include "frame/startup.h"
#include "ui/data_context.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/splash.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// A title rules out a picture. A picture file that Qt cannot load gives a null pixmap, and the
// window then keeps its plain background.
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

// _Exit runs no destructors and no atexit handlers, so the teardown in ~RunningProgram does not
// take place on this way out.
void endprg() { std::_Exit(0); }

RunningProgram::RunningProgram() = default;

RunningProgram::~RunningProgram() {
    // The application goes first because it was built on references to the variables, folders,
    // window and log held here. The instance lock is a plain member and goes only after this body
    // has run, when the tables are closed.
    app.reset();
    // The forms go with the window and close their tables; whatever is left closes here.
    mainWindow.reset();
    data::Session& common = data::Session::common();
    common.closeAll();
    common.setPrompts(nullptr);
    ui::setProgramContext({});
}

std::unique_ptr<RunningProgram> startProgram(const StartOptions& options, int& exitCode) {
    // Preset to failure, so a refused configuration, lock or login needs no code of its own. Only
    // a finished start and the case of an Application that already exists set it to 0.
    exitCode = 1;
    StartEnv env;
    env.startFolder = options.startFolder.empty() ? fs::current_path() : options.startFolder;
    env.tempFolder = QDir::tempPath().toStdString();
    env.station = Workstation::current();
    env.today = data::Date::today();

    ui::setApplicationCaption(QString::fromLatin1(kAppCaption));
    ui::Prompter& prompter = ui::prompter();

    auto run = std::make_unique<RunningProgram>();
    // Comes before any window exists: the backdrop, the login and the folders below all follow a
    // configuration that could be read.
    if (!loadConfiguration(run->vars, env, prompter)) return nullptr;
    // Deleted records hidden and tables opened shared: what every form assumes.
    data::Session& common = data::Session::common();
    common.setShowDeleted(false);
    // Saves that find a record changed elsewhere ask, and failed saves say why.
    common.setPrompts(&ui::prompts());

    ui::bindEndprg([] { endprg(); });

    run->mainWindow = std::make_unique<ui::MainWindow>();
    ui::MainWindow& window = *run->mainWindow;
    putBackdrop(window, chooseBackdrop(env));
    // Maximised also where no window manager does it (a virtual display).
    if (QScreen* s = QGuiApplication::primaryScreen()) window.setGeometry(s->availableGeometry());
    run->lock = std::make_unique<InstanceLock>();
    bool shown = false;
    {
        PasswordDialog dialog(&window);
        // The main window is shown with the first password question, so the dialog has a visible
        // parent. When no password is asked for, the window is shown after the gate instead; the
        // flag keeps it to one call.
        auto ask = [&] {
            if (!shown) {
                window.showMaximized();
                shown = true;
            }
            return dialog.ask();
        };
        if (passGate(*run->lock, env, prompter, ask) != Gate::Run) return nullptr;
    }
    if (!shown) window.showMaximized();

    if (Application* other = Application::instance()) {
        prompter.message(QStringLiteral("Application already running."), ui::Buttons::Ok,
                         ui::Icon::Exclamation, QString::fromLatin1(kAppCaption));
        other->context().window.raise();
        exitCode = 0;
        return nullptr;
    }

    AppSettings settings;
    auto splash = std::make_unique<ui::SplashWindow>(appInfo(settings));
    splash->start();

    // Built from the variables only now, after the configuration has been restored into them.
    run->folders = std::make_unique<data::Paths>(run->vars, env.startFolder);
    // Every form, picker and report finds its tables and variables here.
    ui::setProgramContext({&common, &run->vars, run->folders.get()});
    run->log = std::make_unique<ErrorLog>(run->folders->programFolder() / "errorlog.txt");
    // Saves a killed program left half done are undone before anything is read; a
    // journal that is refused goes to the error log once and is named here.
    data::setJournalReporter([file = run->log->file()](const fs::path& journal,
                                                       const std::string& reason) {
        ErrorLog(file).add("Save recovery", "The save journal " + journal.string() +
                                                " was not replayed: " + reason);
    });
    // Declared outside the try because the result is reported later, once the splash screen is
    // gone.
    data::Recovery recovered;
    try {
        recovered = data::recoverFolder(run->folders->dataFolder());
    } catch (const std::exception&) {
    }
    run->app =
        std::make_unique<Application>(AppContext{run->vars, *run->folders, window, *run->log});

    splash->waitMinimum(options.splashMilliseconds);
    splash.reset();
    // Two outcomes are told apart: a journal set aside no longer blocks the folder, while a
    // refused one stays there and holds up saves. With both lists empty no box appears.
    if (!recovered.setAside.empty() || !recovered.refused.empty()) {
        QString text = QStringLiteral(
            "A save left unfinished by a program that stopped could not be finished, and "
            "nothing of it was changed.");
        if (!recovered.setAside.empty()) {
            text += QStringLiteral(
                " Its journal was set aside, so the data folder can be used again:");
            for (const auto& s : recovered.setAside)
                text += QStringLiteral("\n%1").arg(QString::fromStdString(data::setAsideText(s)));
        }
        if (!recovered.refused.empty()) {
            text += QStringLiteral(
                "\nThese journals could not be moved and stay in the data folder; no save "
                "there goes ahead until they are removed:");
            for (const auto& [journal, reason] : recovered.refused)
                text += QStringLiteral("\n%1 (%2)").arg(QString::fromStdString(journal.string()),
                                                       QString::fromStdString(reason));
        }
        text += QStringLiteral(
            "\nCheck the records named: each may hold the unfinished save in part (a line "
            "without its posting, or a posting without its line). Correct them, then delete "
            "the journal.");
        prompter.message(text, ui::Buttons::Ok, ui::Icon::Exclamation,
                         QString::fromLatin1(kAppCaption));
    }

    run->app->install();
    window.setWindowIcon(QIcon(settings.icon));
    window.raise();
    window.activateWindow();
    exitCode = 0;
    return run;
}

int nqxbv9_app() {
    int rc = 0;
    // Default options: the current folder and a splash screen of at least 3000 milliseconds.
    std::unique_ptr<RunningProgram> run = startProgram({}, rc);
    if (!run) return rc;
    rc = QApplication::exec();
    // Tears the program down here, after the event loop has ended and before the exit code is
    // handed back.
    run.reset();
    return rc;
}

}  // namespace tb::frame
