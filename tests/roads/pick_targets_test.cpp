// What a pick writes: the key into a range variable or into the field named, and the
// companion fields of the same record, as each road picker's tables say.
#include "pick_fixture.h"
#include "roads/pickers.h"

using namespace tb::roads;
using roadtest::RoadTest;
using roadtest::Row;
using tb::ui::PickerDescriptor;

namespace {

using Maker = PickerDescriptor (*)(const tb::ui::DataContext&);

// Ties a picker's name to the function that builds its descriptor, so the case tables can name
// pickers as text and a failure message can print them.
struct Named {
    const char* name;
    Maker make;
};
const Named kPickers[] = {{"gettwp", &gettwpDescriptor},     {"getroad", &getroadDescriptor},
                          {"getroute", &getrouteDescriptor}, {"getrdsec", &getrdsecDescriptor},
                          {"getsnrte", &getsnrteDescriptor}, {"getsubd", &getsubdDescriptor},
                          {"getrdblc", &getrdblcDescriptor}};

// Serves both as the column list of the sign table and as the fields signNow reads back. A field
// left out here is neither created nor compared.
const std::vector<std::string> kSignFields = {"road_name",  "route_no",   "roaddir",
                                              "loccode",    "fromloc",    "subdiv",
                                              "inter_road", "inter_rout", "unit"};

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class PickTargets : public RoadTest {
  protected:
    // Every sign field starts as OLD, so any write stands out. The one file is opened under two
    // aliases because the companion tables go by the full alias.field target: sign.route_no brings
    // companions and sign2.route_no brings none. Table buffering keeps the writes pending, so a
    // test can revert them.
    void SetUp() override {
        RoadTest::SetUp();
        Row old;
        for (const std::string& f : kSignFields) old[f] = "OLD";
        roadtest::makeTable(data("sign.dbf"), kSignFields, {old});
        for (const char* alias : {"sign", "sign2"}) {
            auto& c = session.open(alias, data("sign.dbf"));
            c.setBuffering(tb::data::Buffering::Table);
        }
    }
    // Writes the section with the given loccode, through the picker's own list cursor.
    void pick(const PickerDescriptor& d, const std::string& loccode, const QString& popfield) {
        // Opens the list under the descriptor's own alias and table. storePick reads the record
        // this cursor stands on, so locate has to come first and close last.
        auto& list = session.open(tb::ui::fromQ(d.alias), data(tb::ui::fromQ(d.table)));
        // A failed ASSERT leaves pick alone, not the test that called it: nothing is stored, the
        // alias stays open and the caller's checks still run.
        ASSERT_TRUE(list.locate([&](const tb::data::Cursor& c) {
            // Township tables are searched by unit and the others by loccode, so for gettwp the
            // loccode argument carries a township such as T01.
            return trimmed(c.text(
                       tb::ui::fromQ(d.table).starts_with("town") ? "unit" : "loccode")) == loccode;
        }));
        tb::ui::storePick(d, list, popfield, ctx);
        session.close(tb::ui::fromQ(d.alias));
    }
    // Reads the current record of the alias, pending writes included, as a whole map; comparing
    // maps catches an unexpected write as well as a missing one.
    std::map<std::string, std::string> signNow(const char* alias) {
        std::map<std::string, std::string> out;
        for (const std::string& f : kSignFields) out[f] = trimmed(session.cursor(alias).text(f));
        return out;
    }
};

// The range variables are recognised by the pattern of their name, which is why roadkill takes a
// road name too. Patterns belong to one picker: roadnameb2 is filled by getroad and left alone by
// getroute. Letter case counts, so ROADNAMEB2 keeps its value.
TEST_F(PickTargets, RangeVariablesByTheirNamesAndFieldsAreNotTakenForVariables) {
    struct Case {
        const char* picker;
        const char* name;
        const char* stored;  // nullptr: the variable keeps its value
    } cases[] = {
        {"gettwp", "unitb2", "T01"},
        {"gettwp", "btwp7", "T01"},
        {"gettwp", "s1unitb6", "T01"},
        {"gettwp", "xunite3", "T01"},
        {"getroad", "roadnameb2", "OAK ST"},
        {"getroad", "brdname7", "OAK ST"},
        {"getroad", "s1roadnameb6", "OAK ST"},
        {"getroad", "roadkill", "OAK ST"},
        {"getroute", "routeb2", "R30"},
        {"getroute", "broute7", "R30"},
        {"getroute", "s1routeb6", "R30"},
        {"getrdsec", "loccodb2", "S300"},
        {"getrdsec", "loccode2", "S300"},
        {"getrdsec", "bloc7", "S300"},
        {"getrdsec", "xroadsec", "S300"},
        {"getsnrte", "srouteb2", "R30"},
        {"getsnrte", "bsnroute7", "R30"},
        {"getsubd", "subdivb2", "OAKWOOD"},
        {"getsubd", "s1subdivb2", "OAKWOOD"},
        {"getrdblc", "xbloc", "MAIN"},
        // No pattern of that picker: a variable is not a field either, nothing is written.
        {"getroute", "roadnameb2", nullptr},
        {"getroad", "routeb2", nullptr},
        {"gettwp", "twpb2", nullptr},
        {"getrdblc", "bloc7", nullptr},
        {"getsubd", "xxxsubdiv", nullptr},
        {"getroad", "ROADNAMEB2", nullptr},
    };
    for (const Case& c : cases) {
        // The variable must exist beforehand with a known text, so that a pick which writes
        // nothing can be told from one that stores a blank.
        vars.setText(c.name, "keep");
        for (const Named& p : kPickers)
            if (std::string_view(p.name) == c.picker)
                pick(p.make(ctx), c.picker == std::string_view("gettwp") ? "T01" : "S300", c.name);
        EXPECT_EQ(trimmed(vars.text(c.name)), c.stored ? c.stored : "keep")
            << c.picker << " " << c.name;
        // Some names appear in two cases, such as roadnameb2; releasing the variable keeps one
        // case's result out of the next.
        vars.release(c.name);
    }
    // The variable cases must not spill into the open sign table, even where a name resembles one
    // of its fields.
    EXPECT_FALSE(session.cursor("sign").hasChanges());
}

// Each case lists the complete set of fields that may change, the key included. The same picker
// can bring different sets: getroad brings five companions for sign.road_name but only the route
// for sign.inter_road.
TEST_F(PickTargets, SignCompanionsAreCopiedOnlyForTheirTargets) {
    // S300: OAK ST, route R30, dir N, from MAIN, subdivision OAKWOOD.
    struct Case {
        const char* picker;
        const char* target;
        std::map<std::string, std::string> changed;
    } cases[] = {
        {"getroad",
         "sign.road_name",
         {{"road_name", "OAK ST"},
          {"route_no", "R30"},
          {"roaddir", "N"},
          {"loccode", "S300"},
          {"fromloc", "MAIN"},
          {"subdiv", "OAKWOOD"}}},
        {"getroad", "sign.inter_road", {{"inter_road", "OAK ST"}, {"inter_rout", "R30"}}},
        {"getroute",
         "sign.route_no",
         {{"route_no", "R30"},
          {"road_name", "OAK ST"},
          {"roaddir", "N"},
          {"loccode", "S300"},
          {"fromloc", "MAIN"},
          {"subdiv", "OAKWOOD"}}},
        {"getroute", "sign.inter_rout", {{"inter_rout", "R30"}, {"inter_road", "OAK ST"}}},
        {"getroute", "sign2.route_no", {{"route_no", "R30"}}},
        {"getroute", "sign2.inter_rout", {{"inter_rout", "R30"}}},
        {"getrdsec",
         "sign2.loccode",
         {{"loccode", "S300"},
          {"road_name", "OAK ST"},
          {"roaddir", "N"},
          {"route_no", "R30"},
          {"fromloc", "MAIN"},
          {"subdiv", "OAKWOOD"}}},
        {"getrdblc",
         "sign.fromloc",
         {{"fromloc", "MAIN"},
          {"road_name", "OAK ST"},
          {"roaddir", "N"},
          {"route_no", "R30"},
          {"loccode", "S300"},
          {"subdiv", "OAKWOOD"}}},
        {"getsubd", "sign.subdiv", {{"subdiv", "OAKWOOD"}}},
        {"gettwp", "sign.unit", {{"unit", "T01"}}},
        // Letter case counts: the key alone.
        {"getroad", "SIGN.road_name", {{"road_name", "OAK ST"}}},
    };
    for (const Case& c : cases) {
        // Both aliases begin with "sign", so the longer one has to be tested for. SIGN.road_name
        // falls through to sign, where its key is expected to land.
        const char* alias = std::string_view(c.target).starts_with("sign2") ? "sign2" : "sign";
        // Drops the previous case's pending writes, so that each case starts from OLD in every
        // field, then stands on the table's single record.
        session.cursor(alias).revert();
        session.cursor(alias).goTop();
        for (const Named& p : kPickers)
            if (std::string_view(p.name) == c.picker)
                pick(p.make(ctx), c.picker == std::string_view("gettwp") ? "T01" : "S300",
                     c.target);
        // Fields not named in changed are expected to be OLD. For sign2.route_no that means R30 in
        // route_no and OLD in the other eight.
        std::map<std::string, std::string> want;
        for (const std::string& f : kSignFields)
            want[f] = c.changed.count(f) ? c.changed.at(f) : "OLD";
        EXPECT_EQ(signNow(alias), want) << c.picker << " " << c.target;
    }
}

// Some companions depend on the picked section's values or on the cfcompany variable. The picks
// build on one another within the same buffered record, so their order matters.
TEST_F(PickTargets, SiblingCompanionsFollowTheirConditions) {
    const std::vector<std::string> culvert = {"road_name", "route_no", "fromloc", "toloc",
                                              "loccode",   "subdiv",   "unit",    "log_point"};
    const std::vector<std::string> zlog = {"rdname",   "route", "twp",      "loccode",
                                           "location", "toloc", "log_point"};
    // The log point is seeded with 9, which matches neither S100's beginning log of 0 nor S300's
    // 1.5; a copy can thus be told from a field left alone.
    roadtest::makeTable(data("culvert.dbf"), culvert, {{{"log_point", "9"}}});
    roadtest::makeTable(data("zlog.dbf"), zlog, {{{"location", "HERE"}, {"log_point", "9"}}});
    auto& cv = session.open("culvert", data("culvert.dbf"));
    auto& zl = session.open("zlog", data("zlog.dbf"));
    cv.setBuffering(tb::data::Buffering::Table);
    zl.setBuffering(tb::data::Buffering::Table);

    // A culvert's log point only from a section that begins past 0.
    pick(getroadDescriptor(ctx), "S100", "culvert.road_name");
    // S100 begins at 0, so 9 stays, while unit and toloc are copied all the same. S300 begins at
    // 1.5, and the next pick replaces the 9.
    EXPECT_EQ(cv.get("log_point").asDouble(), 9);
    EXPECT_EQ(trimmed(cv.text("unit")), "T02");
    EXPECT_EQ(trimmed(cv.text("toloc")), "LAST");
    pick(getroadDescriptor(ctx), "S300", "culvert.road_name");
    EXPECT_EQ(cv.get("log_point").asDouble(), 1.5);

    // With an owner named "Mervo...", a response-log entry keeps its own location unless
    // picked by from-location.
    vars.setText("cfcompany", "Mervo Township");
    // Under this owner the road name and township are copied, but location and log point keep HERE
    // and 9. This has to be checked before the from-location pick below overwrites both.
    pick(getrdsecDescriptor(ctx), "S300", "zlog.loccode");
    EXPECT_EQ(trimmed(zl.text("rdname")), "OAK ST");
    EXPECT_EQ(trimmed(zl.text("twp")), "T01");
    EXPECT_EQ(trimmed(zl.text("location")), "HERE");
    EXPECT_EQ(zl.get("log_point").asDouble(), 9);
    pick(getrdblcDescriptor(ctx), "S300", "zlog.location");
    EXPECT_EQ(trimmed(zl.text("location")), "MAIN");
    EXPECT_EQ(trimmed(zl.text("toloc")), "END");
    EXPECT_EQ(zl.get("log_point").asDouble(), 1.5);

    // Brings back HERE and 9. Without the revert, MAIN and 1.5 would still be there from the pick
    // before, and the checks for the other owner would pass even if nothing were copied.
    zl.revert();
    zl.goTop();
    vars.setText("cfcompany", "Fernville");
    pick(getrouteDescriptor(ctx), "S300", "zlog.route");
    EXPECT_EQ(trimmed(zl.text("location")), "MAIN");
    EXPECT_EQ(zl.get("log_point").asDouble(), 1.5);
}

}  // namespace

namespace {

// The fields each sibling target receives (in order), "-" when the target has no copies.
TEST_F(PickTargets, SiblingTargetsAndTheirSets) {
    // fields holds the receiving field names in table order, joined by single blanks, so a changed
    // order fails just as a missing field does.
    struct Case {
        Maker make;
        const char* target;
        const char* fields;
    } cases[] = {
        {&getrdblcDescriptor, "guard.fromloc", "road_name toloc loccode log_point endlog unit"},
        {&getroadDescriptor, "guard.road_name",
         "route_no fromloc toloc loccode log_point endlog unit"},
        {&getrdblcDescriptor, "rm3det.bloc",
         "rdname route eloc blog elog loccode distrct sec twp length"},
        {&getrdblcDescriptor, "rm3time.bloc", "-"},
        {&getrouteDescriptor, "rm3time.route",
         "rdname bloc eloc blog elog loccode distrct sec twp length"},
        {&getrdsecDescriptor, "rm3head.roadsec",
         "rdname rtno bloc eloc log_point elog distrct sec twp length"},
        {&getroadDescriptor, "project.roadname",
         "route length width loccode fromloc toloc twp beglog endlog sec distrct indate type "
         "class cond surfmat priority adt truckpct inspector"},
        {&getsubdDescriptor, "permits.subdiv", "roadname route twp"},
        {&getsubdDescriptor, "hinv.subdiv", "-"},
        {&getrouteDescriptor, "hinv.route", "roadname twp subdiv factor"},
        {&getroadDescriptor, "oh1.roadname", "route"},
        {&gettwpDescriptor, "oh1.unit", "city"},
        {&gettwpDescriptor, "mail.twp", "city state zip"},
        {&gettwpDescriptor, "name.twp", "-"},
        {&getsnrteDescriptor, "culvert.route_no", "-"},
        {&getrouteDescriptor, "sign2.route_no", "-"},
    };
    // Reads the descriptors' copy tables directly: no sibling table is opened and nothing is
    // stored, so targets whose tables are not set up here can be checked too.
    for (const Case& c : cases) {
        QStringList got;
        // The loop binds to a member of the descriptor that make returns, which keeps that
        // temporary alive until the loop ends. Wrapping copies in a function that returns a
        // reference could lose this.
        for (const tb::ui::CopyTarget& t : c.make(ctx).copies)
            if (t.name == c.target)
                for (const tb::ui::CopyPair& p : t.pairs) got << p.target;
        // A target without an entry and one with an empty entry both read as "-". Pairs from
        // several entries of the same name would be joined in order.
        EXPECT_EQ(got.isEmpty() ? QString("-") : got.join(u' '), c.fields) << c.target;
    }
}

}  // namespace
