// The autosave of a long game into a full ring: what every move that adds a
// node costs the user. Target: a 200-move game into twenty such games in
// under 20 ms.
// bench-libs: qm_autosave qm_database qm_settings qm_game qm_rules
#include "app/autosave/AutosaveRing.h"
#include "app/settings/RegistrySettings.h"
#include "game/Game.h"
#include "rules/Notation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qm;

// A game of exactly `plies` legal plies, each with a comment and a time,
// chosen by a fixed pseudo-random walk that avoids running out of moves.
std::unique_ptr<CGame> longGame(int plies)
{
    for (unsigned seed = 1;; ++seed) {
        auto game = std::make_unique<CGame>();
        game->setWhite("Long");
        game->setBlack("Game");
        game->setRoot(std::make_unique<CGameNode>(NoMove, "root", -1));
        CGameNode* node = game->root();
        CPosition p;
        p.setStartPosition();
        unsigned state = seed;
        int ply = 0;
        for (; ply < plies; ++ply) {
            CMoveList list;
            p.generateLegalMoves(list);
            if (list.empty())
                break;
            state = state * 1103515245u + 12345u;
            const CMove m = list[int((state >> 16) % unsigned(list.size()))];
            auto child = std::make_unique<CGameNode>(m, writeSan(p, m), ply, "a comment", 0, 1500 + ply);
            CGameNode* next = child.get();
            addChild(*node, std::move(child));
            node = next;
            p.makeMove(m);
        }
        if (ply == plies)
            return game;
    }
}

void BM_AutosaveLongGameIntoFullRing(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() / ("qm-bench-autosave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CRegistrySettings settings(folder / "config", CRegistrySettings::SettingsKey);
    CAutosaveRing ring(settings, (folder / CAutosaveRing::FileName).string());
    std::unique_ptr<CGame> game = longGame(400);
    CHeaderContext context;
    context.ownerName = "Bench";
    context.now = localTimeNow();
    std::string error;
    for (int i = 0; i < CAutosaveRing::Slots; ++i)
        if (!ring.save(*game, context, error))
            state.SkipWithError(error.c_str());
    for (auto _ : state) {
        if (!ring.save(*game, context, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(ring.path()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AutosaveLongGameIntoFullRing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
