/*
 * Loads the favourites once, on construction, and rewrites the whole file after a change. Each
 * line holds a caption, a tab and an action.
 */
#include "frame/favorites.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace tb::frame {

Favorites::Favorites(std::filesystem::path file) : path(std::move(file)) {
    if (path.empty()) return;
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        // A line without exactly two parts, or with an empty action, is skipped and so disappears
        // at the next save.
        if (parts.size() == 2 && !parts[1].isEmpty()) items.push_back({parts[0], parts[1]});
    }
}

bool Favorites::add(const Favorite& f) {
    // The action alone identifies a favourite: adding it again under another caption keeps the old
    // caption and writes nothing.
    for (const Favorite& x : items)
        if (x.action == f.action) return true;
    items.push_back(f);
    return save();
}

bool Favorites::clear() {
    items.clear();
    return save();
}

bool Favorites::save() const {
    // Without a path the list lives in memory and counts as saved.
    if (path.empty()) return true;
    // Written beside and put in place whole, so a failed write keeps the old list.
    QSaveFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&f);
    for (const Favorite& x : items) {
        QString caption = x.caption;
        // A tab inside the caption would split the line into three parts, and loading would drop
        // it.
        caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
        out << caption << '\t' << x.action << '\n';
    }
    out.flush();
    return out.status() == QTextStream::Ok && f.commit();
}

}  // namespace tb::frame
