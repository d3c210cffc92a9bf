// The sign form's Pictures and GPS pages: four pictures with their captions, and the
// sign's position from a geotagged photo or from the GPS receiver, reverse geocoded.
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/paths.h"
#include "maps/gps_receiver.h"
#include "maps/photo.h"
#include "maps/reverse_geocode.h"
#include "rules/gps_stamp.h"
#include "signs/named.h"
#include "signs/photos.h"
#include "signs/sign_form.h"
#include "signs/sign_record.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::signs {

namespace {

// Entry n here and entry n of kCaptionFields belong to the same picture, so the two lists must
// keep one order. selectPicture counts pictures from 1 and subtracts one before it indexes.
const char* const kPathFields[4] = {"picfile", "picfile2", "picfile3", "picfile4"};
const char* const kCaptionFields[4] = {"pic1cap", "pic2cap", "pic3cap", "pic4cap"};

// The result serves both as a control source and, for the memos and captions, as the object name,
// so "picfile2" becomes "sign.picfile2" in both roles. selectPicture relies on this to find the
// path box again.
QString src(const char* field) { return QStringLiteral("sign.") + QString::fromLatin1(field); }

ui::MemoBox* memo(QWidget* parent, const ui::DataContext& ctx, const QString& source) {
    auto* m = new ui::MemoBox(parent);
    m->setObjectName(source);
    m->ctl->setContext(ctx);
    m->ctl->setControlSource(source);
    return m;
}

// The name is separate from the source because a memo bound to the same field already uses the
// source as its object name, and a lookup by that name must find the memo.
ui::ImageBox* frame(QWidget* parent, const ui::DataContext& ctx, const QString& source,
                    const QString& name, QSize size) {
    auto* f = new ui::ImageBox(parent);
    f->setObjectName(name);
    f->setFixedSize(size);
    f->setFrameShape(QFrame::StyledPanel);
    f->ctl->setContext(ctx);
    f->ctl->setControlSource(source);
    return f;
}

// Calls fn when the focus leaves w.
class FocusOut : public QObject {
  public:
    // The watched widget is the parent, so Qt deletes the filter together with it and callers need
    // not keep the pointer they get from new.
    FocusOut(QObject* w, std::function<void()> fn) : QObject(w), fn(std::move(fn)) {
        w->installEventFilter(this);
    }
    // Returning false lets the widget still receive its own event. The try block covers the whole
    // function because an exception from fn must not travel up through Qt's event dispatch.
    bool eventFilter(QObject*, QEvent* e) override try {
        if (e->type() == QEvent::FocusOut) fn();
        return false;
    } catch (...) {
        return ui::handlerFailed(this);
    }

  private:
    std::function<void()> fn;
};

}  // namespace

// Each pass of the loop builds one picture's slot: the frame on the left, its path, caption and
// button on the right. Frame and path memo are bound to the same field, and the frame is reloaded
// by refreshPictures, not by typing in the memo.
void SignForm::buildPicturesPage() {
    QWidget* p = page(6);
    auto* grid = new QGridLayout(p);
    for (int n = 0; n < 4; ++n) {
        // Each picture beside its path, caption and button: two rows of two fit the screen.
        auto* slot = new QWidget(p);
        auto* across = new QHBoxLayout(slot);
        auto* v = new QVBoxLayout;
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("%1.").arg(n + 1), slot));
        ui::MemoBox* path = memo(slot, context(), src(kPathFields[n]));
        path->setFixedHeight(path->fontMetrics().lineSpacing() * 3 + 10);
        top->addWidget(path, 1);
        v->addLayout(top);
        auto* caption = new ui::TextBox(slot);
        caption->setObjectName(src(kCaptionFields[n]));
        caption->ctl->setContext(context());
        caption->ctl->setControlSource(src(kCaptionFields[n]));
        caption->setMaxLength(40);
        v->addWidget(caption);
        // Each takes the next letter of its caption the button set and the ones before
        // leave free.
        static const char* const kPictureCaptions[] = {
            "Se&lect Picture 1 File", "Sele&ct Picture 2 File", "Select P&icture 3 File",
            "Select Pict&ure 4 File"};
        auto* button = new QPushButton(QString::fromLatin1(kPictureCaptions[n]), slot);
        button->setObjectName(QStringLiteral("cmdpic%1").arg(n + 1));
        // n is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this,
                ui::guard(button, [this, n] { selectPicture(n + 1); }));
        new FocusOut(button, [this] { refreshPictures(); });
        v->addWidget(button, 0, Qt::AlignLeft);
        pictureButton[n] = button;
        pictureFrame[n] = frame(slot, context(), src(kPathFields[n]),
                                QStringLiteral("picture%1").arg(n + 1), QSize(240, 180));
        v->addStretch(1);
        across->addWidget(pictureFrame[n], 0, Qt::AlignTop);
        across->addLayout(v, 1);
        // A path typed by hand shows its picture once the focus leaves the memo; the filter on the
        // button does the same after a selection.
        path->ctl->lostFocus = [this] { refreshPictures(); };
        // Row n / 2, column n % 2: picture 3 has n = 2 and goes to row 1, column 0.
        grid->addWidget(slot, n / 2, n % 2);
    }
}

// Unlike the pictures page, this page must already have a vertical layout; the body is inserted
// into it at index 1 and takes the stretch. The fields stand on the left, the buttons and the
// photo on the right.
void SignForm::buildGpsPage() {
    QWidget* p = page(7);
    auto* v = qobject_cast<QVBoxLayout*>(p->layout());
    auto* body = new QWidget(p);
    auto* h = new QHBoxLayout(body);
    auto* fields = new QWidget(body);
    h->addWidget(fields, 1, Qt::AlignTop);
    ui::FormBuilder fb(fields, context());
    const QString coordinate = QStringLiteral("99999999999.99999999");
    fb.add({.label = "Latitude:", .source = src("latitude"), .mask = coordinate});
    fb.add({.label = "Longitude:", .source = src("longitude"), .mask = coordinate});
    fb.add({.label = "GIS Identifier:", .source = src("gisiden"), .width = 15});
    fb.add({.label = "Station Point:", .source = src("station_pt"), .width = 4});
    fb.add({.label = "Dist.:", .source = src("station_d"), .width = 3});
    // The first letter tells the two fields apart: "date" gets the label and 10 characters,
    // "gpstime" an empty label and 8, so the time reads as a continuation of the date. Both are
    // display only.
    for (const char* f : {"date", "gpstime"}) {
        ui::TextBox* b = fb.add({.label = *f == 'd' ? "GPS Date:" : "",
                                 .source = src(f),
                                 .width = *f == 'd' ? 10 : 8,
                                 .readOnly = true});
        b->setEnabled(false);
    }
    // gpspic is bound twice, as an editable path here and as the picture in Imageviewer1, which is
    // why leaving this memo has to refresh the viewer.
    ui::MemoBox* pic = memo(fields, context(), src("gpspic"));
    pic->setFixedHeight(pic->fontMetrics().lineSpacing() * 3 + 10);
    fb.addWidget(QString(), pic);
    fb.addWidget(QStringLiteral("Physical Address:"), memo(fields, context(), src("address")));

    auto* right = new QWidget(body);
    auto* rv = new QVBoxLayout(right);
    cmdPhoto = new QPushButton(QStringLiteral("Se&lect Geocoded Photo "), right);
    cmdGps = new QPushButton(QStringLiteral("Retrieve GPS Location"), right);
    cmdMap = new QPushButton(QStringLiteral("Display on Google Maps"), right);
    cmdPhoto->setObjectName(QStringLiteral("cmdphoto"));
    cmdGps->setObjectName(QStringLiteral("cmdgps"));
    cmdMap->setObjectName(QStringLiteral("cmdmap"));
    for (QPushButton* b : {cmdPhoto, cmdGps, cmdMap}) rv->addWidget(b, 0, Qt::AlignLeft);
    Imageviewer1 = frame(right, context(), src("gpspic"), QStringLiteral("Imageviewer1"),
                         QSize(320, 240));
    rv->addWidget(Imageviewer1);
    rv->addStretch(1);
    h->addWidget(right, 0, Qt::AlignTop);
    v->insertWidget(1, body, 1);

    connect(cmdPhoto, &QPushButton::clicked, this,
            ui::guard(cmdPhoto, [this] { selectGeocodedPhoto(); }));
    connect(cmdGps, &QPushButton::clicked, this, ui::guard(cmdGps, [this] { retrieveGps(); }));
    connect(cmdMap, &QPushButton::clicked, this, ui::guard(cmdMap, [this] { displayMap(); }));
    auto viewer = [this] { Imageviewer1->ctl->refresh(); };
    new FocusOut(cmdPhoto, viewer);
    pic->ctl->lostFocus = viewer;
}

// Buttons follow the edit mode, and null entries are passed over. The click handlers test inEdit()
// again themselves, so they do not depend on this having run.
void SignForm::refreshPageButtons() {
    const bool on = inEdit();
    for (QPushButton* b : pictureButton)
        if (b) b->setEnabled(on);
    for (QPushButton* b : {cmdPhoto, cmdGps, cmdMap})
        if (b) b->setEnabled(on);
}

void SignForm::refreshPictures() {
    for (ui::ImageBox* f : pictureFrame)
        if (f) f->ctl->refresh();
}

void SignForm::selectPicture(int n) {
    // The range test keeps n - 1 inside kPathFields, and the session is tested before sign() is
    // called. Outside edit mode, or with no current sign, no dialog opens.
    if (!inEdit() || n < 1 || n > 4 || !context().session || sign().eof()) return;
    // Cancelled: an empty path.
    const QString file = ui::prompter().file(ui::FileSpec{});
    // The result is written without a test, so cancelling clears the stored path;
    // selectGeocodedPhoto instead stops on an empty name.
    sign().replace(kPathFields[n - 1], data::Value::text(ui::fromQ(file)));
    // The record changed without the memo's doing, so the memo has to read the field again to show
    // the new path.
    if (QWidget* w = findChild<QWidget*>(src(kPathFields[n - 1]))) {
        if (ui::FieldController* ctl = ui::FieldController::of(w)) ctl->refresh();
    }
    refreshPictures();
}

void SignForm::selectGeocodedPhoto() {
    if (!inEdit() || !context().session || sign().eof()) return;
    const QString file = choosePhoto();
    // No photo, or one without a position: nothing is written, nothing geocoded.
    if (file.trimmed().isEmpty()) return;
    const maps::PhotoReading photo = maps::readPhotoFile(file);
    if (!photo.hasPosition()) return;
    rules::CursorRecord target(sign());
    // Stamping comes before geocoding: googeob is handed just the session, so the photo's position
    // has to be in the sign record by then.
    rules::stampPhoto(target, photoStamp(file, photo), runDate(context().vars));
    maps::googeob(*context().session);
    // Makes sign the selected table again, whichever one the geocoding left selected, before the
    // form is redrawn.
    context().session->select("sign");
    refreshSign();
    // Taking the focus from cmdPhoto also sets off its FocusOut filter, which reloads the viewer
    // with the new gpspic.
    Imageviewer1->setFocus();
}

void SignForm::retrieveGps() {
    if (!inEdit() || !context().session || sign().eof()) return;
    int port = 0, baud = 0;
    if (context().paths) {
        try {
            // The settings are read in a session of their own that ends with this block, so the
            // form's session and its selected table are not disturbed.
            data::Session look("gpsdeflt");
            data::Cursor& g = look.open("gpsdeflt", context().paths->tablePath("gpsdeflt.dbf"));
            g.goTop();
            if (!g.eof()) {
                port = maps::settingNumber(g.text("portno"), 2);
                // The whole speed, as the road form reads it: the port needs the real rate.
                baud = maps::settingNumber(g.text("baudrate"));
            }
        } catch (const std::exception&) {
            // No settings: port 0, which no receiver answers on.
        }
    }
    std::unique_ptr<maps::GpsReceiver> gps = maps::makeGpsReceiver();
    const std::optional<maps::NmeaFix> got = maps::connectReceiver(*gps, port, baud);
    // Without a fix the sign keeps its old position, and the unique_ptr disposes of the receiver.
    if (!got) return;
    const maps::NmeaFix fix = *got;
    rules::CursorRecord target(sign());
    rules::stampReceiver(target, fix.latitude, fix.longitude, runDate(context().vars));
    // The receiver is closed before the geocoding starts, so it is not held open during the
    // lookup. From here the steps match those after a photo: geocode, select sign, refresh.
    gps->close();
    maps::reverseg(*context().session);
    context().session->select("sign");
    refreshSign();
}

void SignForm::displayMap() {
    if (!inEdit()) return;
    runNamed("viewmaps", context(), app);
}

}  // namespace tb::signs
