// The installation settings at start: the program-wide variables, `control` restored with
// its rules, and the default installation made when `control` is missing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/value.h"

namespace tb::data {
class Variables;
}

namespace tb::frame {

inline constexpr const char* kControlFile = "control";
inline constexpr const char* kPasswordFile = "pword";
inline constexpr const char* kModule = "SIGN";
inline constexpr const char* kDefaultDataFolder = "DATA\\";

// Folder and device variables whose trailing blanks go at start.
const std::vector<std::string>& trimmedControlVariables();

// The variables the start program declares before `control` is restored.
void declareStartVariables(data::Variables& vars);

// Replaces the variables restored from `control` into vars and applies the start rules.
// Throws xbase::Error when the file cannot be read.
void restoreControl(data::Variables& vars, const std::filesystem::path& controlFile,
                    data::Date today);

// The start rules on freshly restored variables: trailing blanks off the folder
// variables, `cfinvloc` ten blanks when it was not restored, `cfsysdate` today.
void applyControlRules(data::Variables& vars, bool hadInvloc, data::Date today);

// The settings a new installation starts from: data folder "DATA\" under the program
// folder, every per-product folder equal to it.
void setDefaultConfiguration(data::Variables& vars, const std::string& company);

// Writes every `cf` variable of vars to `control`.
void saveControl(const data::Variables& vars, const std::filesystem::path& controlFile);

}  // namespace tb::frame
