// Shared helpers of the runtime tests: scripted prompts, temporary folders, small tables.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/prompts.h"
#include "data/record_store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "xbase/table.h"

namespace tb::data::test {

namespace fs = std::filesystem;

// Answers questions in order and records everything shown.
class ScriptedPrompts : public Prompts {
  public:
    std::deque<bool> answers;
    std::vector<std::string> questions, messages, waits;

    bool question(std::string_view text) override {
        questions.emplace_back(text);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(std::string_view text) override { messages.emplace_back(text); }
    void wait(std::string_view text) override { waits.emplace_back(text); }
};

class TempDir {
  public:
    TempDir() : path_(tbtest::makeTempDir("tb_data_")) {}
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

inline Value txt(std::string s) { return Value::text(std::move(s)); }
inline Value num(int64_t units, int scale = 0) { return Value::number(Decimal{units, scale}); }

// Creates a table file with the rows given as values in field order.
inline void makeTable(const fs::path& file, std::vector<FieldDef> fields,
                      const std::vector<std::vector<Value>>& rows) {
    auto t = xbase::Table::create(file, std::move(fields));
    for (const auto& row : rows) {
        xbase::Record rec = t->blankRecord();
        for (size_t i = 0; i < row.size(); ++i) t->set(rec, static_cast<int>(i), row[i]);
        t->append(rec);
    }
    t->flush();
}

// A store of its own for a child process (no sharing with what the parent opened).
inline std::shared_ptr<TableStore> ownStore(const fs::path& file) {
    return TableStore::openPrivate(file);
}

using tbtest::ChildLink;
using tbtest::ChildProcess;
using tbtest::runChild;

}  // namespace tb::data::test
