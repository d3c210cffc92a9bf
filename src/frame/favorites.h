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
    // A bar already in the list is not added twice. Both write the file at once and
    // return false when it could not be written (the list in memory is changed).
    bool add(const Favorite& f);
    bool clear();
    const std::filesystem::path& file() const { return path; }

  private:
    bool save() const;
    std::filesystem::path path;
    std::vector<Favorite> items;
};

}  // namespace tb::frame
