// The usage form `rsal` (Usage Transaction File): one usage line at a time. Saving posts
// the line's change to its item through the rules library and deleting gives it back, so
// any material line of the program can be corrected here. Leaving the item or location
// looks the item up, the vendor number fills the vendor name, the vehicle number shows
// the vehicle; F5 and F6 run the inventory dispatchers, the browse and the item edit
// are reached by name.
#pragma once

#include <QLineEdit>
#include <map>
#include <memory>

#include "rules/stock.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::purchasing {

inline const QString kChargedDirectlyWarning = QStringLiteral("Value should be Y,N or BLANK");

class UsageForm : public ui::FlForm {
    Q_OBJECT
  public:
    explicit UsageForm(const ui::DataContext& ctx = ui::programContext(), QWidget* parent = nullptr);
    ~UsageForm() override;

    // Opens the tables (the vehicles only when present) and puts the usage posting on the
    // lines. False after a message.
    bool open() override;

    // The box bound to "rsal.<field>"; nullptr when none.
    ui::TextBox* box(const QString& field) const;
    QLineEdit* QTYHAND1;  // the item's quantity on hand
    QLineEdit* rawdesc;   // the item's description
    QLineEdit* vehmake;
    QLineEdit* vehmodel;

    // The AppContext the named forms (rawa, brsrsal) run with; the running application's
    // when null.
    frame::AppContext* app = nullptr;
    data::Date origdate;  // the date a new line starts with

    bool editing() const;
    data::Cursor* lines() const;

    // Form methods.
    void getraw();
    void vendorLookup();
    void vehicleLookup(bool blankWhenMissing);
    void gridpop2(int bar);
    // Add/Save in add or edit state: the save that posts.
    void saveLine();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void build();
    void positionCursor();
    void itemMenu(const QPoint& at);

    std::map<QString, ui::TextBox*> boxes;
    std::shared_ptr<rules::UsagePosting> posting;
};

// The Data Entry bar's launcher: the form over the usage lines in the main window.
UsageForm* openUsageForm(const ui::DataContext& ctx = ui::programContext(),
                         frame::AppContext* app = nullptr);

}  // namespace tb::purchasing
