/*
 * Builds the entry form for sign codes: a column of bound fields with the code's picture beside
 * it. The picture box is bound to the code and works out the path at each refresh, while the
 * record's own mutcdpic field is written only during a save. Browse goes through a replaceable
 * hook shared by all forms of this kind.
 */
#include "codes/sleg_form.h"

#include <QHBoxLayout>

#include "codes/brssleg.h"
#include "codes/dispatchers.h"
#include "codes/mutcd_picture.h"
#include "data/paths.h"
#include "ui/form_builder.h"
#include "ui/txtbtns.h"

namespace tb::codes {

namespace {

// Returns a reference to the one static pointer, so the setter can assign through it. Null means
// the standard screen, brssleg.
SlegBrowseScreen& browseScreenHook() {
    static SlegBrowseScreen screen = nullptr;
    return screen;
}

std::filesystem::path startFolder(const ui::DataContext& ctx) {
    return ctx.paths ? ctx.paths->startFolder() : data::folderAtStart();
}

}  // namespace

void setSlegBrowseScreen(SlegBrowseScreen screen) { browseScreenHook() = screen; }

SlegForm::SlegForm(const ui::DataContext& caller, QWidget* parent) : FlForm(caller, parent) {
    const ui::DataContext& ctx = context();
    setObjectName(QStringLiteral("sleg"));
    setWindowTitle(QStringLiteral("SLEG"));
    Label1->setText(QStringLiteral("Sign MUTCD Code File"));
    tables = {{QStringLiteral("sleg"), QStringLiteral("sleg.dbf")}};

    auto* row = new QHBoxLayout(body);
    auto* fields = new QWidget(body);
    row->addWidget(fields, 1);
    ui::FormBuilder fb(fields, ctx);
    const std::vector<ui::FieldRow> rows = {
        {.label = "MUTCD Code:", .source = "sleg.legend", .width = 12, .format = "!"},
        {.label = "Description:", .source = "sleg.ldesc", .width = 60},
        {.label = "Cost:", .source = "sleg.lprice", .mask = "99,999.99"},
        {.label = "Background Color:", .source = "sleg.back_color", .width = 15},
        {.label = "Legend Color:", .source = "sleg.leg_color", .width = 14},
        {.label = "Size:", .source = "sleg.size", .width = 20},
        {.label = "Blank Material:", .source = "sleg.mattype", .width = 40},
        {.label = "Type:", .source = "sleg.type", .width = 30},
    };
    fb.add(rows);

    MUTCDPIC = new ui::ImageBox(body);
    MUTCDPIC->setObjectName(QStringLiteral("MUTCDPIC"));
    MUTCDPIC->setFocusPolicy(Qt::NoFocus);
    MUTCDPIC->setMinimumSize(200, 200);
    // An empty code normally leads to nopict.jpg, which makes it the picture for records without
    // one of their own.
    MUTCDPIC->placeholder = ui::toQ(mutcdPictureShown(startFolder(ctx), "").string());
    // The box follows the code: every refresh shows the picture of the code as it stands.
    MUTCDPIC->ctl->setContext(ctx);
    MUTCDPIC->ctl->setControlSource(QStringLiteral("sleg.legend"));
    // The box's own show function is kept and wrapped: it still does the drawing but is given a
    // path in place of the code. The start folder is captured by value because the lambda outlives
    // this constructor.
    auto show = MUTCDPIC->ctl->adapter.show;
    std::filesystem::path start = startFolder(ctx);
    MUTCDPIC->ctl->adapter.show = [show, start](const data::Value& code, const ui::FieldInfo& f) {
        // A code that cannot be a file name is passed on as empty text.
        auto p = mutcdPicturePath(start, code.asText());
        show(data::Value::text(p ? p->string() : std::string()), f);
    };
    row->addWidget(MUTCDPIC, 1);

    popup1 = &namedOr("nqxbpop", slegPopup());
    popup2 = &namedOr("nqxbpop2", noPopup());
    guard = ui::PopupGuard::Both;
    positioncursor = [this] { box(QStringLiteral("sleg.legend"))->setFocus(); };
    // The hook is read at each click, so a screen set later also applies to forms already open.
    browseScreen = [this] {
        if (SlegBrowseScreen s = browseScreenHook())
            s(*this);
        else
            brssleg(*this);
    };
    // The picture path goes into the record with the save, not while it is only viewed.
    txtbtns1->replace.updateRows = [this] {
        data::Cursor* c = mainCursor();
        // Only a record being added or edited is touched; saving while viewing leaves the stored
        // path alone.
        if (c && txtbtns1->EditMode() && !c->eof()) {
            data::Value path = data::Value::text(ui::fromQ(picturePath()));
            // Writing only when the path differs avoids changing the record for nothing.
            if (data::compare(c->get("mutcdpic"), path) != 0) c->replace("mutcdpic", path);
        }
        // The normal save comes last, so that the path set above is in the record when it runs.
        return txtbtns1->doUpdateRows();
    };
}

// Works from the code in the record, not from the text in the box. The file is not checked for, so
// a path is returned, and saved, before the picture exists.
QString SlegForm::picturePath() const {
    data::Cursor* c = mainCursor();
    if (!c || c->eof()) return {};
    auto p = mutcdPicturePath(startFolder(context()), c->text("legend"));
    return p ? ui::toQ(p->string()) : QString();
}

SlegForm* openSlegForm(const ui::DataContext& ctx) {
    return ui::openEntryForm<SlegForm>(ctx);
}

}  // namespace tb::codes
