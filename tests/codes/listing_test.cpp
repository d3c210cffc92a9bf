// The listings of the code tables and of the MUTCD code file: order of the rows in the
// written PDF, the preset PDF names, the global prtwhere and which buttons close.
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <regex>

#include "codes/listings.h"
#include "codes/selsleg.h"
#include "codes_fixture.h"
#include "frame/menu_targets.h"
#include "report/output.h"
#include "support/command_output.h"
#include "support/recording_host.h"

using namespace tb::codes;
namespace fs = std::filesystem;

namespace {

using tbtest::pdfText;

// The words in the order they stand in the text; words it lacks are left out.
std::vector<std::string> inOrder(const std::string& text, std::vector<std::string> words) {
    // Holds position and word, gathered word by word. For the text ALPHA MIKE ALPHA that gives 0
    // and 11 for ALPHA and 6 for MIKE; sorting by position turns it into ALPHA, MIKE, ALPHA, so
    // repeats are kept.
    std::vector<std::pair<size_t, std::string>> at;
    for (const std::string& w : words)
        for (size_t p = text.find(w); p != std::string::npos; p = text.find(w, p + 1))
            at.emplace_back(p, w);
    std::sort(at.begin(), at.end());
    std::vector<std::string> v;
    for (auto& [p, w] : at) v.push_back(w);
    return v;
}

class ListingTest : public tbtest::CodesTest {
  protected:
    // Writes the listing as a PDF and returns its text.
    std::string writePdf(const ListingDef& def) {
        tb::ui::ReportSelectionForm form(listingScreen(def), ctx, nullptr);
        form.host = &host;
        form.layoutFolder = TB_SOURCE_DIR "/reports";
        EXPECT_TRUE(form.ok());
        fs::create_directories(root / "out");
        const fs::path pdf = root / "out" / (def.launcher + ".pdf");
        // Replaces the preset name, so the file lands in this test's own folder under the
        // launcher's name.
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        form.clickOutput(QStringLiteral("PDF"));
        // Only where the file went.
        EXPECT_EQ(prompter.texts(), QStringList({tb::ui::kFileCreated + '\n' +
                                                 QString::fromStdString(pdf.string())}));
        // Cleared because a test may call this once per listing, and the check above expects this
        // run's message and no other.
        prompter.clear();
        EXPECT_TRUE(fs::exists(pdf)) << def.launcher;
        return pdfText(pdf);
    }
    // Keeps the previews shown and the files opened, which the button test reads after its clicks.
    tbtest::RecordingHost host;
};

TEST_F(ListingTest, EveryListingPrintsItsWholeTableInTagOrderButSizesAsEntered) {
    // Without equal counts a code table lacking a listing would go unnoticed, as the loop walks
    // the listings.
    ASSERT_EQ(codeListings().size(), codeTables().size());
    for (const ListingDef& def : codeListings()) {
        SCOPED_TRACE(def.launcher);
        const CodeTable* table = findCodeTable(def.table);
        ASSERT_NE(table, nullptr);
        // Entered out of order, with a repeated value.
        make(codeTableDef(*table), {{"ZULU"}, {"ALPHA"}, {"MIKE"}, {"ALPHA"}});
        const std::vector<std::string> shown = inOrder(writePdf(def), {"ZULU", "ALPHA", "MIKE"});
        // The selsize listing keeps the entry order although the tabsize form steps in tag order,
        // so the order of one says nothing about the other.
        if (def.launcher == "selsize")
            EXPECT_EQ(shown, (std::vector<std::string>{"ZULU", "ALPHA", "MIKE", "ALPHA"}));
        else
            EXPECT_EQ(shown, (std::vector<std::string>{"ALPHA", "ALPHA", "MIKE", "ZULU"}));
        EXPECT_EQ(def.layout, def.table);
    }
}

TEST_F(ListingTest, MutcdListingPrintsTheCodesInCodeOrderWithTheirCosts) {
    // W1-1 is entered before R1-1 so that code order differs from entry order; 1234.5 has to come
    // out with a thousands comma and two decimals.
    makeSleg({{"W1-1", "ARROW", "30.00"}, {"R1-1", "STOP", "1234.5"}});
    const std::string text = writePdf(selslegDef());
    EXPECT_EQ(inOrder(text, {"W1-1", "R1-1"}), (std::vector<std::string>{"R1-1", "W1-1"}));
    EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;
    // Allows one or more blanks before the total, while the word boundary keeps the 2 from
    // matching the start of a number such as 25.
    EXPECT_TRUE(std::regex_search(text, std::regex("MUTCD Codes Listed: +2\\b"))) << text;
}

TEST_F(ListingTest, PresetsTheFormsPdfNameAndSetsNoTitle) {
    struct Case {
        const char* launcher;
        const char* pdf;
        const char* caption;
    } cases[] = {
        {"seltabrc", "SIGNREP.pdf", "Repair Reason Table File Report Selection"},
        {"selsuptp", "SIGNREP.pdf", "Support Type Table File Report Selection"},
        {"selmntre", "SIGNREP.pdf", "Maintenance Responsibility Table File Report Selection"},
        {"selsclas", "SIGNREP.pdf", "Sign Classification Table File Report Selection"},
        {"seltabsw", "SIGNWORK.pdf", "Sign Work Table  File Report Selection"},
        {"selsize", "SIZE.pdf", "Size Table File Report Selection"},
    };
    for (const Case& c : cases) {
        const ListingDef* def = findListing(c.launcher);
        ASSERT_NE(def, nullptr) << c.launcher;
        // An empty table is enough for the form to open; without the file it would report it as
        // not found instead.
        make(codeTableDef(*findCodeTable(def->table)), {});
        tb::ui::ReportSelectionForm form(listingScreen(*def), ctx, nullptr);
        EXPECT_EQ(form.windowTitle(), c.caption);
        // Compares just the tail, since the folder in front of pdffiles belongs to the throw-away
        // installation.
        EXPECT_TRUE(form.pdffilename->text().endsWith(QStringLiteral("pdffiles/") + c.pdf))
            << form.pdffilename->text().toStdString();
        EXPECT_TRUE(form.Label1->text().isEmpty());
        EXPECT_FALSE(form.button("XLSCOM"));
    }
    makeSleg({});
    tb::ui::ReportSelectionForm sleg(listingScreen(selslegDef()), ctx, nullptr);
    EXPECT_TRUE(sleg.pdffilename->text().endsWith(QStringLiteral("pdffiles/SIGNLEG.pdf")));
}

TEST_F(ListingTest, PrinterAndScreenStayOpenExitClosesWithoutOutput) {
    make(codeTableDef(*findCodeTable("tabcolor")), {{"RED"}});
    tb::ui::ReportSelectionForm form(listingScreen(*findListing("selcolor")), ctx, nullptr);
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    form.show();
    form.button("cmdscreen")->click();
    EXPECT_EQ(host.previews.size(), 1u);
    form.button("cmdprint")->click();  // the printer dialog is cancelled
    EXPECT_TRUE(form.isVisible());
    // Cancelling the file dialog empties the box; Create File then refuses.
    prompter.then(tb::ui::ScriptedPrompter::Cancel{}).then(tb::ui::Answer::Ok);
    // The queued Cancel answers this dialog, and the Ok is left for the refusal that Create File
    // raises.
    form.button("cmdGetDir")->click();
    EXPECT_TRUE(form.pdffilename->text().isEmpty());
    form.button("Command3")->click();
    EXPECT_TRUE(prompter.showed(QString::fromLatin1(tb::report::kInvalidPdfName)));
    EXPECT_TRUE(host.opened.empty());
    form.button("cmdexit")->click();
    EXPECT_FALSE(form.isVisible());
    // Still the one preview from cmdscreen: neither printing, the refused file nor leaving the
    // form added another.
    EXPECT_EQ(host.previews.size(), 1u);
}

// Three behaviours around one global: seltabrc sets it to Exit and removes it on closing, selcolor
// leaves the value it finds alone, and selstype removes it even when it was there before.
TEST_F(ListingTest, WorkCodeListingsHoldAGlobalPrtwhereWhileOpen) {
    for (const char* t : {"tabcause", "tabstype", "tabcolor"})
        make(codeTableDef(*findCodeTable(t)), {});
    {
        tb::ui::ReportSelectionForm form(listingScreen(*findListing("seltabrc")), ctx, nullptr);
        EXPECT_EQ(vars.text("prtwhere"), "Exit");
        form.reject();
        EXPECT_FALSE(vars.exists("prtwhere"));
    }
    // Set once for both blocks below. The selcolor form must leave Screen in place, and that
    // leftover is what selstype then has to clear.
    vars.setText("prtwhere", "Screen");
    {
        tb::ui::ReportSelectionForm form(listingScreen(*findListing("selcolor")), ctx, nullptr);
        form.reject();
        EXPECT_EQ(vars.text("prtwhere"), "Screen");
    }
    {
        tb::ui::ReportSelectionForm form(listingScreen(*findListing("selstype")), ctx, nullptr);
        form.reject();
        EXPECT_FALSE(vars.exists("prtwhere"));
    }
}

TEST_F(ListingTest, AMissingTableIsNamedAndTheFormNotShown) {
    // Queued before the form is built, because the message about the missing table comes up during
    // construction.
    prompter.then(0);
    tb::ui::ReportSelectionForm form(listingScreen(*findListing("selmanuf")), ctx, nullptr);
    EXPECT_FALSE(form.ok());
    EXPECT_EQ(prompter.texts(), QStringList{"tabmanuf File not found"});
}

}  // namespace
