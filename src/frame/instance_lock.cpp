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
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    try {
        // Nobody else may share the open (Windows); the lock on its first byte keeps a
        // second opener out everywhere, and it goes with the process however that ends.
        file = existed ? xbase::OsFile::open(path, xbase::FileAccess::ReadWrite,
                                             xbase::ShareMode::DenyAll)
                       : xbase::OsFile::create(path);
    } catch (const std::exception&) {
        return existed ? Result::AlreadyRunning : Result::NotCreated;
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
