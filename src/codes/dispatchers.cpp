#include "codes/dispatchers.h"

#include "codes/pickers.h"

namespace tb::codes {

std::vector<ui::PopupCase> slegPopupCases() {
    using ui::PopupCase;
    auto pick = [](bool (*picker)(const QString&, const ui::DataContext&)) {
        return [picker](const QString& popfield) { picker(popfield, ui::programContext()); };
    };
    return {
        PopupCase::name(QStringLiteral("sleg.size"), pick(&getsize)),
        PopupCase::name(QStringLiteral("sleg.type"), pick(&getstype)),
        PopupCase::name(QStringLiteral("sleg.mattype"), pick(&getsmatt)),
        PopupCase::name(QStringLiteral("sleg.back_color"), pick(&getcolor)),
        PopupCase::name(QStringLiteral("sleg.leg_color"), pick(&getcolor)),
    };
}

const ui::Dispatcher& slegPopup() {
    static const ui::Dispatcher d(slegPopupCases());
    return d;
}

const ui::Dispatcher& noPopup() {
    static const ui::Dispatcher d;
    return d;
}

}  // namespace tb::codes
