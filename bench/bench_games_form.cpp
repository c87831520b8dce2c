// The "Load game..." dialog as the program runs it, through the form that
// the platform's dialog shows (CGamesDialogForm), on the largest collection
// of the shared data: opening it to the first painted rows, a page of rows
// asked by the table anywhere down to the end, and a filter by player typed
// on "Find" and switched on on "Games". Targets: under 1 s, under 5 ms,
// under 100 ms. Skips when the shared data is not there.
// bench-libs: qm_databaselink
#include "app/databases/GamesDialogForm.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/RegistrySettings.h"
#include "game/PgnReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace qm;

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
        = std::filesystem::temp_directory_path() / ("qm-bench-form-" + std::to_string(::getpid()));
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
};

bool corpusMissing(benchmark::State& state)
{
    if (std::filesystem::exists(Corpus))
        return false;
    state.SkipWithError("no corpus in the shared data");
    return true;
}

// What the table asks when it paints rows from `first` on.
std::size_t paint(CGamesDialogForm& events, const FormDialog& form, int first)
{
    std::size_t bytes = 0;
    const int rows = form.control(GamesForm::List)->rowCount;
    for (int row = first; row < first + PageRows && row < rows; ++row)
        for (int c = 0; c < CGamesDialog::ColumnCount; ++c)
            bytes += events.cellText(form, GamesForm::List, row, c).size();
    return bytes;
}

void BM_FormOpenToFirstPaintedRows(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    for (auto _ : state) {
        f.db.close();
        f.db.setFileName("");
        CGamesDialog pages(f.db, f.state, *f.settings, f.persistent, "qmautosave.pgn");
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
    CGamesDialog pages(f.db, f.state, *f.settings, f.persistent, "qmautosave.pgn");
    pages.begin();
    CGamesDialogForm events(pages, f.state, f.dialogs, [] {});
    FormDialog form = events.build();
    const int rows = form.control(GamesForm::List)->rowCount;
    int first = 0, step = PageRows * 997;
    for (auto _ : state) {
        benchmark::DoNotOptimize(paint(events, form, first));
        first += step;
        if (first >= rows) {
            first = rows - PageRows;
            step = -step;
        } else if (first < 0) {
            first = 0;
            step = -step;
        }
    }
}
BENCHMARK(BM_FormPageOfRows)->Unit(benchmark::kMicrosecond);

void BM_FormFilterByPlayer(benchmark::State& state)
{
    if (corpusMissing(state))
        return;
    Fixture f;
    CGamesDialog pages(f.db, f.state, *f.settings, f.persistent, "qmautosave.pgn");
    pages.begin();
    CGamesDialogForm events(pages, f.state, f.dialogs, [] {});
    FormDialog form = events.build();
    const char* players[] = {"carlsen", "kasparov", "tal", "polgar"};
    int i = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.choose(GamesForm::FindPage, "Find");
        state.ResumeTiming();
        // Typed on "Find", the page left, "Filter" switched on, the rows painted.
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
