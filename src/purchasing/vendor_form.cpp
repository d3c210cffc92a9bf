/*
 * Lays out the vendor boxes from a table of rows and runs the form as a modal dialog. The boxes
 * are bound to the name cursor, so edits go to whichever vendor is current when namea() is called.
 * The form and namea() share one thing, the logical variable keepedit, through which the linked
 * edit buttons report how the dialog ended.
 */
#include "purchasing/vendor_form.h"

#include "purchasing/vendors.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::purchasing {

VendorForm::VendorForm(const ui::DataContext& ctx, QWidget* parent) : ui::RptForm(ctx, parent) {
    setObjectName(QStringLiteral("namea"));
    setWindowTitle(QStringLiteral("NAMEA"));
    Label1->setText(QStringLiteral("Edit Vendor Master File"));
    setModal(true);
    struct Row {
        const char* label;
        const char* field;
        int width;
        const char* mask;
    };
    // A row gives either a width in characters or a mask; with a mask the width is 0. An empty
    // label leaves a box without a caption, as for vendorno, which follows vend14c.
    static const Row rows[] = {
        {"Company:", "supnam", 40, ""},
        {"Vendor #:", "vend14c", 14, ""},
        {"", "vendorno", 0, "9999999"},
        {"Contact:", "contact", 40, ""},
        {"Ad1:", "ad1", 30, ""},
        {"Ad2:", "ad2", 30, ""},
        {"City:", "city", 30, ""},
        {"State:", "state", 2, ""},
        {"Zip:", "zip", 10, ""},
        {"Twp:", "unit", 3, ""},
        {"Phone 1:", "hphone", 0, "999-999-9999"},
        {"Phone 2:", "wphone", 0, "999-999-9999"},
        {"Cell Phone:", "phone", 0, "999-999-9999"},
        {"Fax:", "fax", 0, "999-999-9999"},
        {"E-Mail:", "email", 30, ""},
        {"Fed ID/SS#:", "fedid", 12, ""},
        {"Account:", "account", 50, ""},
        {"Emp #:", "emp", 0, "99,999"},
        {"", "emp14c", 14, ""},
        {"Job:", "job", 12, ""},
        {"Comments:", "comments", 30, ""},
        {"Selection Code:", "mcode", 1, ""},
        {"Compliance Date:", "compdate", 0, "99/99/9999"},
    };
    ui::FormBuilder fb(body, context());
    for (const Row& r : rows)
        fb.add(ui::FieldRow{.label = QString::fromLatin1(r.label),
                            .source = QStringLiteral("name.") + QString::fromLatin1(r.field),
                            .width = r.width,
                            .mask = QString::fromLatin1(r.mask)});
    acode = new ui::DropDown(body);
    acode->setObjectName(QStringLiteral("name.acode"));
    // The empty third value lets a vendor have neither Y nor N. The pickers that list active
    // vendors accept Y alone, so a blank hides the vendor there just as N does.
    acode->setValues({QStringLiteral("Y"), QStringLiteral("N"), QString()});
    acode->ctl->setContext(context());
    acode->ctl->setControlSource(QStringLiteral("name.acode"));
    fb.addWidget(QStringLiteral("Active?"), acode);
    popup1 = ui::dispatchers().find(kVendorPopup);
    addLinkedEditButtons(QStringLiteral("keepedit"));
}

bool namea(const ui::DataContext& ctx) {
    // Cleared before the dialog opens, so a true left by an earlier edit cannot be taken for this
    // one's result.
    if (ctx.vars) ctx.vars->setLogical("keepedit", false);
    if (ctx.session && ctx.session->isOpen("name")) ctx.session->select("name");
    {
        VendorForm dialog(ctx);
        dialog.refreshForm();
        dialog.exec();
    }
    // Read after the dialog has been destroyed. With no variables in the context the result is
    // false, however the dialog was closed.
    return ctx.vars && ctx.vars->logical("keepedit");
}

}  // namespace tb::purchasing
