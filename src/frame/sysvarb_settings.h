// What the System Variables form does to the settings: the 45-character edit copies of
// the folder settings, the marker options and the rewrite of `control`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::data {
class Variables;
class Paths;
}  // namespace tb::data

namespace tb::frame {

inline constexpr size_t kFolderWidth = 45;
inline constexpr size_t kInvlocWidth = 10;
inline constexpr const char* kMarkerTemplate = "fxpcopy.exe";

// The folder settings in the order Confirm stores them.
const std::vector<std::string>& folderSettings();
// The edit copy of a setting: "cfi" -> "mcfi1".
std::string editCopyName(std::string_view setting);

// "DATA" -> "DATA\" padded to 45; the backslash goes in before the text is cut to 45.
std::string folderEntry(std::string_view typed);

// Opening: the edit copies of every folder setting and `cfbakdrv`, padded to 45, and
// `cfinvloc` made 10 characters wide.
void makeEditCopies(data::Variables& vars);
void releaseEditCopies(data::Variables& vars);

// Confirm's first steps: the data location into every folder setting (each ending in a
// backslash), the backup device trimmed.
void storeFolderEntries(data::Variables& vars);

// The three options the form turns into marker files.
struct MarkerChoices {
    bool rightb = false;    // "Right Adjust Sign Number?"
    bool zarq = false;      // "Initial  Window Size" Maximized
    bool capslock = false;  // "Caps Lock On?"
};

// Where the form shows and writes each marker: `rightb` in CFSYSDRV + CFI, `zarq` and
// `capslock` in CFSYSDRV.
std::filesystem::path rightbFolder(const data::Paths& paths);
MarkerChoices readMarkers(const data::Paths& paths);

// Creates (from the template in the data folder) or deletes each marker. Returns the
// markers that could not be created, with the reason.
std::vector<std::string> writeMarkers(const MarkerChoices& choices, const data::Paths& paths);

// Switches the keyboard's Caps Lock; tests replace it.
std::function<void(bool on)>& capsLockSwitch();

// `control` in the folder current at start, replaced whole with every `cf` variable.
std::filesystem::path controlFile(const data::Paths& paths);
void writeControl(const data::Variables& vars, const data::Paths& paths);

}  // namespace tb::frame
