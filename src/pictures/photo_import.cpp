/*
 * Creates a record for each JPEG in a folder, stamps it from the photo's data and geocodes it when
 * the photo has a position. ImportForm keeps the folder in the variable spics; run commits the
 * box, normalises the folder and calls importPhotos. That function works in a session of its own,
 * calls back with photo paths for the preview, and returns how many records it made and whether it
 * stopped early. From those two values run decides whether to close the form.
 */
#include "pictures/photo_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "maps/photo.h"
#include "maps/reverse_geocode.h"
#include "pictures/steps.h"
#include "rules/gps_stamp.h"
#include "signs/dispatchers.h"
#include "signs/photos.h"
#include "signs/sign_record.h"
#include "signs/signnum.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/picture.h"

namespace tb::pictures {

const ImportKind& signImport() {
    // Static, as ImportForm keeps a reference to it. The last value is picture: false here, so an
    // ID is drawn for each record and googeob does the geocoding.
    static const ImportKind k{"getpics",
                              "sign",
                              QStringLiteral("Create Records in Sign Master File from Pictures "),
                              QStringLiteral("Create Records in Sign Master File from Pictures "),
                              QStringLiteral(" Records created in Sign Master File"),
                              QStringLiteral(" Sign Master File Records created"),
                              false};
    return k;
}

const ImportKind& pictureImport() {
    static const ImportKind k{"getpicse",
                              "signpic",
                              QStringLiteral("Create Records in from Pictures "),
                              QStringLiteral("Create Records from Pictures "),
                              QStringLiteral(" Records created in Sign Picture File"),
                              QStringLiteral(" Sign Picture Records created"),
                              true};
    return k;
}

// Trailing blanks go first, because spics is stored padded to 100. A blank entry means the root
// folder. A folder already ending in a separator comes back unchanged, so run and importPhotos can
// both call this.
QString normalFolder(const QString& typed) {
    QString f = typed;
    while (f.endsWith(u' ')) f.chop(1);
    if (f.trimmed().isEmpty()) return QDir::rootPath();
    const QChar sep = QDir::separator();
    if (!f.endsWith(sep) && !f.endsWith(u'/')) f += sep;
    return f;
}

QString importClosing(const ImportKind& kind, int count) {
    // A count of 12 gives four blanks, then 12, then the closing text: one leading blank and a
    // field of five.
    return QStringLiteral(" %1").arg(count, 5) + kind.closing;
}

ImportResult importPhotos(const ImportKind& kind, const QString& typed, const data::Paths& paths,
                          const data::Variables* vars,
                          const std::function<void(const QString&)>& shown) {
    ImportResult r;
    const QString folder = normalFolder(typed);
    // A folder of the file system only: a URL lists nothing.
    QStringList files;
    // QDir matches the name filter without regard to case, so .JPG files are found too; subfolders
    // are not searched.
    if (!ui::isUrlPath(folder))
        files = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    const std::string file = std::string(kind.table) + ".dbf";
    const auto path = data::findNoCase(paths.dataFolder(), file);
    if (!path) {
        ui::prompter().waitKey(QString::fromLatin1(kind.picture ? "Sign Picture File not found"
                                                                : "Sign File not found"));
        r.stopped = true;
        return r;
    }
    data::Session own(kind.form);
    // Taken once, so the whole import passes the same run date to the stamp.
    const data::Date today = signs::runDate(vars);
    try {
        data::Cursor& c = own.open(kind.table, *path);
        if (!kind.picture) c.setOrder("sign_id");
        Steps steps(QString::fromLatin1(kind.form), int(files.size()));
        int n = 0;
        for (const QString& name : files) {
            ++n;
            steps.at(n, QStringLiteral(" %1").arg(n, 5) + kind.progress);
            const QString photoPath = folder + name;
            // The stamp and the geocoding work on the current record, so the append comes first.
            c.append();
            if (!kind.picture && !signs::getsnum(own, paths)) {
                // No ID could be drawn: the blank record goes, the import ends.
                c.markDeleted();
                r.stopped = true;
                break;
            }
            if (shown) shown(photoPath);
            const maps::PhotoReading photo = maps::readPhotoFile(photoPath);
            const rules::PhotoStamp stamp = signs::photoStamp(photoPath, photo);
            rules::CursorRecord target(c);
            // Must come before the geocoding, which reads latitude and longitude back from the
            // record.
            rules::stampPhoto(target, stamp, today);
            ++r.created;
            // A photo without a position (or with half of one) keeps 0,0 and the note, and
            // is not geocoded.
            if (!photo.hasPosition()) continue;
            // The result is not looked at: a record whose address could not be found still counts
            // as created.
            if (kind.picture)
                maps::googeoe(own);
            else
                maps::googeob(own);
        }
    } catch (const xbase::Error& e) {
        own.closeAll();
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        // Records made before the error stay counted, so run can still report them.
        r.stopped = true;
        return r;
    }
    own.closeAll();
    return r;
}

ImportForm::ImportForm(const ImportKind& k, const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own), kind(k) {
    setObjectName(QString::fromLatin1(kind.form));
    setWindowTitle(kind.caption);
    Label1->setText(kind.title);
    // Declared before the text box is bound to it below.
    declareRange(QStringLiteral("spics"), data::Value::text(std::string(100, ' ')));
    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("Picture Folder"), body), 0, 0);
    auto* box = new ui::TextBox(body);
    box->setObjectName(QStringLiteral("spics"));
    // At most 90 typed characters and the separator normalFolder may add still fit in the 100 of
    // spics.
    box->setMaxLength(90);
    box->ctl->setContext(context());
    box->ctl->setControlSource(QStringLiteral("spics"));
    grid->addWidget(box, 0, 1);
    auto* dir = new QPushButton(QStringLiteral("Select Directory"), body);
    dir->setObjectName(QStringLiteral("cmddir"));
    connect(dir, &QPushButton::clicked, this, ui::guard(dir, [this] { selectDirectory(); }));
    grid->addWidget(dir, 0, 2);
    Imageviewer1 = new QLabel(body);
    Imageviewer1->setObjectName(QStringLiteral("Imageviewer1"));
    Imageviewer1->setFixedSize(240, 180);
    Imageviewer1->setAlignment(Qt::AlignCenter);
    grid->addWidget(Imageviewer1, 1, 0, 1, 3);
    addDialogButtons(QStringLiteral("cmdcont"), QStringLiteral("&Continue"));
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") run();
    };
    popup1 = &signs::popsignr();
    popup2 = &signs::popkvtr2();
    refreshForm();
}

void ImportForm::selectDirectory() {
    const QString start = ui::toQ(context().vars ? context().vars->text("spics") : std::string());
    const QString chosen =
        ui::prompter().folder(QStringLiteral("Select Directory"), start.trimmed());
    // An empty choice keeps the folder already in spics.
    if (chosen.isEmpty() || !context().vars) return;
    context().vars->setText("spics", ui::fromQ(chosen));
    refreshForm();
}

void ImportForm::run() {
    if (!context().paths) return;
    // Writes text still being edited into its variable, as spics is read next.
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    const QString typed = ui::toQ(context().vars ? context().vars->text("spics") : std::string());
    const QString folder = normalFolder(typed);
    if (context().vars) context().vars->setText("spics", data::padRight(ui::fromQ(folder), 100));
    // Not started yet, so the first photo is shown at once. After that at least 100 ms must pass:
    // of photos at 0, 40, 80 and 120 ms, the first and the last are shown.
    QElapsedTimer clock;
    const ImportResult r = importPhotos(
        kind, folder, *context().paths, context().vars, [this, &clock](const QString& photo) {
            // The photo in hand on screen, as often as the progress moves.
            if (clock.isValid() && clock.elapsed() < 100) return;
            Imageviewer1->setPixmap(ui::scaledPicture(photo, Imageviewer1->size()));
            clock.start();
        });
    // Stopped with nothing created, the form stays open for another try. A folder without photos
    // is not a stop: it reports a count of 0 and the form closes.
    if (r.stopped && r.created == 0) return;
    ui::prompter().waitKey(importClosing(kind, r.created));
    accept();
}

}  // namespace tb::pictures
