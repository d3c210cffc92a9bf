/*
 * Keeps the folder settings and three yes/no options in step with what the user edits. Folder
 * settings live in the variable store, each beside a fixed-width copy named by editCopyName;
 * makeEditCopies must run before storeFolderEntries, which reads those copies, and
 * releaseEditCopies comes last. The options have no variable here: a marker file's presence is the
 * setting, so readMarkers only looks for files and writeMarkers creates or deletes them.
 * writeControl then saves the variables to disk.
 */
#include "frame/sysvarb_settings.h"

#include <system_error>

#include "data/paths.h"
#include "data/value.h"
#include "data/variables.h"
#include "frame/config.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// Resizing cuts as well as pads: at width 45, a 50-character text loses its last 5 characters.
std::string padTo(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// A marker already in the wanted state is left untouched, so confirming twice copies nothing new.
// Only a failed creation adds a line to failed.
void setMarker(bool on, const fs::path& folder, data::Marker m, const fs::path& source,
               std::vector<std::string>& failed) {
    const std::string name(data::markerName(m));
    const auto existing = data::findNoCase(folder, name);
    std::error_code ec;
    if (!on) {
        if (existing) fs::remove(*existing, ec);
        return;
    }
    if (existing) return;
    const auto tmpl = data::findNoCase(source, kMarkerTemplate);
    if (!tmpl) {
        failed.push_back(name + ": " + kMarkerTemplate + " not found in " + source.string());
        return;
    }
    if (!fs::copy_file(*tmpl, folder / name, ec)) failed.push_back(name + ": " + ec.message());
}

void defaultCapsLock(bool on) {
#ifdef _WIN32
    // The low bit of GetKeyState is the lock's toggle state. A simulated press and release flips
    // it, so keys are sent only when the state differs from the wanted one.
    const bool isOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (isOn != on) {
        keybd_event(VK_CAPITAL, 0x3a, 0, 0);
        keybd_event(VK_CAPITAL, 0x3a, KEYEVENTF_KEYUP, 0);
    }
#else
    (void)on;  // no portable way to switch the lock key here
#endif
}

}  // namespace

const std::vector<std::string>& folderSettings() {
    static const std::vector<std::string> names = {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu",
                                                   "cff", "cft", "cfm", "cfv", "cfz"};
    return names;
}

std::string editCopyName(std::string_view setting) { return "m" + std::string(setting) + "1"; }

// Trailing blanks go first, since an edit copy arrives padded and the backslash must follow the
// text itself. A blank entry becomes a single backslash.
std::string folderEntry(std::string_view typed) {
    std::string s = data::trimRight(typed);
    if (s.empty() || s.back() != '\\') s += '\\';
    return padTo(std::move(s), kFolderWidth);
}

// The setting cfinvloc is padded in place, not copied, so releaseEditCopies leaves it alone; when
// it does not exist yet it becomes ten blanks.
void makeEditCopies(data::Variables& vars) {
    for (const std::string& n : folderSettings())
        vars.setText(editCopyName(n), padTo(vars.text(n), kFolderWidth));
    vars.setText(editCopyName("cfbakdrv"), padTo(vars.text("cfbakdrv"), kFolderWidth));
    vars.setText("cfinvloc",
                 padTo(vars.exists("cfinvloc") ? vars.text("cfinvloc") : "", kInvlocWidth));
}

void releaseEditCopies(data::Variables& vars) {
    for (const std::string& n : folderSettings()) vars.release(editCopyName(n));
    vars.release(editCopyName("cfbakdrv"));
}

void storeFolderEntries(data::Variables& vars) {
    const std::string location = vars.text(editCopyName("cfi"));
    for (const std::string& n : folderSettings()) {
        if (n != "cfi") vars.setText(editCopyName(n), location);
    }
    // The edit copy keeps its padding while the setting is stored trimmed: "DATA" in mcfi1 leaves
    // "DATA\" in cfb, cfc and the rest.
    for (const std::string& n : folderSettings()) {
        const std::string entry = folderEntry(vars.text(editCopyName(n)));
        vars.setText(editCopyName(n), entry);
        vars.setText(n, data::trimRight(entry));
    }
    vars.setText("cfbakdrv", data::trim(vars.text(editCopyName("cfbakdrv"))));
}

fs::path rightbFolder(const data::Paths& paths) { return paths.dataFolder(); }

MarkerChoices readMarkers(const data::Paths& paths) {
    auto has = [](const fs::path& folder, data::Marker m) {
        return data::findNoCase(folder, data::markerName(m)).has_value();
    };
    return {has(rightbFolder(paths), data::Marker::rightb),
            has(paths.programFolder(), data::Marker::zarq),
            has(paths.programFolder(), data::Marker::capslock)};
}

std::vector<std::string> writeMarkers(const MarkerChoices& choices, const data::Paths& paths) {
    std::vector<std::string> failed;
    const fs::path data = paths.dataFolder();
    setMarker(choices.rightb, rightbFolder(paths), data::Marker::rightb, data, failed);
    setMarker(choices.zarq, paths.programFolder(), data::Marker::zarq, data, failed);
    setMarker(choices.capslock, paths.programFolder(), data::Marker::capslock, data, failed);
    // The keyboard follows the choice at once, even if the marker file could not be created.
    capsLockSwitch()(choices.capslock);
    return failed;
}

std::function<void(bool)>& capsLockSwitch() {
    static std::function<void(bool)> fn = &defaultCapsLock;
    return fn;
}

fs::path controlFile(const data::Paths& paths) {
    // An existing file is reused under its own spelling, so a case-sensitive file system does not
    // end up with a second one.
    if (auto f = data::findNoCase(paths.startFolder(), kControlFile)) return *f;
    return paths.startFolder() / kControlFile;
}

void writeControl(const data::Variables& vars, const data::Paths& paths) {
    saveControl(vars, controlFile(paths));
}

}  // namespace tb::frame
