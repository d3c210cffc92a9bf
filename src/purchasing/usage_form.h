// The usage form `rsal` (Usage Transaction File): one usage line at a time. Saving posts
// the line's change to its item through the rules library and deleting gives it back, so
// any material line of the program can be corrected here. Leaving the item or location
// looks the item up, the vendor number fills the vendor name, the vehicle number shows
// the vehicle; F5 and F6 run the inventory dispatchers, the browse and the item edit
// are reached by name.
#pragma once

#include <QLineEdit>

#include "purchasing/line_form.h"
#include "rules/stock.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"

namespace tb::purchasing {

inline const QString kChargedDirectlyWarning = QStringLiteral("Value should be Y,N or BLANK");

using UsageLines = LineForm<ui::FlForm, rules::UsagePosting>;

class UsageForm : public UsageLines {
    Q_OBJECT
  public:
    explicit UsageForm(const ui::DataContext& ctx, QWidget* parent = nullptr);
    ~UsageForm() override;

    // Opens the tables (the vehicles only when present) and puts the usage posting on the
    // lines. False after a message.
    bool open() override;

    QLineEdit* QTYHAND1;  // the item's quantity on hand
    QLineEdit* rawdesc;   // the item's description
    QLineEdit* vehmake;
    QLineEdit* vehmodel;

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
};

// The Data Entry bar's launcher: the form over the usage lines in the main window.
UsageForm* openUsageForm(const ui::DataContext& ctx,
                         frame::AppContext* app = nullptr);

}  // namespace tb::purchasing
