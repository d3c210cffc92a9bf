// A second workstation for tests: another process of the same test program, running a body
// registered by name. Linux forks and calls the body; Windows starts the test program again
// with --tb_child=... and the body runs before any test does. The body sees only the strings
// it was given, so both platforms run the same thing. Parent and child share a byte line
// both ways: one-byte signals, or text the child writes and the parent reads to the end.
//
//   TB_CHILD(HoldRecord, link) {                   // at namespace scope
//       auto t = Table::open(link.arg(0), OpenMode::Shared);
//       if (!t->lockRecord(1)) return 1;
//       link.send();                              // locked
//       link.receive();                           // until the parent is done
//       return 0;
//   }
//   ChildProcess c("HoldRecord", {path.string()});
//   ASSERT_EQ(c.receive(), 'x');
//   ...
//   c.send();
//   EXPECT_EQ(c.wait(), 0);
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tbtest {

#ifdef _WIN32
using ChildIo = HANDLE;
#else
using ChildIo = int;
#endif

namespace child_detail {

#ifdef _WIN32
inline bool readSome(ChildIo h, char* buf, size_t n, size_t* got) {
    DWORD g = 0;
    if (!ReadFile(h, buf, static_cast<DWORD>(n), &g, nullptr) || g == 0) return false;
    *got = g;
    return true;
}
inline bool writeAll(ChildIo h, const char* buf, size_t n) {
    while (n > 0) {
        DWORD put = 0;
        if (!WriteFile(h, buf, static_cast<DWORD>(n), &put, nullptr) || put == 0) return false;
        buf += put;
        n -= put;
    }
    return true;
}
inline void closeIo(ChildIo& h) {
    if (h) CloseHandle(h);
    h = nullptr;
}
inline bool isOpen(ChildIo h) { return h != nullptr; }
inline bool readable(ChildIo h) {
    DWORD avail = 0;
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr)) return true;  // closed
    return avail > 0;
}
#else
inline bool readSome(ChildIo fd, char* buf, size_t n, size_t* got) {
    for (;;) {
        ssize_t r = ::read(fd, buf, n);
        if (r > 0) {
            *got = static_cast<size_t>(r);
            return true;
        }
        if (r == 0 || errno != EINTR) return false;
    }
}
inline bool writeAll(ChildIo fd, const char* buf, size_t n) {
    while (n > 0) {
        ssize_t r = ::write(fd, buf, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}
inline void closeIo(ChildIo& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}
inline bool isOpen(ChildIo fd) { return fd >= 0; }
inline bool readable(ChildIo fd) {
    pollfd p{fd, POLLIN, 0};
    int r;
    while ((r = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return r > 0;
}

// The parent's ends of every child's lines; a forked child closes them, so that one
// child never holds another's line open.
inline std::set<int>& parentEnds() {
    static std::set<int> s;
    return s;
}
#endif

inline bool readExact(ChildIo h, char* buf, size_t n) {
    while (n > 0) {
        size_t got = 0;
        if (!readSome(h, buf, n, &got)) return false;
        buf += got;
        n -= got;
    }
    return true;
}

}  // namespace child_detail

// The child's side: its arguments and its line to the parent.
class ChildLink {
  public:
    ChildLink(std::vector<std::string> args, ChildIo in, ChildIo out)
        : args_(std::move(args)), in_(in), out_(out) {}
    const std::string& arg(size_t i) const { return args_.at(i); }
    int intArg(size_t i) const { return std::stoi(args_.at(i)); }
    size_t argCount() const { return args_.size(); }
    void send(char c = 'x') const { write(std::string_view(&c, 1)); }
    // The parent's next byte; 0 once the parent closed its end or went away.
    char receive() const {
        char c = 0;
        return child_detail::readExact(in_, &c, 1) ? c : 0;
    }
    void write(std::string_view s) const {
        if (!child_detail::writeAll(out_, s.data(), s.size())) std::_Exit(90);
    }
    // Whether the parent has sent a byte (or closed its end) that receive() would return
    // at once; asks without waiting and takes nothing.
    bool pending() const { return child_detail::readable(in_); }

  private:
    std::vector<std::string> args_;
    ChildIo in_, out_;
};

using ChildBody = int (*)(const ChildLink&);

inline std::map<std::string, ChildBody>& childBodies() {
    static std::map<std::string, ChildBody> m;
    return m;
}

inline bool registerChild(const char* name, ChildBody body) {
    if (!childBodies().emplace(name, body).second) {
        std::fprintf(stderr, "child body %s registered twice\n", name);
        std::abort();
    }
    return true;
}

// Defines a child body: int body(const ChildLink& link), its result the exit code.
#define TB_CHILD(name, link)                               \
    static int tbChild_##name(const ::tbtest::ChildLink&); \
    [[maybe_unused]] static const bool tbChildReg_##name = \
        ::tbtest::registerChild(#name, &tbChild_##name);   \
    static int tbChild_##name(const ::tbtest::ChildLink& link)

// The same for a header included by several files: one body per program.
#define TB_CHILD_IN_HEADER(name, link)                                                     \
    inline int tbChild_##name(const ::tbtest::ChildLink&);                                 \
    inline const bool tbChildReg_##name = ::tbtest::registerChild(#name, &tbChild_##name); \
    inline int tbChild_##name(const ::tbtest::ChildLink& link)

namespace child_detail {

// Runs a body; 98 when it throws (the reason on stderr), 97 when nobody registered it.
inline int runBody(const std::string& name, const ChildLink& link) {
    auto it = childBodies().find(name);
    if (it == childBodies().end()) {
        std::fprintf(stderr, "no child body %s\n", name.c_str());
        return 97;
    }
    try {
        return it->second(link);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child %s: %s\n", name.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "child %s: exception\n", name.c_str());
    }
    return 98;
}

#ifdef _WIN32
// The arguments travel on the parent's line: a count, then length and bytes of each.
inline bool readArgs(ChildIo in, std::vector<std::string>* args) {
    uint32_t n = 0;
    if (!readExact(in, reinterpret_cast<char*>(&n), sizeof n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t len = 0;
        if (!readExact(in, reinterpret_cast<char*>(&len), sizeof len)) return false;
        std::string s(len, '\0');
        if (len && !readExact(in, s.data(), len)) return false;
        args->push_back(std::move(s));
    }
    return true;
}

// In a program started as a child, runs the body before the first test and ends the
// process with its result. The command line holds --tb_child=NAME:IN:OUT, the two
// handles the parent let it inherit.
class ChildDispatch : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string cmd = GetCommandLineA();
        size_t at = cmd.find("--tb_child=");
        if (at == std::string::npos) return;
        std::string childArg = cmd.substr(at + 11, cmd.find(' ', at) - at - 11);
        size_t c1 = childArg.find(':'), c2 = childArg.rfind(':');
        std::string name = childArg.substr(0, c1);
        auto in = reinterpret_cast<HANDLE>(
            static_cast<uintptr_t>(std::stoull(childArg.substr(c1 + 1, c2 - c1 - 1))));
        auto out =
            reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(childArg.substr(c2 + 1))));
        std::vector<std::string> args;
        int rc = readArgs(in, &args) ? runBody(name, ChildLink(std::move(args), in, out)) : 96;
        std::fflush(nullptr);
        std::_Exit(rc);
    }
};

inline const bool kChildDispatch = (::testing::AddGlobalTestEnvironment(new ChildDispatch), true);
#endif

}  // namespace child_detail

// The parent's side of one child process.
class ChildProcess {
  public:
    ChildProcess(const std::string& name, std::vector<std::string> args) {
#ifdef _WIN32
        start(name, args);
#else
        int down[2], up[2];
        if (::pipe(down) != 0) throw std::runtime_error("pipe");
        if (::pipe(up) != 0) throw std::runtime_error("pipe");
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            for (int fd : child_detail::parentEnds()) ::close(fd);
            ::close(down[1]);
            ::close(up[0]);
            int rc = child_detail::runBody(name, ChildLink(std::move(args), down[0], up[1]));
            std::fflush(nullptr);
            _exit(rc);
        }
        ::close(down[0]);
        ::close(up[1]);
        to_ = down[1];
        from_ = up[0];
        child_detail::parentEnds().insert({to_, from_});
        if (pid_ < 0) throw std::runtime_error("fork");
#endif
    }
    ~ChildProcess() {
        if (!waited_) wait();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(char c = 'x') {
        if (child_detail::isOpen(to_)) child_detail::writeAll(to_, &c, 1);
    }
    // The child's next byte; 0 once it ended.
    char receive() {
        char c = 0;
        return child_detail::readExact(from_, &c, 1) ? c : 0;
    }
    // Everything the child writes from here until it ends.
    std::string readAll() {
        std::string s;
        char buf[4096];
        size_t got = 0;
        while (child_detail::readSome(from_, buf, sizeof buf, &got)) s.append(buf, got);
        return s;
    }
    // Whether the child is still going; asks without waiting and leaves both lines open.
    bool running() {
        if (waited_) return false;
#ifdef _WIN32
        return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
#else
        if (reaped_) return false;
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0) return true;
        reaped_ = true;
        code_ = r == pid_ ? codeOf(status) : -1;
        return false;
#endif
    }
    // Closes the line to the child (its receive() answers 0), waits for it to end and
    // returns its exit code: 128 + the signal when a signal ended it, as a shell tells
    // (and as the fault seam's kill ends a Windows process: 137), -1 when that is unknown.
    int wait() {
        if (waited_) return code_;
        waited_ = true;
        release(to_);
#ifdef _WIN32
        WaitForSingleObject(process_, INFINITE);
        DWORD rc = 0;
        code_ = GetExitCodeProcess(process_, &rc) ? static_cast<int>(rc) : -1;
        CloseHandle(process_);
#else
        if (!reaped_) {
            int status = 0;
            pid_t r;
            while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
            }
            code_ = r == pid_ ? codeOf(status) : -1;
        }
#endif
        release(from_);
        return code_;
    }

  private:
    void release(ChildIo& io) {
#ifndef _WIN32
        child_detail::parentEnds().erase(io);
#endif
        child_detail::closeIo(io);
    }

#ifdef _WIN32
    void start(const std::string& name, const std::vector<std::string>& args) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE downR, downW, upR, upW;
        if (!CreatePipe(&downR, &downW, &sa, 1 << 16) || !CreatePipe(&upR, &upW, &sa, 1 << 16))
            throw std::runtime_error("CreatePipe");
        SetHandleInformation(downW, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(upR, HANDLE_FLAG_INHERIT, 0);
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string cmd = std::string("\"") + exe + "\"";
        // The same test is the one selected, so the program reaches its environments.
        if (const auto* t = ::testing::UnitTest::GetInstance()->current_test_info())
            cmd +=
                std::string(" \"--gtest_filter=") + t->test_suite_name() + "." + t->name() + "\"";
        cmd += " --tb_child=" + name + ":" + std::to_string(reinterpret_cast<uintptr_t>(downR)) +
               ":" + std::to_string(reinterpret_cast<uintptr_t>(upW));
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // Wine's CreateProcess now and then fails a start with ERROR_INTERNAL_ERROR while
        // processes come and go quickly (the crash tests start hundreds); that start alone is
        // tried again. Every other failure is reported at once.
        BOOL ok = FALSE;
        DWORD error = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            ok = CreateProcessA(exe, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                                &pi);
            error = ok ? 0 : GetLastError();  // before the closes below reset it
            if (ok || error != ERROR_INTERNAL_ERROR) break;
            Sleep(DWORD(20 * (attempt + 1)));
        }
        CloseHandle(downR);
        CloseHandle(upW);
        if (!ok) {
            // The destructor does not run for a constructor that throws.
            CloseHandle(downW);
            CloseHandle(upR);
            throw std::runtime_error("CreateProcess failed, error " + std::to_string(error) + ": " +
                                     cmd);
        }
        to_ = downW;
        from_ = upR;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        std::string msg;
        auto put32 = [&](uint32_t v) { msg.append(reinterpret_cast<const char*>(&v), sizeof v); };
        put32(static_cast<uint32_t>(args.size()));
        for (const auto& a : args) {
            put32(static_cast<uint32_t>(a.size()));
            msg += a;
        }
        child_detail::writeAll(to_, msg.data(), msg.size());
    }
    HANDLE process_ = nullptr;
    ChildIo to_ = nullptr, from_ = nullptr;
#else
    static int codeOf(int status) {
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }
    pid_t pid_ = -1;
    ChildIo to_ = -1, from_ = -1;
    bool reaped_ = false;
#endif
    bool waited_ = false;
    int code_ = -1;
};

// Runs a child to its end; its exit code.
inline int runChild(const std::string& name, std::vector<std::string> args = {}) {
    return ChildProcess(name, std::move(args)).wait();
}

}  // namespace tbtest
