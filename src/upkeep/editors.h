// The linked edit forms of the sign form's inspections and maintenance grids: `insp2a`
// over the caller's current `insp2` row and `maint2a` over its current `maint2` job. Each
// is modal, works on the caller's open tables (`dwsfmast` for the rates, the code tables
// for the lists) and returns `keepedit`; the caller saves or discards. Neither rolls the
// row up into the sign.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ui/form_builder.h"
#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
class DropDown;
class FormBuilder;
class MemoBox;
}  // namespace tb::ui

namespace tb::upkeep {

inline const QString kWorkOrderStatus = QStringLiteral(
    "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries");
inline const QStringList kRatingWords = {" ", "Excellent", "Good", "Fair", "Poor", "Unknown"};
inline const QStringList kPriorities = {" ", "High", "Medium", "Low", "None", "Next Year"};
inline const QStringList kYesNo = {" ", "Y", "N"};
inline const QStringList kDayNight = {" ", "D", "N"};

// The rate and labour rules over bound names (a job's fields, "insp2.rate", or a dialog's
// values), for the editors, the job forms and the drive-by alike. Entering the initials
// puts the employee table on them; leaving them (not with Esc, which changes nothing) sets
// rate from the employee it stands on.
void employeeRule(ui::TextBox* initials, const ui::DataContext& ctx, const QString& rate);
// Leaving the hours (not with Esc): a labour of 0 becomes rate × hours; refresh redisplays.
void labourRule(ui::TextBox* hours, const ui::DataContext& ctx, const QString& rate,
                const QString& labor, std::function<void()> refresh);
// A drop-down list of values bound to source, in the builder's next row.
ui::DropDown* addList(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                      const QString& label, const QString& source, const QStringList& values);
// A memo box bound to source, in the builder's next row.
ui::MemoBox* addMemo(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                     const QString& label, const QString& source);
// A maintenance job's box as the job editors show it (maint2a, maint3a): "sign_id",
// "date", "time", "rectype", "project", "employee", "hours", "labor", "maint_id".
ui::FieldRow jobField(const char* field);
std::vector<ui::FieldRow> jobFields(std::initializer_list<const char*> fields);
// The fields of an inspection record (every one but the rates) with both inspectors'
// rules: the inspection form's, and the editor's with the sign ID read-only.
void addInspectionFields(ui::FormBuilder& fb, QWidget* parent, const ui::DataContext& ctx,
                         bool signIdReadOnly, std::function<void()> refresh);
// The sign line of a sign ID look-up: "SIGN ", the number, MUTCD code and description
// trimmed and the comments as stored, joined by "-". The maintenance form's line keeps a
// right-aligned number's leading blanks (Trailing).
enum class NumberTrim { Both, Trailing };
QString signLine(const data::Cursor& sign, NumberTrim number = NumberTrim::Both);

// What both editors share: the lists by their bound name, the employee and hours rules.
class UpkeepEditor : public ui::RptForm {
    Q_OBJECT
  public:
    ui::DropDown* list(const QString& source) const;

  protected:
    explicit UpkeepEditor(const ui::DataContext& ctx, QWidget* parent);
    ui::DropDown* addCodeList(ui::FormBuilder& fb, const QString& label, const QString& source,
                              const char* alias, const char* field);
};

class Insp2a : public UpkeepEditor {
    Q_OBJECT
  public:
    explicit Insp2a(const ui::DataContext& ctx, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class Maint2a : public UpkeepEditor {
    Q_OBJECT
  public:
    explicit Maint2a(const ui::DataContext& ctx, QWidget* parent = nullptr);
};

// Open the editor modally on the caller's current row and return `keepedit`.
bool insp2a(const ui::DataContext& ctx);
bool maint2a(const ui::DataContext& ctx);

}  // namespace tb::upkeep
