/*
 * Adds to the road master the sections that signs refer to and it lacks. After a key press
 * confirms, both tables are opened exclusively, then one pass over the signs looks each road,
 * route and township up through the `rr` order and appends a section when the seek fails. The
 * result gathers the count and the cut subdivisions, from which the closing message is built.
 */
#include "roads/addroute.h"

#include "data/paths.h"
#include "data/session.h"
#include "frame/app_context.h"
#include "ui/data_context.h"
#include "ui/prompter.h"

namespace tb::roads {

namespace {

// The first three are the widths of the key's parts, 32 + 7 + 3 = 42 bytes in all; each part is
// padded so that the next starts at its fixed place.
constexpr size_t kRoadName = 32, kRoute = 7, kTwp = 3, kSubdiv = 30;

struct Opened {
    const char* file;
    const char* alias;
    const char* group;  // named in the in-use message
};

}  // namespace

std::optional<AddedRoads> addMissingRoads(const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    if (p.waitKey(QStringLiteral("Press Y to Confirm")) != Qt::Key_Y) return std::nullopt;

    data::Session own("addroute");
    const Opened tables[] = {{"sign.dbf", "sign", "Sign Master File"},
                             {"rdmast.dbf", "rdmast", "Road Master List"}};
    for (const Opened& t : tables) {
        auto file = data::findNoCase(paths.dataFolder(), t.file);
        if (!file) {
            p.waitKey(QString::fromLatin1(t.alias) + QStringLiteral(" File not found"));
            return std::nullopt;
        }
        try {
            own.open(t.alias, *file, xbase::OpenMode::Exclusive);
        } catch (const xbase::Error&) {
            // Also releases `sign` when it was `rdmast` that could not be opened.
            own.closeAll();
            p.waitKey(QString::fromLatin1(t.group) +
                      QStringLiteral(" in Use-Can Not Add Missing Roads"));
            return std::nullopt;
        }
    }
    data::Cursor& sign = own.cursor("sign");
    data::Cursor& rdmast = own.cursor("rdmast");
    sign.setOrder("sign_id");
    rdmast.setOrder("rr");

    AddedRoads r;
    try {
        for (bool more = sign.goTop(); more; more = sign.skip()) {
            const std::string road = sign.text("road_name"), route = sign.text("route_no"),
                              twp = sign.text("unit");
            // Letter case and blanks count: the key is compared byte for byte.
            const std::string key = data::padRight(road, kRoadName) +
                                    data::padRight(route, kRoute) + data::padRight(twp, kTwp);
            // The seek moves `rdmast` only, so `sign` stays on the row whose fields are copied
            // below.
            if (rdmast.seek(data::Value::text(key), data::TextCompare::Full)) continue;
            const std::string subdiv = data::trimRight(sign.text("subdiv"));
            // Exactly 30 bytes fit. A subdivision of 31 is listed here in full, while the new
            // section gets its first 30.
            if (subdiv.size() > kSubdiv)
                r.cut.push_back(data::trim(road) + "/" + data::trim(route) + "/" + data::trim(twp) +
                                ": " + subdiv);
            rdmast.append();
            rdmast.replace("roadname", data::Value::text(road));
            rdmast.replace("route", data::Value::text(route));
            rdmast.replace("twp", data::Value::text(twp));
            rdmast.replace("loccode", data::Value::text(sign.text("loccode")));
            rdmast.replace("subdiv", data::Value::text(subdiv.substr(0, kSubdiv)));
            rdmast.replace("notes", data::Value::text(kCreatedForSign));
            rdmast.replace("recnum", data::Value::number(data::Decimal{0, 0}));
            // Counted after the last field is set, so a section whose writing failed midway is not
            // included.
            ++r.added;
        }
    } catch (const xbase::Error& e) {
        // The tables are released before the message waits for an answer. Control then goes on to
        // the closing message, and the caller gets the count reached so far, not nullopt.
        own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    own.closeAll();
    p.waitKey(addedRoadsMessage(r));
    return r;
}

QString addedRoadsMessage(const AddedRoads& r) {
    QString text =
        QString::number(r.added) +
        QStringLiteral(" RECORDS HAVE BEEN ADDED TO THE ROAD MASTER FILE - PLEASE REINDEX");
    if (!r.cut.empty()) {
        text +=
            QStringLiteral("\nSubdivision cut to %1 characters in the sections of:").arg(kSubdiv);
        for (const std::string& s : r.cut) text += QStringLiteral("\n") + ui::toQ(s);
    }
    return text;
}

void addroute(frame::AppContext& app) { addMissingRoads(app.paths); }

}  // namespace tb::roads
