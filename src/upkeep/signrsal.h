// The Sign Replacement form `signrsal`: one replacement line (`rsal` with `newsign` "Y")
// at a time. Saving posts the sign item used, and a line dated later than the sign's last
// maintenance stamps the sign replaced with its replacement cost, in the same commit as
// the line; once that commit has succeeded the line's REPLACE SIGN jobs are written.
// Deleting gives the item back, lowers the sign's count of replacements and removes the
// jobs, again only once the delete is stored.
#pragma once

#include <QLineEdit>
#include <memory>

#include "data/commit.h"
#include "purchasing/line_form.h"
#include "rules/stock.h"
#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "upkeep/jobs.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::upkeep {

class ReplacementStamp;

inline const QString kItemNotInInventoryRsal =
    QStringLiteral("Item is not in Inventory-Click ADD first");

using ReplacementLines = purchasing::LineForm<ui::FlForm, rules::UsagePosting>;

class SignRsalForm : public ReplacementLines {
    Q_OBJECT
  public:
    explicit SignRsalForm(const ui::DataContext& ctx,
                          QWidget* parent = nullptr);
    ~SignRsalForm() override;

    // Opens the tables, limits the lines to replacements and puts the postings on them.
    bool open() override;

    ui::DropDown* cause;
    QLineEdit* QTYHAND1;
    QLineEdit* rawdesc;

    // Properties kept while the form is open (and origdate).
    data::Date savedate;
    std::string sign_number;
    std::string saveemp1, saveemp2, savecause;
    data::Decimal savehours1, savehours2;

    data::Cursor* signs() const;

    // Form methods.
    void positionCursor();
    void savedeflts();
    void getraw();
    // With no line on screen: no sign shown, nothing to delete, and nothing to go back to
    // when the view holds no line.
    void noLineShown();
    // Puts the sign cursor back on the sign held (none past the last line).
    void showHeldSign();
    void signLookup();  // leaving the Sign ID box
    void signNumberLeft();
    void saveLine();    // Add/Save in edit state, and Exit while editing
    void deleteLine();  // the Delete button after its question
    void browse();
    void gridpop2();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void build();
    bool updateRows();
    bool matchItem();
    data::Decimal rateOf(const std::string& initials);
    void rightJustify(const QString& source, bool when);

    void lookUpSign(const data::Value& signnum);

    std::shared_ptr<ReplacementStamp> stamp;  // put on the lines with the posting
    // The sign last looked up (by leaving the Sign ID box or by a save), 0 for none; moving
    // between lines, or past the last one, does not change it, and a Revert gives back the
    // one held when the edit began.
    data::RecNo heldSign = 0;
};

// The Data Entry bar: the form in the main window.
SignRsalForm* openSignRsal(const ui::DataContext& ctx,
                           frame::AppContext* app = nullptr);

}  // namespace tb::upkeep
