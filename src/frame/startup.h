// The steps of the start program that decide whether and how the program runs: the
// configuration, the backdrop, the single-instance lock and the login.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data/value.h"
#include "frame/instance_lock.h"

namespace tb::data {
class Variables;
}
namespace tb::ui {
class Prompter;
}

namespace tb::frame {

struct StartEnv {
    std::filesystem::path startFolder;  // the current folder at start (the program folder)
    std::filesystem::path tempFolder;   // where the backdrop picture is looked for
    Workstation station;
    data::Date today;
};

inline constexpr const char* kBackdropFile = "NQX.bmp";
inline constexpr const char* kNopicTitle = "Fernlakes, Inc.";

// Declares the program-wide variables and restores `control`. When `control` is missing a
// default installation is made in the start folder (and the user told so). False when the
// configuration cannot be read; the user has been told why.
bool loadConfiguration(data::Variables& vars, const StartEnv& env, ui::Prompter& prompter);

// Writes `control` and the shipped empty tables of a new installation under folder.
void createInstallation(const std::filesystem::path& folder, const std::string& company,
                        data::Date today);

struct Backdrop {
    std::optional<std::string> title;              // set with `nopic`
    std::optional<std::filesystem::path> picture;  // "NQX.bmp" when present
};
Backdrop chooseBackdrop(const StartEnv& env);

// Takes the lock of this module, machine and user in the start folder. False (after the
// "already running" box) when another instance holds it.
bool takeInstanceLock(InstanceLock& lock, const StartEnv& env, ui::Prompter& prompter);

// Asks for the password when `pword` exists; false after three wrong answers.
// ask shows the dialog once and returns the typed text.
bool login(const StartEnv& env, ui::Prompter& prompter, const std::function<std::string()>& ask);

enum class Gate { Run, AlreadyRunning, LoginFailed };

// The lock, then the login: a second copy for the same machine and user is turned away
// before any password is asked for.
Gate passGate(InstanceLock& lock, const StartEnv& env, ui::Prompter& prompter,
              const std::function<std::string()>& ask);

}  // namespace tb::frame
