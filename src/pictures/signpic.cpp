/*
 * Defines the picture table by borrowing the sign table's fields and tags, so that a picture
 * record can later be copied to a sign field by field. The definition carries its own repair step,
 * describePictures, which rebuilds the two description fields from the photo's date, time and
 * path. delsignp works apart from it, on the file in the data folder.
 */
#include "pictures/signpic.h"

#include <QString>
#include <cstdio>

#include "data/paths.h"
#include "signs/tables.h"
#include "ui/prompter.h"

namespace tb::pictures {

using frame::TableDef;

// The sign layout, with the street address as a text field the geocoding fills.
TableDef signpicTable() {
    TableDef t;
    t.name = "signpic";
    t.indexStep = 350;
    t.update = frame::UpdateSpec{390, "cfm", frame::UpdateRule::Rebuild, false, "Sign Picture File"};
    t.folder = frame::FolderVar::CFI;
    t.fields = signs::signFields();
    for (xbase::FieldDef& f : t.fields) {
        // The field is replaced where it stands, so the order of the fields stays that of the sign
        // layout.
        if (f.name == "ADDRESS") f = xbase::field("ADDRESS", 'C', 100);
    }
    t.tags = {{"signpic", "road_name"}};
    for (frame::TagDef& tag : signs::signTags()) t.tags.push_back(std::move(tag));
    t.group = "Sign Picture File";
    t.repair = [](xbase::Table& table, const frame::ReindexEnv&) { describePictures(table); };
    t.demo = std::vector<frame::DemoRow>{
        {{"GPSPIC", "photos\\IMG_0412.JPG"},
         {"DATE", "20250609"},
         {"GPSTIME", "10:42:17"},
         {"RDATE", "20250609"},
         {"LATITUDE", "40.1234567"},
         {"LONGITUDE", "-83.7654321"},
         {"ROAD_NAME", "MILL CREEK ROAD"},
         {"ROUTE_NO", "CR 12"}},
    };
    return t;
}

// The field positions are looked up once, before the pass; a negative one means the table lacks
// the field. A missing date field gives the empty date and a missing time field an empty text, so
// `desc` is still set.
void describePictures(xbase::Table& table) {
    const int desc = table.fieldIndex("desc"), desc2 = table.fieldIndex("desc2");
    const int date = table.fieldIndex("date"), time = table.fieldIndex("gpstime");
    const int pic = table.fieldIndex("gpspic");
    frame::eachRecord(table, [&](xbase::Record& rec) {
        if (desc >= 0) {
            // A photo dated 20250609 with the time 10:42:17 gives "06/09/2025 10:42:17".
            std::string text = (date >= 0 ? table.get(rec, date).asDate() : xbase::Date{}).mdy();
            text += " " + (time >= 0 ? table.get(rec, time).asText() : std::string());
            table.set(rec, desc, xbase::Value::text(text));
        }
        if (desc2 >= 0 && pic >= 0)
            table.set(rec, desc2, xbase::Value::text(table.get(rec, pic).asText()));
        // True when at least one of the two fields was set in this record.
        return desc >= 0 || (desc2 >= 0 && pic >= 0);
    });
}

std::vector<TableDef> pictureTableDefs() { return {signpicTable()}; }

bool delsignp(const data::Paths& paths) {
    // The name is matched without regard to case. A missing file returns false with no message,
    // unlike a failure to open or empty it.
    const auto file = data::findNoCase(paths.dataFolder(), "signpic.dbf");
    if (!file) return false;
    try {
        std::unique_ptr<xbase::Table> t = frame::openIndexed(*file, xbase::OpenMode::Exclusive);
        t->zap();
        t->close();
        return true;
    } catch (const xbase::Error& e) {
        ui::prompter().message(QString::fromStdString(e.what()), ui::Buttons::Ok,
                               ui::Icon::Exclamation);
        return false;
    }
}

}  // namespace tb::pictures
