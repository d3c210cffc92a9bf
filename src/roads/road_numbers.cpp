/*
 * Hands out road numbers from the counter in record 1 of rdrec.dbf and writes them to the recnum
 * field of rdmast. HeldCounter opens and locks that record, and each draw returns the stored
 * number and advances it. getrdrec numbers the current section, assrdrec renumbers the whole table
 * under one lock, and numberRoads replaces just zero and repeated numbers. When the counter cannot
 * be had, records keep the numbers they have.
 */
#include "roads/road_numbers.h"

#include <set>
#include <utility>
#include <vector>

#include "data/paths.h"
#include "data/session.h"
#include "frame/reindex.h"

namespace tb::roads {

namespace {

using xbase::Decimal;
using xbase::Table;
using xbase::Value;

// Rescaled to no decimals first, so that units is the whole number itself.
int64_t numberOf(Table& t, const xbase::Record& rec, int field) {
    return t.get(rec, field).asDecimal().rescaled(0).units;
}

Value number(int64_t n) { return Value::number(Decimal{n, 0}); }

int recnumField(Table& t) {
    int f = t.fieldIndex("recnum");
    if (f < 0) throw xbase::Error(t.path().string() + ": field RECNUM not found");
    return f;
}

// The counter table held for a walk: its record stays locked until it goes.
class HeldCounter {
  public:
    // Leaves table null when the file cannot be opened, is empty or has its record locked
    // elsewhere, so callers must ask held() before draw(). A counter table without a recnum field
    // is different: that error goes on to the caller.
    explicit HeldCounter(const std::filesystem::path& file) {
        try {
            table = frame::openIndexed(file, xbase::OpenMode::Shared);
        } catch (const xbase::Error&) {
            return;  // no counter, no numbers
        }
        field = recnumField(*table);
        if (table->recordCount() == 0 || !table->lockRecord(1)) table.reset();
    }
    ~HeldCounter() {
        if (table) table->close();
    }
    bool held() const { return static_cast<bool>(table); }
    // The number to use now; the counter becomes one more.
    int64_t draw() {
        // Read, raise and write happen under the lock, so two users cannot draw the same number. A
        // stored 41 is returned as 41 and leaves 42 behind.
        xbase::Record rec = table->read(1);
        int64_t n = numberOf(*table, rec, field);
        table->set(rec, field, number(n + 1));
        table->write(1, rec);
        table->flush();
        return n;
    }

  private:
    std::unique_ptr<Table> table;
    int field = -1;
};

// Finds the file whatever the case of its name; if there is none, the plain path is returned and
// opening it fails later in HeldCounter.
std::filesystem::path rdrecPath(const data::Paths& paths) {
    std::filesystem::path folder = paths.dataFolder();
    if (auto found = data::findNoCase(folder, "rdrec.dbf")) return *found;
    return folder / "rdrec.dbf";
}

}  // namespace

// Takes and releases the lock for a single number; nullopt means no counter was available.
std::optional<int64_t> drawRoadNumber(const std::filesystem::path& rdrecFile) {
    HeldCounter counter(rdrecFile);
    if (!counter.held()) return std::nullopt;
    return counter.draw();
}

std::optional<int64_t> getrdrec(data::Session& session, const data::Paths& paths) {
    std::optional<int64_t> n = drawRoadNumber(rdrecPath(paths));
    // rdmast becomes the selected table even when no number was drawn.
    session.select("rdmast");
    if (n) session.cursor("rdmast").replace("recnum", number(*n));
    return n;
}

// Gives a new number to every undeleted section it can lock, whatever number it had, and returns
// how many were changed. Zero can also mean that the counter was not available.
int assrdrec(const data::Paths& paths) {
    HeldCounter counter(rdrecPath(paths));
    if (!counter.held()) return 0;
    std::filesystem::path file = paths.dataFile("rdmast.dbf");
    if (auto found = data::findNoCase(paths.dataFolder(), "rdmast.dbf")) file = *found;
    std::unique_ptr<Table> rdmast = frame::openIndexed(file, xbase::OpenMode::Shared);
    const int f = recnumField(*rdmast);
    int numbered = 0;
    const uint32_t count = rdmast->recordCount();
    for (uint32_t r = 1; r <= count; ++r) {
        xbase::Record rec = rdmast->read(r);
        if (rec.deleted()) continue;
        // A section someone is editing keeps its number.
        if (!rdmast->lockRecord(r)) continue;
        // Read again under the lock, because someone may have saved the record since the first
        // read and writing the old copy would undo that.
        rec = rdmast->read(r);
        rdmast->set(rec, f, number(counter.draw()));
        rdmast->write(r, rec);
        rdmast->unlockRecord(r);
        ++numbered;
    }
    rdmast->close();
    return numbered;
}

// Walks the sections by number and redraws for a zero or for a number equal to the last one kept.
// With records 1 to 3 holding 0, 5 and 5 and the counter at 9, record 1 gets 9, record 2 keeps 5
// and record 3 gets 10.
void numberRoads(Table& rdmast, const std::filesystem::path& rdrecFile) {
    const int f = recnumField(rdmast);
    // The order of the recnum tag: by number, equal numbers in stored order.
    std::set<std::pair<int64_t, uint32_t>> order;
    rdmast.scan(1, rdmast.recordCount(), [&](uint32_t recno, const xbase::Record& rec) {
        if (!rec.deleted()) order.emplace(numberOf(rdmast, rec, f), recno);
    });
    int64_t remembered = 0;
    for (auto it = order.begin(); it != order.end();) {
        // Copies the pair, since recno is still needed after the entry is erased.
        auto [n, recno] = *it;
        if (n != 0 && n != remembered) {
            remembered = n;
            ++it;
            continue;
        }
        // Taken before the erase, which invalidates only the iterator of the erased entry.
        auto next = std::next(it);
        if (std::optional<int64_t> fresh = drawRoadNumber(rdrecFile)) {
            xbase::Record rec = rdmast.read(recno);
            rdmast.set(rec, f, number(*fresh));
            rdmast.write(recno, rec);
            order.erase(it);
            order.emplace(*fresh, recno);  // met again at its new place
        }
        it = next;
    }
    rdmast.flush();
}

void numberRoads(Table& rdmast, const frame::ReindexEnv& env) {
    numberRoads(rdmast, rdrecPath(env.paths));
}

}  // namespace tb::roads
