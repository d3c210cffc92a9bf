/*
 * Values quantities by drawing them from receipt layers that are sorted newest first. Each layer
 * carries two working quantities: one is drawn once for the stock at the start of the period, the
 * other first for the stock at its end and then for what the period consumed. The order of these
 * passes matters, because each draw lowers the layers that later draws see. The layers and lines
 * come from calcledg, which must have run on the same work table.
 */
#include "invreports/raw_fifo.h"

#include <algorithm>
#include <numeric>

#include "invreports/work_fields.h"
#include "rules/numbers.h"

namespace tb::invreports {

namespace {

const Decimal kZero{0, 3};

// The product of two 64-bit unit counts can need more than 64 bits, so it is formed in 128.
__extension__ typedef __int128 Wide;

// 10^n for n <= 18.
Wide power10(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

Decimal part(Decimal q, Decimal cost) {
    const Wide units = static_cast<Wide>(q.units) * cost.units;
    const int scale = q.scale + cost.scale;
    if (scale <= 3) return Decimal{static_cast<int64_t>(units * power10(3 - scale)), 3};
    const Wide d = power10(scale - 3);
    // Division truncates toward zero and the rest takes the sign of the product, hence one test
    // for each sign. 1.5 at 0.333 gives 4995 units of scale 4: whole 499, rest 5, rounded up to
    // 0.500; with -1.5 it becomes -0.500.
    Wide whole = units / d;
    const Wide rest = units % d;
    if (rest * 2 >= d) ++whole;
    if (rest * 2 <= -d) --whole;
    return Decimal{static_cast<int64_t>(whole), 3};
}

Decimal draw(Layers& layers, Work k, Decimal q) {
    Decimal value = kZero;
    // This return comes before settling, so negative layers wait for the first draw of more than
    // 0.
    if (q <= kZero) return value;
    const size_t slot = k == Work::Left ? 0 : 1;
    const size_t n = layers.list.size();
    auto take = [&](size_t i) {
        Decimal& w = layers.w(i, k);
        // A negative w also passes this test, and subtracting it raises q. Drawing 6 from layers
        // of 5 at 2.000, -2 at 2.500 and 4 at 3.000 gives 10 - 5 + 9 = 14.000 and leaves 1 in the
        // last layer.
        if (w <= q) {
            value = value + part(w, layers.list[i].cost);
            q = q - w;
            w = kZero;
        } else {
            value = value + part(q, layers.list[i].cost);
            w = w - q;
            q = kZero;
        }
    };
    size_t i = layers.next[slot];
    if (!layers.settled[slot]) {
        // The first draw meets every layer: negative ones give their value up here and
        // leave nothing below zero for the draws after it.
        for (size_t j = i; j < n; ++j) take(j);
        layers.settled[slot] = true;
    } else {
        // A layer is left behind only once it is empty; one that is partly used stays the starting
        // point of the next draw.
        while (i < n && q > kZero) {
            take(i);
            if (layers.w(i, k) == kZero) ++i;
        }
    }
    while (i < n && layers.w(i, k) == kZero) ++i;
    layers.next[slot] = i;
    return value;
}

void calcfifo(data::RecordStore& work, LedgerRun& run, const Say& say, Drawer drawer) {
    for (auto& [key, layers] : run.layers) {
        // left2 restarts from the full receipt, so its place and settled flag are reset with it.
        // left is used as calcledg set it, so a second call on the same run would find it already
        // drawn down.
        for (Layer& l : layers.list) l.left2 = l.qty;
        layers.next[1] = 0;
        layers.settled[1] = false;
    }
    const Columns c(work);
    const uint32_t n = work.count();
    auto layersOf = [&](std::string_view tag, std::string_view loc) -> Layers* {
        auto it = run.layers.find(layerKey(tag, loc));
        return it == run.layers.end() ? nullptr : &it->second;
    };
    // The beginning value, from what was received before the period.
    {
        Processing progress(say, n);
        for (uint32_t r = 1; r <= n; ++r) {
            const data::StoredRow row = work.read(r);
            if (!row.deleted) {
                Layers* l = layersOf(c.trimmed(work, row, c.tagnum), c.trimmed(work, row, c.loc));
                const Decimal v = l ? drawer(*l, Work::Left, c.number(work, row, c.qtyhand)) : kZero;
                work.write(r, {c.fifoval}, {data::Value::number(v)});
            }
            progress.done(r);
        }
        if (say) say({});
    }
    // The layers still on hand at the end are set aside, newest first.
    {
        Processing progress(say, n);
        for (uint32_t r = 1; r <= n; ++r) {
            const data::StoredRow row = work.read(r);
            // The drawn value is dropped; only the lowering of left2 counts. First in, first out
            // leaves the newest receipts in stock, so the last consumption must start just behind
            // them.
            if (!row.deleted)
                if (Layers* l =
                        layersOf(c.trimmed(work, row, c.tagnum), c.trimmed(work, row, c.loc)))
                    drawer(*l, Work::Left2, c.number(work, row, c.lastqty));
            progress.done(r);
        }
        if (say) say({});
    }
    // The period's consumptions, newest first, take the used-up parts newest first.
    std::vector<size_t> taking;
    std::vector<std::string> keys(run.lines.size());
    for (size_t i = 0; i < run.lines.size(); ++i) {
        const LedgerLine& l = run.lines[i];
        if (l.type == 'S' || (l.type == 'A' && l.qty < kZero)) {
            taking.push_back(i);
            keys[i] = lineKey(l.tagnum, l.loc, false);
        }
    }
    // Going backward in time matches the layers' order. With receipts of 10 at 1.00 and then 10 at
    // 2.00, and 5 left at the end, the latest usage of 8 takes 5 at 2.00 and 3 at 1.00, or 13.000;
    // the earlier usage of 7 gets 7.000.
    std::stable_sort(taking.begin(), taking.end(), [&](size_t a, size_t b) {
        if (const int k = keys[a].compare(keys[b]); k != 0) return k > 0;
        if (run.lines[a].date != run.lines[b].date) return run.lines[a].date > run.lines[b].date;
        return a > b;
    });
    Processing progress(say, run.lines.size());
    size_t done = 0;
    for (size_t i : taking) {
        LedgerLine& line = run.lines[i];
        Layers* l = layersOf(data::trimRight(line.tagnum), data::trimRight(line.loc));
        const bool usage = line.type == 'S';
        const Decimal q = usage ? line.qty : kZero - line.qty;
        const Decimal v = l ? drawer(*l, Work::Left2, q) : kZero;
        // A usage line keeps the total value, a negative adjustment the unit cost: 13.000 drawn
        // for 8 becomes 1.625.
        if (usage)
            line.fifoval = v;
        else
            line.cost = rules::divide(v, q, 3).value_or(kZero);
        progress.done(++done);
    }
    progress.done(run.lines.size());
    if (say) say({});
}

}  // namespace tb::invreports
