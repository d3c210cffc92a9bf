/*
 * Keeps the latest status text for later reading and passes it to the sink when one is set.
 */
#include "ui/status.h"

namespace tb::ui {

namespace {
QString last;
std::function<void(const QString&)> sink;
}  // namespace

void showStatus(const QString& text) {
    last = text;
    if (sink) sink(text);
}

QString lastStatus() { return last; }

void setStatusSink(std::function<void(const QString&)> s) { sink = std::move(s); }

}  // namespace tb::ui
