/*
 * Turns a picture file into a pixmap no larger than a box: refusals first, then the pixmap cache,
 * then a decode whose result is cached for the next call.
 */
#include "ui/picture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QRegularExpression>

namespace tb::ui {

bool isUrlPath(const QString& path) {
    // Two characters at least before the colon, so "C:\a.jpg" stays a path while "ftp:" matches.
    static const QRegularExpression scheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return scheme.match(path).hasMatch();
}

QPixmap scaledPicture(const QString& file, const QSize& box) {
    if (file.trimmed().isEmpty() || isUrlPath(file) || box.isEmpty()) return {};
    const QFileInfo info(file);
    if (!info.isFile()) return {};
    const QString key = QStringLiteral("tbpic:%1:%2:%3:%4x%5")
                            .arg(info.absoluteFilePath())
                            .arg(info.size())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(box.width())
                            .arg(box.height());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QSize full = reader.size();
    if (full.isValid()) {
        // Turned a quarter by its orientation tag: the box is fitted the other way round.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) full.transpose();
        // A 4000x3000 photo tagged for a quarter turn counts as 3000x4000 and fits a 200x200 box
        // as 150x200; the reader scales before it turns, so it is given 200x150.
        QSize shown = full.scaled(box, Qt::KeepAspectRatio);
        if (shown.width() < full.width()) {
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                reader.setScaledSize(shown.transposed());
            else
                reader.setScaledSize(shown);
        }
    }
    QImage image = reader.read();
    // A failed read is not cached, so the next call tries again.
    if (image.isNull()) return {};
    // Still too large when the reader could not tell the size beforehand.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pm = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pm);
    return pm;
}

}  // namespace tb::ui
