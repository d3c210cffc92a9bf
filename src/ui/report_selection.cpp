#include "ui/report_selection.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "report/cursor_source.h"

namespace tb::ui {

data::Value rangeDefault(const SelectionRange& r, bool to) {
    if (!r.mask.isEmpty()) return data::Value::number(to ? r.highest : r.lowest);
    if (r.width == 0) return data::Value::date(to ? r.farDate : data::Date{});
    return data::Value::text(std::string(size_t(r.width), to ? 'Z' : ' '));
}

bool inShorterRange(std::string_view value, std::string_view from, std::string_view to) {
    const std::string v = data::upper(value);
    return data::compareText(v, data::upper(from), data::TextCompare::Shorter) >= 0 &&
           data::compareText(v, data::upper(to), data::TextCompare::Shorter) <= 0;
}

data::Selection rangeSelection(const std::vector<SelectionRange>& ranges,
                               const data::Variables& vars) {
    data::Selection sel;
    for (const SelectionRange& r : ranges) {
        auto bound = [&](const QString& name, bool to) {
            const std::string n = fromQ(name);
            return vars.exists(n) ? vars.get(n) : rangeDefault(r, to);
        };
        const data::Value from = bound(r.from, false), to = bound(r.to, true);
        const std::string field = r.field;
        if (r.width == 0) {
            const data::Date lo = from.asDate(), hi = to.asDate();
            sel.where([field, lo, hi](const data::Cursor& c) {
                const data::Date d = c.date(field);
                return lo <= d && d <= hi;
            });
        } else {
            const std::string lo = data::padRight(from.asText(), size_t(r.width));
            const std::string hi = data::padRight(to.asText(), size_t(r.width));
            sel.where([field, lo, hi](const data::Cursor& c) {
                return inShorterRange(c.text(field), lo, hi);
            });
        }
    }
    return sel;
}

std::shared_ptr<data::MemoryStore> selectInRanges(data::Cursor& source,
                                                  const std::vector<SelectionRange>& ranges,
                                                  const data::Variables& vars,
                                                  std::vector<data::SortKey> order) {
    data::SelectSpec query;
    query.source = &source;
    query.where = rangeSelection(ranges, vars);
    query.orderBy = std::move(order);
    return data::selectRows(query, "mycursor");
}

ReportSelectionForm::ReportSelectionForm(ReportSelection selection, const DataContext& ctx,
                                         QWidget* parent)
    : RptForm(DataContext{&session, ctx.vars, ctx.paths}, parent),
      session(fromQ(selection.formName.toLower())),
      sel(std::move(selection)) {
    const DataContext& own = context();
    setObjectName(sel.formName);
    setWindowTitle(sel.caption);
    Label1->setText(sel.caption);
    for (const SelectionRange& r : sel.ranges) {
        declareRange(r.from, rangeDefault(r, false));
        declareRange(r.to, rangeDefault(r, true));
    }
    for (const SelectionChoice& c : sel.choices)
        declareRange(c.name, data::Value::text(fromQ(c.initial)));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("From"), body), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 0, 2);
    int row = 1;
    for (const SelectionRange& r : sel.ranges) {
        grid->addWidget(new QLabel(r.label, body), row, 0);
        grid->addWidget(rangeBox(body, own, r.from, r.width == 0, r.status), row, 1);
        grid->addWidget(rangeBox(body, own, r.to, r.width == 0, r.status), row, 2);
        ++row;
    }
    for (const SelectionChoice& c : sel.choices) {
        grid->addWidget(new QLabel(c.label, body), row, 0);
        grid->addWidget(choiceList(body, own, c.name, c.values), row++, 1, 1, 2);
    }

    addReportButtons(sel.formName, sel.xls);
    if (QPushButton* b = button(QStringLiteral("cmdpdfname")))
        b->setObjectName(QStringLiteral("cmdGetDir"));
    cmdoptsClick = [this] { dispatch(); };
    popup1 = sel.popup;
    textBoxCheck = true;
    tables = sel.tables;
    for (FormTable& t : tables) t.buffering = data::Buffering::None;
    opened = !tables.empty() && openTables();
    refreshForm();
}

ReportSelectionForm::~ReportSelectionForm() {
    closeTables();
    session.closeAll();
}

void ReportSelectionForm::dispatch() {
    if (!opened || out.prtwhere == "Exit" || !context().vars) return;
    for (FieldController* f : findChildren<FieldController*>()) f->commit();
    const data::Variables& v = *context().vars;
    data::Cursor& source = session.cursor(fromQ(tables.front().alias));
    // Each run replaces the previous result set.
    session.close("mycursor");
    data::Cursor& my = session.open(
        "mycursor", selectInRanges(source, sel.ranges, v,
                                   sel.order ? sel.order(v) : std::vector<data::SortKey>{}));
    if (sel.link) sel.link(session, my);
    my.goTop();
    session.select("mycursor");
    frx2xls1().rdata = "Mycursor";
    const QString layout = sel.layout ? sel.layout(v) : QString();
    out.ReportFileName = fromQ(layout);
    report::CursorSource rows(my);
    output(layout, rows, layoutFolder);
}

TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const QString& name, bool date,
                  const QString& status) {
    auto* box = new TextBox(parent);
    box->setObjectName(name);
    box->ctl->setContext(ctx);
    box->ctl->setControlSource(name);
    if (!date) box->ctl->setFormat(InputFormat({}, QStringLiteral("!")));
    box->ctl->statusText = status;
    box->ctl->rightClickF10 = !status.isEmpty();
    return box;
}

TextBox* rangeBox(QWidget* parent, const DataContext& ctx, const SelectionRange& r, bool to) {
    const QString& status = to && !r.toStatus.isEmpty() ? r.toStatus : r.status;
    TextBox* box = rangeBox(parent, ctx, to ? r.to : r.from, r.width == 0, status);
    if (!r.mask.isEmpty()) box->ctl->setFormat(InputFormat(r.mask));
    if (r.asTyped) box->ctl->setFormat(InputFormat());
    return box;
}

int addRangeRows(QGridLayout* grid, QWidget* parent, const DataContext& ctx,
                 const std::vector<SelectionRange>& ranges, int row) {
    for (const SelectionRange& r : ranges) {
        grid->addWidget(new QLabel(r.label, parent), row, 0);
        grid->addWidget(rangeBox(parent, ctx, r, false), row, 1);
        grid->addWidget(rangeBox(parent, ctx, r, true), row, 2);
        ++row;
    }
    return row;
}

DropDown* choiceList(QWidget* parent, const DataContext& ctx, const QString& name,
                     const QStringList& values) {
    auto* d = new DropDown(parent);
    d->setObjectName(name);
    d->setEditable(false);
    d->setValues(values);
    d->ctl->setContext(ctx);
    d->ctl->setControlSource(name);
    return d;
}

}  // namespace tb::ui
