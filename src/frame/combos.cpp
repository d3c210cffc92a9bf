/*
 * Fills the list from an open table and moves the session's selected table with the focus:
 * entering selects the list's table at its first row, leaving selects oh1 again. The constructor
 * and setRowSource() both end in requery().
 */
#include "frame/combos.h"

namespace tb::frame {

using ui::fromQ;

Township::Township(const ui::DataContext& ctx, QWidget* parent) : ui::DropDown(parent) {
    setEditable(false);
    ctl->setContext(ctx);
    ctl->setControlSource(QStringLiteral("oh1.unit"));
    sourceAlias = QStringLiteral("town");
    sourceColumns = {{QStringLiteral("unit"), 60}, {QStringLiteral("tname"), 200}};
    // Instances replace both with their own handling.
    ctl->gotFocus = [this] {
        data::Session* s = ctl->context().session;
        // The session may be missing or the table closed, and then gaining focus changes nothing.
        if (s && s->isOpen(fromQ(sourceAlias))) {
            s->select(fromQ(sourceAlias));
            s->cursor(fromQ(sourceAlias)).goTop();
        }
    };
    ctl->lostFocus = [this] {
        data::Session* s = ctl->context().session;
        if (s && s->isOpen("oh1")) s->select("oh1");
    };
    requery();
}

void Township::setRowSource(const QString& alias, std::vector<Column> columns) {
    sourceAlias = alias;
    sourceColumns = std::move(columns);
    requery();
}

void Township::requery() {
    data::Session* s = ctl->context().session;
    data::Cursor* c = s ? s->find(fromQ(sourceAlias)) : nullptr;
    // Without a session or the open table the list is emptied.
    if (!c) {
        setRowTexts({}, {}, 0);
        return;
    }
    setRows(*c, sourceColumns, 0);
    ctl->refresh();
}

}  // namespace tb::frame
