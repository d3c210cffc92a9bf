/*
 * Wraps the image file dialog and turns what was read from a photo into the stamp a record takes.
 */
#include "signs/photos.h"

#include "ui/bound_widgets.h"
#include "ui/prompter.h"

namespace tb::signs {

QString choosePhoto() {
    ui::FileSpec choice;
    choice.caption = QStringLiteral("Select Image file ");
    choice.filter = QStringLiteral(
        "Image files (*.jpg *.gif *.ico *.bmp *.png *.psd *.tif *.j2k *.j2c *.pcx *.wmf *.wbmp "
        "*.tga *.pgx *.ras *.pnm)");
    return ui::prompter().file(choice);
}

rules::PhotoStamp photoStamp(const QString& file, const maps::PhotoReading& photo) {
    // An undated photo gives an empty optional, so its date can't be mistaken for a real one; time
    // and position pass through as read.
    return rules::PhotoStamp{.path = ui::fromQ(file),
                             .date = photo.dated ? std::optional(photo.date) : std::nullopt,
                             .time = photo.time,
                             .latitude = photo.latitude,
                             .longitude = photo.longitude};
}

}  // namespace tb::signs
