// The maintenance reports from the Reports menu of a started program on the demo: one
// sign's jobs with their materials to the preset PDF, read back, and the maintenance
// labour report in Summary to the preview.
#include <QComboBox>
#include <QProcess>

#include "journey.h"
#include "ui/rptform.h"

namespace e2e {
namespace {

TEST_F(Journey, MaintenanceReportOfASignWithItsMaterialsToPdf) {
    QString preset;
    whenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), "Maintenance Report Selection");
        QApplication::setActiveWindow(m);
        for (const char* name : {"bsignid", "esignid"}) {
            auto* box = m->findChild<QLineEdit*>(name);
            ASSERT_NE(box, nullptr) << name;
            box->setFocus(Qt::MouseFocusReason);
            settle();
            box->selectAll();
            QTest::keyClicks(box, QString(19, u' ') + u'1');  // the ID as stored
        }
        choose(m, "prtmat", "Yes");
        choose(m, "rpt_type2", "Complete");
        preset = m->findChild<QLineEdit*>("pdffilename")->text();
        m->findChild<QPushButton*>("Command3")->click();  // Create File
        auto* form = qobject_cast<tb::ui::RptForm*>(m);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->out.ReportFileName, "maint2nm");  // complete, materials, no memo
        m->findChild<QPushButton*>("cmdexit")->click();
    });
    const Outcome o = run({"Reports", "Sign Maintenance Reports"});
    EXPECT_TRUE(o.dialogs.contains("Maintenance Report Selection")) << o.describe();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
    EXPECT_TRUE(preset.endsWith("pdffiles/SIGNMNT.pdf"));
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Sign Maintenance Report - Complete")) << page.toStdString();
    EXPECT_TRUE(page.contains("STRAIGHTEN SIGN")) << page.toStdString();
    EXPECT_TRUE(page.contains("POST-U-10")) << page.toStdString();   // its material line
    EXPECT_FALSE(page.contains("REPLACE SIGN")) << page.toStdString();  // sign 2's job
    EXPECT_FALSE(page.contains("STOP SIGN 30")) << page.toStdString();  // and its material
}

TEST_F(Journey, LabourReportInSummaryToPreview) {
    bool previewed = false;
    whenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), "Labor Report Selection");
        QApplication::setActiveWindow(m);
        choose(m, "rpt_type2", "Summary");
        choose(m, "rpt_srt2", "Sign Work");
        m->findChild<QPushButton*>("cmdscreen")->click();  // the preview opens over it
        m->findChild<QPushButton*>("cmdexit")->click();
    });
    whenModal([&previewed](QWidget* m) {
        previewed = true;
        m->close();
    });
    const Outcome o = run({"Reports", "Sign Maintenance-Labor Reports"});
    EXPECT_TRUE(o.dialogs.contains("Labor Report Selection")) << o.describe();
    EXPECT_TRUE(previewed) << o.describe();
    EXPECT_TRUE(o.messages().isEmpty()) << o.describe();
    for (const auto& e : fs::directory_iterator(dataFolder()))
        EXPECT_NE(e.path().filename().string()[0], '_') << e.path();
}

}  // namespace
}  // namespace e2e
