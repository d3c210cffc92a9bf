// The status-bar line: fields and menu items show their texts here.
#pragma once

#include <QString>
#include <functional>

namespace tb::ui {

void showStatus(const QString& text);
// The text last shown (also when no main window exists, as in tests).
QString lastStatus();
// Where texts go; the main window installs itself.
void setStatusSink(std::function<void(const QString&)> sink);

}  // namespace tb::ui
