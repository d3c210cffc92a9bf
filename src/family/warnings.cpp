/*
 * Routes the warnings through one routine and one table that holds their texts. Each warning
 * function takes its message from the table by position, and the table's rows point back at the
 * same functions, so a caller can start from a function or walk the rows and call run.
 */
#include "family/warnings.h"

#include <QString>

#include "frame/helpers.h"
#include "ui/prompter.h"

namespace tb::family {

namespace {

void warn(const char* message) {
    // Without the sound file the bell rings its default sound; the box shows all the same.
    frame::bell().setSound("urgent.wav");
    frame::bell().ring();
    ui::prompter().message(QString::fromLatin1(message), ui::Buttons::Ok, ui::Icon::None,
                           QStringLiteral("W A R N I N G"));
    frame::bell().setSound("");
}

}  // namespace

// The number is the row's position in notFoundWarnings(), so warnopcd reads row 0 and warnemp row
// 7. Inserting or reordering rows there means renumbering here, or a warning shows another's text.
void warnopcd() { warn(notFoundWarnings()[0].message); }
void warneqp() { warn(notFoundWarnings()[1].message); }
void warnmat() { warn(notFoundWarnings()[2].message); }
void warndept() { warn(notFoundWarnings()[3].message); }
void warnvend() { warn(notFoundWarnings()[4].message); }
void warndate() { warn(notFoundWarnings()[5].message); }
void warnpayt() { warn(notFoundWarnings()[6].message); }
void warnemp() { warn(notFoundWarnings()[7].message); }

const std::vector<NotFoundWarning>& notFoundWarnings() {
    static const std::vector<NotFoundWarning> rows = {
        {"warnopcd", "Work Code Not Found in Work Code Table File", &warnopcd},
        {"warneqp", "Equipment Not Found in Cost Table or Vehicle Master File", &warneqp},
        {"warnmat", "Material Not Found in Cost Table or KVT Master File", &warnmat},
        {"warndept", "Department Not Found in Department File", &warndept},
        {"warnvend", "Vendor Not Found in Vendor File", &warnvend},
        {"warndate", "Date is not within pay period", &warndate},
        {"warnpayt", "Pay Type Not Found in Pay Types File", &warnpayt},
        {"warnemp", "Employee Not Found in Employee File", &warnemp},
    };
    return rows;
}

}  // namespace tb::family
