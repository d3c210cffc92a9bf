#include "report/paginator.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <unordered_map>

#include "report/format.h"
#include "report/report_parts.h"

namespace tb::report {
namespace {

constexpr double kEps = 0.01;

QPageSize::PageSizeId paperId(Paper p) {
    switch (p) {
        case Paper::Legal:
            return QPageSize::Legal;
        case Paper::A4:
            return QPageSize::A4;
        case Paper::Letter:
            break;
    }
    return QPageSize::Letter;
}

QString itemText(const CompiledItem& ci, const xbase::Row& row) {
    if (!ci.expr) return QString::fromStdString(ci.item->text);
    xbase::Value v = ci.expr->eval(row);
    return displayText(formatValue(v, ci.item->picture, ci.expr->decimals()));
}

// Lays text out in lines of `width` device units, broken at word boundaries (or, for a
// word longer than a line, between letters).
std::unique_ptr<QTextLayout> wrapped(const QString& text, const QFont& font, QPaintDevice* metrics,
                                     double width, Qt::Alignment align) {
    auto layout = std::make_unique<QTextLayout>(text, font, metrics);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setAlignment(align);
    layout->setTextOption(opt);
    double h = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, h));
        h += line.height();
    }
    layout->endLayout();
    return layout;
}

// The longest beginning of text that fits `width` device units and ends at a word (or, when
// the first word does not fit, at a letter).
QString cutToWidth(const QString& text, const QFontMetricsF& fm, double width) {
    auto fits = [&](qsizetype n) { return fm.horizontalAdvance(text.left(n)) <= width; };
    qsizetype best = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QChar(' ') || text[i - 1] == QChar(' ')) continue;
        if (!fits(i)) break;
        best = i;
    }
    if (best == 0) {
        qsizetype n = 0;
        while (n < text.size() && fits(n + 1)) ++n;
        // Never half of a surrogate pair.
        if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate()) --n;
        best = n;
    }
    return text.left(best).trimmed();
}

Qt::Alignment alignmentOf(Align a) {
    return a == Align::Right    ? Qt::AlignRight
           : a == Align::Center ? Qt::AlignHCenter
                                : Qt::AlignLeft;
}

// A band evaluated for one row: the texts, the line layouts of memos and of wrapped texts,
// and how far each item moved down because one above it grew.
struct Measured {
    double height = 0;
    std::vector<QString> texts;
    std::vector<std::unique_ptr<QTextLayout>> memos;  // memos and texts wider than their item
    std::vector<double> shift;
    std::vector<double> cuts;  // band positions where a page may break (line ends)
};

}  // namespace

struct Paginator::Impl {
    PageTarget& target;
    const Report::Parts& p;
    RunState& s;
    QPaintDevice* metrics;
    QPainter* painter = nullptr;  // null while a page is laid out but not drawn
    double k = 1;                 // device units per point
    double pageW = 612, pageH = 792;
    double y = 0;
    const xbase::Row* context = nullptr;
    bool started = false;
    double headTop = 0;  // where the page's rows begin, below its heading

    Impl(PageTarget& target, const Report::Parts& p, RunState& s)
        : target(target), p(p), s(s), metrics(&target.metrics()) {}

    // Each text item's font as measured on the target, made once per run, with the
    // advances of the Latin-1 characters as they are first needed.
    struct FontWidths {
        QFontMetricsF fm;
        std::array<double, 256> advance;
    };
    std::unordered_map<const CompiledItem*, FontWidths> fonts;
    FontWidths& fontOf(const CompiledItem& ci) {
        auto it = fonts.find(&ci);
        if (it == fonts.end()) {
            it = fonts.emplace(&ci, FontWidths{QFontMetricsF(ci.font, metrics), {}}).first;
            it->second.advance.fill(-1);
        }
        return it->second;
    }
    // Whether text fits `width` device units. Most texts are far narrower than their
    // column: the sum of their characters' advances, with a margin for kerning, says so
    // without setting the text.
    bool fits(FontWidths& f, const QString& text, double width) {
        double sum = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u > 255) {
                sum = -1;
                break;
            }
            double& a = f.advance[u];
            if (a < 0) a = f.fm.horizontalAdvance(c);
            sum += a;
        }
        if (sum >= 0 && sum * 1.02 + 1 <= width) return true;
        return f.fm.horizontalAdvance(text) <= width;
    }

    double contentBottom() const {
        double f = p.pageFooter.present() ? p.pageFooter.band->height : 0;
        return pageH - p.layout.page.bottom - f;
    }

    // The width an item's text is set in, in points: its own, or up to the right margin.
    double itemWidth(const Item& it) const {
        return it.w > 0 ? it.w : pageW - p.layout.page.right - p.layout.page.left - it.x;
    }

    Measured measure(const CompiledBand& b, const xbase::Row& row) {
        Measured m;
        const size_t n = b.items.size();
        m.texts.resize(n);
        m.memos.resize(n);
        m.shift.assign(n, 0);
        std::vector<double> grow(n, 0), own(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const CompiledItem& ci = b.items[i];
            const Item& it = *ci.item;
            own[i] = it.h;
            ItemType t = it.type;
            if (t == ItemType::Text || t == ItemType::Field || t == ItemType::Memo ||
                t == ItemType::Image)
                m.texts[i] = itemText(ci, row);
            if (t == ItemType::Text || t == ItemType::Field) {
                const QString text = m.texts[i].trimmed();
                FontWidths& font = fontOf(ci);
                const QFontMetricsF& fm = font.fm;
                const double width = itemWidth(it) * k;
                m.texts[i] = text;
                if (fits(font, text, width)) continue;
                if (it.overflow == Overflow::Cut) {
                    m.texts[i] = cutToWidth(text, fm, width);
                    continue;
                }
                auto layout = wrapped(text, ci.font, metrics, width, alignmentOf(it.align));
                const double h = layout->boundingRect().height();
                if (own[i] <= 0) own[i] = fm.height() / k;
                grow[i] = std::max(0.0, h / k - own[i]);
                m.memos[i] = std::move(layout);
                continue;
            }
            if (t != ItemType::Memo) continue;
            QString text = m.texts[i];
            text.remove(QChar('\r'));
            text.replace(QChar('\n'), QChar::LineSeparator);
            auto layout = wrapped(text, ci.font, metrics, std::max(1.0, it.w) * k, Qt::AlignLeft);
            const double h = layout->lineCount() > 0 ? layout->boundingRect().height() : 0;
            grow[i] = std::max(0.0, h / k - it.h);
            m.memos[i] = std::move(layout);
        }
        // An item moves down as far as what grew above it reaches: top to bottom, so that
        // a text moved down by one above it pushes on what stands below it by both.
        std::vector<size_t> byTop(n);
        for (size_t i = 0; i < n; ++i) byTop[i] = i;
        std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t c) {
            return b.items[a].item->y < b.items[c].item->y;
        });
        double maxGrow = 0;
        for (size_t i : byTop) {
            const Item& it = *b.items[i].item;
            for (size_t j : byTop) {
                const Item& above = *b.items[j].item;
                if (above.y >= it.y) break;
                if (m.memos[j] && it.y >= above.y + own[j] - kEps)
                    m.shift[i] = std::max(m.shift[i], m.shift[j] + grow[j]);
            }
            maxGrow = std::max(maxGrow, grow[i] + m.shift[i]);
        }
        // A picture that is there (a path that names a file) lengthens its band to hold
        // it; the band stays as it is without one.
        for (size_t i = 0; i < n; ++i) {
            const Item& it = *b.items[i].item;
            if (it.type != ItemType::Image || it.expr.empty()) continue;
            const QString file = m.texts[i].trimmed();
            if (file.isEmpty() || !QFileInfo(file).isFile()) continue;
            maxGrow = std::max(maxGrow, it.y + m.shift[i] + it.h - b.band->height);
        }
        m.height = b.band->height + maxGrow;
        if (!b.stretches) return m;
        // A page may break after a line of a memo or a wrapped text, where it splits no
        // other such line.
        std::vector<std::pair<double, double>> lines;
        for (size_t i = 0; i < n; ++i) {
            if (!m.memos[i]) continue;
            double top = b.items[i].item->y + m.shift[i];
            for (int l = 0; l < m.memos[i]->lineCount(); ++l) {
                QTextLine line = m.memos[i]->lineAt(l);
                lines.emplace_back(top + line.y() / k, top + (line.y() + line.height()) / k);
            }
        }
        for (const auto& [top, end] : lines) {
            bool splits = std::any_of(lines.begin(), lines.end(), [end = end](const auto& o) {
                return o.first < end - kEps && o.second > end + kEps;
            });
            if (!splits) m.cuts.push_back(end);
        }
        std::sort(m.cuts.begin(), m.cuts.end());
        return m;
    }

    // Paints the part of a band between band positions [from, to) with `from` at pageY.
    void draw(const CompiledBand& b, const Measured& m, double pageY, double from, double to) {
        if (!painter) return;
        const double left = p.layout.page.left;
        for (size_t i = 0; i < b.items.size(); ++i) {
            const CompiledItem& ci = b.items[i];
            const Item& it = *ci.item;
            double top = it.y + m.shift[i];
            double dy = pageY - from;
            if (m.memos[i]) {
                painter->setFont(ci.font);
                QTextLayout& layout = *m.memos[i];
                for (int l = 0; l < layout.lineCount(); ++l) {
                    QTextLine line = layout.lineAt(l);
                    double ly = top + line.y() / k;
                    if (ly < from - kEps || ly + line.height() / k > to + kEps) continue;
                    line.draw(painter, QPointF((left + it.x) * k, (top + dy) * k));
                }
                continue;
            }
            if (top < from - kEps || top >= to - kEps) continue;
            QRectF r((left + it.x) * k, (top + dy) * k, it.w * k, it.h * k);
            switch (it.type) {
                case ItemType::Text:
                case ItemType::Field: {
                    painter->setFont(ci.font);
                    if (r.width() <= 0) r.setWidth((pageW - p.layout.page.right - left - it.x) * k);
                    if (r.height() <= 0) r.setHeight(QFontMetricsF(ci.font, metrics).height());
                    // The text fits its width (measure wrapped or cut what did not); a
                    // line taller than the item is not cut off below.
                    painter->drawText(r,
                                      int(alignmentOf(it.align)) | Qt::AlignTop |
                                          Qt::TextSingleLine | Qt::TextDontClip,
                                      m.texts[i]);
                    break;
                }
                case ItemType::Line:
                    painter->setPen(QPen(Qt::black, it.pen * k));
                    painter->drawLine(r.topLeft(), r.bottomRight());
                    break;
                case ItemType::Box:
                    painter->setPen(QPen(Qt::black, it.pen * k));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(r);
                    break;
                case ItemType::Image: {
                    QString file =
                        it.expr.empty()
                            ? QString::fromStdString((p.layout.folder / it.path).string())
                            : m.texts[i].trimmed();
                    QImage img;
                    if (file.isEmpty() || !img.load(file)) break;
                    QSizeF fit = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    painter->drawImage(QRectF(r.topLeft(), fit), img);
                    break;
                }
                case ItemType::Memo:
                    break;
            }
        }
    }

    void drawWhole(const CompiledBand& b, const xbase::Row& row, double pageY) {
        Measured m = measure(b, row);
        draw(b, m, pageY, 0, m.height + 1);
    }

    void pageFooter() {
        if (p.pageFooter.present())
            drawWhole(p.pageFooter, *context,
                      pageH - p.layout.page.bottom - p.pageFooter.band->height);
    }

    void newPage() {
        if (started) {
            pageFooter();
            target.endPage();
        }
        started = true;
        ++s.pageNo;
        painter = target.startPage(s.pageNo);
        y = p.layout.page.top;
        // The heading of every page: owner, date and page, the report's title, the
        // column headings.
        for (const CompiledBand* b : {&p.pageHeading, &p.title, &p.pageHeader}) {
            if (!b->present()) continue;
            Measured m = measure(*b, *context);
            draw(*b, m, y, 0, m.height + 1);
            y += m.height;
        }
        headTop = y;
    }

    bool pageEmpty() const { return y <= headTop + kEps; }

    void place(const CompiledBand& b, const xbase::Row& row) {
        context = &row;
        Measured m = measure(b, row);
        double from = 0;
        while (m.height - from > contentBottom() - y + kEps) {
            double avail = contentBottom() - y;
            if (avail <= kEps && pageEmpty()) break;  // headers fill the page: run over
            if (!b.stretches) {
                if (pageEmpty()) break;  // taller than a page: let it run over
                newPage();
                continue;
            }
            // Break after the last memo line that still fits.
            double cut = -1;
            for (double c : m.cuts)
                if (c > from + kEps && c <= from + avail + kEps) cut = c;
            if (cut < 0) {
                if (pageEmpty()) {
                    cut = from + avail;
                } else {
                    newPage();
                    continue;
                }
            }
            draw(b, m, y, from, cut);
            from = cut;
            newPage();
        }
        draw(b, m, y, from, m.height + 1);
        y += m.height - from;
    }
};

DeviceTarget::DeviceTarget(QPagedPaintDevice& device, const PageSetup& page) : device(device) {
    // The layout places everything itself: no margins of the device's own.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageLayout(
        QPageLayout(QPageSize(paperId(page.paper)),
                    page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

DeviceTarget::~DeviceTarget() {
    if (painter && painter->isActive()) painter->end();
}

QPaintDevice& DeviceTarget::metrics() { return device; }

QPainter* DeviceTarget::startPage(int pageNo) {
    if (!painter) {
        painter = std::make_unique<QPainter>();
        if (!painter->begin(&device)) throw xbase::Error("cannot paint the report's pages");
    } else if (pageNo > 1) {
        device.newPage();
    }
    return painter.get();
}

void DeviceTarget::finish() {
    if (painter && painter->isActive()) painter->end();
}

QStringList fitLines(const QString& text, const QFont& font, double width, Overflow overflow,
                     QPaintDevice& metrics) {
    const double k = metrics.logicalDpiY() / 72.0;
    const QString t = text.trimmed();
    const QFontMetricsF fm(font, &metrics);
    if (fm.horizontalAdvance(t) <= width * k) return {t};
    if (overflow == Overflow::Cut) return {cutToWidth(t, fm, width * k)};
    auto layout = wrapped(t, font, &metrics, width * k, Qt::AlignLeft);
    QStringList lines;
    for (int l = 0; l < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        lines << t.mid(line.textStart(), line.textLength()).trimmed();
    }
    return lines;
}

QPainter* OnePageTarget::startPage(int pageNo) {
    if (pageNo > wanted) throw PastPage{};
    return pageNo == wanted ? &painter : nullptr;
}

Paginator::Paginator(PageTarget& target, const Report::Parts& parts, RunState& state)
    : d(std::make_unique<Impl>(target, parts, state)) {
    const PageSetup& ps = parts.layout.page;
    QSizeF size = QPageSize(paperId(ps.paper)).size(QPageSize::Point);
    if (ps.landscape) size.transpose();
    d->pageW = size.width();
    d->pageH = size.height();
    d->k = d->metrics->logicalDpiY() / 72.0;
}

Paginator::~Paginator() = default;

void Paginator::begin(const xbase::Row& row) {
    d->context = &row;
    d->newPage();
}

void Paginator::place(const CompiledBand& band, const xbase::Row& row) { d->place(band, row); }

void Paginator::finish(const xbase::Row& row) {
    d->context = &row;
    d->pageFooter();
    d->target.endPage();
    d->target.finish();
}

int Paginator::pages() const { return d->s.pageNo; }

}  // namespace tb::report
