// A throw-away installation for reindex tests: a program folder with a data folder, the
// folder variables pointing there, and a holder that keeps a table open in another process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/table_registry.h"
#include "xbase/table.h"

namespace tb::testing {

namespace fs = std::filesystem;

struct TempInstall {
    fs::path root, data;
    tb::data::Variables vars;
    std::unique_ptr<tb::data::Paths> paths;

    TempInstall() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tb_reindex_" + std::to_string(rd()));
        data = root / "DATA";
        fs::create_directories(data);
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs", "cfz"}) vars.setText(v, "DATA\\");
        paths = std::make_unique<tb::data::Paths>(vars, root);
    }
    ~TempInstall() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    frame::ReindexEnv env() const { return {vars, *paths}; }
};

inline std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// Keeps a table open (and optionally one record locked) in a child process.
class ForeignHolder {
  public:
    explicit ForeignHolder(const fs::path& table, uint32_t lockRecno = 0) {
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid = fork();
        if (pid == 0) {
            char ok = '0';
            std::unique_ptr<xbase::Table> t;
            try {
                t = xbase::Table::open(table, xbase::OpenMode::Shared);
                ok = (lockRecno == 0 || t->lockRecord(lockRecno)) ? '1' : '0';
            } catch (...) {
            }
            (void)!write(fromChild[1], &ok, 1);
            char c;
            (void)!read(toChild[0], &c, 1);
            _exit(0);
        }
        char ok = '0';
        (void)!read(fromChild[0], &ok, 1);
        holding = ok == '1';
    }
    ~ForeignHolder() {
        char c = 'x';
        (void)!write(toChild[1], &c, 1);
        if (pid > 0) waitpid(pid, nullptr, 0);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    }
    bool holding = false;

  private:
    pid_t pid = -1;
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
};

}  // namespace tb::testing
