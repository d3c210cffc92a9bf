// The maintenance and inspection reports, twins over the form's own `sign` table:
// `selmaint` (form object SIGNMNT, Reports > Sign Maintenance Reports) over `maint2` with
// each job's material lines from `rsal`, and `selinsp2` (SIGNINSP, Reports > Sign
// Inspection Reports) over `insp2`. The signs are filtered in the order of one of their
// tags, the jobs collected once and grouped by sign; the layout runs over the signs, each
// stepping through its passing jobs, a sign without one printing nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "signreports/sign_jobs.h"
#include "ui/report_selection.h"

namespace tb::signreports {

// One of the twins as a table.
struct JobReport {
    QString formName, caption;
    std::string jobAlias;  // "maint2", "insp2"
    std::string dateTag;   // the job table's date tag: "mntdate", "insdate"
    std::vector<ui::SelectionRange> signRanges, jobRanges;
    std::vector<ui::SelectionList> jobLists;
    bool materials = false;  // the job's material lines from rsal by maint_id
};

const JobReport& selmaintReport();
const JobReport& selinsp2Report();

const QStringList& jobReportOrders();  // "Road Name" ... "Sign ID"
// The sign tag of an order ("Road Name": roadname); sign_id for any other text.
std::string jobReportTag(const QString& order);

// The layout of a type, order and options; a type other than "Complete" counts as "One
// Line Format", an order other than the first three as "Sign Number".
QString selmaintLayout(const QString& type, const QString& order, bool memo, bool materials);
QString selinsp2Layout(const QString& type, const QString& order, bool memo);

ui::ReportSelection jobReportScreen(const JobReport& report);
ui::ReportSelection selmaintScreen();  // jobReportScreen(selmaintReport())
ui::ReportSelection selinsp2Screen();

}  // namespace tb::signreports
