// Every report of the Reports bar, written to its preset PDF from the demo with the form's
// defaults: its first page is headed by the owner's name, the report's title, the run date
// and "Page 1 of n".
#include <QRegularExpression>

#include "journey.h"
#include "support/command_output.h"
#include "ui/rptform.h"

namespace e2e {
namespace {

struct Heading {
    QStringList path;
    QString title;
};

TEST_F(Journey, EveryReportPageIsHeadedByOwnerTitleDateAndPageOf) {
    const std::vector<Heading> reports = {
        {{"Reports", "Sign Master File Reports"}, "Sign Master File - One Line Format"},
        {{"Reports", "Sign Maintenance Reports"}, "Sign Maintenance Report"},
        {{"Reports", "Sign Maintenance-Labor Reports"}, "Sign Maintenance Labor Report"},
        {{"Reports", "Sign Inspection Reports"}, "Sign Inspection Report"},
        {{"Reports", "Sign Inspections-Labor Reports"}, "Sign Inspection Labor Report"},
        {{"Reports", "Inventory Usage Reports"}, "Inventory Usage Report"},
        {{"Reports", "Sign MUTCD Code Listing"}, "MUTCD"},
        {{"Reports", "Employee Rates File Listing"}, "Employee"},
        {{"Reports", "Crew Listing"}, "Crew"},
        {{"Reports", "Township Master File Listing"}, "Township Master File Listing"},
        {{"Reports", "Road Master File Reports"}, "Road Master File"},
        {{"Reports", "Road Class Table File Listing"}, "Road Class"},
        {{"Reports", "Road Surface Type Table File Listing"}, "Surface Type"},
        {{"Reports", "Inventory Master File Reports"}, "Inventory Master File - Complete Report"},
        {{"Reports", "Table Files", "Sign Work Table File Listing"}, "Sign Work"},
        {{"Reports", "Sign Picture File Listing"}, "Sign Picture File Listing"},
    };
    const QString owner = QString::fromStdString(program->variables().text("cfcompany")).trimmed();
    ASSERT_FALSE(owner.isEmpty());
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    for (const Heading& r : reports) {
        SCOPED_TRACE(r.path.join(" > ").toStdString());
        QString preset;
        whenPdfToPreset(preset);
        const Outcome o = run(r.path);
        ASSERT_FALSE(preset.isEmpty()) << o.describe();
        ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
        // "File Created" is said first; the viewer comes after it.
        ASSERT_FALSE(o.messages().isEmpty()) << o.describe();
        EXPECT_EQ(o.messages().front(), tb::ui::kFileCreated + '\n' + preset) << o.describe();
        const QString page =
            QString::fromStdString(tbtest::pdfText(preset.toStdString(), 1)).simplified();
        EXPECT_TRUE(page.contains(owner)) << page.toStdString();
        EXPECT_TRUE(page.contains(today)) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Page 1 of [1-9][0-9]*"))))
            << page.toStdString();
        EXPECT_TRUE(page.contains(r.title)) << page.toStdString();
        // The heading comes first: the owner before the title before anything else.
        EXPECT_LT(page.indexOf(owner), page.indexOf(r.title)) << page.toStdString();
        fs::remove(preset.toStdString());
    }
}

}  // namespace
}  // namespace e2e
