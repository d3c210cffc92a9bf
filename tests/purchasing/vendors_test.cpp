// Vendors: what a choice in the vendor pickers writes (the target and the fields that
// follow the vendor) as a table, which vendors each list offers, the masked federal ID,
// the vendor edit form's dispatcher, and the edit form's save and revert.
#include "purchasing/vendors.h"

#include "purchasing/vendor_form.h"
#include "receipts_fixture.h"
#include "ui/bound_widgets.h"

namespace {

namespace fs = std::filesystem;
using tb::data::Value;
using tb::purchasing::VendorKey;
using tbtest::num;
using tbtest::txt;

// At 34 characters this is longer than an item's account field, so copying it to an item shows the
// cut: the first 18 are "5100-300-MATERIALS".
const char* const kAccount = "5100-300-MATERIALS-SIGNS-AND-POSTS";

// Fixture with four vendors, one item and one receipt line. Vendors 42 and 9 have acode Y, 77 has
// N and 500 is blank, which lets the lists show how each value is treated.
class Vendors : public tbtest::InstallFixture {
  protected:
    Vendors() : InstallFixture("tb_vnd_", {"cfi", "cfs"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        make({"name", "raw", "rrcp"});
        addRows("name", {{{"vendorno", num(42)},
                          {"vend14c", txt("ACME-14")},
                          {"supnam", txt("ACME")},
                          {"contact", txt("PAT")},
                          {"hphone", txt("555-201-4400")},
                          {"account", txt(kAccount)},
                          {"acode", txt("Y")}},
                         {{"vendorno", num(77)}, {"supnam", txt("SEVENS")}, {"acode", txt("N")}},
                         {{"vendorno", num(500)}, {"supnam", txt("BLANK CO")}},
                         {{"vendorno", num(9)}, {"supnam", txt("ZED")}, {"acode", txt("Y")}}});
        addRows("raw", {{{"tagnum", txt("POST")}}});
        addRows("rrcp", {{{"tagnum", txt("POST")}}});
        // Item and receipt line stay open and current, because the target names used below, such
        // as raw.supnum, refer to fields of their current records.
        session.open("raw", dataFile("raw.dbf")).goTop();
        session.open("rrcp", dataFile("rrcp.dbf")).goTop();
    }

    // A value for comparing: numbers whole, text without trailing blanks.
    std::string shown(const char* name) {
        // A name that resolves to no target gives "?", which matches no expected value, so a
        // misspelt name fails the comparison and does not crash.
        auto t = tb::ui::Target::resolve(QString::fromLatin1(name), ctx);
        if (!t) return "?";
        const Value v = t->read();
        return v.isNumeric() ? std::to_string(int64_t(v.asDouble()))
                             : tb::data::trimRight(v.asText());
    }
    // Chooses vendor record recno in the picker for popfield.
    void choose(VendorKey key, uint32_t recno, const char* popfield) {
        // Repeats the end of a pick without showing the picker: open the vendor table under the
        // alias the descriptor names, go to the record, then let storePick write the target and
        // its companions.
        const auto d = tb::purchasing::vendorPicker(key);
        tb::data::Cursor& pick = session.open(tb::ui::fromQ(d.alias), dataFile("name.dbf"));
        ASSERT_TRUE(pick.go(recno));
        tb::ui::storePick(d, pick, QString::fromLatin1(popfield), ctx);
        // Closed every time, because the next case may open the same alias again.
        session.close(tb::ui::fromQ(d.alias));
    }
};

// Each case starts from the same item and receipt line and lists just the values that matter to
// it, including the ones that must stay put.
TEST_F(Vendors, WhatAChoiceWritesByTarget) {
    struct Case {
        VendorKey key;
        const char* popfield;
        const char* itemCode;  // the item's budget account before
        std::vector<std::pair<const char*, const char*>> after;
    };
    // Takes the first 18 characters. It has to be a named string that outlives the table, because
    // the rows keep the pointers from c_str().
    const std::string cut(kAccount, 18);
    // Which fields follow depends on the target as well as the picker. The same vendor number
    // stored in raw.supnum brings name, phone and account with it, in raw.altsup nothing. With
    // cnumrange the variable itself stays empty, while cnum gets 42 and ccode gets ACME-14.
    const Case cases[] = {
        {VendorKey::Number,
         "rrcp.supnum",
         "",
         {{"rrcp.supnum", "42"}, {"rrcp.supname", "ACME"}, {"rrcp.phone", "555-201-4400"}}},
        // The item's account only when blank, cut to its 18 characters.
        {VendorKey::Number,
         "raw.supnum",
         "",
         {{"raw.supnum", "42"},
          {"raw.supname", "ACME"},
          {"raw.phone", "555-201-4400"},
          {"raw.code", cut.c_str()}}},
        {VendorKey::Number, "raw.supnum", "KEEP", {{"raw.supname", "ACME"}, {"raw.code", "KEEP"}}},
        // The alternate supplier takes the number alone.
        {VendorKey::Number,
         "raw.altsup",
         "",
         {{"raw.altsup", "42"},
          {"raw.supnum", "0"},
          {"raw.supname", "OLD"},
          {"raw.phone", "OLD"},
          {"raw.code", ""}}},
        // A report's range variable: the number, no table touched.
        {VendorKey::Number,
         "bsupnum",
         "",
         {{"bsupnum", "42"}, {"rrcp.supnum", "0"}, {"raw.supnum", "0"}}},
        {VendorKey::Number,
         "cnumrange",
         "",
         {{"cnum", "42"}, {"ccode", "ACME-14"}, {"cnumrange", ""}}},
        {VendorKey::Name,
         "rrcp.supname",
         "",
         {{"rrcp.supname", "ACME"}, {"rrcp.supnum", "42"}, {"rrcp.phone", "555-201-4400"}}},
        {VendorKey::Name,
         "raw.supname",
         "",
         {{"raw.supname", "ACME"}, {"raw.supnum", "42"}, {"raw.code", cut.c_str()}}},
        {VendorKey::Name, "bsupname", "", {{"bsupname", "ACME"}, {"raw.supname", "OLD"}}},
        {VendorKey::Contact, "rrcp.comments", "", {{"rrcp.comments", "PAT"}, {"rrcp.supnum", "0"}}},
    };
    for (const char* v : {"bsupnum", "bsupname", "cnumrange", "cnum", "ccode"}) vars.setText(v, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        // Cleared for each case, so a value found afterwards was written by this choice.
        for (const char* v : {"bsupnum", "bsupname", "cnumrange", "cnum", "ccode"})
            vars.setText(v, "");
        tb::data::Cursor& raw = session.cursor("raw");
        // OLD stands in fields the choice may or may not touch: it has to survive for raw.altsup
        // and be replaced for raw.supnum.
        for (const char* f : {"supname", "phone"}) raw.replace(f, txt("OLD"));
        // The account is set by each case, since the vendor's account is taken just when this
        // field is blank; KEEP has to remain.
        raw.replace("code", txt(c.itemCode));
        for (const char* f : {"supnum", "altsup"}) raw.replace(f, num(0));
        tb::data::Cursor& rrcp = session.cursor("rrcp");
        rrcp.replace("supnum", num(0));
        for (const char* f : {"supname", "phone", "comments"}) rrcp.replace(f, txt(""));
        // Every case picks record 1, vendor 42, the one with a contact, a phone and an account
        // filled in.
        choose(c.key, 1, c.popfield);
        for (const auto& [name, value] : c.after) EXPECT_EQ(shown(name), value) << name;
    }
}

// The number and name lists leave out both the vendor marked N and the one with a blank mark. The
// other three lists show all four vendors.
TEST_F(Vendors, ListsOfferActiveVendorsOnlyByNumberAndName) {
    struct Case {
        VendorKey key;
        std::vector<std::string> rows;  // vendor numbers in list order
    };
    // By number 9 comes before 42, so the order is numeric; as text it would be the other way
    // round. By phone the three blank ones come first, in the order they were added, and 42
    // follows.
    const Case cases[] = {
        {VendorKey::Number, {"9", "42"}},
        {VendorKey::Name, {"42", "9"}},
        {VendorKey::Contact, {"42", "77", "500", "9"}},
        {VendorKey::Employee, {"42", "77", "500", "9"}},
        {VendorKey::Phone, {"77", "500", "9", "42"}},
    };
    for (const Case& c : cases) {
        const auto d = tb::purchasing::vendorPicker(c.key);
        SCOPED_TRACE(d.title.toStdString());
        EXPECT_EQ(d.caption, tb::purchasing::kVendorCaption);
        tb::data::Cursor& list = session.open("list", dataFile("name.dbf"));
        list.setOrder(tb::ui::fromQ(d.tag));
        // The filter is applied before goTop, so the walk does not start on a vendor that the list
        // leaves out.
        if (d.filter) list.setFilter({d.filter, "t"});
        std::vector<std::string> rows;
        for (list.goTop(); !list.eof(); list.skip())
            rows.push_back(std::to_string(int64_t(list.number("vendorno").toDouble())));
        // Frees the alias "list" for the next case; the rows were already copied out as text.
        session.close("list");
        EXPECT_EQ(rows, c.rows);
    }
}

// Separators stay in place and digits become asterisks except the last four, so "34-6001234" shows
// as "**-***1234". A value with no more than those four digits, "1234", is masked completely,
// since showing it would reveal the whole ID.
TEST(VendorMasks, FederalIdKeepsOnlyItsLastFourDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"123-45-6789", "***-**-6789"}, {"34-6001234", "**-***1234"}, {"", ""}, {"1234", "****"}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(tb::ui::maskedId(Value::text(stored)), QString::fromLatin1(shown))
            << stored;
}

// Adds a picker runner that notes the name and shows nothing, so a dispatcher's choice can be
// checked without a dialog.
class VendorPopup : public Vendors {
  protected:
    void SetUp() override {
        Vendors::SetUp();
        session.open("name", dataFile("name.dbf"));
        // Copied before the runner is set, so putting it back also restores the earlier runner.
        saved = tb::ui::pickers();
        // The runner captures this fixture object, so it must not stay in the registry after the
        // test; TearDown replaces it.
        tb::ui::pickers().setRunner([this](const QString& name, const tb::ui::PickerDescriptor&,
                                           const QString&, const tb::ui::DataContext&) {
            opened = name;
            // Reports that nothing was picked, so the dispatcher has no choice to store.
            return false;
        });
    }
    void TearDown() override {
        tb::ui::pickers() = saved;
        Vendors::TearDown();
    }
    tb::ui::PickerRegistry saved;
    QString opened;
};

// Runs the vendor dispatcher for each field or variable name and compares the picker it opens or
// the message it shows.
TEST_F(VendorPopup, NamepopCases) {
    const QString none = tb::ui::kNoPopup;
    struct Case {
        const char* popfield;
        const char* absent;  // table taken out of the data folder
        QString outcome;     // picker opened or message shown
    };
    // Both tables are empty but have to exist: the account and township cases check first that the
    // picker opens, then that a message appears once the file is gone.
    tbtest::makeTable(dataFile("buexp.dbf"), tbtest::looseFields({"code"}), {});
    tbtest::makeTable(dataFile("town.dbf"), tbtest::looseFields({"unit"}), {});
    const Case cases[] = {
        {"name.account", nullptr, "getbuexp"},
        {"name.account", "buexp", tb::purchasing::kNoAccountsFile},
        {"name.twp", nullptr, "gettwp"},
        {"name.twp", "town", tb::purchasing::kNoTownshipFile},
        // The form's own fields other than the account have no case.
        {"name.unit", nullptr, none},
        {"name.supnam", nullptr, none},
        {"name.contact", nullptr, none},
        {"name.vendorno", nullptr, none},
        {"bcontact", nullptr, "getcntct"},
        {"bsupnum", nullptr, "getvend"},
        {"bsupname", nullptr, "getname"},
        {"bemp", nullptr, "getvemp"},
        {"bphone", nullptr, "getphone"},
        {"bvendor", nullptr, "getvend"},
        {"cnum", nullptr, "getvend"},
        {"nnumx", nullptr, "getvend"},
    };
    const tb::ui::Dispatcher* d = tb::ui::dispatchers().find(tb::purchasing::kVendorPopup);
    // Stops the test if the dispatcher is not registered, because the loop dereferences the
    // pointer.
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        const fs::path file = c.absent ? dataFile(std::string(c.absent) + ".dbf") : fs::path();
        // The table is moved aside and not deleted, so it can return for the cases that follow.
        if (c.absent) fs::rename(file, file.string() + ".aside");
        opened.clear();
        prompter.clear();
        session.select("name");
        d->run(QString::fromLatin1(c.popfield), ctx);
        // Put back straight after the call and before the comparisons.
        if (c.absent) fs::rename(file.string() + ".aside", file);
        // An opened picker takes precedence; with none, the messages are joined, so two messages
        // would not match a single expected one.
        EXPECT_EQ(opened.isEmpty() ? prompter.texts().join(u'|') : opened, c.outcome);
        EXPECT_EQ(session.selectedAlias(), "name");
    }
    // Looks in the copy made before the runner was set, which shows that these pickers are
    // registered by the program and not by this fixture.
    for (const char* n : {"getvend", "getname", "getcntct", "getvemp", "getphone"})
        EXPECT_TRUE(saved.has(QString::fromLatin1(n))) << n;
}

// Edits the contact through the real dialog, once reverted and once saved, then runs the same form
// through its menu target.
TEST_F(Vendors, EditFormSavesOrRevertsTheVendor) {
    tb::data::Cursor& name = session.open("name", dataFile("name.dbf"));
    // Table buffering holds an edit in the cursor until it is written or reverted, which is why a
    // saved form still leaves hasChanges true below.
    name.setBuffering(tb::data::Buffering::Table);
    // Reverting comes first: the saving round also expects to find PAT, which proves that the
    // first round left nothing behind.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        name.goTop();
        // Set up before namea is called further down, because the dialog has to be answered while
        // that call is running.
        tbtest::whenShown<tb::purchasing::VendorForm>([save](tb::purchasing::VendorForm& f) {
            tb::ui::TextBox* contact = f.box(QStringLiteral("name.contact"));
            ASSERT_NE(contact, nullptr);
            EXPECT_EQ(contact->text().trimmed(), "PAT");
            // Typing reaches the box once the dialog is the active window (late on a busy machine).
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            contact->setFocus();
            // Selecting the old text makes the typing replace it; otherwise the result could hold
            // both names.
            contact->selectAll();
            QTest::keyClicks(contact, "LEE");
            EXPECT_EQ(f.active()->count(), 3);
            f.button(save ? QStringLiteral("cmdsave") : QStringLiteral("cmdrevert"))->click();
        });
        // namea returns true for Save and false for Revert, so its caller can tell whether the
        // edit was kept.
        EXPECT_EQ(tb::purchasing::namea(ctx), save);
        EXPECT_EQ(tb::data::trimRight(name.text("contact")), save ? "LEE" : "PAT");
        EXPECT_EQ(name.hasChanges(), save);
    }
    // The receipt form's flag receives the result through the registered target.
    name.revert();
    // The dialog is saved without typing this time, since just the returned flag matters here.
    tbtest::whenShown<tb::purchasing::VendorForm>(
        [](tb::purchasing::VendorForm& f) { f.button(QStringLiteral("cmdsave"))->click(); });
    // Starts false, so finding it true afterwards shows that the menu target stored the form's
    // result.
    vars.setLogical("keeped2", false);
    tb::ui::MainWindow window;
    tb::frame::ErrorLog log(root / "errorlog.txt");
    tb::frame::AppContext app{vars, *paths, window, log};
    ASSERT_TRUE(tb::frame::runMenuTarget("namea", ctx, &app));
    EXPECT_TRUE(vars.logical("keeped2"));
}

}  // namespace
