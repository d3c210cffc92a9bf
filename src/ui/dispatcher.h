// The field pop-up dispatchers: ordered cases matched against the bound name of the
// focused control, each opening a picker. Names are compared exactly; letter case counts.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "ui/data_context.h"

namespace tb::ui {

inline const QString kNoPopup = QStringLiteral("Popup selection is not available for this field");

// What a case opens when it chooses as it runs: a registered picker (none: nothing opens
// and nothing is said) and the sibling table it needs with its file group.
struct PopupChoice {
    QString picker{};
    QString table{};
    QString group{};
};

struct PopupCase {
    enum class Match {
        Name,   // the whole name equals text (trailing blanks aside)
        Chars,  // the characters of the name from position start (1-based) equal text,
                // trailing blanks aside
        Tail,   // as Chars, and the name ends there (trailing blanks aside)
    };
    Match match = Match::Name;
    QString text{};
    int start = 1;
    // Optional existence test of a sibling table: file table + ".DBF" in the data
    // folder; when absent the wait window says group + " File not found".
    QString table{};
    QString group{};
    // The registered picker it opens (looked up in pickers() when the case runs), or an
    // action of the caller's; popfield is the name as the caller spelled it.
    QString picker{};
    std::function<void(const QString& popfield)> open{};
    // An action that works in the caller's context (its session's tables).
    std::function<void(const QString& popfield, const DataContext& ctx)> openIn{};
    // Chooses the picker when the case runs (a configuration switch, a kind of structure);
    // in place of picker, table and group.
    std::function<PopupChoice(const DataContext& ctx)> choose{};

    // Shorthands for the case tables: a picker by name, or an action.
    static PopupCase name(QString text, QString picker) {
        return make(Match::Name, 1, std::move(text), std::move(picker), {});
    }
    static PopupCase chars(int start, QString text, QString picker) {
        return make(Match::Chars, start, std::move(text), std::move(picker), {});
    }
    static PopupCase name(QString text, std::function<void(const QString&)> action) {
        return make(Match::Name, 1, std::move(text), {}, std::move(action));
    }
    static PopupCase chars(int start, QString text, std::function<void(const QString&)> action) {
        return make(Match::Chars, start, std::move(text), {}, std::move(action));
    }
    static PopupCase make(Match m, int start, QString text, QString picker,
                          std::function<void(const QString&)> action) {
        PopupCase c;
        c.match = m;
        c.start = start;
        c.text = std::move(text);
        c.picker = std::move(picker);
        c.open = std::move(action);
        return c;
    }
    static PopupCase inCaller(Match m, int start, QString text,
                              std::function<void(const QString&, const DataContext&)> action) {
        PopupCase c = make(m, start, std::move(text), {}, {});
        c.openIn = std::move(action);
        return c;
    }
    static PopupCase chosen(Match m, int start, QString text,
                            std::function<PopupChoice(const DataContext&)> choose) {
        PopupCase c = make(m, start, std::move(text), {}, {});
        c.choose = std::move(choose);
        return c;
    }
    PopupCase& needs(QString tableName, QString fileGroup) {
        table = std::move(tableName);
        group = std::move(fileGroup);
        return *this;
    }
    bool matches(const QString& popfield) const;
};

// One row of a dispatcher's case table: the name (whole, or its characters from start),
// the registered picker it opens, and a sibling product's table the picker needs with its
// file group.
struct PopupRow {
    PopupCase::Match match;
    int start;
    const char* text;
    const char* picker;
    const char* table = nullptr;
    const char* group = nullptr;
};

class Dispatcher {
  public:
    Dispatcher() = default;
    explicit Dispatcher(std::vector<PopupCase> cases) : cases_(std::move(cases)) {}
    // The case table of rows, in order.
    static Dispatcher rows(std::initializer_list<PopupRow> rows);

    // Runs the first matching case with popfield declared while its picker is open,
    // then selects the caller's alias again. Without a match the wait window says
    // "Popup selection is not available for this field"; a picker not registered says
    // "Feature not available.". True when a case ran.
    bool run(const QString& popfield, const DataContext& ctx) const;

    const std::vector<PopupCase>& cases() const { return cases_; }
    // Which case matches (index), -1 when none.
    int find(const QString& popfield) const;

  private:
    std::vector<PopupCase> cases_;
};

// Dispatchers by name, for a form whose pop-up keys run a dispatcher another subsystem
// builds (the crew form's `nqxmpop`). A second add under a name throws std::logic_error;
// replace puts new cases in place of a name's (forms holding it see them).
class DispatcherRegistry {
  public:
    void add(const QString& name, Dispatcher d);
    void replace(const QString& name, Dispatcher d);
    bool has(const QString& name) const;
    // Every registered name, sorted.
    QStringList names() const;
    // nullptr when nobody registered the name.
    const Dispatcher* find(const QString& name) const;
    // Runs name's dispatcher; a name not (yet) registered answers "Feature not available.".
    bool run(const QString& name, const QString& popfield, const DataContext& ctx) const;

  private:
    std::map<QString, std::unique_ptr<Dispatcher>> rows;
};

DispatcherRegistry& dispatchers();

// Tests whether the table's file exists in the data folder (name found ignoring case).
bool tableExists(const QString& table, const DataContext& ctx);

}  // namespace tb::ui
