// What the tests do with a picker once it shows: run a step on it from the event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "ui/picker.h"

namespace tbtest {

// Runs fn on the picker once it is showing; a failure when none shows.
inline void whenPicker(std::function<void(tb::ui::Picker&)> fn) {
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<tb::ui::Picker*>(w); p && p->isVisible()) {
                fn(*p);
                return;
            }
        ADD_FAILURE() << "no picker showing";
    });
}

}  // namespace tbtest
