// A picture record matched to a sign through the menus of a started program on the demo:
// Maintenance > Work with Pictures > Match picture records, Add, a photo read into the new
// record, the sign picked for its Sign ID with F5, a new number with its history copy, and the click
// on Save: the sign holds the photograph and its position, the picture record is gone.
#include "journey.h"
#include "maps/geocoder.h"
#include "pictures/signpic_form.h"
#include "signs/history_pickers.h"
#include "support/exif_photo.h"
#include "support/fake_geocoder.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

class PictureMatchJourney : public Journey {
  protected:
    void SetUp() override {
        Journey::SetUp();
        geo.answer = QStringLiteral("9 Mill Rd, Dover, OH 44622");
        tb::maps::setGeocoder(&geo);
    }
    void TearDown() override {
        tb::maps::setGeocoder(nullptr);
        Journey::TearDown();
    }
    tbtest::FakeGeocoder geo;
};

TEST_F(PictureMatchJourney, APictureRecordMatchedToASignAndSaved) {
    std::map<std::string, std::string> target;
    for (const auto& s : rows("sign"))
        if (!s.at("sign_id").empty() && !s.at("sign_no").empty() && s.at("activity") != "Y") {
            target = s;
            break;
        }
    ASSERT_FALSE(target.empty());
    const std::string id = tb::data::trim(target.at("sign_id"));
    const size_t signs = rows("sign").size(), pictures = rows("signpic").size();
    const fs::path shot = root / "photos" / "match.jpg";
    fs::create_directories(shot.parent_path());
    ASSERT_TRUE(tbtest::writePhoto(shot, {}, QSize(640, 480)));

    const Outcome o = run({"Maintenance", "Work with Pictures", "Match picture records with Sign Master File Records"});
    EXPECT_EQ(o.forms, QStringList{"SIGNPIC"}) << o.describe();
    auto* form = activeForm<tb::pictures::SignpicForm>();
    ASSERT_NE(form, nullptr);
    tb::ui::TxtBtns& b = *form->txtbtns1;
    EXPECT_FALSE(form->cmdPhoto->isEnabled());

    click(b.cmdAdd);
    ASSERT_TRUE(b.EditMode());
    prompter.then(QString::fromStdString(shot.string()));
    click(form->cmdPhoto);
    EXPECT_FALSE(form->Imageviewer1->pixmap().isNull());
    EXPECT_EQ(form->box("signpic.latitude")->text().trimmed().toDouble(), 41.40339);

    // F5 on the Sign ID: the sign picked from the list; leaving the box shows the sign,
    // which gives its number.
    whenModal([&id](QWidget* m) {
        auto* picker = qobject_cast<tb::ui::Picker*>(m);
        ASSERT_NE(picker, nullptr) << m->windowTitle().toStdString();
        QAbstractItemModel* model = picker->list()->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == "Sign ID") column = c;
        ASSERT_GE(column, 0);
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, column).data().toString().trimmed().toStdString() == id) {
                picker->list()->setCurrentIndex(model->index(r, column));
                QTest::keyClick(picker->list(), Qt::Key_Return);
                return;
            }
        ADD_FAILURE() << "sign " << id << " not in the list";
        picker->reject();
    });
    prompter.clear();
    press(form->box("signpic.sign_id"), Qt::Key_F5);
    settle();
    EXPECT_EQ(form->box("signpic.sign_id")->text().trimmed().toStdString(), id);
    QTest::keyClick(form->box("signpic.sign_id"), Qt::Key_Tab);
    settle();
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts()[0].startsWith("SIGN " + QString::fromStdString(target.at("sign_no")) + "-"))
        << prompter.texts()[0].toStdString();
    EXPECT_EQ(form->box("signpic.sign_no")->text().trimmed().toStdString(), tb::data::trim(target.at("sign_no")));

    // A new number, then Save clicked: the history question, Yes, and the match at once.
    type(form->box("signpic.sign_no"), QStringLiteral("PIC-1"));
    prompter.clear();
    prompter.then(tb::ui::Answer::Yes);
    click(b.cmdAdd);
    ASSERT_GE(prompter.texts().size(), 2) << prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(prompter.texts()[0], tb::signs::kHistoryQuestion);
    EXPECT_TRUE(prompter.texts()[1].endsWith(" updated-Picture record will be deleted."));
    EXPECT_FALSE(b.EditMode());  // the click did not begin another Add

    // Saved: the sign holds the photo, its position and address under the new number;
    // its old number lives on in a history copy; the new picture record is gone.
    bool found = false;
    for (const auto& s : rows("sign")) {
        if (tb::data::trim(s.at("sign_id")) != id) continue;
        found = true;
        EXPECT_EQ(tb::data::trim(s.at("sign_no")), "PIC-1");
        EXPECT_EQ(s.at("gpspic"), shot.string());
        EXPECT_EQ(s.at("gpstime"), "10:42:17");
        EXPECT_EQ(s.at("latitude"), "41");
        EXPECT_EQ(s.at("address"), "9 MILL RD, DOVER, OH 44622");
    }
    EXPECT_TRUE(found);
    const auto after = rows("sign");
    ASSERT_EQ(after.size(), signs + 1);
    EXPECT_EQ(after.back().at("sign_no"), target.at("sign_no"));
    EXPECT_EQ(after.back().at("activity"), "Y");
    // Added and matched in one save: never written.
    const auto pics = rows("signpic");
    EXPECT_EQ(pics.size(), pictures);
    for (const auto& p : pics) EXPECT_NE(p.at("gpspic"), shot.string());
    expectIndexesSound(dataFolder() / "sign.dbf");
    expectIndexesSound(dataFolder() / "signpic.dbf");
    closeForms();
}

}  // namespace
}  // namespace e2e
