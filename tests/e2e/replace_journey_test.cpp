// The replacement journey through the menus of a started program on the demo: a stocked
// sign item put up on sign 1 by two employees, the item picked with F5; the item, the sign
// and two REPLACE SIGN jobs change; the replacement deleted, all three come back.
#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/signrsal.h"

namespace e2e {
namespace {

struct Files {
    double onHand = 0;
    std::string times, mantdate, counter;
    int jobs = 0;  // REPLACE SIGN jobs not deleted
};

TEST_F(Journey, ReplaceASignForTwoEmployeesThenDeleteTheReplacement) {
    auto read = [this] {
        Files f;
        for (const auto& r : rows("raw"))
            if (r.at("tagnum") == "R1-1 30" && r.at("loc") == "MAIN")
                f.onHand = std::stod(r.at("qtyhand"));
        auto sign = Table::open(dataFolder() / "sign.dbf", OpenMode::ReadOnly);
        tb::xbase::Record s = sign->read(1);
        f.times = std::to_string(int(sign->get(s, sign->fieldIndex("times")).asDouble()));
        f.mantdate = sign->get(s, sign->fieldIndex("mantdate")).asDate().dtos();
        auto jobs = Table::open(dataFolder() / "maint2.dbf", OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= jobs->recordCount(); ++r) {
            tb::xbase::Record j = jobs->read(r);
            if (!j.deleted() &&
                tb::data::trimRight(jobs->get(j, jobs->fieldIndex("rep_work1")).asText()) ==
                    "REPLACE SIGN" &&
                tb::data::trim(jobs->get(j, jobs->fieldIndex("sign_id")).asText()) == "1")
                ++f.jobs;
        }
        f.counter = tb::data::trim(rows("maintnum").front().at("nextnum"));
        return f;
    };
    const Files before = read();
    ASSERT_EQ(run({"Data Entry", "Sign Replacement Form"}).forms, QStringList{"SIGNRSAL"});
    auto* form = activeForm<tb::upkeep::SignRsalForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    ASSERT_TRUE(form->txtbtns1->EditMode());

    // F5 on the item: the sign-inventory picker.
    pickNext("R1-1 30");
    press(form->box(QStringLiteral("rsal.tagnum")), Qt::Key_F5);
    EXPECT_EQ(form->box(QStringLiteral("rsal.loc"))->text().trimmed(), "MAIN");
    type(form->box(QStringLiteral("rsal.signnum")), "1");
    type(form->box(QStringLiteral("rsal.empid")), "JDS");
    type(form->box(QStringLiteral("rsal.hours1")), "2");
    type(form->box(QStringLiteral("rsal.empid2")), "MKR");
    type(form->box(QStringLiteral("rsal.hours2")), "1");
    click(form->txtbtns1->cmdAdd);
    EXPECT_FALSE(form->txtbtns1->EditMode());

    const Files saved = read();
    EXPECT_EQ(saved.onHand, before.onHand - 1);
    EXPECT_EQ(saved.times, std::to_string(std::stoi(before.times) + 1));
    EXPECT_NE(saved.mantdate, before.mantdate);
    EXPECT_EQ(saved.jobs, before.jobs + 2);
    EXPECT_EQ(std::stoi(saved.counter), std::stoi(before.counter) + 2);

    prompter.then(tb::ui::Answer::Yes);
    click(form->txtbtns1->cmdDelete);
    const Files deleted = read();
    EXPECT_EQ(deleted.onHand, before.onHand);
    EXPECT_EQ(deleted.times, before.times);
    EXPECT_EQ(deleted.jobs, before.jobs);
    expectIndexesSound(dataFolder() / "raw.dbf");
    expectIndexesSound(dataFolder() / "rsal.dbf");
    expectIndexesSound(dataFolder() / "maint2.dbf");
}

}  // namespace
}  // namespace e2e
