// Report forms and utility dialogs are modeless: from the menus, the sign report stays open
// while an entry form and a second report open beside it; each keeps its own values, and the
// sign report still writes its PDF after the other has closed. Two utilities whose boxes
// share a name keep their own values too.
#include <QComboBox>
#include <QPointer>
#include <QProcess>

#include "journey.h"
#include "ui/rptform.h"

namespace e2e {
namespace {

class ReportForms : public Journey {
  public:
    // Runs the bar and returns the report form it left open.
    tb::ui::RptForm* openReport(const QStringList& path) {
        const QWidgetList before = QApplication::topLevelWidgets();
        QAction* a = bar(path);
        if (!a) return nullptr;
        a->trigger();
        settle();
        for (QDialog* d : modelessSince(before))
            if (auto* f = qobject_cast<tb::ui::RptForm*>(d)) return f;
        return nullptr;
    }
    static tb::data::Variables& vars(tb::ui::RptForm* f) { return *f->context().vars; }
    void typeInto(tb::ui::RptForm* f, const char* box, const char* text) {
        auto* b = f->findChild<QLineEdit*>(box);
        ASSERT_NE(b, nullptr) << box;
        QApplication::setActiveWindow(f);
        b->setFocus(Qt::MouseFocusReason);
        settle();
        QTest::keyClicks(b, text);
        f->findChild<QPushButton*>("cmdexit")->setFocus(Qt::TabFocusReason);  // leaves the box
        settle();
    }
};

TEST_F(ReportForms, TwoUtilitiesWithTheSameBoxNameKeepTheirOwnValues) {
    QPointer<tb::ui::RptForm> change = openReport({"Maintenance", "Change MUTCD Code"});
    ASSERT_TRUE(change);
    QPointer<tb::ui::RptForm> remove =
        openReport({"Maintenance", "Delete Sign Master File Records"});
    ASSERT_TRUE(remove);
    typeInto(change, "bmutcd", "r1-1");
    typeInto(remove, "bmutcd", "w1-1");
    EXPECT_EQ(tb::data::trimRight(vars(change).text("bmutcd")), "R1-1");
    EXPECT_EQ(tb::data::trimRight(vars(remove).text("bmutcd")), "W1-1");
    remove->findChild<QPushButton*>("cmdexit")->click();
    settle();
    EXPECT_FALSE(remove);
    ASSERT_TRUE(change);
    EXPECT_EQ(tb::data::trimRight(vars(change).text("bmutcd")), "R1-1");
    change->refreshForm();
    EXPECT_EQ(change->findChild<QLineEdit*>("bmutcd")->text().trimmed(), "R1-1");
    change->findChild<QPushButton*>("cmdexit")->click();
    settle();
    EXPECT_FALSE(change);
    EXPECT_EQ(rows("sign").size(), 3u);  // neither ran
}

TEST_F(ReportForms, StayOpenBesideEntryFormsAndOtherReportsEachWithItsOwnValues) {
    QPointer<tb::ui::RptForm> signs = openReport({"Reports", "Sign Master File Reports"});
    ASSERT_TRUE(signs);
    EXPECT_EQ(signs->windowTitle(), "Sign Master File Report Selection");
    EXPECT_FALSE(signs->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The keyboard starts in the first range box, not in the frame around the boxes.
    EXPECT_EQ(signs->focusWidget(), signs->findChild<QLineEdit*>("unitb2"));
    for (const char* name : {"routeb2", "routee2"}) {
        auto* box = signs->findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        QApplication::setActiveWindow(signs);
        box->setFocus(Qt::MouseFocusReason);
        settle();
        box->selectAll();
        QTest::keyClicks(box, "cr 12");
    }
    auto* order = signs->findChild<QComboBox*>("rpt_srt2");
    order->setFocus(Qt::MouseFocusReason);
    order->setCurrentIndex(order->findText("MUTCD Code"));
    emit order->activated(order->currentIndex());  // as a pick from the list
    signs->findChild<QLineEdit*>("routeb2")->setFocus(Qt::TabFocusReason);
    settle();

    // An entry form from the menus while the report is open.
    const Outcome road = run({"Data Entry", "Road Master File Form"});
    EXPECT_TRUE(road.forms.contains("Road Master File")) << road.describe();
    ASSERT_TRUE(signs && signs->isVisible());

    // A second report with same-named values of its own.
    QPointer<tb::ui::RptForm> roads = openReport({"Reports", "Road Master File Reports"});
    ASSERT_TRUE(roads);
    EXPECT_EQ(roads->windowTitle(), "Road Master File Report Selection");
    EXPECT_EQ(tb::data::trimRight(vars(roads).text("rpt_srt2")), "Road Name");
    vars(roads).setText("rpt_srt2", "Township");
    EXPECT_EQ(tb::data::trimRight(vars(signs).text("rpt_srt2")), "MUTCD Code");
    EXPECT_NE(signs->context().session, roads->context().session);
    EXPECT_TRUE(roads->pdffilename->text().endsWith("pdffiles/RDMAST.pdf"));
    EXPECT_TRUE(signs->pdffilename->text().endsWith("pdffiles/SIGNMAST.pdf"));
    roads->findChild<QPushButton*>("cmdexit")->click();
    settle();
    EXPECT_FALSE(roads);  // deleted when it closed

    // The sign report kept its range and order and writes them.
    ASSERT_TRUE(signs);
    EXPECT_EQ(vars(signs).text("routeb2").substr(0, 5), "CR 12");
    EXPECT_EQ(tb::data::trimRight(vars(signs).text("rpt_srt2")), "MUTCD Code");
    const QString pdf = signs->pdffilename->text();
    signs->findChild<QPushButton*>("Command3")->click();
    ASSERT_TRUE(fs::exists(pdf.toStdString())) << prompter.texts().join("|").toStdString();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_GT(page.indexOf("SPEED LIMIT"), page.indexOf("STOP")) << page.toStdString();
    EXPECT_FALSE(page.contains("CURVE")) << page.toStdString();  // on TR 140
    signs->findChild<QPushButton*>("cmdexit")->click();
    settle();
    EXPECT_FALSE(signs);
    EXPECT_FALSE(program->variables().exists("routeb2"));
}

}  // namespace
}  // namespace e2e
