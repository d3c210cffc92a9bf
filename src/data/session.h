// A data session: cursors by alias with one selected alias. Entry forms, their browse
// screens, linked edit forms and pickers share the common session; report forms use a
// private one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/prompts.h"
#include "xbase/table.h"

namespace tb::data {

class Session {
  public:
    explicit Session(std::string name = "private");
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The one session of the entry forms.
    static Session& common();

    const std::string& name() const { return name_; }

    // Opens the file under the alias (names are case-insensitive); an alias already in
    // use is closed first. The new cursor stands on its first record and is selected.
    // Throws xbase::Error when the file cannot be opened.
    Cursor& open(std::string_view alias, const std::filesystem::path& file,
                 xbase::OpenMode mode = xbase::OpenMode::Shared);
    Cursor& open(std::string_view alias, std::shared_ptr<RecordStore> store);
    void close(std::string_view alias);
    void closeAll();

    Cursor* find(std::string_view alias) const;
    Cursor& cursor(std::string_view alias) const;  // throws xbase::Error when not open
    bool isOpen(std::string_view alias) const { return find(alias) != nullptr; }
    std::vector<Cursor*> cursors() const;  // in the order they were opened

    // The selected alias; empty when nothing is selected.
    void select(std::string_view alias);  // throws when not open; "" selects nothing
    Cursor* selected() const;
    std::string selectedAlias() const;

    // Used by row buffering and the commit to ask and report.
    void setPrompts(Prompts* p) { prompts_ = p; }
    Prompts* prompts() const { return prompts_; }

    // Default for cursors opened later.
    void setShowDeleted(bool show) { showDeleted_ = show; }

  private:
    std::string name_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    Cursor* selected_ = nullptr;
    Prompts* prompts_ = nullptr;
    bool showDeleted_ = false;
};

}  // namespace tb::data
