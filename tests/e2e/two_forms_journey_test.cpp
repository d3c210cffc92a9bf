// Two forms side by side from the menus: the road form's unsaved road name is neither
// written by the sign form's Save nor left behind by its Revert; the sign form's unsaved
// legend outlives a job saved on the maintenance form and is written by its own Save.
#include <fstream>
#include <iterator>

#include "journey.h"
#include "roads/flroad_form.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TwoFormsJourney : public Journey {
  protected:
    std::string signField(const std::string& id, const char* field) {
        for (const auto& r : rows("sign"))
            if (tb::data::trim(r.at("sign_id")) == id) return r.at(field);
        return "none";
    }
};

TEST_F(TwoFormsJourney, EachFormSavesAndRevertsOnlyItsOwnEdit) {
    const std::string roadsBefore = bytes(dataFolder() / "rdmast.dbf");
    const std::string signsBefore = bytes(dataFolder() / "sign.dbf");

    ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1u);
    auto* road = activeForm<tb::roads::FlRoad>();
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1u);
    auto* sign = activeForm<tb::signs::SignForm>();
    ASSERT_NE(sign, nullptr);

    // A road name typed on the road form, not saved.
    click(road->txtbtns1->cmdEdit);
    ASSERT_TRUE(road->txtbtns1->EditMode());
    type(road->box(0, QStringLiteral("rdmast.roadname")), "UNSAVED ROAD NAME");

    // A sign edited and saved on the sign form.
    click(sign->txtbtns1->cmdEdit);
    ASSERT_TRUE(sign->txtbtns1->EditMode());
    const std::string id =
        tb::data::trim(sign->context().session->cursor("sign").text("sign_id"));
    type(sign->box(QStringLiteral("sign.adddesc")), "SAVED COMMENT");
    click(sign->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(sign->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(signField(id, "adddesc"), "SAVED COMMENT");
    EXPECT_TRUE(road->txtbtns1->EditMode());

    // The road form reverted: its file as it was, its name as stored.
    click(road->txtbtns1->cmdEdit);  // Revert
    EXPECT_FALSE(road->txtbtns1->EditMode());
    EXPECT_EQ(bytes(dataFolder() / "rdmast.dbf"), roadsBefore);
    EXPECT_NE(bytes(dataFolder() / "sign.dbf"), signsBefore);
    EXPECT_NE(road->box(0, QStringLiteral("rdmast.roadname"))->text().trimmed(),
              "UNSAVED ROAD NAME");
    click(road->txtbtns1->cmdExit);

    // The sign holds an unsaved legend while the maintenance form adds and saves a job.
    click(sign->txtbtns1->cmdEdit);
    ASSERT_TRUE(sign->txtbtns1->EditMode());
    type(sign->box(QStringLiteral("sign.legend")), "W1-2");
    const std::string legendBefore = signField(id, "legend");
    ASSERT_NE(legendBefore, "W1-2");

    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1u);
    auto* maint = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(maint, nullptr);
    const size_t jobsBefore = rows("maint2").size();
    click(maint->txtbtns1->cmdAdd);
    ASSERT_TRUE(maint->txtbtns1->EditMode());
    type(maint->box("maint2.sign_id"), "                   1");
    settle();
    type(maint->box("maint2.project"), "SIDE BY SIDE");
    click(maint->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(maint->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(rows("maint2").size(), jobsBefore + 1);
    EXPECT_EQ(rows("maint2").back().at("project"), "SIDE BY SIDE");

    // The legend is still pending, then written by the sign form's Save.
    EXPECT_TRUE(sign->txtbtns1->EditMode());
    EXPECT_EQ(sign->box(QStringLiteral("sign.legend"))->text().trimmed(), "W1-2");
    EXPECT_EQ(signField(id, "legend"), legendBefore);
    click(sign->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(sign->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(signField(id, "legend"), "W1-2");
    expectIndexesSound(dataFolder() / "sign.dbf");
    expectIndexesSound(dataFolder() / "maint2.dbf");
    closeForms();
}

}  // namespace
}  // namespace e2e
