#include "signs/signnum.h"

#include "data/counter.h"
#include "data/paths.h"
#include "data/session.h"
#include "ui/data_context.h"

namespace tb::signs {

namespace {

std::string rightAligned(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

enum class Target { Id, Number };

// Draws into the field of alias's current record; afterwards select (empty: the
// caller's selection stays).
std::optional<std::string> assign(data::Session& session, const data::Paths& paths,
                                  std::string_view alias, Target target, std::string_view select) {
    const std::string before = session.selectedAlias();
    data::Cursor* c = session.find(alias);
    if (!c || c->eof()) return std::nullopt;
    data::Prompts* prompts = &ui::prompts();
    std::optional<std::string> n =
        target == Target::Id ? drawSignId(paths, prompts) : drawSignNumber(paths, prompts);
    if (n) c->replace(target == Target::Id ? "sign_id" : "sign_no", data::Value::text(*n));
    session.select(select.empty() ? std::string_view(before) : select);
    return n;
}

// A counter the system update had to create gets its one record.
void counterRow(xbase::Table& t) {
    if (t.recordCount() == 0) t.append(t.blankRecord());
}

}  // namespace

frame::TableDef signnumTable() {
    using xbase::field;
    frame::TableDef t;
    t.name = "signnum";
    t.update = frame::UpdateSpec{140, "cfs", frame::UpdateRule::Rebuild, true, {}, nullptr, &counterRow};
    t.folder = frame::FolderVar::CFS;
    t.fields = {field("NEXTNUM", 'C', kSignNumberWidth), field("LASTSIGN", 'C', kSignNumberWidth)};
    // The one counter record: a new installation hands out sign ID 1 first.
    t.rows = {{rightAligned("1", kSignNumberWidth), ""}};
    t.reindexed = false;  // no tags; not part of the index run
    // The demo installation holds signs 1 to 3, numbered 1 to 3 right-aligned as its
    // marker rightb has them typed: the last number is as wide, so the next ones have room.
    t.demo = std::vector<frame::DemoRow>{{{"NEXTNUM", rightAligned("4", kSignNumberWidth)},
                                          {"LASTSIGN", rightAligned("3", kSignNumberWidth)}}};
    return t;
}

std::vector<frame::TableDef> signnumTableDefs() { return {signnumTable()}; }

std::filesystem::path signnumFile(const data::Paths& paths) {
    const std::filesystem::path folder = paths.dataFolder();
    if (auto found = data::findNoCase(folder, "signnum.dbf")) return *found;
    return folder / "signnum.dbf";
}

std::optional<std::string> drawSignId(const data::Paths& paths, data::Prompts* prompts) {
    return data::drawFromFile(signnumFile(paths), "nextnum", data::CounterRule::NextNumber, prompts,
                              kSignIdLocked);
}

std::optional<std::string> drawSignNumber(const data::Paths& paths, data::Prompts* prompts) {
    return data::drawFromFile(signnumFile(paths), "lastsign", data::CounterRule::Incnum, prompts,
                              kSignNumberLocked, kLastSignCorrection);
}

std::optional<std::string> getsnum(data::Session& session, const data::Paths& paths) {
    return assign(session, paths, "sign", Target::Id, "sign");
}
std::optional<std::string> getsnum2(data::Session& session, const data::Paths& paths) {
    return assign(session, paths, "sign2", Target::Id, {});
}
std::optional<std::string> signass(data::Session& session, const data::Paths& paths) {
    return assign(session, paths, "sign", Target::Number, "sign");
}
std::optional<std::string> signass2(data::Session& session, const data::Paths& paths) {
    return assign(session, paths, "sign2", Target::Number, "sign2");
}
std::optional<std::string> signass3(data::Session& session, const data::Paths& paths) {
    return assign(session, paths, "signpic", Target::Number, "signpic");
}

}  // namespace tb::signs
