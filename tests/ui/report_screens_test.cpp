// The report screens' registry and the check of the layouts a screen can choose: every
// combination of its lists runs its layout function, and each layout it names is found
// and loads.
#include "ui/report_screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

using namespace tb::ui;

namespace {

namespace fs = std::filesystem;

// Trims because a list variable holds its value padded to the longest entry: "No" from the No/Yes
// list is stored as "No ", so a plain comparison with "No" would fail.
QString chosen(const tb::data::Variables& v, const char* name) {
    return toQ(v.text(name)).trimmed();
}

// Runs the layout function over two lists of two values and the output targets, then checks that
// combinations leading to the same layout are reported once, under the first values that chose it.
TEST(ReportScreens, LayoutChoicesRunEveryCombinationOnce) {
    ReportSelection s;
    // The range is four characters wide, which is why its upper variable roade is expected to read
    // "ZZZZ" inside the layout function.
    s.ranges = {textRange(QStringLiteral("Road"), "road", QStringLiteral("roadb"),
                          QStringLiteral("roade"), 4)};
    s.choices = {{QStringLiteral("Report Type"),
                  QStringLiteral("rpt_type"),
                  {QStringLiteral("Detail"), QStringLiteral("One Line Format")},
                  QStringLiteral("Detail")},
                 {QStringLiteral("Print Memo?"),
                  QStringLiteral("prtmemo"),
                  {QStringLiteral("No"), QStringLiteral("Yes")},
                  QStringLiteral("No")}};
    s.xls = false;
    int calls = 0;
    // The counter is captured by reference, so it sees calls made through the copy held in the
    // selection. The checks inside the lambda run again for each combination, not just once.
    s.layout = [&calls](const tb::data::Variables& v) {
        ++calls;
        // The values stand as the form holds them: padded to the longest entry, the
        // ranges at their defaults.
        EXPECT_EQ(v.text("prtmemo").size(), 3u);
        EXPECT_EQ(v.text("roade"), "ZZZZ");
        const QString type = chosen(v, "rpt_type");
        // The memo choice is ignored here, so Detail to PDF gives Roadpdf for both No and Yes.
        // That makes a duplicate which is not next to its twin, since the Printer layout roadm
        // comes between them.
        if (chosen(v, "prtwhere") == u"PDF" && type == u"Detail") return QStringLiteral("Roadpdf");
        return (type == u"Detail" ? QStringLiteral("road") : QStringLiteral("roadc")) +
               (chosen(v, "prtmemo") == u"Yes" ? QStringLiteral("m") : QString());
    };
    std::vector<QString> got;
    // Joining layout and values into one string lets a single comparison check the names, the
    // values that led to them and their order.
    for (const LayoutChoice& c : layoutChoices(s)) got.push_back(c.layout + " <- " + c.values);
    EXPECT_EQ(calls, 2 * 2 * 3);  // Printer, Screen and PDF: no sheet offered
    // The twelve calls leave five entries. Detail gives road, Roadpdf and roadm: Screen repeats
    // Printer, and the second Roadpdf repeats the first. One Line Format ignores the target, so
    // its six calls leave only roadc and roadcm.
    EXPECT_EQ(got, (std::vector<QString>{
                       "road <- rpt_type=Detail, prtmemo=No, prtwhere=Printer",
                       "Roadpdf <- rpt_type=Detail, prtmemo=No, prtwhere=PDF",
                       "roadm <- rpt_type=Detail, prtmemo=Yes, prtwhere=Printer",
                       "roadc <- rpt_type=One Line Format, prtmemo=No, prtwhere=Printer",
                       "roadcm <- rpt_type=One Line Format, prtmemo=Yes, prtwhere=Printer",
                   }));

    // A list the form adds itself, and the sheet when offered.
    s.xls = true;
    // Only the XLS target reads the extra list, so A and B can appear only if both the sheet
    // target and the list passed as second argument take part in the combinations. All other
    // targets fall together into one road.
    s.layout = [](const tb::data::Variables& v) {
        return chosen(v, "prtwhere") == u"XLS" ? chosen(v, "extra") : QStringLiteral("road");
    };
    got.clear();
    for (const LayoutChoice& c : layoutChoices(s, {{QStringLiteral("Extra"),
                                                    QStringLiteral("extra"),
                                                    {QStringLiteral("A"), QStringLiteral("B")},
                                                    QStringLiteral("A")}}))
        got.push_back(c.layout);
    EXPECT_EQ(got, (std::vector<QString>{"road", "A", "B"}));

    // An empty std::function throws when it is called, so a selection without a layout function
    // has to give an empty list without trying it.
    s.layout = {};
    EXPECT_TRUE(layoutChoices(s).empty());
}

// Uses six values of one list: two that lead to a layout that loads and four that each fail in a
// different way, then three screens that fail before any layout is looked up.
TEST(ReportScreens, UnresolvedLayoutsNameTheScreenTheValuesAndTheLayout) {
    const fs::path folder = tbtest::makeTempDir("tb_screens_");
    std::ofstream(folder / "good.json") << R"({"name": "good", "detail": {"height": 12}})";
    // The key is misspelled on purpose. The file is found by its name, but loading it has to fail
    // on the unknown key.
    std::ofstream(folder / "typo.json") << R"({"name": "typo", "detail": {"heigth": 12}})";
    // A screen carries its name and a function that makes the selection, so making it can itself
    // fail, as tst_broken does below.
    ReportScreen screen{"tst_screen", [] {
                            ReportSelection s;
                            s.xls = false;
                            s.choices = {{QStringLiteral("Type"),
                                          QStringLiteral("kind"),
                                          {QStringLiteral("Good"), QStringLiteral("GOOD.FRX"),
                                           QStringLiteral("Typo"), QStringLiteral("Gone"),
                                           QStringLiteral("None"), QStringLiteral("Throws")},
                                          QStringLiteral("Good")}};
                            s.layout = [](const tb::data::Variables& v) {
                                const QString k = chosen(v, "kind");
                                if (k == u"Throws") throw std::runtime_error("no such value");
                                if (k == u"None") return QString();
                                if (k == u"Gone") return QStringLiteral("gone");
                                if (k == u"Typo") return QStringLiteral("Typo");
                                // Good and GOOD.FRX both have to reach good.json, so neither may
                                // show up among the problems.
                                return k;  // found whatever its case and ending
                            };
                            return s;
                        }};
    const std::vector<std::string> found = unresolvedLayouts(screen, folder);
    // Four kinds fail for each of three targets, yet each is reported once, with Printer as the
    // first target. This is an ASSERT because the lines below index into the vector.
    ASSERT_EQ(found.size(), 4u);
    const std::string at = "report screen tst_screen (kind=";
    // rfind with position 0 matches only at the start, so this tests the prefix. The text after
    // the colon comes from the loader, and only its mention of the bad key is checked next.
    EXPECT_EQ(
        found[0].rfind(at + "Typo, prtwhere=Printer) runs layout Typo, which does not load: ", 0),
        0u)
        << found[0];
    EXPECT_NE(found[0].find("unknown key \"heigth\""), std::string::npos) << found[0];
    EXPECT_EQ(found[1],
              at + "Gone, prtwhere=Printer) runs layout gone, which is not in " + folder.string());
    EXPECT_EQ(found[2], at + "None, prtwhere=Printer) chooses no layout");
    EXPECT_EQ(found[3], at + "Throws, prtwhere=Printer) fails to choose a layout: no such value");

    // A screen without a layout function, or one that cannot be made, is named too.
    EXPECT_EQ(unresolvedLayouts({"tst_none", [] { return ReportSelection{}; }}, folder),
              std::vector<std::string>{"report screen tst_none chooses no layout"});
    // An exception thrown while the selection is made is turned into a message, so one broken
    // screen does not stop the caller.
    EXPECT_EQ(unresolvedLayouts(
                  {"tst_broken", []() -> ReportSelection { throw std::runtime_error("no table"); }},
                  folder),
              std::vector<std::string>{"report screen tst_broken is not made: no table"});
    // The third member holds the lists the form adds itself. This one has no values, so there is
    // no combination to run and the layout function is never reached.
    ReportScreen empty{"tst_empty",
                       [] {
                           ReportSelection s;
                           s.layout = [](const tb::data::Variables&) { return QString(); };
                           return s;
                       },
                       {{QStringLiteral("Extra"), QStringLiteral("extra"), {}, {}}}};
    // Without its own message an empty list would yield zero combinations and look like a screen
    // with no problems.
    EXPECT_EQ(unresolvedLayouts(empty, folder),
              std::vector<std::string>{"report screen tst_empty (extra) fails to choose a layout: "
                                       "the list offers no values"});
    fs::remove_all(folder);
}

// The registry outlives a single call, so the test takes out what it put in and ends by checking
// that nothing is left. That last check also fails if anything else in the test program leaves a
// screen registered.
TEST(ReportScreens, RegistrationRefusesANameTwice) {
    auto make = [] { return ReportSelection{}; };
    addReportScreens({{"tst_once", make}});
    EXPECT_THROW(addReportScreens({{"tst_once", make}}), std::logic_error);
    // The repeat is inside the new set itself, so comparing only with names already registered
    // would miss it.
    EXPECT_THROW(addReportScreens({{"tst_a", make}, {"tst_a", make}}), std::logic_error);
    // The new name stands before the clashing one. Adding names one at a time until the clash
    // would leave tst_b behind, which the lookup below rules out.
    EXPECT_THROW(addReportScreens({{"tst_b", make}, {"tst_once", make}}), std::logic_error);
    EXPECT_FALSE(findReportScreen("tst_a"));  // a refused set adds nothing
    EXPECT_FALSE(findReportScreen("tst_b"));
    ASSERT_TRUE(findReportScreen("tst_once"));
    removeReportScreen("tst_once");
    EXPECT_FALSE(findReportScreen("tst_once"));
    EXPECT_TRUE(reportScreens().empty());
}

}  // namespace
