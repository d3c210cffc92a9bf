// The usage and receipt browses over the forms' open tables: the lines whose quantity is
// not zero on a new filter and every line after Clear Filter, ranges compared as typed
// values (a lower-case P.O. number, Charged Directly? in any case), the Sign ID bound
// right-justified always, the read-only columns, "Must be Y or N", the "Total" drawn
// again after a cost edit, no adding or deleting, F6 only on the usage browse, and the
// dfilter rows they leave.
#include "purchasing/brsrsal.h"

#include <QPushButton>

#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"
#include "ui/grid.h"

using namespace tb;

namespace {

using Act = std::function<void(ui::BrowseSelectionForm&)>;

// Each test calls browse() to build a browse form, drive it and list its rows, then works on the
// view the form handed over. The view is used after the form is gone, over cursors the session
// holds, so both tables stay open for the whole test.
class Browses : public tbtest::InstallFixture {
  protected:
    Browses() : InstallFixture("tb_brstx_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"rsal", "rrcp"});
        // The sign number is padded on the left to 20 characters: "45" becomes 18 blanks and 45. A
        // sign longer than 20 would wrap the unsigned subtraction, so keep it within that.
        auto line = [](const char* item, const char* qty, const char* sign, const char* chg) {
            return tbtest::Row{{"tagnum", item},
                               {"loc", "MAIN"},
                               {"rcvqty", qty},
                               {"cost", "2.5"},
                               {"signnum", std::string(20 - std::string(sign).size(), ' ') + sign},
                               {"chg_dir", chg}};
        };
        // Stored out of item order, so a sorted result cannot come from record order. A has
        // quantity zero; C has a blank sign number and a lower-case y; MA has a blank charge flag.
        addRows("rsal", {line("B", "1", "45", "Y"), line("A", "0", "7", "N"),
                         line("C", "2", "", "y"), line("MA", "3", "45", "")});
        auto receipt = [](const char* item, const char* qty, const char* pono, const char* req) {
            return tbtest::Row{{"tagnum", item}, {"loc", "MAIN"}, {"rcvqty", qty},
                               {"cost", "2.5"},  {"pono", pono},  {"accntreq", req}};
        };
        // R3's quantity of -1 checks that the browse leaves out zero, not everything below one.
        addRows("rrcp", {receipt("R2", "4", "PO-7", "AR1"), receipt("R1", "0", "PO-7", "AR2"),
                         receipt("R3", "-1", "PO-8", "AR1")});
        rsal = &session.open("rsal", dataFile("rsal.dbf"));
        rsal->setBuffering(data::Buffering::Table);
        rrcp = &session.open("rrcp", dataFile("rrcp.dbf"));
        // With table buffering the cost edit stays pending, which is what lets the last test
        // compare the row as read with the row as changed.
        rrcp->setBuffering(data::Buffering::Table);
    }
    // Returns the item numbers in the view's order, joined by "|". The result is empty both when
    // no line passes and when the action opens no window.
    std::string browse(ui::BrowseSelection sel, const Act& act) {
        std::string rows;
        ui::BrowseSelectionForm screen(std::move(sel), ctx, nullptr);
        // Must be set before the action runs, because the action is what opens the window. It
        // stands in for the real window and writes to this call's locals, so it may not outlive
        // the call.
        screen.openWindow = [&](const ui::BrowseView& v) {
            view = v;
            // Testing for end of file first keeps an empty view from being read; after that skip()
            // ends the loop.
            for (bool ok = !v.rows->eof(); ok; ok = v.rows->skip(1))
                rows += (rows.empty() ? "" : "|") + data::trimRight(v.rows->text("tagnum"));
        };
        act(screen);
        return rows;
    }
    static Act with(const char* var, const char* value, const char* var2 = nullptr,
                    const char* value2 = nullptr) {
        // Captures by value because the action runs after this function has returned. It copies
        // the pointers, not the text, so pass string literals.
        return [=](ui::BrowseSelectionForm& s) {
            s.context().vars->setText(var, value);
            if (var2) s.context().vars->setText(var2, value2);
            s.newFilter();
        };
    }
    static void clear(ui::BrowseSelectionForm& s) {
        s.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    }
    data::Cursor* rsal = nullptr;
    data::Cursor* rrcp = nullptr;
    ui::BrowseView view;
};

// Some expected rows: charge bounds "y" to "Y" admit B and C but not the blank MA. P.O. "po-7"
// matches R1 and R2, and R1 drops out for its zero quantity. No receipt has a requisition, so that
// range finds nothing. By Sign ID the blank C sorts before the two 45s.
TEST_F(Browses, RangesOverTheLinesWhoseQuantityIsNotZero) {
    struct Case {
        bool usage;
        Act act;
        const char* rows;
    } cases[] = {
        {true, [](ui::BrowseSelectionForm& s) { s.newFilter(); }, "B|C|MA"},
        {true, clear, "A|B|C|MA"},
        {true, with("etagnum2", "M"), "B|C"},  // M admits M, not MA
        {true, with("bchgd", "y", "echgd", "Y"), "B|C"},
        {true, with("echgd", "z"), "B|C|MA"},  // z is the default Z
        {true, with("rpt_srt21", "Sign ID"), "C|B|MA"},
        {false, [](ui::BrowseSelectionForm& s) { s.newFilter(); }, "R2|R3"},
        {false, clear, "R1|R2|R3"},
        {false, with("bpono3", "po-7", "epono3", "po-7"), "R2"},
        {false, with("bacctreq3", "AR1", "eacctreq3", "AR1"), "R2|R3"},
        {false, with("breq3", "AR1", "ereq3", "AR1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(browse(c.usage ? purchasing::brsrsalSelection() : purchasing::brsrrcpSelection(),
                         c.act),
                     c.rows);
        EXPECT_FALSE(view.append);
        EXPECT_FALSE(view.deletable);
    }
    // The last usage case sorts by Sign ID and the later cases browse the other table, so that
    // order is still set on the open cursor.
    EXPECT_EQ(rsal->order(), "signnum");
}

TEST_F(Browses, SignIdBoundsAreAlwaysRightJustifiedAndF6IsTheUsageBrowsesOnly) {
    std::string rows = browse(purchasing::brsrsalSelection(), [](ui::BrowseSelectionForm& s) {
        EXPECT_EQ(s.popup2, ui::dispatchers().find(QStringLiteral("popkvtr2")));
        s.context().vars->setText("bsignnum2", "45");
        s.context().vars->setText("esignnum2", "45");
        // Setting the variable does not pad it; leaving the box does, so the event is raised by
        // hand. An unpadded "45" would sort after the stored values, which begin with blanks.
        for (const char* name : {"bsignnum2", "esignnum2"})
            s.findChild<ui::TextBox*>(QLatin1String(name))->ctl->lostFocus();
        EXPECT_EQ(s.context().vars->text("bsignnum2"), std::string(18, ' ') + "45");
        s.newFilter();
    });
    EXPECT_EQ(rows, "B|MA");
    // The popups are set before any filter is applied, so no window is opened and the result is
    // ignored.
    browse(purchasing::brsrrcpSelection(), [](ui::BrowseSelectionForm& s) {
        EXPECT_EQ(s.popup2, nullptr);
        EXPECT_NE(s.popup1, nullptr);
    });
}

TEST_F(Browses, EditableWindowsKeepTheirReadOnlyColumns) {
    struct Case {
        bool usage;
        const char* edit;
        // Zero-based column positions. The list is not compared in the "No" cases, where all
        // columns must be read-only.
        std::vector<int> readOnly;
        const char* layout;
    } cases[] = {
        {true, "Yes", {0, 1, 14}, "rsal"},
        {false, "Yes", {0, 1, 3, 4, 16}, "rrcp"},
        {true, "No", {}, "rsalNE"},
        {false, "No", {}, "rrcpNE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        browse(c.usage ? purchasing::brsrsalSelection() : purchasing::brsrrcpSelection(),
               with(c.usage ? "brsed1f" : "brsed1e", c.edit));
        EXPECT_EQ(view.layout, c.layout);
        // browse() has read the rows to their end, so go back to the first before building the
        // grid.
        view.rows->goTop();
        std::unique_ptr<ui::Grid> grid(ui::browseGrid(nullptr, view));
        ui::CursorModel& m = *grid->cursorModel();
        ASSERT_EQ(m.columnCount(), c.usage ? 24 : 17);
        std::vector<int> readOnly;
        // Row 0 speaks for its column here.
        for (int i = 0; i < m.columnCount(); ++i)
            if (!(m.flags(m.index(0, i)) & Qt::ItemIsEditable)) readOnly.push_back(i);
        if (view.editable)
            EXPECT_EQ(readOnly, c.readOnly);
        else
            EXPECT_EQ(int(readOnly.size()), m.columnCount());
    }
}

TEST_F(Browses, ChargedDirectlyTakesOnlyYOrNAndTheTotalFollowsTheCost) {
    browse(purchasing::brsrsalSelection(), with("brsed1f", "Yes"));
    rsal->goTop();
    {
        // Scoped so that this grid is destroyed before the next browse replaces the view.
        std::unique_ptr<ui::Grid> grid(ui::browseGrid(nullptr, view));
        ui::CursorModel& m = *grid->cursorModel();
        // The filter ignores case, but the entry does not: lower-case y is refused too. Three
        // refusals give three messages, and the accepted N adds none.
        for (const char* refused : {"y", " ", "X"})
            EXPECT_FALSE(m.setData(m.index(0, 23), QString::fromLatin1(refused), Qt::EditRole));
        EXPECT_TRUE(m.setData(m.index(0, 23), QStringLiteral("N"), Qt::EditRole));
        ASSERT_EQ(prompter.shown.size(), 3u);
        EXPECT_EQ(prompter.shown[0].text, purchasing::kMustBeYorN);
    }
    browse(purchasing::brsrrcpSelection(), with("brsed1e", "Yes"));
    rrcp->goTop();  // R2: 4 at 2.5
    std::unique_ptr<ui::Grid> grid(ui::browseGrid(nullptr, view));
    ui::CursorModel& m = *grid->cursorModel();
    EXPECT_EQ(m.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Total");
    // 4 × 2.5 is 10.000; with the cost at 3 it becomes 12.000 without the total being typed.
    EXPECT_EQ(m.index(0, 4).data().toString().trimmed(), "10.000");
    EXPECT_TRUE(m.setData(m.index(0, 2), QStringLiteral("3"), Qt::EditRole));
    EXPECT_EQ(m.index(0, 4).data().toString().trimmed(), "12.000");
    // Positions of the fields whose pending value differs from the value read; empty if the row
    // has no pending change.
    const std::vector<int> changed = [&] {
        const data::PendingRow* p = rrcp->pending(rrcp->recno());
        std::vector<int> out;
        if (p)
            for (size_t i = 0; i < p->current.size(); ++i)
                if (!(p->current[i] == p->asRead[i])) out.push_back(int(i));
        return out;
    }();
    // The cost alone is changed, so the total is worked out for display and never written to the
    // table.
    EXPECT_EQ(changed, std::vector<int>{rrcp->fieldIndex("cost")});
}

}  // namespace
