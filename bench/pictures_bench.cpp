// The picture side at size: getpics over a folder of geotagged photos (EXIF read, signs
// with their IDs written), getsadd over signs against a geocoding server on 127.0.0.1,
// and the sign form's Pictures page with four 12-megapixel photos decoded at shown size.
// Peak memory is the process's high-water mark (ru_maxrss) after the run.
#include <sys/resource.h>

#include <QPixmapCache>

#include "../tests/support/exif_photo.h"
#include "../tests/support/fake_geocoder.h"
#include "../tests/support/loopback_server.h"
#include "bench_size.h"
#include "maps/geocoder.h"
#include "pictures/batch.h"
#include "pictures/photo_import.h"
#include "sign_form_install.h"
#include "ui/bound_widgets.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::SignFormInstall;

// Linux reports kB, so this gives MB. The mark doesn't go down, so a later benchmark's figure
// includes the peak of those run before it.
double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The row filler for an installation that needs no records added.
void noRows(const fs::path&) {}

void BM_GetpicsFolder(benchmark::State& state) {
    const int n = int(state.range(0));
    SignFormInstall in("tb_bench_getpics", noRows, {});
    // The import works on the tables and variables alone, so the form is released before the loop
    // closes the session's tables.
    in.form.reset();
    const fs::path photos = in.root / "photos";
    fs::create_directories(photos);
    tbtest::PhotoTags tags;
    // Starting at 10000 keeps the numbers five digits wide, so the file names sort in the order
    // they were written.
    for (int i = 0; i < n; ++i)
        tbtest::writePhoto(photos / ("IMG_" + std::to_string(10000 + i) + ".jpg"), tags);
    tbtest::FakeGeocoder geo;
    geo.reachable = false;  // the import itself, no requests
    // The geocoder is set program-wide by pointer to a local object, so it has to be cleared again
    // before this function returns.
    tb::maps::setGeocoder(&geo);
    for (auto _ : state) {
        state.PauseTiming();
        // The session lets go of its tables before the sign table is made anew. Without that fresh
        // table, a later pass would start with the signs of the one before.
        in.session.closeAll();
        tb::frame::createShippedTable(*tb::frame::findTable("sign"), in.root / "data");
        state.ResumeTiming();
        auto r = tb::pictures::importPhotos(tb::pictures::signImport(),
                                            QString::fromStdString(photos.string()), *in.paths,
                                            &in.vars);
        benchmark::DoNotOptimize(r.created);
        // Guards the figure: a pass that skipped photos would look faster than it is.
        if (r.created != n) state.SkipWithError("not every photo made a sign");
    }
    tb::maps::setGeocoder(nullptr);
    // The total over all passes, divided by the measured time when printed: 3 passes of 500 photos
    // in 6 s would give 250 photos/s.
    state.counters["photos/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_GetpicsFolder)->Arg(benchsupport::sized(500, 5))->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GetsaddLoopback(benchmark::State& state) {
    const int n = int(state.range(0));
    auto fill = [n](const fs::path& data) {
        auto t = tb::xbase::Table::open(data / "sign.dbf", tb::xbase::OpenMode::Exclusive);
        auto at = [&](const char* name) { return t->fieldIndex(name); };
        for (int i = 0; i < n; ++i) {
            tb::xbase::Record rec = t->blankRecord();
            char id[32];
            // IDs are right-aligned in 20 characters, so sign 1 is 19 spaces and a 1.
            std::snprintf(id, sizeof id, "%20d", i + 1);
            t->set(rec, at("sign_id"), tb::xbase::Value::text(id));
            // Every other sign has a position.
            if (i % 2 == 0) {
                // The small step gives each sign its own position: i = 4 lies at 41.00004,
                // -81.00004. The odd rows keep blank coordinates.
                t->set(rec, at("latitude"), tb::xbase::Value::dbl(41 + i * 1e-5));
                t->set(rec, at("longitude"), tb::xbase::Value::dbl(-81 - i * 1e-5));
            }
            t->append(rec);
        }
    };
    SignFormInstall in("tb_bench_getsadd", fill, {"sign"});
    in.form.reset();
    tbtest::LoopbackServer server;
    server.body = tbtest::geocodeReply(QStringLiteral("77 Mill Creek Rd, Dover, OH 44622"));
    tb::maps::GeocodeSettings s;
    // Both the request address and the reachability check point at the loopback server, so the run
    // measures the batch and not a network.
    s.url = server.url();
    s.reachHost = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    tb::maps::HttpGeocoder http(s);
    tb::maps::setGeocoder(&http);
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The session must release the table before it can be opened exclusively below; the inner
        // block then ends that exclusive use before the timed batch starts.
        in.session.closeAll();
        {  // the addresses blank again
            auto t = tb::xbase::Table::open(in.root / "data" / "sign.dbf",
                                            tb::xbase::OpenMode::Exclusive);
            const int a = t->fieldIndex("address");
            // Record numbers start at 1, so the count itself is the last one read.
            for (uint32_t r = 1; r <= t->recordCount(); ++r) {
                tb::xbase::Record rec = t->read(r);
                t->set(rec, a, tb::xbase::Value::text(""));
                t->write(r, rec);
            }
        }
        // Reset for each pass, so the comparison after the batch sees this pass's requests alone.
        server.requests = 0;
        state.ResumeTiming();
        count = tb::pictures::geocodeBatch(tb::pictures::signBatch(), *in.paths).count;
        if (server.requests != count) state.SkipWithError("a request per counted record");
    }
    tb::maps::setGeocoder(nullptr);
    state.counters["requests"] = count;
    // Counts every sign in the table, also those without a position, so it can be higher than the
    // rate of requests.
    state.counters["records/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_GetsaddLoopback)->Arg(benchsupport::sized(5000, 10))->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PicturesPageFourLargePhotos(benchmark::State& state) {
    SignFormInstall in(
        "tb_bench_pictures_page",
        [](const fs::path& data) {
            auto t = tb::xbase::Table::open(data / "sign.dbf", tb::xbase::OpenMode::Exclusive);
            tb::xbase::Record rec = t->blankRecord();
            t->set(rec, t->fieldIndex("sign_id"), tb::xbase::Value::text("                   1"));
            t->append(rec);
        },
        {"sign"});
    const fs::path photos = in.root / "photos";
    fs::create_directories(photos);
    // The cursor comes from the form's own session, so the file names are written to the very
    // record the form works on.
    tb::data::Cursor& sign = in.form->context().session->cursor("sign");
    const char* fields[] = {"picfile", "picfile2", "picfile3", "picfile4"};
    for (int i = 0; i < 4; ++i) {
        const fs::path p = photos / ("big" + std::to_string(i) + ".jpg");
        // The small run uses 400 by 300 instead, a hundredth of the pixels.
        tbtest::writePhoto(p, {}, QSize(int(benchsupport::sized(4000, 400)), int(benchsupport::sized(3000, 300))));  // 12 megapixels
        sign.replace(fields[i], tb::data::Value::text(p.string()));
    }
    // The form is shown and turned to its seventh page (the index starts at 0) before the loop, so
    // neither step is timed.
    in.form->show();
    in.form->flframe1->setCurrentIndex(6);
    for (auto _ : state) {
        QPixmapCache::clear();  // each pass decodes the four photos afresh
        in.form->refreshPictures();
        benchmark::DoNotOptimize(in.form->pictureFrame[3]->pixmap().width());
    }
    // Tests the last of the four frames once the loop is over, so a run in which that picture
    // failed to load is reported as an error and not as a fast time.
    if (in.form->pictureFrame[3]->pixmap().isNull()) state.SkipWithError("no picture shown");
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_PicturesPageFourLargePhotos)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The empty callback means this program has nothing of its own to add to the shared start-up.
int main(int argc, char** argv) {
    return benchsupport::runQtBenchmarks(argc, argv, [] {});
}
