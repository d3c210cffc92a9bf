// The linked edit forms of the sign form's inspections and maintenance grids: `insp2a`
// over the caller's current `insp2` row and `maint2a` over its current `maint2` job. Each
// is modal, works on the caller's open tables (`dwsfmast` for the rates, the code tables
// for the lists) and returns `keepedit`; the caller saves or discards. Neither rolls the
// row up into the sign.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/rptform.h"

namespace tb::ui {
class TextBox;
class DropDown;
class FormBuilder;
}  // namespace tb::ui

namespace tb::upkeep {

inline const QString kWorkOrderStatus = QStringLiteral(
    "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries");
inline const QStringList kRatingWords = {" ", "Excellent", "Good", "Fair", "Poor", "Unknown"};
inline const QStringList kPriorities = {" ", "High", "Medium", "Low", "None", "Next Year"};

// The rate rule on the employee box of any job form over ctx: entering puts `dwsfmast` on
// the initials; leaving sets the rate from the employee it stands on (0 after Esc, or
// when its initials are not the box's).
void employeeRule(const ui::DataContext& ctx, ui::TextBox* initials, const char* table,
                  const char* rate);
// The labour rule on the hours box: leaving it (not with Esc) makes a labour of 0 rate ×
// hours; refreshed runs after.
void labourRule(const ui::DataContext& ctx, ui::TextBox* hours, const char* table,
                const char* rate, const char* hoursField, const char* labor,
                std::function<void()> refreshed);

// What both editors share: the boxes by their bound name, the employee and hours rules.
class UpkeepEditor : public ui::RptForm {
    Q_OBJECT
  public:
    ui::TextBox* box(const QString& source) const;
    ui::DropDown* list(const QString& source) const;

  protected:
    explicit UpkeepEditor(const ui::DataContext& ctx, QWidget* parent);
    // The rules above on this form's boxes.
    void employeeRule(ui::TextBox* initials, const char* table, const char* rate);
    // Leaving the hours (not with Esc): a labour of 0 becomes rate × hours.
    void labourRule(ui::TextBox* hours, const char* table, const char* rate, const char* hoursField,
                    const char* labor);
    ui::DropDown* addList(ui::FormBuilder& fb, const QString& label, const QString& source,
                          const QStringList& values);
    ui::DropDown* addCodeList(ui::FormBuilder& fb, const QString& label, const QString& source,
                              const char* alias, const char* field);
};

class Insp2a : public UpkeepEditor {
    Q_OBJECT
  public:
    explicit Insp2a(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
};

class Maint2a : public UpkeepEditor {
    Q_OBJECT
  public:
    explicit Maint2a(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
};

// Open the editor modally on the caller's current row and return `keepedit`.
bool insp2a(const ui::DataContext& ctx = ui::programContext());
bool maint2a(const ui::DataContext& ctx = ui::programContext());

}  // namespace tb::upkeep
