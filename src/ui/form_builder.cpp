/*
 * Turns field descriptions into bound text boxes and places them on a form. fieldBox creates and
 * configures a box from a FieldRow, and both builders get their boxes from it. FormBuilder stacks
 * them one per row in a two-column grid, while FieldFlow packs them side by side and starts a new
 * line when the width is used up. Each builder keeps its boxes by source name for later lookup;
 * where two rows share a source, the later box is the one found.
 */
#include "ui/form_builder.h"

#include <QLabel>
#include <algorithm>

namespace tb::ui {

// Sets label1 and body for the caller and returns the layout, so that more can be appended below,
// as FlForm does with its buttons. The stretch of 1 gives spare height to the body, not the title.
QVBoxLayout* titledBody(QWidget* form, QLabel*& label1, QWidget*& body) {
    auto* box = new QVBoxLayout(form);
    label1 = new QLabel(form);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont f = label1->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    label1->setFont(f);
    label1->setAlignment(Qt::AlignCenter);
    box->addWidget(label1);
    body = new QWidget(form);
    box->addWidget(body, 1);
    return box;
}

FormBuilder::FormBuilder(QWidget* c, const DataContext& context) : container(c), ctx(context) {
    grid = qobject_cast<QGridLayout*>(c->layout());
    if (!grid) grid = new QGridLayout(c);
    row = grid->rowCount();
    // A new QGridLayout already reports one row, so without this the first control would land in
    // row 1.
    if (row == 1 && !grid->itemAtPosition(0, 0)) row = 0;
}

TextBox* fieldBox(QWidget* parent, const DataContext& ctx, const FieldRow& r) {
    auto* box = new TextBox(parent);
    box->setObjectName(r.source);
    FieldController* ctl = box->ctl;
    ctl->setContext(ctx);
    ctl->setControlSource(r.source);
    ctl->setFormat(InputFormat(r.mask, r.format));
    ctl->statusText = r.status;
    ctl->readOnly = r.readOnly;
    ctl->rightClickF10 = !r.popup.isEmpty();
    if (!r.popup.isEmpty()) box->setProperty("popupHint", r.popup);
    box->setReadOnly(r.readOnly);
    if (r.readOnly) box->setFocusPolicy(Qt::NoFocus);
    // An explicit width wins over the mask length; with neither, the box keeps no limit.
    int chars = r.width > 0 ? r.width : int(r.mask.size());
    if (chars > 0)
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 12);
    return box;
}

TextBox* FormBuilder::add(const FieldRow& r) {
    TextBox* box = fieldBox(container, ctx, r);
    addWidget(r.label, box);
    boxes[r.source] = box;
    return box;
}

void FormBuilder::add(const std::vector<FieldRow>& rows) {
    for (const FieldRow& r : rows) add(r);
}

void FormBuilder::addWidget(const QString& label, QWidget* w) {
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, container);
        l->setBuddy(w);
        grid->addWidget(l, row, 0, Qt::AlignRight);
    }
    grid->addWidget(w, row, 1);
    ++row;
}

TextBox* FormBuilder::box(const QString& source) const {
    auto it = boxes.find(source);
    return it == boxes.end() ? nullptr : it->second;
}

FieldFlow::FieldFlow(QWidget* c, const DataContext& context, int w)
    : container(c), ctx(context), width(w) {
    column = new QVBoxLayout(c);
    column->setContentsMargins(0, 0, 0, 0);
}

TextBox* FieldFlow::makeBox(QWidget* parent, const FieldRow& r) {
    TextBox* box = fieldBox(parent, ctx, r);
    // As wide as its field now, so the row it goes in is known; a date shows its mask.
    int chars = r.width > 0 ? r.width : int(r.mask.size());
    if (chars == 0) chars = 10;
    // fieldBox may have capped the width, so the cap is lifted before fitting. Maximum is then set
    // to minimum, which fixes the width that addWidget measures.
    box->setMaximumWidth(QWIDGETSIZE_MAX);
    fitChars(box, chars);
    box->setMaximumWidth(box->minimumWidth());
    boxes[r.source] = box;
    return box;
}

TextBox* FieldFlow::add(const FieldRow& r) {
    TextBox* box = makeBox(container, r);
    addWidget(r.label, box);
    return box;
}

std::vector<TextBox*> FieldFlow::addJoined(const QString& label, const std::vector<FieldRow>& rows) {
    auto* group = new QWidget(container);
    auto* line = new QHBoxLayout(group);
    line->setContentsMargins(0, 0, 0, 0);
    std::vector<TextBox*> out;
    for (const FieldRow& r : rows) {
        TextBox* box = makeBox(group, r);
        line->addWidget(box);
        if (!r.unit.isEmpty()) line->addWidget(new QLabel(r.unit, group));
        out.push_back(box);
    }
    // The group is placed as one widget, so joined boxes never split across lines.
    addWidget(label, group, out.empty() ? nullptr : out.front());
    return out;
}

void FieldFlow::addWidget(const QString& label, QWidget* w, QWidget* buddy) {
    QLabel* l = label.isEmpty() ? nullptr : new QLabel(label, container);
    if (l) l->setBuddy(buddy ? buddy : w);
    const int gap = column->spacing() > 0 ? column->spacing() : 6;
    // With gap 6, a label of 40 and a box of 80 need 46 + 80 + 18 = 144. At width 400 two such fit
    // (288); a third would reach 432 and opens a new line.
    const int need = (l ? l->sizeHint().width() + gap : 0) +
                     std::max(w->minimumWidth(), w->sizeHint().width()) + 3 * gap;
    if (lines.empty() || (used > 0 && used + need > width)) {
        auto* line = new QHBoxLayout;
        line->addStretch(1);  // the row's controls stand at its left
        column->addLayout(line);
        lines.push_back(line);
        used = 0;
    }
    QHBoxLayout* line = lines.back();
    // Index of the trailing stretch: inserting there keeps the controls to its left.
    int at = line->count() - 1;
    if (used > 0) line->insertSpacing(at++, 2 * gap);
    if (l) line->insertWidget(at++, l);
    line->insertWidget(at, w);
    used += need;
}

TextBox* FieldFlow::box(const QString& source) const {
    auto it = boxes.find(source);
    return it == boxes.end() ? nullptr : it->second;
}

}  // namespace tb::ui
