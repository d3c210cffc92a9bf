#include "frame/favorites.h"

#include <QFile>
#include <QTextStream>

namespace tb::frame {

Favorites::Favorites(std::filesystem::path file) : path(std::move(file)) {
    if (path.empty()) return;
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        if (parts.size() == 2 && !parts[1].isEmpty()) items.push_back({parts[0], parts[1]});
    }
}

void Favorites::add(const Favorite& f) {
    for (const Favorite& x : items)
        if (x.action == f.action) return;
    items.push_back(f);
    save();
}

void Favorites::clear() {
    items.clear();
    save();
}

void Favorites::save() const {
    if (path.empty()) return;
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
    QTextStream out(&f);
    for (const Favorite& x : items) {
        QString caption = x.caption;
        caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
        out << caption << '\t' << x.action << '\n';
    }
}

}  // namespace tb::frame
