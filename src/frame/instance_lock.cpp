#include "frame/instance_lock.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tb::frame {

namespace {

// An existing file that would not open: another instance keeps it (the share mode of
// Windows) or this user may not open it.
bool sharedAway([[maybe_unused]] const std::filesystem::path& path) {
#ifdef _WIN32
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return true;  // opens when shared: it was the other instance's open that refused
#else
    return false;  // share modes do not exist here; the lock below tells a running one
#endif
}

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace

Workstation Workstation::current() {
    Workstation ws;
#ifdef _WIN32
    ws.machine = envOr("COMPUTERNAME", "WORKSTATION");
    ws.user = envOr("USERNAME", "user");
#else
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0])
        ws.machine = host;
    else
        ws.machine = "WORKSTATION";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) {
        ws.user = pw->pw_name;
    } else {
        ws.user = envOr("USER", "user");
    }
#endif
    return ws;
}

std::string lockFileName(const std::string& module, const Workstation& ws) {
    std::string name = module + ws.machine + " # " + ws.user + ".dbf";
    // Machine and user names come from outside; keep them from naming another folder.
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || u < 0x20) {
            c = '_';
        }
    }
    if (name.starts_with("..")) name[0] = '_';
    return name;
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& path) {
    release();
    why.clear();
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    try {
        // Nobody else may share the open (Windows); the lock on its first byte keeps a
        // second opener out everywhere, and it goes with the process however that ends.
        file = existed ? xbase::OsFile::open(path, xbase::FileAccess::ReadWrite,
                                             xbase::ShareMode::DenyAll)
                       : xbase::OsFile::create(path);
    } catch (const std::exception& e) {
        if (existed && sharedAway(path)) return Result::AlreadyRunning;
        why = e.what();
        return existed ? Result::NoAccess : Result::NotCreated;
    }
    if (!file.tryLock(0, 1, true)) {
        file.close();
        return Result::AlreadyRunning;
    }
    return Result::Held;
}

void InstanceLock::release() {
    if (file.isOpen()) file.close();
}

bool InstanceLock::held() const { return file.isOpen(); }

}  // namespace tb::frame
