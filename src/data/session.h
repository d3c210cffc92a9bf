// A data session: cursors by alias with one selected alias. Each entry form and each
// report form owns one; what a form opens for itself (pickers, browse screens, linked edit
// forms) works in the form's. The common session serves what the menu runs outside any
// form. Cursors of every session share the one `Table` of their file.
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
    // A session asking and reporting as like does, with its default for deleted records.
    Session(std::string name, const Session& like);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The one session of the entry forms.
    static Session& common();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Opens the file under the alias (names are case-insensitive) for user (the session's
    // name when empty). The new cursor stands on its first record and is selected. An alias
    // already open here is never closed for another: that throws xbase::Error naming both
    // users, as does a file that cannot be opened.
    Cursor& open(std::string_view alias, const std::filesystem::path& file,
                 xbase::OpenMode mode = xbase::OpenMode::Shared, std::string_view user = {});
    Cursor& open(std::string_view alias, std::shared_ptr<RecordStore> store,
                 std::string_view user = {});
    // The cursor open under alias when it stands on the file's table, else a new one.
    Cursor& reuse(std::string_view alias, const std::filesystem::path& file,
                  xbase::OpenMode mode = xbase::OpenMode::Shared, std::string_view user = {});
    // Who the alias was opened for; empty when it is not open.
    std::string user(std::string_view alias) const;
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
    bool showDeleted() const { return showDeleted_; }

    // The name of a live session of this process with a cursor over the table (a file
    // stem, any case); empty when none has. Exclusive programs name it when refused.
    static std::string holderOf(std::string_view table);

  private:
    void refuseOpen(std::string_view alias, std::string_view user) const;

    std::string name_;
    std::vector<std::unique_ptr<Cursor>> cursors_;
    std::vector<std::string> users_;  // beside cursors_
    Cursor* selected_ = nullptr;
    Prompts* prompts_ = nullptr;
    bool showDeleted_ = false;
};

}  // namespace tb::data
