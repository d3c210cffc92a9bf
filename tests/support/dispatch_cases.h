// What the pop-up dispatchers' case tables share: a row (the dispatcher, the bound name,
// what it reaches, the looked-for tables present), stub pickers for the rows that reach
// one with a runner that records what opens, the looked-for tables made present or absent,
// and the check of one row's outcome.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "data/value.h"
#include "ui/data_context.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"
#include "ui/scripted_prompter.h"

namespace tbtest {

struct DispatchRow {
    const tb::ui::Dispatcher& (*dispatcher)();
    const char* name;
    const char* expect;      // a picker ("get..."), or the message shown
    const char* files = "";  // the looked-for tables present
};

// Registers a stub for every picker the rows reach that nobody registered, and runs
// pickers by recording their name and the popfield they were given; onOpen then acts as
// the picker would. The registry is as it was afterwards.
class PickerRecorder {
  public:
    PickerRecorder(std::initializer_list<const std::vector<DispatchRow>*> tables,
                   std::function<void(const tb::ui::DataContext&)> onOpen = {})
        : saved_(tb::ui::pickers()) {
        for (const auto* rows : tables)
            for (const DispatchRow& r : *rows) {
                const QString p = QString::fromLatin1(r.expect);
                if (p.startsWith("get") && !tb::ui::pickers().has(p))
                    tb::ui::pickers().replace(
                        p, [](const tb::ui::DataContext&) { return tb::ui::PickerDescriptor{}; });
            }
        tb::ui::pickers().setRunner([this, onOpen = std::move(onOpen)](
                                        const QString& name, const tb::ui::PickerDescriptor&,
                                        const QString&, const tb::ui::DataContext& c) {
            opened << name;
            seen = tb::ui::toQ(c.vars->text("popfield"));
            if (onOpen) onOpen(c);
            return false;
        });
    }
    ~PickerRecorder() { tb::ui::pickers() = saved_; }
    PickerRecorder(const PickerRecorder&) = delete;
    PickerRecorder& operator=(const PickerRecorder&) = delete;

    void clear() {
        opened.clear();
        seen.clear();
    }

    QStringList opened;  // the pickers run, in order
    QString seen;        // the popfield the last one was given

  private:
    tb::ui::PickerRegistry saved_;
};

// Of the looked-for tables, makes exactly those files names (blank-separated) stand in
// folder, each as a stand-in file named in mixed case ("Rawcat.DBF").
inline void presentOnly(const std::filesystem::path& folder,
                        const std::vector<const char*>& lookedFor, const std::string& files) {
    namespace fs = std::filesystem;
    for (const char* t : lookedFor) {
        const std::string table = tb::data::lower(t);
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (tb::data::lower(entry.path().stem().string()) == table) found.push_back(entry.path());
        std::error_code ec;
        for (const fs::path& p : found) fs::remove(p, ec);
        if ((" " + files + " ").find(" " + std::string(t) + " ") != std::string::npos) {
            std::string name = table;
            name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
            std::ofstream(folder / (name + ".DBF")) << "x";
        }
    }
}

// The row's outcome: its picker alone, given the bound name as popfield, and no message;
// or its message alone and no picker.
inline void expectReached(const PickerRecorder& rec, const tb::ui::ScriptedPrompter& prompter,
                          const DispatchRow& r) {
    const QString expect = QString::fromLatin1(r.expect);
    if (expect.startsWith("get")) {
        EXPECT_EQ(rec.opened, QStringList{expect});
        EXPECT_EQ(rec.seen, QString::fromLatin1(r.name));
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    } else {
        EXPECT_TRUE(rec.opened.isEmpty()) << rec.opened.join(",").toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{expect});
    }
}

}  // namespace tbtest
