// The saved favourites of the Favorites pad: caption and bar action, kept in a file of
// the program folder.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

namespace tb::frame {

struct Favorite {
    QString caption;
    QString action;
};

class Favorites {
  public:
    explicit Favorites(std::filesystem::path file = {});
    const std::vector<Favorite>& list() const { return items; }
    // A bar already in the list is not added twice.
    void add(const Favorite& f);
    void clear();

  private:
    void save() const;
    std::filesystem::path path;
    std::vector<Favorite> items;
};

}  // namespace tb::frame
