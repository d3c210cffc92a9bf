// The date pickers `getdate` (modal; writes the table field named by popfield1) and
// `getdate2` (modeless, on top of the main window; writes the memory variable named by
// popfield1). Closing the calendar stores the date it shows; Esc stores nothing.
#pragma once

#include <QDate>
#include <QDialog>
#include <QWidget>

#include "ui/data_context.h"

class QCalendarWidget;
class QDateEdit;
class QToolButton;

namespace tb::frame {

// `ole_date`: a date with a drop-down calendar; closeUp is emitted when the calendar
// closes, cancelled when it was closed with Esc.
class DatePicker : public QWidget {
    Q_OBJECT
  public:
    explicit DatePicker(QWidget* parent = nullptr);

    QDate value() const;
    void setValue(const QDate& d);
    int year() const { return value().year(); }
    int month() const { return value().month(); }
    int day() const { return value().day(); }

    void dropDown();  // opens the calendar
    void closeUp();   // closes it as the user would, keeping the date shown
    void cancel();    // closes it as Esc does
    bool isDroppedDown() const;
    QCalendarWidget* calendar() const { return cal; }

  signals:
    void closedUp(bool cancelled);

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QDateEdit* edit;
    QToolButton* arrow;
    QWidget* popup;
    QCalendarWidget* cal;
    bool escaped = false;
};

class GetDate : public QDialog {
    Q_OBJECT
  public:
    enum class Target { Field, Variable };
    GetDate(Target target, const ui::DataContext& ctx,
            QWidget* parent = nullptr);
    DatePicker* ole_date;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The form sees every key before its controls: Esc closes it wherever it is pressed.
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void store();
    void escape();
    Target kind;
    ui::DataContext ctx;
};

// `getdate`: shown modal until a date is stored or Esc, over the caller's tables.
void getdate(const ui::DataContext& caller, QWidget* parent = nullptr);
// `getdate2`: shown modeless on top of mainWindow; returns the form (deleted on close).
GetDate* getdate2(QWidget* mainWindow);

}  // namespace tb::frame
