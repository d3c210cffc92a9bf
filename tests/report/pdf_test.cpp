/*
 * Prints reports to real PDF files and reads them back with command line tools, so the checks hold
 * for what the file contains and not for calls made on the way. Report joins a layout with a
 * source, writePdf runs it through and returns the page count, and pageCount with paintPage give
 * single pages on demand. Several tests print the labor layout through the fixture's write; others
 * parse small layouts of their own for pictures, wrapping and page breaks. The last test calls
 * fitLines directly, without a report.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <regex>

#include "report/paginator.h"
#include "report/pdf_output.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace tb::report {
namespace {

using testing::inOrder;

class PdfReport : public ::testing::Test {
  protected:
    // Loads the layout afresh, prints src to out.pdf and keeps the page count in pages. Calls
    // within one test overwrite the same file, so its text has to be read before the next call if
    // both are needed.
    std::filesystem::path write(ReportSource& src, RunOptions opt = {}) {
        Report report(loadLayout(testing::fixtureDir() / "labor.json"), src);
        std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "out.pdf";
        pages = writePdf(report, file, PdfSettings{"Tollbrook County Roads", "Pdf Output"}, opt);
        return file;
    }
    QTemporaryDir dir;
    // Set by write alone; tests that call writePdf themselves leave it at 0.
    int pages = 0;
};

TEST_F(PdfReport, GroupsTotalsMemoSplitAndPageNumbers) {
    auto src = testing::laborRows();
    int64_t progressed = 0;
    RunOptions opt;
    opt.progress = [&](int64_t rows) { progressed = rows; };
    auto file = write(*src, opt);
    // Counts the five jobs; the material lines of a job are not rows of their own here.
    EXPECT_EQ(progressed, 5);
    std::string text = testing::pdfText(file);
    // Hours add up as printed: J1 and J2 give 3.75 for AB, CD adds 3.00 to make 6.75 for ELM, and
    // OAK's 1.75 brings the grand total to 8.50. AB comes up again under OAK with a total of its
    // own, so employee totals have to start from zero there.
    std::vector<std::string> order = {"Labor Report",
                                      "Road: ELM",
                                      "Employee: AB",
                                      "J1",
                                      "03/01/2026",
                                      "1.50",
                                      "short note",
                                      "Material POST qty 2.000",
                                      "Material SIGN qty 1.500",
                                      "J2",
                                      "Employee total AB",
                                      "3.75",
                                      "material 3.500",
                                      "Employee: CD",
                                      "J3",
                                      "Employee total CD",
                                      "3.00",
                                      "Road total ELM",
                                      "6.75",
                                      "Road: OAK",
                                      "Employee: AB",
                                      "J4",
                                      "0.75"};
    for (int i = 1; i <= 90; ++i)
        order.push_back((i < 10 ? "note line 0" : "note line ") + std::to_string(i));
    for (const char* s : {"J5", "Employee total AB", "1.75", "Road total OAK", "1.75",
                          "Grand total", "8.50", "Jobs: 5"})
        order.push_back(s);
    EXPECT_TRUE(inOrder(text, order));

    // The memo continues on the next page, each line printed once, under a page header.
    ASSERT_GE(pages, 2);
    std::vector<std::string> pageTexts;
    // pdftotext ends a page with a form feed, so the text is cut there; a tail without one runs to
    // the end of the text. The step past the form feed keeps an empty piece from being added after
    // the last page.
    for (size_t at = 0, ff; at < text.size(); at = ff + 1) {
        ff = text.find('\f', at);
        if (ff == std::string::npos) ff = text.size();
        pageTexts.push_back(text.substr(at, ff - at));
    }
    ASSERT_GE(pageTexts.size(), 2u);
    EXPECT_NE(pageTexts[0].find("note line 01"), std::string::npos);
    EXPECT_EQ(pageTexts[0].find("note line 90"), std::string::npos);
    EXPECT_NE(pageTexts[1].find("note line 90"), std::string::npos);
    EXPECT_NE(pageTexts[1].find("Hours"), std::string::npos);
    // Every page is headed by the title and numbered "Page n of m".
    for (int p = 0; p < pages; ++p) {
        const std::string& page = pageTexts[static_cast<size_t>(p)];
        EXPECT_TRUE(inOrder(page, {"Labor Report", "Hours"})) << "page " << p + 1;
        EXPECT_NE(page.find("Page " + std::to_string(p + 1) + " of " + std::to_string(pages)),
                  std::string::npos)
            << "page " << p + 1;
    }
    for (const char* once : {"note line 45", "note line 60", "note line 75"}) {
        size_t first = text.find(once);
        ASSERT_NE(first, std::string::npos) << once;
        EXPECT_EQ(text.find(once, first + 1), std::string::npos) << once << " printed twice";
    }
}

TEST_F(PdfReport, MetadataNamesCreatorAndSubject) {
    auto src = testing::laborRows();
    std::string info = testing::pdfInfo(write(*src));
    EXPECT_TRUE(std::regex_search(info, std::regex("Creator:\\s+Tollbrook County Roads\n")))
        << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Subject:\\s+Pdf Output\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(pages) + "\n")))
        << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Encrypted:\\s+no"))) << info;  // all allowed
}

TEST_F(PdfReport, SummaryOnlyKeepsTotalsWithoutDetailLines) {
    auto src = testing::laborRows();
    RunOptions opt;
    opt.summaryOnly = true;
    std::string text = testing::pdfText(write(*src, opt));
    // The material lines are added up though they do not print.
    EXPECT_TRUE(
        inOrder(text, {"Road: ELM", "Employee total AB", "3.75", "material 3.500",
                       "Employee total CD", "3.00", "material 0.000", "Road total ELM", "6.75",
                       "Road total OAK", "1.75", "Grand total", "8.50", "Jobs: 5", "Page 1 of 1"}));
    for (const char* detail : {"J1", "J4", "note line", "Material"})
        EXPECT_EQ(text.find(detail), std::string::npos) << detail;
    EXPECT_EQ(pages, 1);
}

TEST_F(PdfReport, EmptySelectionPrintsAnEmptyReport) {
    // Columns are declared though there are no rows, because Report looks up the layout's names
    // when it is built. The same goes for the child rsal.
    MemorySource empty("signlab", {{"road_name", xbase::Value::Kind::Text, 20, 0},
                                   {"employee", xbase::Value::Kind::Text, 5, 0},
                                   {"job", xbase::Value::Kind::Text, 10, 0},
                                   {"date", xbase::Value::Kind::Date, 8, 0},
                                   {"hours", xbase::Value::Kind::Number, 5, 2},
                                   {"notes", xbase::Value::Kind::Text, 10, 0}});
    empty.declareChild("rsal", {{"item", xbase::Value::Kind::Text, 10, 0},
                                {"qty", xbase::Value::Kind::Number, 8, 3}});
    std::string text = testing::pdfText(write(empty));
    EXPECT_EQ(pages, 1);
    // Title, header and summary print with zero totals, while the group bands stay away, as no row
    // opened a group.
    EXPECT_TRUE(
        inOrder(text, {"Labor Report", "Hours", "Grand total", "0.00", "Jobs: 0", "Page 1"}));
    EXPECT_EQ(text.find("Road:"), std::string::npos);
    EXPECT_EQ(text.find("total ELM"), std::string::npos);
}

TEST_F(PdfReport, SubjectPatchLeavesAReadableFileOnRewrite) {
    // Two runs into the same name: the second replaces the first, still valid.
    auto src = testing::laborRows();
    auto file = write(*src);
    file = write(*src);
    // Changes the subject of the finished file, in place of the one writePdf set. Creator and page
    // text are read again to show that the rest of the file survives the change.
    addPdfSubject(file, "Second Subject");
    std::string info = testing::pdfInfo(file);
    EXPECT_TRUE(std::regex_search(info, std::regex("Subject:\\s+Second Subject\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Creator:\\s+Tollbrook County Roads\n")));
    EXPECT_NE(testing::pdfText(file).find("Grand total"), std::string::npos);
}

TEST_F(PdfReport, PagesOnDemandMatchTheFullRun) {
    auto src = testing::laborRows();
    std::string full = testing::pdfText(write(*src));
    size_t p2 = full.find('\f') + 1, p3 = full.find('\f', p2);
    std::string fullPage2 = full.substr(p2, p3 - p2);
    Report report(loadLayout(testing::fixtureDir() / "labor.json"), *src);
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "page2.pdf";
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Counting needs a device to measure text on, and its page size and margins must match those
    // of the full run, or pages could break elsewhere.
    EXPECT_EQ(report.pageCount(writer), pages);
    QPainter painter(&writer);
    EXPECT_FALSE(report.paintPage(pages + 1, painter));
    EXPECT_TRUE(report.paintPage(2, painter));
    // The PDF is complete only once the painter has ended; reading it earlier would find an
    // unfinished file.
    painter.end();
    std::string text = testing::pdfText(file);
    EXPECT_EQ(text.substr(0, text.find('\f')), fullPage2);
    EXPECT_TRUE(
        inOrder(text, {"Hours", "note line 90", "J5", "Page 2 of " + std::to_string(pages)}))
        << text;
}

TEST_F(PdfReport, ImagesFromAFixedPathAndFromTheRow) {
    std::filesystem::path root = dir.path().toStdString();
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString((root / "logo.png").string())));
    MemorySource src("sign", {{"gpspic", xbase::Value::Kind::Text, 60, 0}});
    src.add({xbase::Value::text((root / "logo.png").string())});
    src.add({xbase::Value::text((root / "missing.png").string())});  // prints nothing
    Layout l = parseLayout(R"({
      "title": {"height": 30, "items": [{"type": "image", "path": "logo.png", "w": 40, "h": 20}]},
      "detail": {"height": 30, "items": [{"type": "image", "expr": "gpspic", "w": 80, "h": 20}]}
    })",
                           "pictures");
    // A relative path such as logo.png is looked for in the layout's folder, which a layout parsed
    // from text has to be given.
    l.folder = root;
    Report report(l, src);
    std::filesystem::path file = root / "pictures.pdf";
    writePdf(report, file, {});
    std::string list = testing::run("pdfimages -list " + testing::quoted(file) + " 2>&1");
    size_t images = 0;
    // A picture is listed on a row with the word image in it, which the header row does not
    // contain. The logo and the one existing row picture make 2.
    for (size_t at = list.find("image"); at != std::string::npos; at = list.find("image", at + 1))
        ++images;
    EXPECT_EQ(images, 2u) << list;
}

TEST_F(PdfReport, APictureLengthensItsRowOnlyWhenThereIsOne) {
    std::filesystem::path root = dir.path().toStdString();
    QImage img(60, 45, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(QString::fromStdString((root / "sign.png").string())));
    const Layout l = parseLayout(R"({
      "detail": {"height": 26, "items": [
        {"type": "field", "x": 0, "y": 0, "w": 100, "h": 12, "expr": "name"},
        {"type": "image", "x": 400, "y": 13, "w": 120, "h": 90, "expr": "picfile"}]}
    })",
                                 "pictures");
    auto pagesOf = [&](const std::string& picture) {
        MemorySource src("sign", {{"name", xbase::Value::Kind::Text, 10, 0},
                                  {"picfile", xbase::Value::Kind::Text, 80, 0}});
        for (int i = 0; i < 40; ++i)
            src.add({xbase::Value::text("S"), xbase::Value::text(picture)});
        Report report(l, src);
        std::filesystem::path file = root / "rows.pdf";
        return writePdf(report, file, {});
    };
    // 40 times 26 is 1040 points, more than one Letter page of 792 and less than two. An empty or
    // missing picture leaves the row at its 26 points.
    EXPECT_EQ(pagesOf(""), 2);  // 40 rows of 26 points
    EXPECT_EQ(pagesOf((root / "missing.png").string()), 2);
    // The picture starts at y 13 and is 90 high, so the row grows to 103 points. At most seven
    // such rows fit into 792 points, which makes at least six pages for 40.
    EXPECT_GE(pagesOf((root / "sign.png").string()), 6);  // 40 rows of 103 points
}

// Where each word of a PDF's first page stands: its left and top edges, in points.
struct Word {
    std::string text;
    // pdftotext measures y from the top of the page, so a greater y stands lower.
    double x, y;
};
std::vector<Word> wordsOf(const std::filesystem::path& pdf) {
    const std::string html = testing::run("pdftotext -bbox -l 1 " + testing::quoted(pdf) + " -");
    // The re delimiter is needed because the pattern contains )" itself. The groups are x, y and
    // the word's text.
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return out;
}

TEST_F(PdfReport, TextWiderThanItsItemWrapsOrIsCutAtAWordNeverWithinALetter) {
    std::filesystem::path root = dir.path().toStdString();
    const Layout l = parseLayout(R"({
      "detail": {"height": 26, "items": [
        {"type": "field", "x": 0, "y": 0, "w": 70, "h": 11, "expr": "name"},
        {"type": "field", "x": 80, "y": 0, "w": 70, "h": 11, "expr": "name", "overflow": "cut"},
        {"type": "field", "x": 160, "y": 0, "w": 60, "h": 11, "expr": "'NEXT'"},
        {"type": "field", "x": 0, "y": 13, "w": 60, "h": 11, "expr": "'BELOW'"}]}
    })",
                                 "fit");
    MemorySource src("t", {{"name", xbase::Value::Kind::Text, 60, 0}});
    src.add({xbase::Value::text("BIRCH VALLEY TOWNSHIP ROAD DEPARTMENT")});
    src.add({xbase::Value::text("ASHFORD")});
    Report report(l, src);
    const std::filesystem::path file = root / "fit.pdf";
    writePdf(report, file, {});
    const std::vector<Word> words = wordsOf(file);
    // Finds w among the words that start between x0 and x1, which are given as in the layout. 36
    // adds the page's left margin, and 1 allows a little slack at the left edge. The result has
    // one y per occurrence, in the order of the file.
    auto at = [&](const std::string& w, double x0, double x1) {
        std::vector<double> ys;
        for (const Word& wd : words)
            if (wd.text == w && wd.x >= x0 + 36 - 1 && wd.x < x1 + 36) ys.push_back(wd.y);
        return ys;
    };
    // Wrapped: every word printed whole, within its item, on further lines.
    for (const char* w : {"BIRCH", "VALLEY", "TOWNSHIP", "ROAD", "DEPARTMENT"})
        EXPECT_EQ(at(w, 0, 70).size(), 1u) << w;
    const double first = at("BIRCH", 0, 70).at(0), last = at("DEPARTMENT", 0, 70).at(0);
    EXPECT_GT(last, first + 20);  // three lines at least
    // Cut: the first words that fit, none of the rest, no part of a word.
    EXPECT_EQ(at("BIRCH", 80, 150).size(), 1u);
    EXPECT_TRUE(at("DEPARTMENT", 80, 150).empty());
    // Covers words not asked for by name: a piece such as TOWNS would be met here and fail the
    // comparison. ASHFORD is the second row's text.
    for (const Word& wd : words) {
        if (wd.x < 80 + 36 - 1 || wd.x >= 150 + 36) continue;
        EXPECT_TRUE(wd.text == "BIRCH" || wd.text == "VALLEY" || wd.text == "TOWNSHIP" ||
                    wd.text == "ASHFORD")
            << wd.text;
    }
    // What stands beside it stays on the row; what stands below moves down under it, and
    // the next row begins after the grown one.
    ASSERT_EQ(at("NEXT", 160, 220).size(), 2u);
    EXPECT_DOUBLE_EQ(at("NEXT", 160, 220)[0], first);
    const std::vector<double> below = at("BELOW", 0, 60);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_GT(below[0], last);
    EXPECT_GT(at("ASHFORD", 0, 70).at(0), below[0]);
    EXPECT_NEAR(below[1] - at("ASHFORD", 0, 70).at(0), 13, 1);  // a row that fits keeps its
}

TEST_F(PdfReport, RowsBelowTwoWrappedTextsMoveDownByBoth) {
    std::filesystem::path root = dir.path().toStdString();
    const Layout l = parseLayout(R"({
      "detail": {"height": 40, "items": [
        {"type": "field", "x": 0, "y": 0, "w": 60, "h": 11, "expr": "'FIRST ' + name"},
        {"type": "field", "x": 0, "y": 13, "w": 60, "h": 11, "expr": "'SECOND ' + name"},
        {"type": "field", "x": 100, "y": 13, "w": 60, "h": 11, "expr": "'BESIDE'"},
        {"type": "field", "x": 0, "y": 26, "w": 60, "h": 11, "expr": "'THIRD'"}]}
    })",
                                 "rows");
    MemorySource src("t", {{"name", xbase::Value::Kind::Text, 40, 0}});
    src.add({xbase::Value::text("BIRCH VALLEY TOWNSHIP")});
    Report report(l, src);
    const std::filesystem::path file = root / "rows.pdf";
    writePdf(report, file, {});
    double township = 0, second = 0, beside = 0, third = 0;
    for (const Word& w : wordsOf(file)) {
        // TOWNSHIP is printed by both wrapped texts; the maximum keeps the lower one, the end of
        // the second text.
        if (w.text == "TOWNSHIP") township = std::max(township, w.y);
        if (w.text == "SECOND") second = w.y;
        if (w.text == "BESIDE") beside = w.y;
        if (w.text == "THIRD") third = w.y;
    }
    // Zero means the word was not found, and two zeros would pass the comparison below.
    EXPECT_GT(second, 0);
    EXPECT_DOUBLE_EQ(beside, second);  // moved with its row
    EXPECT_GT(third, township);        // below the second text's last line
}

TEST_F(PdfReport, AWrappedFieldInAStretchingBandLosesNoLineAtAPageBreak) {
    std::filesystem::path root = dir.path().toStdString();
    const Layout l = parseLayout(R"({
      "detail": {"height": 13, "items": [
        {"type": "field", "x": 0, "y": 0, "w": 40, "h": 11, "expr": "name"},
        {"type": "memo", "x": 100, "y": 0, "w": 300, "h": 11, "expr": "notes"}]}
    })",
                                 "fit");
    MemorySource src("t", {{"name", xbase::Value::Kind::Text, 80, 0},
                           {"notes", xbase::Value::Kind::Text, 10, 0}});
    std::string name, notes;
    // The field wraps into many lines beside a memo of 70, so the break has to divide a band in
    // which two texts stretch at once.
    for (int i = 0; i < 60; ++i) name += "W" + std::to_string(i) + " ";
    for (int i = 0; i < 70; ++i) notes += "note " + std::to_string(i) + "\n";
    src.add({xbase::Value::text(name), xbase::Value::text(notes)});
    Report report(l, src);
    const std::filesystem::path file = root / "split.pdf";
    ASSERT_GE(writePdf(report, file, {}), 2);
    const std::string text = testing::pdfText(file);
    for (int i = 0; i < 60; ++i) {
        const std::string w = "W" + std::to_string(i);
        // The blank or line end on both sides keeps W1 from being found in W10.
        EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\s)" + w + "(\\s|$)"))) << w;
    }
    for (int i = 0; i < 70; ++i)
        EXPECT_NE(text.find("note " + std::to_string(i) + "\n"), std::string::npos) << i;
}

TEST(FitLines, OneLineWrappedOrCutAtAWord) {
    QTemporaryDir dir;
    // Nothing is painted on this writer; it lends its resolution to the measurements.
    QPdfWriter metrics(dir.filePath(QStringLiteral("fit.pdf")));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    // Widths in points as this font sets the words on the PDF writer.
    auto pt = [&](const char* t) {
        // The advance comes in device units; dpi over 72 is how many of them make one point. At
        // 1200 dpi that is 16.67, so 500 units are 30 points.
        return QFontMetricsF(font, &metrics).horizontalAdvance(QString::fromLatin1(t)) /
               (metrics.logicalDpiY() / 72.0);
    };
    // word has room for one word but not for BIRCH VALLEY, two for BIRCH VALLEY but not for the
    // whole text; the extra point keeps rounding from breaking a word that just fits.
    const double word = std::max(pt("TOWNSHIP"), pt("BIRCH")) + 1, two = pt("BIRCH VALLEY") + 1;
    // If a single word were as wide as BIRCH VALLEY in the font found, the one-word cases would
    // expect the wrong lines, so the test stops.
    ASSERT_LT(word, pt("BIRCH VALLEY"));
    struct Case {
        const char* text;
        double width;
        Overflow overflow;
        std::vector<std::string> lines;
    };
    // Outer blanks are dropped. At the width of one word, Wrap gives three lines and Cut only the
    // first; Cut at the wider width keeps two words. Empty text yields one empty line, not an
    // empty list.
    const Case cases[] = {
        {"  ASHFORD  ", 100, Overflow::Wrap, {"ASHFORD"}},
        {"BIRCH VALLEY TOWNSHIP", word, Overflow::Wrap, {"BIRCH", "VALLEY", "TOWNSHIP"}},
        {"BIRCH VALLEY TOWNSHIP", word, Overflow::Cut, {"BIRCH"}},
        {"BIRCH VALLEY TOWNSHIP", two, Overflow::Cut, {"BIRCH VALLEY"}},
        // A word longer than the width: between letters, never within one.
        {"WESTBOROUGH", 30, Overflow::Cut, {"WES"}},
        {"", 30, Overflow::Cut, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines =
            fitLines(QString::fromLatin1(c.text), font, c.width, c.overflow, metrics);
        std::vector<std::string> got;
        for (const QString& line : lines) got.push_back(line.toStdString());
        // How many letters fit in 30 points depends on the font found, so WES in the table is not
        // compared. Any non-empty beginning shorter than the 11 letters will do.
        if (std::string(c.text) == "WESTBOROUGH") {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_TRUE(std::string("WESTBOROUGH").rfind(got[0], 0) == 0 && !got[0].empty() &&
                        got[0].size() < 11)
                << got[0];
        } else {
            EXPECT_EQ(got, c.lines);
        }
    }
    const QStringList wrapped =
        fitLines(QStringLiteral("WESTBOROUGH"), font, 30, Overflow::Wrap, metrics);
    EXPECT_GT(wrapped.size(), 1);
    // Joined without a separator the pieces give the word back, so no letter is lost or doubled
    // and no hyphen added.
    EXPECT_EQ(wrapped.join(QString()), QStringLiteral("WESTBOROUGH"));
}

}  // namespace
}  // namespace tb::report
