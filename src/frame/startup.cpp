/*
 * Holds the decisions taken before the program proper runs. loadConfiguration fills the variables
 * from the control file, making a new installation when there is none, and chooseBackdrop picks a
 * title or a picture. passGate then takes the instance lock and asks for the password, in that
 * order. Each step talks to the user through the prompter it is given and hands its verdict back,
 * leaving it to the caller to stop.
 */
#include "frame/startup.h"

#include <system_error>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/config.h"
#include "frame/password.h"
#include "ui/prompter.h"
#include "xbase/memvar.h"

namespace tb::frame {

namespace fs = std::filesystem;

bool loadConfiguration(data::Variables& vars, const StartEnv& env, ui::Prompter& prompter) {
    declareStartVariables(vars);
    const auto control = data::findNoCase(env.startFolder, kControlFile);
    try {
        if (!control) {
            // Inside the try, so a new installation that cannot be written is reported and refused
            // just like an unreadable control file.
            createInstallation(env.startFolder, "", env.today);
            prompter.message(
                QStringLiteral("No configuration file was found in %1.\nA new installation "
                               "was created with the data folder %2.")
                    .arg(QString::fromStdString(env.startFolder.string()),
                         QString::fromLatin1(kDefaultDataFolder)),
                ui::Buttons::Ok, ui::Icon::Information);
        }
        restoreControl(vars, env.startFolder / kControlFile, env.today);
    } catch (const std::exception& e) {
        prompter.message(QString::fromStdString(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    // Set after the restore, so it replaces whatever the control file held under this name.
    vars.setText("nqxmodule", kModule);
    return true;
}

Backdrop chooseBackdrop(const StartEnv& env) {
    Backdrop b;
    // Only the presence of the file counts; its content is not read. It also keeps the picture
    // from being looked for.
    if (data::findNoCase(env.startFolder, "nopic")) {
        b.title = kNopicTitle;
        return b;
    }
    std::error_code ec;
    const fs::path pic = env.tempFolder / kBackdropFile;
    // With the error_code form a temp folder that cannot be examined counts as having no picture.
    if (fs::exists(pic, ec)) b.picture = pic;
    return b;
}

bool takeInstanceLock(InstanceLock& lock, const StartEnv& env, ui::Prompter& prompter) {
    // Module and station are part of the name, so other stations sharing this folder use lock
    // files of their own.
    const fs::path file = env.startFolder / lockFileName(kModule, env.station);
    const InstanceLock::Result r = lock.acquire(file);
    if (r == InstanceLock::Result::NoAccess) {
        // Not a second instance: say what is wrong with the file and go on without it.
        prompter.message(QStringLiteral("The lock file could not be opened: ") +
                             QString::fromStdString(lock.error()),
                         ui::Buttons::Ok, ui::Icon::Exclamation);
        return true;
    }
    if (r != InstanceLock::Result::AlreadyRunning) return true;
    prompter.message(QStringLiteral("Application is already running"), ui::Buttons::Ok,
                     ui::Icon::Stop, QStringLiteral("Title"));
    return false;
}

bool login(const StartEnv& env, ui::Prompter& prompter, const std::function<std::string()>& ask) {
    const auto pword = data::findNoCase(env.startFolder, kPasswordFile);
    // Without a password file there is no login at all.
    if (!pword) return true;
    std::string stored;
    bool found = false;
    try {
        for (const xbase::MemVar& v : xbase::restoreMemVars(*pword)) {
            // The name matches in any letter case, but the value must be text. The loop does not
            // stop at a match, so the last one counts.
            if (data::lower(v.name) == "xxpwenter" && v.value.isText()) {
                stored = v.value.asText();
                found = true;
            }
        }
    } catch (const std::exception&) {
        // Discards a password read before the failure, so a file that breaks off halfway counts as
        // unreadable.
        found = false;
    }
    if (!found) {
        // A password file that cannot be read lets no one in.
        prompter.waitKey(QStringLiteral("Contact Administrator for Password"));
        return false;
    }
    LoginHooks hooks;
    hooks.ask = ask;
    hooks.wait = [&prompter](const std::string& text) {
        prompter.waitKey(QString::fromStdString(text));
    };
    return runLogin(stored, hooks);
}

Gate passGate(InstanceLock& lock, const StartEnv& env, ui::Prompter& prompter,
              const std::function<std::string()>& ask) {
    if (!takeInstanceLock(lock, env, prompter)) return Gate::AlreadyRunning;
    if (!login(env, prompter, ask)) return Gate::LoginFailed;
    return Gate::Run;
}

}  // namespace tb::frame
