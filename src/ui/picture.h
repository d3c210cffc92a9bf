// Pictures shown from a path a record holds: decoded at the size they are shown (a
// 12-megapixel photo costs a thumbnail's work) and cached by file, its size and time, and
// the size asked. Only file-system paths (local or a shared drive): a URL is refused,
// never fetched.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tb::ui {

// A path that names a URL ("http://", "ftp:", "file:", "data:") rather than a file. A
// drive letter ("C:\") or a shared drive ("\\server\share") is a path.
bool isUrlPath(const QString& path);

// The picture of file scaled to fit box keeping its proportions (turned as its EXIF says);
// a null pixmap for an empty path, a URL, a missing file or one that is no picture.
QPixmap scaledPicture(const QString& file, const QSize& box);

}  // namespace tb::ui
