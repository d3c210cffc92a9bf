/*
 * Ties Qt input widgets to record fields by filling in callbacks of each widget's FieldController.
 * The show callback turns a stored value into what the widget displays, read turns the display
 * back into a value of the field's type, and modified tells whether the user changed it. Filling a
 * widget from code must not count as a user's change, so the show callbacks of the editable
 * widgets end with their change mark cleared. Check boxes and option buttons commit on the click
 * itself. The page widget at the end has no controller and only runs its page steps.
 */
#include "ui/bound_widgets.h"

#include <QButtonGroup>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPixmap>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/error_boundary.h"
#include "ui/picture.h"

namespace tb::ui {

namespace {


// Gives a number the kind that the field's type letter asks for: 'I' rounds to the nearest whole
// number, halves away from zero (2.5 becomes 3), 'B' keeps the double as it is, and other types
// become a decimal with the field's own number of places.
data::Value numberValue(double v, const FieldInfo& f) {
    switch (f.type) {
        case 'I':
            return data::Value::integer(int32_t(std::lround(v)));
        case 'B':
            return data::Value::dbl(v);
        default:
            return data::Value::number(data::Decimal::fromDouble(v, f.decimals));
    }
}

}  // namespace

// A control going away leaves nothing to commit: the focus it loses on the way out must
// not reach the half-destroyed control or its form.
TextBox::~TextBox() { ctl->detach(); }
MemoBox::~MemoBox() { ctl->detach(); }
DropDown::~DropDown() { ctl->detach(); }
CheckBox::~CheckBox() { ctl->detach(); }
OptionGroup::~OptionGroup() { ctl->detach(); }
Spinner::~Spinner() { ctl->detach(); }
ImageBox::~ImageBox() { ctl->detach(); }

// ---- TextBox

TextBox::TextBox(QWidget* parent) : QLineEdit(parent), ctl(new FieldController(this)) {
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo& f) { showValue(v, f); };
    ctl->adapter.read = [this](const FieldInfo& f) { return ctl->format().parse(text(), f); };
    ctl->adapter.modified = [this] { return isModified(); };
    // textEdited fires for the user's typing but not for setText, so showing a value does not run
    // edited().
    connect(this, &QLineEdit::textEdited, this, guard(this, &TextBox::edited));
}

void TextBox::showValue(const data::Value& v, const FieldInfo& f) {
    // The mask depends on the field, so it can't be set before the first value is shown. It is set
    // once and later values reuse it.
    if (!maskSet) {
        QString m = ctl->format().qtInputMask(f);
        if (!m.isEmpty()) setInputMask(m);
        maskSet = true;
    }
    // A numeric mask is as wide as it is shown (commas and point included).
    int len = ctl->format().length();
    // Without a mask the limit is the format's length, else the field's width, else 32767, which
    // edited() takes as no limit. With a mask, the mask itself limits the text.
    if (inputMask().isEmpty()) {
        if (len == 0) len = f.width;
        setMaxLength(len > 0 ? len : 32767);
    }
    setText(ctl->format().display(v, f));
    setModified(false);
    setCursorPosition(0);
    fitWidth(len > 0 ? len : int(f.width));
}

void TextBox::fitWidth(int chars) { fitChars(this, chars); }

void fitChars(QLineEdit* box, int chars) {
    // Wide enough for the field's width in capitals at the font in use (up to a line's
    // worth), and always for what it shows; it only ever grows.
    const QFontMetrics fm = box->fontMetrics();
    // The average width of a capital, rounded up: 261 pixels for the alphabet give 286 / 26 = 11.
    const int capital =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) + 25) / 26;
    const int shown = fm.horizontalAdvance(box->displayText());
    // With capitals of 11 pixels, 80 characters are capped at 60 and ask for 660 + 2 pixels. The
    // text shown is not capped: if it measures 700, the result is 702.
    const int text = std::max(shown, capital * std::min(chars, TextBox::kFitChars)) + 2;
    const QMargins tm = box->textMargins();
    const QMargins cm = box->contentsMargins();
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // The style adds its own frame and padding to the text size, so the width fits whichever style
    // is in use.
    const int want =
        box->style()
            ->sizeFromContents(
                QStyle::CT_LineEdit, &opt,
                QSize(text + 4 + tm.left() + tm.right() + cm.left() + cm.right(), box->height()),
                box)
            .width();
    // The maximum is raised too, since a box given a fixed width could not grow by its minimum
    // alone.
    if (box->maximumWidth() < want) box->setMaximumWidth(want);
    if (box->minimumWidth() < want) box->setMinimumWidth(want);
}

// Runs after each edit by the user: corrects the text, announces the change, then checks whether
// the field is full. Listeners to interactiveChange thus find the corrected text in the box.
void TextBox::edited(const QString& typed) {
    if (inputMask().isEmpty()) {
        QString fixed = ctl->format().conform(typed);
        if (fixed != typed) {
            // setText moves the cursor to the end and clears the modified flag, so both are put
            // back. Without the flag the typing would look like a value merely shown.
            int pos = cursorPosition();
            setText(fixed);
            setCursorPosition(qMin(pos, int(fixed.size())));
            setModified(true);
        }
    }
    emit ctl->interactiveChange();
    // Typing the last place of the field moves on.
    // With a mask, text() drops the blanks: the shown text is the whole width.
    int full = inputMask().isEmpty() ? maxLength() : int(displayText().size());
    // The cursor must stand at the end: with a limit of 5, typing the fifth character moves on,
    // while changing the second one of a full box does not.
    if (cursorPosition() >= full && full > 0 && full < 32767) ctl->fieldFull();
}

void TextBox::focusInEvent(QFocusEvent* e) try {
    QLineEdit::focusInEvent(e);
    // Numbers are shown right-aligned at full width: typing replaces them.
    bool number = QByteArrayView("NFIYB").contains(ctl->info().type);
    // The selection waits until the current event is done, because the mouse press that gives the
    // focus would otherwise place the cursor and drop it.
    if (ctl->format().selectOnEntry() || number) QTimer::singleShot(0, this, &QLineEdit::selectAll);
} catch (...) {
    // An exception must not travel up through Qt's event delivery, so it ends here.
    handlerFailed(this);
}

// ---- MemoBox

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent), ctl(new FieldController(this)) {
    // Enter belongs to the text here, as a new line, while Tab leaves the box.
    ctl->enterMovesOn = false;
    ctl->autoAdvance = false;
    setTabChangesFocus(true);
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo&) {
        setPlainText(toQ(v.asText()));
        // setPlainText fires textChanged, which sets the mark if the box has the focus, so it is
        // cleared afterwards.
        dirty = false;
    };
    ctl->adapter.read = [this](const FieldInfo&) -> std::optional<data::Value> {
        return data::Value::text(fromQ(toPlainText()));
    };
    ctl->adapter.modified = [this] { return dirty; };
    connect(this, &QPlainTextEdit::textChanged, this, guard(this, [this] {
                if (hasFocus()) dirty = true;
            }));
}

// ---- DropDown

DropDown::DropDown(QWidget* parent)
    : QComboBox(parent), ctl(new FieldController(this)), rows(new QStandardItemModel(this)) {
    setModel(rows);
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo& f) { showValue(v, f); };
    ctl->adapter.read = [this](const FieldInfo& f) { return ctl->format().parse(boundValue(), f); };
    ctl->adapter.modified = [this] { return dirty; };
    // activated reports the user's choice only; setCurrentIndex does not fire it.
    connect(this, qOverload<int>(&QComboBox::activated), this, guard(this, [this] {
                dirty = true;
                emit ctl->interactiveChange();
            }));
    connect(this, &QComboBox::editTextChanged, this, guard(this, [this] {
                if (hasFocus()) dirty = true;
            }));
}

void DropDown::setValues(const QStringList& values) {
    std::vector<QStringList> r;
    for (const QString& v : values) r.push_back({v});
    setRowTexts(r, {}, 0);
}

void DropDown::setRowTexts(const std::vector<QStringList>& texts, const std::vector<int>& widths,
                           int boundColumn) {
    rows->clear();
    // The widest row decides the column count, and shorter rows simply have no item in the last
    // columns.
    columns = 1;
    for (const QStringList& row : texts) {
        QList<QStandardItem*> items;
        for (const QString& t : row) items.append(new QStandardItem(t));
        columns = std::max(columns, int(items.size()));
        rows->appendRow(items);
    }
    bound = boundColumn;
    setModelColumn(0);  // the first column shows, the bound one is stored
    if (columns > 1) {
        auto* view = new QTreeView(this);
        view->setRootIsDecorated(false);
        view->header()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The view gets its model here, so the column widths can only be set after this call.
        setView(view);
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            // A column without a given width gets 80 pixels: three columns with widths {60} make
            // 60 + 80 + 80 = 220, and the list is at least 240 wide.
            int wdt = c < int(widths.size()) ? widths[size_t(c)] : 80;
            view->setColumnWidth(c, wdt);
            total += wdt;
        }
        view->setMinimumWidth(total + 20);
    }
    // Qt makes the first row current when an empty list is filled. Undoing that keeps a row nobody
    // chose from passing as the value.
    setCurrentIndex(-1);
}

void DropDown::setRows(data::Cursor& cursor, const std::vector<Column>& cols, int boundColumn) {
    data::RecNo keep = cursor.recno();
    bool keepEof = cursor.eof();
    std::vector<QStringList> texts;
    std::vector<int> idx, widths;
    for (const Column& c : cols) {
        idx.push_back(cursor.fieldIndex(fromQ(c.field)));
        widths.push_back(c.width);
    }
    cursor.scan([&](data::Cursor& c) {
        QStringList row;
        // A field the cursor does not have gives an empty text, so the later columns and the bound
        // column keep their places.
        for (int i : idx) row.append(i >= 0 ? trimRight(InputFormat().display(c.get(i), {})) : "");
        texts.push_back(row);
        return true;
    });
    // The end of file is restored as such, because the record number alone does not tell that the
    // cursor stood there.
    if (keepEof)
        cursor.goEof();
    else
        cursor.go(keep);
    setRowTexts(texts, widths, boundColumn);
}

// Typed text that differs from the current row wins in an editable list. Otherwise the bound
// column of the current row counts, and it is empty when there is no row or the row is too short.
QString DropDown::boundValue() const {
    int r = currentIndex();
    if (r < 0 || (isEditable() && currentText() != itemText(r)))
        return isEditable() ? currentText() : QString();
    return rows->item(r, bound) ? rows->item(r, bound)->text() : QString();
}

// Trailing blanks are ignored on both sides, but case counts. With duplicates the first row is
// found.
int DropDown::findBound(const QString& value) const {
    QString v = trimRight(value);
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->item(r, bound) && trimRight(rows->item(r, bound)->text()) == v) return r;
    return -1;
}

void DropDown::showValue(const data::Value& v, const FieldInfo& f) {
    QString text = trimRight(ctl->format().display(v, f)).trimmed();
    int r = findBound(text);
    setCurrentIndex(r);
    // An editable list still shows a stored value that is not among its rows; a fixed list shows
    // nothing selected.
    if (r < 0 && isEditable()) setEditText(text);
    dirty = false;
}

// ---- CheckBox

CheckBox::CheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), ctl(new FieldController(this)) {
    ctl->autoAdvance = false;
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo&) {
        // A logical value is taken as it is, a number checks the box unless it is zero, and any
        // other kind leaves it unchecked.
        setChecked(v.kind() == data::Value::Kind::Logical ? v.asLogical()
                                                          : v.isNumeric() && v.asDouble() != 0);
        dirty = false;
    };
    ctl->adapter.read = [this](const FieldInfo& f) -> std::optional<data::Value> {
        if (f.type == 'L') return data::Value::logical(isChecked());
        return numberValue(isChecked() ? 1 : 0, f);
    };
    ctl->adapter.modified = [this] { return dirty; };
    connect(this, &QCheckBox::clicked, this, guard(this, [this] {
                dirty = true;
                // A click that could not be stored shows the stored value again: one more
                // click tries again.
                if (!ctl->commit()) ctl->refresh();
            }));
}

// ---- OptionGroup

OptionGroup::OptionGroup(const QStringList& captions, QWidget* parent)
    : QGroupBox(parent), ctl(new FieldController(this)), group(new QButtonGroup(this)) {
    auto* box = new QVBoxLayout(this);
    int n = 1;
    for (const QString& c : captions) {
        auto* b = new QRadioButton(c, this);
        // The ids start at 1, so that 0 is left to mean no button.
        group->addButton(b, n++);
        box->addWidget(b);
    }
    ctl->autoAdvance = false;
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo&) {
        int n = 0;
        if (v.isNumeric()) {
            n = int(v.asDouble());
        } else if (v.isText()) {
            // A text that is not in the list gives -1 + 1 = 0, so no button is checked. With
            // values {"L", "R"}, "R" gives 2.
            n = int(values.indexOf(trimRight(toQ(v.asText())))) + 1;
        }
        setCurrent(n);
        dirty = false;
    };
    ctl->adapter.read = [this](const FieldInfo& f) -> std::optional<data::Value> {
        int n = current();
        if (!values.isEmpty() || f.type == 'C') {
            // The reverse of show: button 2 of {"L", "R"} stores "R", and no button stores an
            // empty text.
            QString t = n >= 1 && n <= values.size() ? values[n - 1] : QString();
            return ctl->format().parse(t, f);
        }
        return numberValue(n, f);
    };
    ctl->adapter.modified = [this] { return dirty; };
    connect(group, &QButtonGroup::idClicked, this, guard(group, [this] {
                dirty = true;
                if (!ctl->commit()) ctl->refresh();
            }));
}

// checkedId is -1 when no button is checked, which becomes 0.
int OptionGroup::current() const { return std::max(0, group->checkedId()); }

void OptionGroup::setCurrent(int n) {
    if (QAbstractButton* b = group->button(n)) {
        b->setChecked(true);
    } else if (QAbstractButton* c = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for a moment. This is the path for 0 or any number without a button.
        group->setExclusive(false);
        c->setChecked(false);
        group->setExclusive(true);
    }
}

// ---- Spinner

Spinner::Spinner(QWidget* parent) : QDoubleSpinBox(parent), ctl(new FieldController(this)) {
    // The default range of the spin box ends at 99.99 and would clamp larger or negative values.
    setRange(-1e12, 1e12);
    ctl->autoAdvance = false;
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo& f) {
        // The decimals come first, since setValue rounds to the places in force: 1.125 would lose
        // its last digit at two places.
        setDecimals(f.decimals);
        setValue(v.isNumeric() ? v.asDouble() : 0);
        dirty = false;
    };
    ctl->adapter.read = [this](const FieldInfo& f) -> std::optional<data::Value> {
        return numberValue(value(), f);
    };
    ctl->adapter.modified = [this] { return dirty; };
    connect(this, &QDoubleSpinBox::valueChanged, this, guard(this, [this] {
                // valueChanged also fires for setValue, so only changes made with the focus in the
                // box count.
                if (hasFocus()) dirty = true;
            }));
}

// ---- ImageBox

ImageBox::ImageBox(QWidget* parent) : QLabel(parent), ctl(new FieldController(this)) {
    ctl->readOnly = true;
    ctl->autoAdvance = false;
    setAlignment(Qt::AlignCenter);
    ctl->adapter.show = [this](const data::Value& v, const FieldInfo&) {
        // The name is kept even when the placeholder is shown, so shownFile() gives what the value
        // holds, not what is on screen.
        file = trimRight(toQ(v.asText())).trimmed();
        QPixmap pm = scaledPicture(file, size());
        if (pm.isNull() && !placeholder.isEmpty()) pm = scaledPicture(placeholder, size());
        if (pm.isNull()) {
            clear();
        } else {
            setPixmap(pm);
        }
    };
}

// ---- PageFrame

PageFrame::PageFrame(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, guard(this, [this](int page) {
                // The page being left is closed before the new one opens. The first page shown has
                // none before it, as last starts at -1.
                if (last >= 0 && last != page && deactivate) deactivate(last);
                // Set before activate runs, so that a step which switches pages itself leaves the
                // right page.
                last = page;
                if (page >= 0 && activate) activate(page);
            }));
}

}  // namespace tb::ui
