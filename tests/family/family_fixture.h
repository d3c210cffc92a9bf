// A data folder with tiny sibling tables (structures, mail routes, A/R customers, work
// orders, work codes, project codes, worksheets, the response log, constituents, users)
// and one record in each table a pick may write, every field holding a known old value,
// open buffered as the caller's. What a pick changes is read back as "alias.field=value"
// and "variable=value" lines.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/tables.h"
#include "ui/grid.h"
#include "ui/picker.h"
#include "support/pickers.h"

namespace familytest {

namespace fs = std::filesystem;
using tb::xbase::Value;
using tbtest::Row;

// A value as the lines show it: text without trailing blanks, numbers as written.
inline std::string show(const Value& v) {
    if (v.isNumeric()) return QString::number(v.asDouble(), 'g', 12).toStdString();
    if (v.kind() == Value::Kind::Date) return v.asDate().dtos();
    return tb::data::trimRight(v.asText());
}

using tbtest::whenPicker;

// The first column's texts of the list a picker shows.
inline std::vector<std::string> listed(tb::ui::Picker& p) {
    std::vector<std::string> out;
    QAbstractItemModel* m = p.list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, 0).data().toString().trimmed().toStdString());
    return out;
}

// Picks the row whose first column reads key.
inline void pickRow(tb::ui::Picker& p, const std::string& key) {
    QAbstractItemModel* m = p.list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString().trimmed().toStdString() == key) {
            p.list()->setCurrentIndex(m->index(r, 0));
            QTest::keyClick(p.list(), Qt::Key_Return);
            return;
        }
    ADD_FAILURE() << "no row " << key;
    p.reject();
}

class FamilyTest : public tbtest::InstallFixture {
  protected:
    FamilyTest() : tbtest::InstallFixture("tb_family_", {"cfi"}) {}

    void SetUp() override {
        tbtest::InstallFixture::SetUp();
        const fs::path data = root / "data";
        using tbtest::makeTable;
        makeTable(data, "culvert",
                  {{{"culv_no", "C-1"}, {"typestr", "CULVERT"}, {"route_no", "R7"},
                    {"road_name", "OAK ST"}, {"log_point", "1.5"}, {"loccode", "S1"},
                    {"fromloc", "MAIN"}, {"toloc", "END"}, {"unit", "T1"}, {"length", "40"},
                    {"diameter_n", "24"}},
                   // Blank texts and zero numbers never overwrite.
                   {{"culv_no", "C-2"}, {"typestr", "CULVERT"}, {"road_name", "ELM ST"},
                    {"loccode", "S2"}, {"toloc", "LAST"}},
                   {{"culv_no", "B-1"}, {"typestr", "BRIDGE"}, {"route_no", "R9"},
                    {"road_name", "ASH ST"}, {"log_point", "2"}, {"loccode", "S3"},
                    {"fromloc", "FIRST"}, {"toloc", "SECOND"}, {"unit", "T2"}, {"length", "86"}},
                   // Neither kind: listed nowhere.
                   {{"culv_no", "A-0"}, {"typestr", "culvert"}, {"road_name", "AAA ST"}},
                   {{"culv_no", "A-1"}, {"road_name", "ABC ST"}}});
        makeTable(data, "guard",
                  {{{"guard_no", "G-1"}, {"route_no", "R7"}, {"road_name", "OAK ST"},
                    {"log_point", "1.2"}, {"loccode", "S1"}, {"fromloc", "MAIN"}, {"toloc", "END"},
                    {"unit", "T1"}, {"begfeet", "100"}, {"endfeet", "450"}, {"btrans", "20"},
                    {"etrans", "300"}},
                   {{"guard_no", "G-2"}, {"road_name", "ELM ST"}, {"begfeet", "500"},
                    {"endfeet", "450"}},
                   {{"guard_no", "G-3"}, {"road_name", "FIR ST"}, {"btrans", "30"}}});
        makeTable(data, "mail",
                  {{{"city", "BROOK"}, {"tabval", "BROOK RR 2"}, {"state", "IN"},
                    {"zip", "46001"}, {"twp", "T2"}},
                   {{"city", "ALDER"}, {"tabval", "ALDER RR 1"}, {"state", "MI"},
                    {"zip", "49002"}, {"twp", "T1"}}});
        makeTable(data, "townr",
                  {{{"unit", "AR-2"}, {"tname", "ZENITH FARMS"}, {"balance", "10"}},
                   {{"unit", "AR-1"}, {"tname", "YORK MILLS"}, {"balance", "0"}},
                   {{"unit", "AR-3"}, {"tname", "ACME QUARRY"}, {"balance", "5"}}});
        makeTable(data, "project",
                  {{{"workord", "WO-1"}, {"recnum", "14"}, {"route", "R7"}, {"roadname", "OAK ST"},
                    {"loccode", "S1"}, {"fromloc", "MAIN"}, {"toloc", "END"}, {"beglog", "1.5"},
                    {"endlog", "2.5"}, {"opno", "PAT"}, {"workcode", "110"}, {"distrct", "1"},
                    {"sec", "2"}, {"twp", "T1"}, {"length", "1"}, {"bridge", "B-1"},
                    {"culv_no", "C-1"}, {"sign_no", "S-9"}, {"guard_no", "G-1"},
                    {"pdesc", "PATCHING"}},
                   // No work codes, no road, no structures.
                   {{"workord", "WO-2"}, {"recnum", "15"}, {"pdesc", "SURVEY"}},
                   {{"workord", "WO-0000000000000003X"}, {"recnum", "16"}, {"roadname", "ASH ST"}}});
        makeTable(data, "moptab",
                  {{{"opno", "PAT"}, {"opcode", "110"}, {"opdesc", "PATCHING"}, {"paytype", "REG"}},
                   {{"opno", "MOW"}, {"opcode", "205"}, {"opdesc", "MOWING"}, {"m", "N"}},
                   {{"opno", "SNO"}, {"opcode", "310"}, {"opdesc", "SNOW"}, {"m", "n"}, {"f", "N"}}});
        makeTable(data, "rm3code",
                  {{{"special", "PC-1"}, {"desc", "BRIDGE DECK"}, {"culv_no", "C-1"},
                    {"bridge", "B-1"}, {"guard_no", "G-1"}, {"sign_no", "S-1"}},
                   {{"special", "PC-2"}, {"desc", "ALL BLANK"}}});
        makeTable(data, "zlog",
                  {{{"wonumber", "WO-1"}, {"logno", "1031"}, {"route", "R7"}, {"rdname", "OAK ST"},
                    {"loccode", "S1"}, {"location", "MAIN"}, {"toloc", "END"},
                    {"log_point", "1.5"}, {"twp", "T1"}, {"opno", "PAT"}, {"opcode", "110"},
                    {"lname", "OKAFOR"}, {"callinst", "WATER"}, {"dated", "20250601"},
                    {"culv_no", "C-1"}},
                   {{"wonumber", "WO-2"}, {"logno", "1017"}, {"rdname", "ELM ST"}}});
        makeTable(data, "zname",
                  {{{"vendorno", "V1"}, {"supnam", "ACME"}, {"lname", "DOE"}, {"fname", "JANE"},
                    {"wphone", "555-1"}, {"hphone", "555-2"}, {"ad1", "1 MAIN"}, {"ad2", "APT 2"},
                    {"city", "ALDER"}, {"state", "MI"}, {"zip", "49002"}, {"fax", "555-3"},
                    {"email", "J@X"}, {"unit", "T1"}}});
        makeTable(data, "rm3head",
                  {{{"recnum", "2"}, {"project", "WO-2"}, {"rdname", "OAK ST"}, {"date", "20250416"}},
                   {{"recnum", "1"}, {"project", "WO-1"}, {"rdname", "PINE ST"}, {"date", "20250603"}}});
        makeTable(data, "zuser", {{{"id", "RMK"}, {"lastname", "KOWALSKI"}},
                                  {{"id", "JDS"}, {"lastname", "SANDERS"}}});
        // rdmast is a target table too (the road-maintenance rows come from it).
        makeTable(data, "rdmast",
                  {{{"recnum", "1"}, {"loccode", "S5"}, {"route", "R5"}, {"roadname", "PINE ST"},
                    {"fromloc", "MAIN5"}, {"toloc", "END5"}, {"beglog", "0"}, {"endlog", "2"},
                    {"twp", "T5"}, {"subdiv", "PINES"}, {"distrct", "2"}, {"sec", "3"},
                    {"length", "2"}}});

        // The caller's records: one per target table, every field old.
        for (const char* t : {"rsal", "town", "maint2", "rdhist", "dwsfmast"})
            target(t, tbtest::looseFields({}), t);
        for (const char* t : {"culvert", "guard", "project", "zlog", "zname", "rm3head", "rm3code"})
            target(t, tbtest::looseFields({}), (std::string(t) + "_t").c_str());
        target("rm3det",
               tbtest::looseFields({"route", "rdname", "blog:N", "elog:N", "loccode", "bloc",
                                    "eloc", "twp", "length:N", "culv_no", "bridge", "guard_no",
                                    "sign_no", "special", "distrct", "sec:N", "opno",
                                    "workcode:N", "estnum:N", "project", "logno:N"}));
        target("permits", tbtest::looseFields({"city", "state", "zip", "ccity", "cstate", "czip",
                                               "lname", "fname", "wphone", "hphone", "ad1", "ad2",
                                               "email"}));
        target("hinv", tbtest::looseFields({"city", "mail", "state", "zip", "twp"}));
        target("vemdept", tbtest::looseFields({"city", "state", "zipcode"}));
        target("cr86", tbtest::looseFields({"opno1", "opcode1:N", "opno3", "opcode3:N"}));
        for (const char* v : {"bculvnum", "eculvnum2", "bgardno", "bstrunum", "bcity", "projectb2",
                              "bproject2", "eopno5", "eopcode5", "eopno", "eworkcode", "dfltopno",
                              "dfltworkcode", "bworkcode", "bopno", "mopcode9", "mopno9", "beloc",
                              "bspecial", "brecnum", "bsupnum", "bwho", "bunit", "unitb2",
                              "btname", "blogno"})
            variables.push_back(v);
        for (const std::string& v : variables) vars.declare(v, Value::text("OLD"));
    }

    // A target table with one record of old values, open buffered under alias. A table of
    // the registry is made from its definition (fields empty), in a file of its own when
    // file differs from the alias, so it does not stand in place of a source table.
    void target(const char* alias, const std::vector<tb::xbase::FieldDef>& fields,
                const char* file = nullptr) {
        const fs::path path = dataFile(std::string(file ? file : alias) + ".dbf");
        std::vector<tb::xbase::FieldDef> defs = fields;
        if (defs.empty()) defs = tb::frame::findTable(alias)->fields;
        Row old;
        for (const auto& f : defs) {
            if (f.type == 'C') old.push_back({f.name, "OLD"});
            if (f.type == 'N') old.push_back({f.name, "7"});
            if (f.type == 'D') old.push_back({f.name, "20000101"});
        }
        tbtest::makeTable(path, defs, {old});
        auto& c = session.open(alias, path);
        c.setBuffering(tb::data::Buffering::Table);
        c.goTop();
        targets.push_back(alias);
    }

    // Every field of every target record and every declared variable, as lines.
    std::map<std::string, std::string> state() {
        std::map<std::string, std::string> out;
        for (const std::string& t : targets) {
            const tb::data::Cursor& c = session.cursor(t);
            for (size_t f = 0; f < c.fields().size(); ++f)
                out[t + "." + tb::data::lower(c.fields()[f].name)] = show(c.get(int(f)));
        }
        for (const std::string& v : variables) out[v] = show(vars.get(v));
        return out;
    }
    // The lines that differ from before, joined by " | " in name order.
    std::string changes(const std::map<std::string, std::string>& before) {
        std::string out;
        for (const auto& [name, value] : state()) {
            if (before.at(name) == value) continue;
            out += (out.empty() ? "" : " | ") + name + "=" + value;
        }
        return out;
    }
    // Puts every target and variable back to its old value.
    void reset() {
        for (const std::string& t : targets) {
            session.cursor(t).revert();
            session.cursor(t).goTop();
        }
        for (const std::string& v : variables) vars.set(v, Value::text("OLD"));
    }

    // Picks the record whose key field reads key in the registered picker, as a
    // double-click on it does, and says what changed.
    std::string pick(const char* picker, const std::string& key, const QString& popfield,
                     std::initializer_list<const char*> blanks = {}) {
        reset();
        const auto d = tb::ui::pickers().descriptor(QString::fromLatin1(picker), ctx);
        if (!d) return "no picker";
        const QString alias = d->alias + QStringLiteral("_list");
        auto& list = session.open(tb::ui::fromQ(alias), paths->tablePath(tb::ui::fromQ(d->table)));
        const std::string keyField =
            tb::ui::fromQ(d->keyField.isEmpty() ? d->columns.front().field : d->keyField);
        if (!list.locate([&](const tb::data::Cursor& c) { return show(c.get(keyField)) == key; }))
            return "no record " + key;
        for (const char* b : blanks) {
            const std::string name(b);
            const size_t dot = name.find('.');
            session.cursor(name.substr(0, dot)).replace(name.substr(dot + 1), Value::text(""));
        }
        const auto before = state();
        tb::ui::storePick(*d, list, popfield, ctx);
        session.close(tb::ui::fromQ(alias));
        return changes(before);
    }

    std::vector<std::string> targets;
    std::vector<std::string> variables;
};

// One row of a family's table: the chosen record of a picker, the name it fills, and
// what changes.
struct PickCase {
    const char* picker;
    const char* key;
    const char* popfield;
    std::string writes;
    std::initializer_list<const char*> blanks = {};
};

}  // namespace familytest
