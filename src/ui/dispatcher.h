// The field pop-up dispatchers: ordered cases matched against the bound name of the
// focused control, each opening a picker. Names are compared exactly; letter case counts.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ui/data_context.h"

namespace tb::ui {

inline const QString kNoPopup = QStringLiteral("Popup selection is not available for this field");

struct PopupCase {
    enum class Match {
        Name,   // the whole name equals text (trailing blanks aside)
        Chars,  // the characters of the name from position start (1-based) equal text
    };
    Match match = Match::Name;
    QString text{};
    int start = 1;
    // Optional existence test of a sibling table: file table + ".DBF" in the data
    // folder; when absent the wait window says group + " File not found".
    QString table{};
    QString group{};
    // Opens the picker (modal); popfield is the name as the caller spelled it.
    std::function<void(const QString& popfield)> open{};

    // Shorthands for the case tables.
    static PopupCase name(QString text, std::function<void(const QString&)> open) {
        return {Match::Name, std::move(text), 1, {}, {}, std::move(open)};
    }
    static PopupCase chars(int start, QString text, std::function<void(const QString&)> open) {
        return {Match::Chars, std::move(text), start, {}, {}, std::move(open)};
    }
    PopupCase& needs(QString tableName, QString fileGroup) {
        table = std::move(tableName);
        group = std::move(fileGroup);
        return *this;
    }
    bool matches(const QString& popfield) const;
};

class Dispatcher {
  public:
    Dispatcher() = default;
    explicit Dispatcher(std::vector<PopupCase> cases) : cases_(std::move(cases)) {}

    // Runs the first matching case with popfield declared while its picker is open,
    // then selects the caller's alias again. Without a match the wait window says
    // "Popup selection is not available for this field". True when a picker opened.
    bool run(const QString& popfield, const DataContext& ctx) const;

    const std::vector<PopupCase>& cases() const { return cases_; }
    // Which case matches (index), -1 when none.
    int find(const QString& popfield) const;

  private:
    std::vector<PopupCase> cases_;
};

// Tests whether the table's file exists in the data folder (name found ignoring case).
bool tableExists(const QString& table, const DataContext& ctx);

}  // namespace tb::ui
