// The one generic picker: a modal list over a table opened under an alias of its own,
// configured by a descriptor. Enter or a double-click picks and writes the key into the
// name it was given (a range variable by its stems, else a field of the caller's current
// record) with the companion copies; Esc or the close box writes nothing.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/data_context.h"

class QLabel;

namespace tb::ui {

class Grid;

struct PickerColumn {
    QString field;
    int width = 80;
    QString heading{};
    std::function<QString(const data::Value&)> display{};  // shown in place of the value
};

// A list column sized for chars characters of the field.
PickerColumn charColumn(const char* field, int chars, const char* heading);

// A social-security or federal ID number as lists show it: every digit but the last four
// starred (all of them when there are four or fewer), the punctuation kept; blank stays blank.
QString maskedId(const data::Value& v);

struct SortButton {
    QString caption;
    QString tag;
    bool twin = false;                    // opens a twin picker instead of re-sorting
    std::vector<PickerColumn> columns{};  // the twin's columns (begin with the sort field)
    // A registered picker over the same table: the button closes this one and opens it for
    // the same name, also when its order is the one shown (twins may share a tag).
    QString opens{};
};

// A stem: the characters of popfield from start (1-based) equal text -> a variable.
struct PickerStem {
    int start = 1;
    QString text;
    // Optional second value: field of the chosen record into a fixed variable.
    QString secondVariable{};
    QString secondField{};
    // The field of the chosen record the named variable takes; the key when empty.
    QString valueField{};
    // false: the named variable takes nothing, only the fixed ones do.
    bool assignsOwn = true;
    // Further fixed variables, each with the field of the chosen record it takes.
    std::vector<std::pair<QString, QString>> also{};
};
// Plain stems: the characters of popfield from start equal text.
std::vector<PickerStem> stemsOf(std::initializer_list<std::pair<int, const char*>> list);

// A pair is written always, when the source text is not blank, when the source number
// is greater than zero, when the target field is still blank, or as computed (a null
// result writes nothing).
struct CopyPair {
    enum class When { Always, NotBlank, Positive, Computed, TargetBlank };
    QString source;  // field of the picker's table
    QString target;  // field of the caller's table
    When when = When::Always;
    std::function<data::Value(const data::Cursor& pick)> compute{};
};

// target <- source; one name for both when source is null.
CopyPair copyTo(const char* target, const char* source = nullptr,
                CopyPair::When when = CopyPair::When::Always);

// For popfield exactly equal to name ("rsal.culvertnum"), further fields are copied.
struct CopyTarget {
    QString name;
    std::vector<CopyPair> pairs;
};

struct PickerButton {
    QString caption;
    std::function<bool(data::Cursor& pick)> run;
};

struct PickerDescriptor {
    QString table;  // file name in the data folder
    QString alias;  // the picker's own alias ("culvert2")
    QString tag{};  // initial order
    std::function<bool(const data::Cursor&)> filter{};
    QString caption{};
    QString title{};
    std::vector<PickerColumn> columns{};
    QString keyField{};  // the stored field; the first column's when empty
    std::vector<SortButton> sorts{};
    std::vector<PickerStem> stems{};
    bool writeField = true;  // a name no stem accepts gets the key
    std::vector<CopyTarget> copies{};
    bool typeAhead = false;  // typed characters seek in the current order
    // With typeAhead: the field typed characters are matched against from the top, for a
    // list whose first column is not its order's key.
    QString typeAheadField{};
    // Buttons of the list's own ("Show ALL Locations", "Add NEW ..."): run on the
    // cursor; true closes the list without a choice, false shows it again from the top.
    std::vector<PickerButton> buttons{};
    // A right-click on the list runs it on the highlighted record; the list is read
    // again after.
    std::function<void(data::Cursor& pick)> rightClick{};
    QString hint{};  // a note under the list
    // Runs after the key and the copies are written (pickers that differ).
    std::function<void(data::Cursor& pick, const QString& popfield)> afterPick{};
    QString sortLabel = QStringLiteral("Sort by:");  // before the sort buttons
    // Named when the table's file is not in the data folder: group + " File not found";
    // the table's name when empty.
    QString group{};
    QString note{};  // a read-only line below the list; none when empty
    // Rows made when the picker opens (a query over several tables), shown under alias in
    // place of a table of the data folder and closed with the picker.
    std::function<std::shared_ptr<data::RecordStore>(const DataContext& ctx)> rows{};
};

// Opens the picker for popfield and waits; true when a record was chosen. A sort button
// that opens another registered picker closes this one and opens that one in its place.
bool runPicker(const PickerDescriptor& d, const QString& popfield,
               const DataContext& ctx);

// Writes the chosen record of pick as the picker does (stems, field, copies). Values are
// cut to the width of the field they go into; a variable takes them whole. A field name
// whose table stands at its end gets nothing.
void storePick(const PickerDescriptor& d, data::Cursor& pick, const QString& popfield,
               const DataContext& ctx);

// The program's pickers by name ("getroad", "getsize"): each subsystem registers the
// descriptor factories of its own at start-up; dispatchers and forms open them by name,
// so a picker registered later reaches every dispatcher already built.
class PickerRegistry {
  public:
    using Factory = std::function<PickerDescriptor(const DataContext& ctx)>;
    // How a name is opened: runPicker for a descriptor, the program for a program (an
    // empty descriptor is passed); tests put a recorder in its place.
    using Runner = std::function<bool(const QString& name, const PickerDescriptor& d,
                                      const QString& popfield, const DataContext& ctx)>;
    // A program opened under a picker's name: code of its own that opens a picker (or
    // none) or hands out a number ("getbuex2", "vcodepop", "signass"); true when a
    // record was chosen.
    using Program = std::function<bool(const QString& popfield, const DataContext& ctx)>;

    // A name is registered once: a second add or addProgram under it throws
    // std::logic_error. replace and replaceProgram put one in place of what the name holds
    // (a subsystem that takes over a name another registered, a test's stand-in).
    void add(const QString& name, Factory make);
    void addProgram(const QString& name, Program run);
    void replace(const QString& name, Factory make);
    void replaceProgram(const QString& name, Program run);
    void remove(const QString& name);
    bool has(const QString& name) const;
    // Every registered name, factories and programs, sorted.
    QStringList names() const;
    // The program registered under name; empty when there is none.
    Program program(const QString& name) const;
    // The descriptor name's factory makes for ctx; empty when name is not registered.
    std::optional<PickerDescriptor> descriptor(const QString& name, const DataContext& ctx) const;
    // Opens name's picker for popfield and waits; true when a record was chosen. A name not
    // (yet) registered answers "Feature not available.".
    bool open(const QString& name, const QString& popfield, const DataContext& ctx) const;
    void setRunner(Runner r);

  private:
    std::map<QString, Factory> factories;
    std::map<QString, Program> programs;
    Runner runner;
};

inline const QString kFeatureNotAvailable = QStringLiteral("Feature not available.");

PickerRegistry& pickers();

// pickers().open(name, popfield, ctx).
bool openPicker(const QString& name, const QString& popfield,
                const DataContext& ctx);

class Picker : public QDialog {
    Q_OBJECT
  public:
    Picker(const PickerDescriptor& d, data::Cursor& cursor, QWidget* parent = nullptr);
    Grid* list() const { return grid; }
    // Set when a twin button was pressed: the index of its sort button.
    int twinRequested() const { return twin; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void sortBy(int button);
    const PickerDescriptor& desc;
    data::Cursor& cur;
    Grid* grid;
    int twin = -1;
    QString typed;
    QElapsedTimer typedClock;
};

}  // namespace tb::ui
