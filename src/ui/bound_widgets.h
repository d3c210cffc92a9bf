// The bound controls: each is a Qt widget with a FieldController (ctl) that binds it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <functional>
#include <vector>

#include "ui/field_controller.h"

class QButtonGroup;
class QStandardItemModel;

namespace tb::ui {

class TextBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent = nullptr);
    ~TextBox() override;
    FieldController* ctl;
    // Widens the box (never narrows it) to show chars capitals and its text whole.
    void fitWidth(int chars);
    // Fields wider than this many characters scroll inside a box of this width.
    static constexpr int kFitChars = 60;

  protected:
    void focusInEvent(QFocusEvent* e) override;

  private:
    void edited(const QString& text);
    void showValue(const data::Value& v, const FieldInfo& f);
    bool maskSet = false;
};

// The same width for a box the form fills itself.
void fitChars(QLineEdit* box, int chars);

class MemoBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit MemoBox(QWidget* parent = nullptr);
    ~MemoBox() override;
    FieldController* ctl;

  private:
    bool dirty = false;
};

// A drop-down list over a value list or the rows of a cursor, with several columns; the
// bound column's value is what is stored.
class DropDown : public QComboBox {
    Q_OBJECT
  public:
    explicit DropDown(QWidget* parent = nullptr);
    ~DropDown() override;
    FieldController* ctl;

    struct Column {
        QString field;
        int width = 80;  // pixels
    };
    void setValues(const QStringList& values);
    // Rows of the cursor in its current order and filter; its record pointer is kept.
    void setRows(data::Cursor& cursor, const std::vector<Column>& columns, int boundColumn = 0);
    // Rows given as texts, one vector per row.
    void setRowTexts(const std::vector<QStringList>& rows, const std::vector<int>& widths,
                     int boundColumn = 0);
    int boundColumn() const { return bound; }
    int columnCount() const { return columns; }
    QString boundValue() const;                 // of the current row, as text
    int findBound(const QString& value) const;  // row index, -1 when absent

  private:
    void showValue(const data::Value& v, const FieldInfo& f);
    QStandardItemModel* rows;
    int bound = 0;
    int columns = 1;
    bool dirty = false;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(const QString& caption = {}, QWidget* parent = nullptr);
    ~CheckBox() override;
    FieldController* ctl;

  private:
    bool dirty = false;
};

// Buttons numbered from 1; the value stored is the number, or the button's text value
// when values are given.
class OptionGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit OptionGroup(const QStringList& captions, QWidget* parent = nullptr);
    ~OptionGroup() override;
    FieldController* ctl;
    QStringList values;   // optional text value per button
    int current() const;  // 1-based, 0 when none
    void setCurrent(int n);

  private:
    QButtonGroup* group;
    bool dirty = false;
};

class Spinner : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit Spinner(QWidget* parent = nullptr);
    ~Spinner() override;
    FieldController* ctl;

  private:
    bool dirty = false;
};

// Shows the picture whose file name the bound field or variable holds.
class ImageBox : public QLabel {
    Q_OBJECT
  public:
    explicit ImageBox(QWidget* parent = nullptr);
    ~ImageBox() override;
    FieldController* ctl;
    QString placeholder;  // shown when the file is missing
    QString shownFile() const { return file; }

  private:
    QString file;
};

// Pages with activate and deactivate steps; the step runs when a page is left or shown.
class PageFrame : public QTabWidget {
    Q_OBJECT
  public:
    explicit PageFrame(QWidget* parent = nullptr);
    std::function<void(int page)> activate;
    std::function<void(int page)> deactivate;
    int activePage() const { return currentIndex(); }

  private:
    int last = -1;
};

}  // namespace tb::ui
