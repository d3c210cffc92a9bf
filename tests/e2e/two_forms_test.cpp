// Two entry forms open at once from the menus. Whatever one of them does (Next, Edit and
// typing, Save, Revert, Close), the other's pending edit stays pending and unwritten, its
// record, order and filter stay, nothing it holds is freed (the suite also runs under the
// sanitizers), and each Save writes only its own form's rows.
#include <QMdiSubWindow>

#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/grid.h"
#include "ui/txtbtns.h"
#include "upkeep/signrsal.h"

namespace e2e {
namespace {

// Builds 24 tests from data: a FormSpec tells how to open a form and which field to type into,
// cases() pairs the specs, and one test body drives every pair. The two forms have a session each,
// and the acting form goes through a fixed list of acts. After each act the pending edit is
// checked in the cursor that buffers it, in the file, and in the text box once the form is
// refreshed. The class is declared ahead because FormSpec points to a function that takes it,
// while the class itself uses FormSpec.
class TwoForms;

// A form as the menus open it, with the text field an edit types into.
struct FormSpec {
    const char* name;
    QStringList menu;
    // Used three ways: as the cursor's name in the form's session, as the first half of a box's
    // control source, and as the file name in front of .dbf.
    const char* alias;  // the main table, also the file
    const char* field;
    const char* typed;
    // Gives the form a record to edit where the demo has none.
    void (*prepare)(TwoForms&, tb::ui::FlForm*) = nullptr;
};

// Declared here because kReplace stores its address; the body needs the complete TwoForms and so
// stands below it.
void addReplacementLine(TwoForms& t, tb::ui::FlForm* form);

const FormSpec kRoad{"road", {"Data Entry", "Road Master File Form"}, "rdmast", "subdiv",
                     "PENDING SUBDIVISION"};
const FormSpec kSign{"sign", {"Data Entry", "Sign Master File Form"}, "sign", "adddesc",
                     "PENDING COMMENT"};
const FormSpec kMaint{"maint", {"Data Entry", "Sign Maintenance File Form"}, "maint2",
                      "project", "PENDING JOB"};
const FormSpec kInsp{"insp", {"Data Entry", "Sign Inspection File Form"}, "insp2", "project",
                     "PENDING INSP"};
const FormSpec kItem{"item",
                     {"Data Entry", "Consumable Inventory", "Inventory Master File Form"},
                     "raw", "desc", "PENDING ITEM"};
const FormSpec kReceipt{"receipt",
                        {"Data Entry", "Consumable Inventory",
                         "Inventory Receipt Transaction File Form"},
                        "rrcp", "comments", "PENDING RECEIPT"};
const FormSpec kReplace{"replace", {"Data Entry", "Sign Replacement Form"},
                        "rsal",    "comments",
                        "PENDING LINE", &addReplacementLine};

enum class Act { Next, EditType, Save, Revert, Close };

struct Case {
    FormSpec pending;  // holds an unsaved edit throughout
    FormSpec actor;    // does every act in turn
    bool pendingOpensFirst;
};

// The ending tells when the acting form was opened: with kRoad pending and opened first, the name
// is road_pending_sign_acts_opened_second. GoogleTest wants such names unique and made of letters,
// digits and underscores.
std::string caseName(const ::testing::TestParamInfo<Case>& i) {
    return std::string(i.param.pending.name) + "_pending_" + i.param.actor.name + "_acts_" +
           (i.param.pendingOpensFirst ? "opened_second" : "opened_first");
}

std::vector<Case> cases() {
    const std::pair<FormSpec, FormSpec> pairs[] = {{kRoad, kSign},  {kSign, kMaint},
                                                   {kSign, kInsp},  {kRoad, kMaint},
                                                   {kItem, kReceipt}, {kSign, kReplace}};
    std::vector<Case> out;
    // Six pairs, two opening orders and two roles make 6 x 2 x 2 = 24 cases.
    for (const auto& [a, b] : pairs)
        for (bool first : {true, false}) {
            out.push_back({a, b, first});
            out.push_back({b, a, first});
        }
    return out;
}

class TwoForms : public Journey, public ::testing::WithParamInterface<Case> {
  public:
    // Returns null when no form came up, after recording the failure: the ASSERT macros cannot be
    // used in a function that returns a value, so the caller has to check.
    tb::ui::FlForm* open(const FormSpec& f) {
        const Outcome o = run(f.menu);
        EXPECT_EQ(o.forms.size(), 1u) << f.name << ": " << o.describe();
        auto* form = activeForm<tb::ui::FlForm>();
        EXPECT_NE(form, nullptr) << f.name;
        if (form && f.prepare) f.prepare(*this, form);
        return form;
    }
  protected:
    static QString source(const FormSpec& f) {
        return QString::fromLatin1(f.alias) + u'.' + QString::fromLatin1(f.field);
    }
    // Finds the box by what it is bound to, such as rdmast.subdiv, without regard to case. On a
    // miss it records a failure that lists the sources found and returns null.
    tb::ui::TextBox* box(tb::ui::FlForm* form, const FormSpec& f) {
        QStringList seen;
        for (auto* b : form->findChildren<tb::ui::TextBox*>()) {
            if (b->ctl->controlSource().compare(source(f), Qt::CaseInsensitive) == 0) return b;
            seen << b->ctl->controlSource();
        }
        ADD_FAILURE() << f.name << " has no box for " << source(f).toStdString() << ": "
                      << seen.join(", ").toStdString();
        return nullptr;
    }
    static tb::data::Cursor& main(tb::ui::FlForm* form, const FormSpec& f) {
        return form->context().session->cursor(f.alias);
    }
    // Edit on the record shown, the text typed and taken by the box.
    void editAndType(tb::ui::FlForm* form, const FormSpec& f, const QString& text) {
        click(form->txtbtns1->cmdEdit);
        ASSERT_TRUE(form->txtbtns1->EditMode())
            << f.name << ": " << prompter.texts().join("|").toStdString();
        tb::ui::TextBox* b = box(form, f);
        ASSERT_NE(b, nullptr);
        type(b, text);
        // Hands the typed text to the cursor at once; the test reads the cursor next, while the
        // box may still have the focus.
        b->ctl->commit();
    }
    // The field of the record as stored.
    std::string stored(const FormSpec& f, uint32_t recno) {
        // Opens the file anew for each call, apart from the form's cursor, so an edit that is only
        // buffered there does not show.
        auto t = Table::open(dataFolder() / (std::string(f.alias) + ".dbf"), OpenMode::ReadOnly);
        return tb::data::trimRight(t->get(t->read(recno), t->fieldIndex(f.field)).asText());
    }
};

// A line of the item R1-1 30 for sign 1, saved.
void addReplacementLine(TwoForms& t, tb::ui::FlForm* form) {
    auto* rsal = qobject_cast<tb::upkeep::SignRsalForm*>(form);
    ASSERT_NE(rsal, nullptr);
    auto box = [rsal](const char* f) { return rsal->box(QStringLiteral("rsal.") + f); };
    // cmdAdd starts a new line here and saves it once the form is in edit mode; cmdEdit likewise
    // turns into Revert.
    t.click(form->txtbtns1->cmdAdd);
    ASSERT_TRUE(form->txtbtns1->EditMode());
    t.pickNext("R1-1 30");
    t.press(box("tagnum"), Qt::Key_F5);
    t.type(box("signnum"), "1");
    t.click(form->txtbtns1->cmdAdd);
    ASSERT_FALSE(form->txtbtns1->EditMode()) << t.prompter.texts().join("|").toStdString();
}

TEST_P(TwoForms, TheOtherFormsPendingEditStaysAndEachSaveWritesOnlyItsOwn) {
    const Case& c = GetParam();
    tb::ui::FlForm* pending = nullptr;
    tb::ui::FlForm* actor = nullptr;
    if (c.pendingOpensFirst) {
        pending = open(c.pending);
        actor = open(c.actor);
    } else {
        actor = open(c.actor);
        pending = open(c.pending);
    }
    ASSERT_TRUE(pending && actor);
    // Each form has to have its own session, for its cursors hold the position, order, filter and
    // buffered edit that the checks below compare.
    ASSERT_NE(pending->context().session, actor->context().session);
    QPointer<tb::ui::FlForm> actorAlive(actor);

    // The pending form: an edit typed and not saved.
    tb::data::Cursor& held = main(pending, c.pending);
    ASSERT_FALSE(held.eof());
    const auto recno = uint32_t(held.recno());
    // Read before typing, as the value the file must keep until the pending form's own Save.
    const std::string before = stored(c.pending, recno);
    editAndType(pending, c.pending, c.pending.typed);
    ASSERT_EQ(tb::data::trimRight(held.text(c.pending.field)), c.pending.typed);
    const std::string order = held.order();
    const std::string filter = held.filter() ? held.filter().text : "";

    auto stillPending = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(pending->txtbtns1->EditMode());
        EXPECT_EQ(held.recno(), recno);
        EXPECT_EQ(held.order(), order);
        EXPECT_EQ(held.filter() ? held.filter().text : "", filter);
        EXPECT_TRUE(held.hasChanges());
        EXPECT_EQ(tb::data::trimRight(held.text(c.pending.field)), c.pending.typed);
        EXPECT_EQ(stored(c.pending, recno), before) << "written without its Save";
        // Every control and grid of the form reads its cursors again.
        pending->refreshForm();
        for (auto* g : pending->findChildren<tb::ui::Grid*>()) g->refreshGrid();
        // Looked at after the refresh, so the text comes from the buffered edit and not from what
        // the box happened to keep.
        tb::ui::TextBox* b = box(pending, c.pending);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text().trimmed(), c.pending.typed);
    };

    int edits = 0;
    // The order matters: Save and Revert each need an edit before them, and Close comes last
    // because it destroys the actor, which the loop dereferences at every start.
    for (Act act : {Act::Next, Act::EditType, Act::Save, Act::EditType, Act::Revert, Act::Close}) {
        tb::ui::TxtBtns& btns = *actor->txtbtns1;
        switch (act) {
            case Act::Next:
                click(btns.cmdNext);
                // Next from the last record ends at end of file, where there is nothing to edit,
                // so it steps back.
                if (main(actor, c.actor).eof()) click(btns.cmdPrev);
                stillPending("Next");
                break;
            case Act::EditType:
                // The second edit is reverted.
                editAndType(actor, c.actor, edits++ ? "NOT KEPT" : c.actor.typed);
                stillPending("Edit and type");
                break;
            case Act::Save: {
                const auto mine = uint32_t(main(actor, c.actor).recno());
                click(btns.cmdAdd);  // Save
                EXPECT_FALSE(btns.EditMode()) << prompter.texts().join("|").toStdString();
                EXPECT_EQ(stored(c.actor, mine), c.actor.typed) << "its own row is written";
                stillPending("Save");
                break;
            }
            case Act::Revert: {
                const auto mine = uint32_t(main(actor, c.actor).recno());
                click(btns.cmdEdit);  // Revert
                EXPECT_FALSE(btns.EditMode());
                // The file still has the text of the earlier Save; the second edit only reached
                // the buffer.
                EXPECT_EQ(stored(c.actor, mine), c.actor.typed);
                stillPending("Revert");
                break;
            }
            case Act::Close:
                click(btns.cmdExit);
                settle();
                // A QPointer turns null when its object is destroyed, so this shows that the form
                // is really gone and not just hidden.
                EXPECT_TRUE(actorAlive.isNull());
                stillPending("Close");
                break;
        }
    }

    // Saved at last, the edit is written.
    click(pending->txtbtns1->cmdAdd);
    EXPECT_FALSE(pending->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored(c.pending, recno), c.pending.typed);
    closeForms();
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoForms, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace e2e
