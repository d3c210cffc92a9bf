// The sign report from the Reports menu of a started program on the demo: a route range
// and the MUTCD code order, to the preview and to its preset PDF, read back.
#include <QComboBox>
#include <QProcess>

#include "journey.h"

namespace e2e {
namespace {

TEST_F(Journey, SignReportWithARangeAndAnOrderToPreviewAndPdf) {
    QString preset;
    bool previewed = false;
    whenModal([&](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), "Sign Master File Report Selection");
        QApplication::setActiveWindow(m);
        for (const char* name : {"routeb2", "routee2"}) {
            auto* box = m->findChild<QLineEdit*>(name);
            ASSERT_NE(box, nullptr) << name;
            box->setFocus(Qt::MouseFocusReason);
            settle();
            box->selectAll();
            QTest::keyClicks(box, "cr 12");  // capitals as one types
        }
        auto* order = m->findChild<QComboBox*>("rpt_srt2");
        ASSERT_NE(order, nullptr);
        order->setCurrentText("MUTCD Code");
        preset = m->findChild<QLineEdit*>("pdffilename")->text();
        m->findChild<QPushButton*>("cmdscreen")->click();  // the preview opens over it
        m->findChild<QPushButton*>("Command3")->click();   // Create File
        m->findChild<QPushButton*>("cmdexit")->click();
    });
    whenModal([&previewed](QWidget* m) {  // the preview window
        previewed = true;
        m->close();
    });
    const Outcome o = run({"Reports", "Sign Master File Reports"});
    EXPECT_TRUE(o.dialogs.contains("Sign Master File Report Selection")) << o.describe();
    EXPECT_TRUE(previewed) << o.describe();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
    EXPECT_TRUE(preset.endsWith("pdffiles/SIGNMAST.pdf"));
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains("Sign Master File - One Line Format")) << page.toStdString();
    const qsizetype stop = page.indexOf("STOP"), speed = page.indexOf("SPEED LIMIT");
    EXPECT_GE(stop, 0) << page.toStdString();
    EXPECT_GT(speed, stop) << page.toStdString();                // R1-1 before R2-1
    EXPECT_FALSE(page.contains("CURVE")) << page.toStdString();  // on TR 140
    // Nothing of the run is left in the data folder.
    for (const auto& e : fs::directory_iterator(dataFolder()))
        EXPECT_NE(e.path().filename().string()[0], '_') << e.path();
}

}  // namespace
}  // namespace e2e
