// The "Load game..." dialog on the largest collection of the shared data:
// opening it to the first painted rows (the database opened and indexed,
// the view refreshed, a screenful of cells), a page of rows anywhere down to
// the end, and a filter by player. Targets: under 1 s, under 5 ms, under
// 100 ms. Each is measured twice: on the pages' logic alone, and through the
// form that the program's dialog shows (CGamesDialogForm: the table asks its
// cells, "Find" is typed into and left, "Filter" switched on). Skips when the
// shared data is not there.
// bench-libs: qm_databaselink qm_database qm_settings qm_game qm_rules
#include "app/databases/GamesDialogForm.h"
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

// Boxes are answered at once: a benchmark shows none.
class CSilentDialogs final : public IDialogs {
public:
    Answer messageBox(std::string_view, std::string_view, Buttons, BoxIcon) override { return Answer::Ok; }
    Answer infoDialog(std::string_view, std::string_view, const std::vector<std::string>&, Buttons) override
    {
        return Answer::Ok;
    }
};

struct Fixture {
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("qm-bench-dialog-" + std::to_string(::getpid()));
    std::unique_ptr<CRegistrySettings> settings;
    CPgnReader reader;
    CDatabase db{reader};
    CBrowsingState state;
    CGamesDialog::Persistent persistent;
    CSilentDialogs dialogs;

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

// The cells of a screenful of rows from `first` on, as `cell(row, column)` gives them.
template <class Cell>
std::size_t paintRows(std::int32_t rows, std::int32_t first, Cell cell)
{
    std::size_t bytes = 0;
    for (std::int32_t row = first; row < first + PageRows && row < rows; ++row)
        for (int c = 0; c < CGamesDialog::ColumnCount; ++c)
            bytes += cell(row, c).size();
    return bytes;
}

std::size_t paint(CGamesDialog& d, std::int32_t first)
{
    return paintRows(d.rowCount(), first, [&](std::int32_t row, int c) { return d.cellText(row, c); });
}

std::size_t paint(CGamesDialogForm& events, const FormDialog& form, std::int32_t first)
{
    return paintRows(form.control(GamesForm::List)->rowCount, first,
        [&](std::int32_t row, int c) { return events.cellText(form, GamesForm::List, row, c); });
}

// Scrolling page by page from the top to the end and back, in big strides.
struct CScroller {
    std::int32_t first = 0, step = PageRows * 997;
    std::int32_t next(std::int32_t rows)
    {
        const std::int32_t shown = first;
        first += step;
        if (first >= rows) {
            first = rows - PageRows;
            step = -step;
        } else if (first < 0) {
            first = 0;
            step = -step;
        }
        return shown;
    }
};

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
    CScroller scroll;
    for (auto _ : state)
        benchmark::DoNotOptimize(paint(d, scroll.next(d.rowCount())));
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

void BM_FormOpenToFirstPaintedRows(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    for (auto _ : state) {
        f.db.close();
        f.db.setFileName("");
        CGamesDialog pages = f.dialog();
        pages.begin();
        CGamesDialogForm events(pages, f.state, f.dialogs, [] {});
        FormDialog form = events.build();
        const int top = form.control(GamesForm::List)->topLine;
        benchmark::DoNotOptimize(paint(events, form, top < 0 ? 0 : top));
    }
    state.counters["games"] = double(f.db.entries().size());
}
BENCHMARK(BM_FormOpenToFirstPaintedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormPageOfRows(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog pages = f.dialog();
    pages.begin();
    CGamesDialogForm events(pages, f.state, f.dialogs, [] {});
    FormDialog form = events.build();
    CScroller scroll;
    for (auto _ : state)
        benchmark::DoNotOptimize(paint(events, form, scroll.next(form.control(GamesForm::List)->rowCount)));
}
BENCHMARK(BM_FormPageOfRows)->Unit(benchmark::kMicrosecond);

void BM_FormFilterByPlayer(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog pages = f.dialog();
    pages.begin();
    CGamesDialogForm events(pages, f.state, f.dialogs, [] {});
    FormDialog form = events.build();
    const char* players[] = {"carlsen", "kasparov", "tal", "polgar"};
    int i = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // "Find" becoming active gathers its lists: not part of the filter.
        state.PauseTiming();
        form.choose(GamesForm::FindPage, "Find");
        state.ResumeTiming();
        form.choose(GamesForm::FindWhite, players[i++ % 4]);
        form.choose(GamesForm::GamesPage, "Games");
        form.choose(GamesForm::Filter, "on");
        rows = std::size_t(form.control(GamesForm::List)->rowCount);
        benchmark::DoNotOptimize(paint(events, form, 0));
        state.PauseTiming();
        form.choose(GamesForm::Filter, "off");
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FormFilterByPlayer)->Unit(benchmark::kMillisecond);

} // namespace
