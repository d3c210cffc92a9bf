#include "roads/dispatchers.h"

#include "roads/pickers.h"

namespace tb::roads {

std::vector<ui::PopupCase> roadCodePopupCases() {
    return {
        ui::PopupCase::name(QStringLiteral("rdmast.class"),
                            [](const QString& p) { getclass(p); }),
        ui::PopupCase::name(QStringLiteral("rdmast.type"), [](const QString& p) { gettype(p); }),
    };
}

const ui::Dispatcher& poproad() {
    static const ui::Dispatcher d(roadCodePopupCases());
    return d;
}

const ui::Dispatcher& poptown() {
    // The city's mail-route list comes with the sibling look-ups.
    static const ui::Dispatcher d;
    return d;
}

}  // namespace tb::roads
