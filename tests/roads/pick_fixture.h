// A data folder with a few road sections and townships, the road tables' own tags, a
// session, variables and the scripted prompter, for the road picker, dispatcher, history
// grid and quick edit tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "ui/error_boundary.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"
#include "support/pickers.h"

namespace roadtest {

namespace fs = std::filesystem;
using Row = std::map<std::string, std::string>;

// Widget tests need one application; made on first use, kept for the run.
inline void ensureApp() {
    if (QApplication::instance()) return;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_roads";
    static char* argv[] = {name, nullptr};
    new tb::ui::GuardedApplication(argc, argv);
}

// A table of text fields (numbers for log points and sections) standing in for one that
// a later part defines; rows map field names to text.
inline void makeTable(const fs::path& file, const std::vector<std::string>& names,
                      const std::vector<Row>& rows = {}) {
    std::vector<tb::xbase::FieldDef> fields;
    for (const std::string& n : names) {
        bool num = n == "log_point" || n == "endlog" || n == "sec";
        fields.push_back(num ? tb::xbase::field(n, 'N', 8, 4) : tb::xbase::field(n, 'C', 32));
    }
    std::vector<tbtest::Row> seeded;
    for (const Row& r : rows) {
        seeded.emplace_back();
        for (const auto& [name, text] : r) seeded.back().push_back({name, text});
    }
    tbtest::makeTable(file, fields, seeded);
}

using tbtest::whenPicker;

class RoadTest : public tbtest::InstallFixture {
  protected:
    RoadTest() : tbtest::InstallFixture("tb_roads_", {"cfi"}) {}

    void SetUp() override {
        ensureApp();
        tbtest::InstallFixture::SetUp();
        make({"rdmast", "rdhist", "town"});
        // Record order differs from every tag order on purpose.
        addRows("rdmast", {{{"recnum", "1"},
                            {"loccode", "S300"},
                            {"route", "R30"},
                            {"roadname", "OAK ST"},
                            {"twp", "T01"},
                            {"subdiv", "OAKWOOD"},
                            {"fromloc", "MAIN"},
                            {"toloc", "END"},
                            {"roaddir", "N"},
                            {"beglog", "1.5"},
                            {"endlog", "2.25"},
                            {"snroute", "R30"}},
                           {{"recnum", "2"},
                            {"loccode", "S100"},
                            {"route", "R10"},
                            {"roadname", "ELM ST"},
                            {"twp", "T02"},
                            {"subdiv", "ELMDALE"},
                            {"fromloc", "FIRST"},
                            {"toloc", "LAST"},
                            {"roaddir", "E"},
                            {"beglog", "0"},
                            {"snroute", "S9"}},
                           {{"recnum", "3"},
                            {"loccode", "S200"},
                            {"roadname", "ASH ST"},
                            {"twp", "T01"},
                            {"fromloc", "ASHFORD"}}});
        addRows("town", {{{"unit", "T02"},
                          {"tname", "BROOKSIDE"},
                          {"city", "BROOK"},
                          {"state", "MI"},
                          {"zip", "49001"}},
                         {{"unit", "T01"},
                          {"tname", "ALDERTON"},
                          {"city", "ALDER"},
                          {"state", "MI"},
                          {"zip", "49002"}}});
    }
    fs::path data(const std::string& name) const { return dataFile(name); }
};

}  // namespace roadtest
