#include "frame/instance_lock.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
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
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) ws.machine = host;
    else ws.machine = "WORKSTATION";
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

#ifdef _WIN32

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& file) {
    release();
    // No sharing: a second opener fails while this handle is open.
    HANDLE h = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
            return Result::AlreadyRunning;
        }
        return std::filesystem::exists(file) ? Result::AlreadyRunning : Result::NotCreated;
    }
    handle = h;
    return Result::Held;
}

void InstanceLock::release() {
    if (handle) {
        CloseHandle(static_cast<HANDLE>(handle));
        handle = nullptr;
    }
}

bool InstanceLock::held() const { return handle != nullptr; }

#else

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& file) {
    release();
    const bool existed = std::filesystem::exists(file);
    int f = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (f < 0) return existed ? Result::AlreadyRunning : Result::NotCreated;
    // Open-file-description locks conflict between any two opens, also inside one process,
    // and go away with the process however it ends.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(f, F_OFD_SETLK, &fl) != 0) {
        ::close(f);
        return Result::AlreadyRunning;
    }
    fd = f;
    return Result::Held;
}

void InstanceLock::release() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

bool InstanceLock::held() const { return fd >= 0; }

#endif

}  // namespace tb::frame
