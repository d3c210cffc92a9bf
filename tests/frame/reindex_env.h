// A throw-away installation for reindex tests: a program folder with a data folder, the
// folder variables pointing there, and a holder that keeps a table open in another process.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/table_registry.h"
#include "support/child_process.h"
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
        pointAt(vars, root);
        paths = std::make_unique<tb::data::Paths>(vars, root);
    }
    // The folder variables of the installation at root; another workstation on it sets
    // its own the same way.
    static void pointAt(tb::data::Variables& vars, const fs::path& root) {
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs", "cfz"}) vars.setText(v, "DATA\\");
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

// Opens the table shared, locks the record given unless it is 0, answers '1' when it
// could, and holds on until the parent lets go.
TB_CHILD_IN_HEADER(HoldTableOpen, link) {
    auto t = xbase::Table::open(link.arg(0), xbase::OpenMode::Shared);
    uint32_t recno = static_cast<uint32_t>(std::stoul(link.arg(1)));
    link.send(recno == 0 || t->lockRecord(recno) ? '1' : '0');
    link.receive();
    return 0;
}

// Keeps a table open (and optionally one record locked) in a child process.
class ForeignHolder {
  public:
    explicit ForeignHolder(const fs::path& table, uint32_t lockRecno = 0)
        : child("HoldTableOpen", {table.string(), std::to_string(lockRecno)}),
          holding(child.receive() == '1') {}

  private:
    tbtest::ChildProcess child;

  public:
    bool holding = false;
};

}  // namespace tb::testing
