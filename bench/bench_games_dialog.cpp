// The "Load game..." dialog on the largest collection of the shared data:
// opening it to the first painted rows (the database opened and indexed,
// the view refreshed, a screenful of cells), a page of rows anywhere down to
// the end, and a filter by player. Targets: under 1 s, under 5 ms, under
// 100 ms. Skips when the shared data is not there.
// bench-libs: qm_database qm_settings qm_game qm_rules
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "database/GamesDialog.h"
#include "game/PgnReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace qm;

// A screenful of the list: the rows a tall screen shows.
constexpr int PageRows = 24;

const std::filesystem::path Corpus = std::filesystem::path(QM_SHARED_DATA) / "pgn-corpus" / "master-games.pgn";

struct Fixture {
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qm-bench-dialog-" + std::to_string(::getpid()));
    std::unique_ptr<CRegistrySettings> settings;
    CPgnReader reader;
    CDatabase db{reader};
    CBrowsingState state;
    CGamesDialog::Persistent persistent;

    Fixture()
    {
        std::filesystem::create_directories(folder);
        settings = std::make_unique<CRegistrySettings>(folder / "config", CRegistrySettings::SettingsKey);
        settings->setString(SettingName::MostRecentDatabase, Corpus.string());
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    CGamesDialog dialog() { return CGamesDialog(db, state, *settings, persistent, "qmautosave.pgn"); }
};

// Skips the benchmark when the corpus is not there.
bool corpusMissing(benchmark::State& state)
{
    if (std::filesystem::exists(Corpus))
        return false;
    state.SkipWithError("no corpus in the shared data");
    return true;
}

std::size_t paint(CGamesDialog& d, std::int32_t first)
{
    std::size_t bytes = 0;
    for (std::int32_t row = first; row < first + PageRows && row < d.rowCount(); ++row)
        for (int c = 0; c < CGamesDialog::ColumnCount; ++c)
            bytes += d.cellText(row, c).size();
    return bytes;
}

void BM_OpenToFirstPaintedRows(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    for (auto _ : state) {
        f.db.close();
        f.db.setFileName("");
        CGamesDialog d = f.dialog();
        d.begin();
        d.gamesActivated();
        benchmark::DoNotOptimize(paint(d, d.scrollRow() < 0 ? 0 : d.scrollRow()));
    }
    state.counters["games"] = double(f.db.entries().size());
}
BENCHMARK(BM_OpenToFirstPaintedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageOfRows(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog d = f.dialog();
    d.begin();
    d.gamesActivated();
    // Scrolling page by page from the top to the end and back.
    std::int32_t first = 0, step = PageRows * 997;
    for (auto _ : state) {
        benchmark::DoNotOptimize(paint(d, first));
        first += step;
        if (first >= d.rowCount()) {
            first = d.rowCount() - PageRows;
            step = -step;
        } else if (first < 0) {
            first = 0;
            step = -step;
        }
    }
}
BENCHMARK(BM_PageOfRows)->Unit(benchmark::kMicrosecond);

void BM_FilterByPlayer(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog d = f.dialog();
    d.begin();
    const char* players[] = {"carlsen", "kasparov", "tal", "polgar"};
    int i = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // The "Find" page left with a new player, the filter switched on.
        state.PauseTiming();
        d.findActivated();
        state.ResumeTiming();
        CSearchFilter c = d.find().criteria;
        c.white = players[i++ % 4];
        c.yearFrom = "1990";
        c.yearTo = "2010";
        d.findLeft(c);
        d.setFilter(true);
        rows = std::size_t(d.rowCount());
        benchmark::DoNotOptimize(paint(d, 0));
        state.PauseTiming();
        d.setFilter(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FilterByPlayer)->Unit(benchmark::kMillisecond);

// The "Find" page becoming active: the four distinct-value lists.
void BM_FindPageLists(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog d = f.dialog();
    d.begin();
    for (auto _ : state) {
        d.findActivated();
        benchmark::DoNotOptimize(d.find().whites.size());
    }
    state.counters["whites"] = double(d.find().whites.size());
}
BENCHMARK(BM_FindPageLists)->Unit(benchmark::kMillisecond);

} // namespace
