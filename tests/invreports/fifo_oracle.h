// The FIFO draw walked as the valuation describes it: for every draw, every layer from the
// newest to the oldest goes through the rule, with nothing remembered between draws.
// Quadratic on a busy item; the tests and the benchmark hold the layered draw to it.
#pragma once

#include "invreports/raw_fifo.h"

namespace fifotest {

using tb::invreports::Decimal;

inline Decimal drawAsWritten(tb::invreports::Layers& layers, tb::invreports::Work k, Decimal q) {
    const Decimal zero{0, 3};
    Decimal value = zero;
    if (q <= zero) return value;
    for (size_t i = 0; i < layers.list.size(); ++i) {
        Decimal& w = layers.w(i, k);
        if (w <= q) {
            value = value + tb::invreports::part(w, layers.list[i].cost);
            q = q - w;
            w = zero;
        } else {
            value = value + tb::invreports::part(q, layers.list[i].cost);
            w = w - q;
            q = zero;
        }
    }
    return value;
}

}  // namespace fifotest
