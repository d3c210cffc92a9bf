// "Change MUTCD Code": renames a code in `sleg` and in every sign, or merges it into a code
// that exists, and copies the code's picture. The form `chgmutcd` and the work it runs.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "ui/rptform.h"

namespace tb::data {
class Paths;
}
namespace tb::frame {
struct AppContext;
}

namespace tb::codes {

inline const QString kBlankFromCode = QStringLiteral("Please Enter the FROM MUTCD Code");
inline const QString kSameCodes =
    QStringLiteral("The TO MUTCD Code must differ from the FROM MUTCD Code");

// Why a change is refused before anything is opened; empty when it may run. A blank From
// would rename every uncoded sign, and an equal To would delete the code's own record.
QString refuseCodeChange(const std::string& from, const std::string& to);

struct CodeChange {
    bool merged = false;  // the To code was in the file: the first From record went
    int codeRecords = 0;  // sleg records renamed or deleted
    int signsChanged = 0;
    std::vector<std::string> codeRecordsHeld;  // sleg records in use elsewhere
    std::vector<std::string> signsHeld;        // signs in use elsewhere: ID or record number
    std::vector<std::string> notOpened;        // tables that could not be opened
    bool pictureCopied = false;
};

// Runs the change with the wait messages of its steps, in a session of its own: the
// tables of open forms are not closed. Records held by another user keep their code and
// are listed.
CodeChange changeMutcdCode(const std::string& from, const std::string& to,
                           const data::Paths& paths);

// The closing message: the two codes at full width, then what could not be changed.
QString codeChangeMessage(const std::string& from, const std::string& to, const CodeChange& c);

class Chgmutcd : public ui::RptForm {
    Q_OBJECT
  public:
    explicit Chgmutcd(const ui::DataContext& ctx, QWidget* parent = nullptr);
    // The Continue button.
    void runChange();
};

void chgmutcd(frame::AppContext& app);

}  // namespace tb::codes
