// A workstation killed in the middle of a save: the next start of the program undoes what
// the save wrote before anything is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "data/commit.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "program_run.h"
#include "support/child_process.h"
#include "xbase/oslock.h"
#include "xbase/table.h"

namespace e2e {
namespace {

// The killed workstation: raises the first item's quantity on hand and is killed before
// the given write of the save ("0": counts the writes and tells their number).
TB_CHILD(KilledSave, link) {
    tb::xbase::faults::gNoSync = true;
    tb::data::Session s;
    tb::data::Cursor& raw = s.open("raw", link.arg(0));
    raw.setBuffering(tb::data::Buffering::Table);
    raw.goTop();
    raw.replace("qtyhand", tb::data::Value::number(raw.number("qtyhand") + tb::data::Decimal(500, 0)));
    const uint64_t n = std::stoull(link.arg(1));
    n ? tb::xbase::faults::killAt(n) : tb::xbase::faults::count();
    bool ok = tb::data::UpdateRows(s, nullptr);
    tb::xbase::faults::disarm();
    link.write(std::to_string(tb::xbase::faults::writes()) + (ok ? " ok" : " failed"));
    return 0;
}

class Recovery : public ProgramRun {
  protected:
    void beforeStart() override {
        const fs::path raw = root / "DATA" / "raw.dbf";
        hand = handOf(raw);
        const fs::path copy = root / "rawcopy";
        fs::create_directories(copy);
        for (const char* f : {"raw.dbf", "raw.cdx", "raw.fpt"})
            if (fs::exists(root / "DATA" / f)) fs::copy_file(root / "DATA" / f, copy / f);
        tbtest::ChildProcess counter("KilledSave", {(copy / "raw.dbf").string(), "0"});
        const std::string said = counter.readAll();
        ASSERT_EQ(counter.wait(), 0);
        fs::remove_all(copy);
        const uint64_t writes = std::stoull(said);
        ASSERT_GT(writes, 2u) << said;
        // Killed before its last write: every row is written, the save's end is not.
        tbtest::ChildProcess killed("KilledSave", {raw.string(), std::to_string(writes)});
        killed.readAll();
        killed.wait();
        ASSERT_EQ(handOf(raw), hand + 500) << "the row was written";
    }
    static double handOf(const fs::path& raw) {
        auto t = tb::xbase::Table::open(raw, tb::xbase::OpenMode::ReadOnly);
        return t->get(t->read(1), t->fieldIndex("qtyhand")).asDouble();
    }
    double hand = 0;
};

TEST_F(Recovery, AKilledSaveIsUndoneWhenTheProgramStarts) {
    EXPECT_EQ(handOf(dataFolder() / "raw.dbf"), hand);
    for (const auto& e : fs::directory_iterator(dataFolder()))
        EXPECT_NE(e.path().extension(), tb::data::kJournalExt) << e.path();
}

// A journal dropped into the data folder by hand, checksums right, whose line names a
// table outside the folder: the program starts, writes nothing, names the file once, and
// sets it aside whole in a folder of its own beside the tables.
class PlantedJournal : public ProgramRun {
  protected:
    static uint32_t crc(uint32_t seed, std::string_view s) {
        uint32_t c = ~seed;
        for (unsigned char b : s) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return ~c;
    }
    void beforeStart() override {
        victim = root / "victim.dbf";
        fs::copy_file(root / "DATA" / "raw.dbf", victim);
        victimBytes = slurp(victim);
        std::string name;
        for (unsigned char c : victim.string()) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", c);
            name += b;
        }
        const std::string head = "TBSAVE 3 00000001", line = "W 1 " + name + " 2020 2121";
        char sum[16];
        std::string text;
        std::snprintf(sum, sizeof sum, " %08x\n", crc(0, head));
        text = head + sum;
        std::snprintf(sum, sizeof sum, " %08x\n", crc(0, line));
        text += line + sum;
        journal = root / "DATA" / "tbsave-00000000000000aa.tbj";
        std::ofstream(journal, std::ios::binary) << text;
        journalText = text;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path victim, journal;
    std::string victimBytes, journalText;
};

TEST_F(PlantedJournal, IsReportedAtStartAndChangesNothing) {
    int named = 0;
    for (const QString& m : startTexts)
        named += m.contains(QString::fromStdString(journal.filename().string()));
    EXPECT_EQ(named, 1) << "the start names the refused journal";
    int logged = 0;
    for (const std::string& e : program->errorLog().entries())
        logged += e.find(journal.filename().string()) != std::string::npos;
    EXPECT_EQ(logged, 1) << "the error log has it once";
    EXPECT_EQ(slurp(victim), victimBytes) << "nothing is written outside the folder";
    const fs::path aside = dataFolder() / tb::data::kRefusedFolder / journal.filename();
    EXPECT_FALSE(fs::exists(journal)) << "set aside, out of the data folder";
    EXPECT_EQ(slurp(aside), journalText) << "the journal is kept whole where it was set aside";
    int namedAside = 0;
    for (const QString& m : startTexts) namedAside += m.contains(QString::fromStdString(aside.string()));
    EXPECT_EQ(namedAside, 1) << "the start says where it was set aside";
}

}  // namespace
}  // namespace e2e
