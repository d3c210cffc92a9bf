/*
 * Thins the code table to one record per code, after a confirmation and under exclusive use. It
 * walks the code order and compares each record with the last one kept, so it relies on equal
 * codes being neighbours.
 */
#include "codes/fixsleg.h"

#include <string>

#include "data/paths.h"
#include "data/session.h"
#include "frame/app_context.h"
#include "ui/data_context.h"
#include "ui/prompter.h"

namespace tb::codes {

std::optional<int> removeSlegDuplicates(const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    // Any key but Y ends here with nullopt, before the table is looked for.
    if (p.waitKey(QStringLiteral("Press Y to Confirm")) != Qt::Key_Y) return std::nullopt;
    auto file = data::findNoCase(paths.dataFolder(), "sleg.dbf");
    if (!file) {
        p.waitKey(QStringLiteral("sleg File not found"));
        return std::nullopt;
    }
    data::Session own("fixsleg");
    data::Cursor* sleg = nullptr;
    try {
        sleg = &own.open("sleg", *file, xbase::OpenMode::Exclusive);
    } catch (const xbase::Error&) {
        // Open in a form or on another workstation: nothing is touched.
        p.waitKey(kSlegInUse);
        return std::nullopt;
    }
    int removed = 0;
    try {
        sleg->setOrder("slgnd");
        // Equal codes stand together in the tag, earliest stored first.
        std::optional<std::string> previous;
        for (bool more = sleg->goTop(); more; more = sleg->skip()) {
            const std::string code = sleg->text("legend");
            // For codes A, A, B, B, B the first A and the first B stay and the result is 3. Blank
            // codes equal each other too, so only the first of them stays.
            if (previous && data::compareText(code, *previous) == 0) {
                sleg->markDeleted();
                ++removed;
            } else {
                previous = code;
            }
        }
    } catch (const xbase::Error& e) {
        // Closed before the message, so the exclusive hold does not last while it waits for an
        // answer. Records marked up to then stay marked and are counted in the result.
        own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return removed;
    }
    own.closeAll();
    p.waitKey(QStringLiteral("DUPLICATES HAVE BEEN REMOVED FROM THE MUTCD FILE. PLEASE REINDEX"));
    return removed;
}

void fixsleg(frame::AppContext& app) { removeSlegDuplicates(app.paths); }

}  // namespace tb::codes
