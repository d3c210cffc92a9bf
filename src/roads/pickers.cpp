#include "roads/pickers.h"

namespace tb::roads {

ui::PickerDescriptor getclassDescriptor() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdclass.dbf");
    d.alias = QStringLiteral("rdclass2");
    d.tag = QStringLiteral("class");
    d.caption = QStringLiteral("Select Road Class");
    d.title = QStringLiteral("Select Road Class");
    d.columns = {{QStringLiteral("class"), 160, QStringLiteral("Class")},
                 {QStringLiteral("desc"), 360, QStringLiteral("Description")}};
    d.stems = {{1, QStringLiteral("class")}};
    return d;
}

ui::PickerDescriptor gettypeDescriptor() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdtype.dbf");
    d.alias = QStringLiteral("rdtype2");
    d.tag = QStringLiteral("rdtype");
    d.caption = QStringLiteral("Select Road Surface Type");
    d.title = QStringLiteral("Select Road Surface Type ");
    d.columns = {{QStringLiteral("type"), 130, QStringLiteral("Surface Type")},
                 {QStringLiteral("desc"), 360, QStringLiteral("Description")}};
    d.stems = {{1, QStringLiteral("type")}};
    return d;
}

bool getclass(const QString& popfield, const ui::DataContext& ctx) {
    return ui::runPicker(getclassDescriptor(), popfield, ctx);
}

bool gettype(const QString& popfield, const ui::DataContext& ctx) {
    return ui::runPicker(gettypeDescriptor(), popfield, ctx);
}

}  // namespace tb::roads
