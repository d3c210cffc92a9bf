// The sign-file utilities of the Maintenance menu: right and left justify the sign
// numbers (`fixsign`, `leftsign`), number the signs without a number (`asssigno`), remove
// the later records of a duplicated sign ID (`fixsign2`), refresh signs and sign items from
// their MUTCD codes (`fixsign3`) and delete every sign of one code (`delsigns`). The bulk
// ones hold their tables exclusively in a session of their own and change nothing when
// another workstation or an open form has one open.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "frame/menu_targets.h"
#include "ui/rptform.h"

namespace tb::data {
class Paths;
}

namespace tb::signs {

inline const QString kReindexPlease = QStringLiteral("PLEASE REINDEX YOUR DATA FILES");
inline const QString kSignFileInUse = QStringLiteral(
    "Sign Master File in Use-Close all data forms and try again. "
    "Nothing was changed.");

// fixsign and leftsign: asks, then rewrites every sign number that is not in place. The
// numbers changed; nullopt when nothing ran (declined, missing, in use).
std::optional<int> rightJustifySignNumbers(const data::Paths& paths);
std::optional<int> leftJustifySignNumbers(const data::Paths& paths);

// fixsign2: asks for Y, then deletes, in sign ID order, each record whose sign ID is not
// blank and equals the one before (the first entered stays). The records deleted.
std::optional<int> removeDuplicateSigns(const data::Paths& paths);

struct CodeRefresh {
    int items = 0;  // sign items of the inventory changed
    int signs = 0;  // signs changed
};
// fixsign3: asks for Y, then gives the sign items of `raw` and every sign the data of
// their MUTCD code in `sleg`.
std::optional<CodeRefresh> refreshFromCodes(const data::Paths& paths);

// asssigno: the next sign number for every sign without one, in record order (the signs
// held by another user keep theirs blank and are listed). nullopt when the sign file could
// not be opened.
struct Numbering {
    int numbered = 0;
    std::vector<std::string> held;
    bool counterFailed = false;
};
std::optional<Numbering> assignSignNumbers(const data::Paths& paths);

class Asssigno : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Asssigno(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // "Assign Sign Numbers".
    void assign();
};

inline const QString kBlankCode = QStringLiteral("Please Enter the MUTCD Code to delete");
inline const QString kNoSignFile =
    QStringLiteral("Sign File Not Found. No sign records were deleted.");
inline const QString kSignFileInUseNoDelete = QStringLiteral(
    "Sign Master File in Use-Close all data forms and try again. "
    "No sign records were deleted.");

// delsigns: every sign (history copies too) whose code is code, after the question with
// the count and the records of other tables that still name them; the table is packed.
// The number deleted; nullopt when nothing was done.
std::optional<int> deleteSignsOfCode(const std::string& code, const data::Paths& paths);
// The closing message: the count in 6 and the code in its 12 characters.
QString deletedMessage(int count, const std::string& code);

class Delsigns : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Delsigns(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // "Continue".
    void runDelete();
};

std::vector<frame::MenuTarget> utilityMenuTargets();

}  // namespace tb::signs
