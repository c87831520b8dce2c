// qmtool tactics mine | check: training positions found in real games by an
// engine plug-in, and the check that each stored solution still holds.
//
// A position qualifies when the side to move has a win that a deep search
// confirms (a forced mate, or a material gain of at least a piece that the
// line realises), and when every other move falls short of the best by a
// clear margin and keeps no such gain. Each becomes a training game: the
// position as a FEN setup, the solution line with the defender's best
// replies up to the end of the combination (a solver's move ends it), and
// the source game's players, event and year in the tags.
// qmtool-libs: qm_engine_plugin qm_rules qm_game qm_database qm_platform
#include "CoordinateMove.h"
#include "Registry.h"

#include "database/Database.h"
#include "engine/EngineHost.h"
#include "engine/EngineLoader.h"
#include "game/Game.h"
#include "game/GameNode.h"
#include "game/PgnReader.h"
#include "platform/System.h"
#include "rules/GameEnd.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <time.h>

namespace qmtool {

namespace {

const char* const MineUsage
    = "tactics mine IN.pgn... OUT.pgn [--count N] [--depth D] [--every K] [--from N] [--seconds S]";
const char* const CheckUsage = "tactics check FILE.pgn [--depth D] [--sample N]";

// Centipawn values of the piece types in PieceType order (king counts 0).
constexpr int PieceValue[6] = {0, 300, 300, 500, 100, 900};
// A win is a gain of at least this much material (a minor piece).
constexpr int WinningGain = 300;
// The best move must beat every other by this much ...
constexpr int ClearMargin = 200;
// ... and no other move may keep more than this over the present balance.
constexpr int AlternativeKeeps = 150;
// Positions where the side to move is already this far ahead teach nothing.
constexpr int AlreadyWinning = 300;
// Longest combination stored, in moves of the solver.
constexpr int MaxSolverMoves = 8;
// A search that takes more processor time than this is abandoned (its
// position is not used). Processor time, not wall-clock time: on a busy
// machine the same search must give the same answer.
constexpr long long SearchCapMs = 8000;
// The opening plies are left out: their tactics are the opening books'.
constexpr int FirstPly = 12;
// Plies of the game after a position in which a material swing is looked for.
constexpr int SwingWindow = 8;

bool isMate(int score)
{
    return score > qm::MateScoreThreshold;
}

// Material of colour minus the other colour's, in centipawns.
int materialBalance(const qm::CPosition& position, int colour)
{
    int balance = 0;
    for (int sq = 0; sq < 128; ++sq) {
        if (!qm::onBoard(sq))
            continue;
        const qm::PieceCode code = position.board[sq];
        if (code == qm::Empty || qm::typeOf(code) > qm::Queen)
            continue;
        const int value = PieceValue[qm::typeOf(code)];
        balance += (qm::isWhitePiece(code) == (colour == qm::White)) ? value : -value;
    }
    return balance;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find(' ', i);
        if (j == std::string::npos)
            j = text.size();
        if (j > i)
            words.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return words;
}

struct SearchResult {
    bool ok = false; // finished within the cap with a move
    std::string best;
    int score = 0;
    std::vector<std::string> pv;
    int stableDepth = 0; // from this depth on the best move did not change
};

// One engine, searched synchronously to a fixed depth from a FEN with empty
// hash tables, so that a search gives the same answer every time.
class CDepthSearcher {
public:
    explicit CDepthSearcher(std::unique_ptr<qm::CEnginePlugin> plugin)
        : m_host(std::move(plugin))
    {
        m_host.onPv([this](int depth, int, const std::string& pv) {
            const std::string first = pv.substr(0, pv.find(' '));
            if (first != m_lastFirst) {
                m_lastFirst = first;
                m_stableDepth = depth;
            }
        });
        m_host.start(32 * 1024);
    }
    ~CDepthSearcher() { m_host.exit(); }

    SearchResult search(const std::string& fen, int depth)
    {
        const qm::CEngineExports& e = m_host.exports();
        e.clearHashtables();
        e.setPosition(fen.c_str());
        e.setBook("", 0);
        e.setTimeControl(1, 0);
        e.setLevel(1, 999999, 0, depth);
        m_lastFirst.clear();
        m_stableDepth = 0;

        std::mutex mutex;
        std::condition_variable done;
        bool finished = false, stopped = false;
        // The engine searches on this thread: its processor clock is the cap's.
        clockid_t searchClock{};
        const bool haveClock = ::pthread_getcpuclockid(::pthread_self(), &searchClock) == 0;
        auto spentMs = [&] {
            timespec t{};
            ::clock_gettime(searchClock, &t);
            return (long long)t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
        };
        const long long startMs = haveClock ? spentMs() : 0;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            const auto wallStart = std::chrono::steady_clock::now();
            while (!done.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; })) {
                const long long used = haveClock ? spentMs() - startMs
                                                 : std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     std::chrono::steady_clock::now() - wallStart)
                                                       .count();
                if (used > SearchCapMs) {
                    stopped = true;
                    m_host.stop();
                    return;
                }
            }
        });
        qm::CSearchReport report = m_host.think(false);
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        watchdog.join();
        ++searches;

        SearchResult r;
        r.best = report.bestMove();
        r.score = report.score;
        r.pv = splitWords(report.pv);
        r.stableDepth = m_stableDepth;
        r.ok = !stopped && !r.best.empty();
        return r;
    }

    long long searches = 0;

private:
    qm::CEngineHost m_host;
    std::string m_lastFirst;
    int m_stableDepth = 0;
};

std::unique_ptr<qm::CEnginePlugin> loadDefaultEngine(qm::IDynamicLoader& loader)
{
    std::unique_ptr<qm::CEnginePlugin> plugin;
    qm::LoadFailure failure;
    std::string tried;
    if (qm::loadEngineNamed(loader, qm::programFiles().engines.string(), "", plugin, failure, tried)
        != qm::LoadResult::Loaded) {
        std::fprintf(stderr, "qmtool: %s\n", qm::loadFailureMessage(tried, failure.error).c_str());
        return nullptr;
    }
    return plugin;
}

constexpr int NoBalance = 2 * qm::MateScore;

struct Uniqueness {
    bool unique = false;
    int bestAlternative = -qm::MateScore;
    std::string alternative;
};

// Searches every legal move other than best to depth - 1 after it and
// stops at the first that mates, comes within the margin of score, or keeps
// a gain over balance (NoBalance: not asked). Captures and checks go first:
// they are the likely rivals.
Uniqueness checkUnique(
    CDepthSearcher& searcher, const std::string& fen, const std::string& best, int score, int balance, int depth)
{
    qm::CPosition position;
    position.setFromFen(fen);
    qm::CMoveList list;
    position.generateLegalMoves(list);
    std::vector<std::pair<int, qm::CMove>> order;
    for (qm::CMove m : list) {
        if (qm::writeCoordinate(m) == best)
            continue;
        position.makeMove(m);
        const bool check = position.isInCheck();
        position.unmakeMove();
        order.push_back({(m.isCapture() ? 2 : 0) + (check ? 1 : 0), m});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Uniqueness u;
    u.unique = true;
    for (const auto& [priority, m] : order) {
        position.makeMove(m);
        const std::string after = position.writeFen();
        const qm::CGameState state = qm::getGameState(position);
        position.unmakeMove();
        SearchResult r;
        if (state.over) {
            r.ok = true;
            r.score = state.status == qm::GameCheckmate ? -(qm::MateScore - 1) : 0;
        } else {
            r = searcher.search(after, std::max(1, depth - 1));
        }
        const int value = -r.score;
        if (!r.ok) {
            u.unique = false;
            u.alternative = qm::writeCoordinate(m);
            return u;
        }
        if (value > u.bestAlternative) {
            u.bestAlternative = value;
            u.alternative = qm::writeCoordinate(m);
        }
        const bool keeps = balance != NoBalance && value > balance + AlternativeKeeps;
        if (value > score - ClearMargin || keeps || isMate(value)) {
            u.unique = false;
            return u;
        }
    }
    return u;
}

struct Tactic {
    std::string fen;
    std::vector<qm::CMove> line; // solver's move first, ends with a solver's move
    std::vector<std::string> san;
    bool mate = false;
    int gain = 0; // material won, centipawns
    int score = 0;
    int stableDepth = 0;
    int difficulty = 1;
};

// The solution line from the position: the engine's PV, searched on where it
// runs out, up to mate or to the solver's move after which the gain stands
// (the defender's best reply does not undo it). The gain counts from
// baseline, the solver's material balance before the defender's last move,
// so that taking back what was just taken is no combination.
bool buildLine(CDepthSearcher& searcher, const std::string& fen, SearchResult first, int depth, int baseline, Tactic& t)
{
    qm::CPosition position;
    position.setFromFen(fen);
    const int solver = position.sideToMove;
    const int start = baseline;
    std::vector<std::string> pending = first.pv;
    int extensions = 0;
    for (int ply = 0; ply < 2 * MaxSolverMoves; ++ply) {
        if (pending.empty()) {
            if (++extensions > 4)
                return false;
            SearchResult more = searcher.search(position.writeFen(), std::max(4, depth - 2));
            if (!more.ok)
                return false;
            pending = more.pv;
        }
        const qm::CMove m = legalMoveFromText(position, pending.front());
        pending.erase(pending.begin());
        if (m == qm::NoMove)
            return false;
        t.san.push_back(qm::writeSan(position, m));
        t.line.push_back(m);
        position.makeMove(m);
        const bool solverMoved = ply % 2 == 0;
        const qm::CGameState state = qm::getGameState(position);
        if (t.mate) {
            if (state.over)
                return solverMoved && state.status == qm::GameCheckmate;
            continue;
        }
        if (state.over)
            return false;
        if (!solverMoved)
            continue;
        const int gained = materialBalance(position, solver) - start;
        if (gained < WinningGain)
            continue;
        // The defender's best reply must not win it back at once.
        SearchResult reply = searcher.search(position.writeFen(), std::max(4, depth - 2));
        if (!reply.ok)
            return false;
        qm::CMove r = legalMoveFromText(position, reply.best);
        if (r == qm::NoMove)
            return false;
        position.makeMove(r);
        const int kept = materialBalance(position, solver) - start;
        position.unmakeMove();
        if (kept >= WinningGain) {
            t.gain = kept;
            return true;
        }
    }
    return false;
}

// 1 (one move, seen at once) to 5 (a long line, or one the engine saw late).
int difficultyOf(const Tactic& t)
{
    const int solverMoves = int(t.line.size() + 1) / 2;
    int d = solverMoves + (t.stableDepth >= 6 ? 2 : t.stableDepth >= 4 ? 1 : 0);
    return std::clamp(d, 1, 5);
}

struct MineStats {
    long long games = 0, positions = 0, candidates = 0, quickPassed = 0, confirmed = 0;
};

// Whether the game shows a material swing or a mate soon after ply p that
// the side to move at p profits from: the cheap filter before any search.
bool swingAhead(const std::vector<int>& whiteBalance, int p, int side, bool endsInMateBy, int mater)
{
    const int last = int(whiteBalance.size()) - 1;
    const int sign = side == qm::White ? 1 : -1;
    if (endsInMateBy && mater == side && last - p <= SwingWindow + 1)
        return true;
    const int now = sign * whiteBalance[std::size_t(p)];
    if (now >= AlreadyWinning)
        return false;
    const int until = std::min(last, p + SwingWindow);
    if (until <= p)
        return false;
    return sign * whiteBalance[std::size_t(until)] - now >= WinningGain;
}

// A piece worth at least a minor one that the side to move can take for
// free or for less: the mark of a blunder the player may have missed.
bool hangingPiece(qm::CPosition& position)
{
    qm::CMoveList list;
    position.generateLegalMoves(list);
    const int them = position.sideNotToMove;
    for (qm::CMove m : list) {
        if (!m.isCapture() || m.isEnPassant())
            continue;
        const int victim = PieceValue[qm::typeOf(m.captured())];
        if (victim < PieceValue[qm::Knight])
            continue;
        const int attacker = PieceValue[qm::typeOf(position.board[m.from])];
        if (victim - attacker >= 200 || !position.isAttackedBy(qm::Colour(them), m.to))
            return true;
    }
    return false;
}

// The placement, side, castling and en-passant fields: equal for the same
// position whatever the move counters.
std::string positionKey(const std::string& fen)
{
    std::size_t end = 0;
    for (int field = 0; field < 4 && end != std::string::npos; ++field)
        end = fen.find(' ', end + (field ? 1 : 0));
    return fen.substr(0, end);
}

std::string yearOf(const std::string& date)
{
    if (date.size() >= 4 && std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        return date.substr(0, 4);
    return "????";
}

std::unique_ptr<qm::CGame> trainingGame(
    const qm::CGame& source, const Tactic& t, int gamePly, const std::string& played)
{
    auto game = std::make_unique<qm::CGame>();
    game->setEvent(source.event());
    game->setSite(source.site());
    game->setDate(yearOf(source.date()) + ".??.??");
    game->setRound(source.round());
    game->setWhite(source.white());
    game->setBlack(source.black());
    game->setResult("*");
    game->setTag("SetUp", "1");
    game->setTag("FEN", t.fen);
    game->setTag("Difficulty", std::to_string(t.difficulty));

    qm::CPosition position;
    position.setFromFen(t.fen);
    game->setRoot(
        std::make_unique<qm::CGameNode>(qm::NoMove, "root", qm::rootPly(position.moveNumber, position.sideToMove)));
    qm::CGameNode* node = game->root();
    int ply = node->ply + 1;
    for (std::size_t i = 0; i < t.line.size(); ++i) {
        auto child = std::make_unique<qm::CGameNode>(t.line[i], t.san[i], ply++);
        qm::CGameNode* next = child.get();
        qm::addChild(*node, std::move(child));
        node = next;
    }
    const int solverMoves = int(t.line.size() + 1) / 2;
    std::string what = t.mate ? "Mate in " + std::to_string(solverMoves) + "."
                              : "Wins material (" + std::to_string(t.gain / 100) + " pawns' worth).";
    const int moveNumber = gamePly / 2 + 1;
    const std::string number = std::to_string(moveNumber) + (gamePly % 2 ? "..." : ".");
    const std::string player = gamePly % 2 ? source.black() : source.white();
    if (qm::normaliseSan(played) == qm::normaliseSan(t.san.front()))
        what += " Found in the game: " + player + " played " + number + t.san.front() + ".";
    else
        what += " Missed in the game: " + player + " played " + number + played + " instead.";
    game->root()->child(0)->comment = what;
    game->clearModified();
    return game;
}

struct MineOptions {
    long long count = 100, depth = 8, every = 1, from = 1, seconds = 0;
};

// Examines one game; returns the tactic found in it, if any (one per game,
// so that the collection spreads over many games).
bool mineGame(CDepthSearcher& searcher, const qm::CGame& game, const MineOptions& o, std::set<std::string>& seen,
    MineStats& stats, Tactic& found, int& foundPly, std::string& played)
{
    if (!game.getTag("FEN").empty() || !game.root())
        return false;
    std::vector<std::string> fens;
    std::vector<std::string> sans;
    std::vector<int> whiteBalance;
    qm::CPosition position;
    position.setStartPosition();
    whiteBalance.push_back(materialBalance(position, qm::White));
    for (qm::CGameNode* n = game.root(); n->childCount() > 0;) {
        n = n->child(0);
        fens.push_back(position.writeFen());
        sans.push_back(n->san);
        position.makeMove(n->move);
        whiteBalance.push_back(materialBalance(position, qm::White));
    }
    const bool mateAtEnd = !sans.empty() && sans.back().find('#') != std::string::npos;
    const int mater = int(sans.size() - 1) % 2; // the side that made the last move
    for (int p = FirstPly; p < int(fens.size()); ++p) {
        ++stats.positions;
        qm::CPosition here;
        here.setFromFen(fens[std::size_t(p)]);
        const int side = here.sideToMove;
        const int sign = side == qm::White ? 1 : -1;
        // Before the defender's last move: a recapture is no combination.
        const int balance = std::max(sign * whiteBalance[std::size_t(p)], sign * whiteBalance[std::size_t(p - 1)]);
        if (balance >= AlreadyWinning || balance <= -900)
            continue;
        if (!swingAhead(whiteBalance, p, side, mateAtEnd, mater) && !hangingPiece(here))
            continue;
        const std::string key = positionKey(fens[std::size_t(p)]);
        if (seen.count(key))
            continue;
        ++stats.candidates;
        SearchResult quick = searcher.search(fens[std::size_t(p)], 4);
        if (!quick.ok || !(isMate(quick.score) || quick.score >= balance + WinningGain - 50))
            continue;
        ++stats.quickPassed;
        SearchResult deep = searcher.search(fens[std::size_t(p)], int(o.depth));
        if (!deep.ok)
            continue;
        Tactic t;
        t.fen = fens[std::size_t(p)];
        t.mate = isMate(deep.score);
        t.score = deep.score;
        t.stableDepth = deep.stableDepth;
        if (!t.mate && deep.score < balance + WinningGain - 50)
            continue;
        if (!buildLine(searcher, t.fen, deep, int(o.depth), balance, t))
            continue;
        Uniqueness u = checkUnique(searcher, t.fen, deep.best, deep.score, balance, int(o.depth));
        if (!u.unique)
            continue;
        t.difficulty = difficultyOf(t);
        seen.insert(key);
        found = std::move(t);
        foundPly = p;
        played = sans[std::size_t(p)];
        ++stats.confirmed;
        return true;
    }
    return false;
}

int tacticsMine(const Args& args)
{
    MineOptions o;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--count" || a == "--depth" || a == "--every" || a == "--from" || a == "--seconds") {
            if (i + 1 >= args.size())
                return usageError(MineUsage, a + " needs a value");
            const std::string& v = args[++i];
            long long& target = a == "--count" ? o.count
                : a == "--depth"               ? o.depth
                : a == "--every"               ? o.every
                : a == "--from"                ? o.from
                                               : o.seconds;
            const long long maxValue = a == "--depth" ? 30 : 1'000'000'000;
            if (!parseInt(v, a == "--seconds" ? 0 : 1, maxValue, target))
                return usageError(MineUsage, a + " must be a whole number in range");
        } else if (a.rfind("--", 0) == 0) {
            return usageError(MineUsage, "unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    if (files.size() < 2)
        return usageError(MineUsage, "give at least one input file and the output file");
    const std::string out = files.back();
    files.pop_back();
    std::error_code ec;
    for (const std::string& in : files) {
        if (std::filesystem::exists(out, ec) && std::filesystem::equivalent(in, out, ec)) {
            std::fprintf(stderr, "qmtool: the output %s is also an input\n", out.c_str());
            return 1;
        }
    }

    qm::CSystemLoader loader;
    std::unique_ptr<qm::CEnginePlugin> plugin = loadDefaultEngine(loader);
    if (!plugin)
        return 1;
    CDepthSearcher searcher(std::move(plugin));

    // The output is made anew; each position is appended as it is found, so
    // an interrupted run keeps what it mined.
    std::filesystem::remove(out, ec);
    qm::CPgnReader outReader;
    qm::CDatabase output(outReader);
    if (!std::ofstream(out, std::ios::binary)) {
        std::fprintf(stderr, "qmtool: cannot write %s\n", out.c_str());
        return 1;
    }

    MineStats stats;
    std::set<std::string> seen;
    int difficulties[6] = {};
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    bool done = false;
    for (const std::string& in : files) {
        std::ifstream stream(in, std::ios::binary);
        if (!stream) {
            std::fprintf(stderr, "qmtool: cannot open %s\n", in.c_str());
            return 1;
        }
        qm::CPgnReader reader;
        std::int64_t offset = 0, next = 0;
        for (long long number = 0; !done; ++number) {
            std::unique_ptr<qm::CGame> game;
            // Games from the --from-th on, every --every-th of them.
            const bool sampled = number + 1 >= o.from && (number + 1 - o.from) % o.every == 0;
            const bool ok
                = sampled ? reader.readGame(stream, offset, next, game) : reader.scanGame(stream, offset, next, game);
            if (!ok && reader.endOfInput())
                break;
            if (next <= offset)
                break;
            offset = next;
            if (!ok || !sampled)
                continue;
            ++stats.games;
            Tactic t;
            int ply = 0;
            std::string played;
            if (mineGame(searcher, *game, o, seen, stats, t, ply, played)) {
                std::unique_ptr<qm::CGame> training = trainingGame(*game, t, ply, played);
                training->setOutputOptions(qm::DatabaseOutputOptions);
                if (!output.appendGame(out, *training)) {
                    std::int32_t code;
                    std::string text;
                    output.getError(code, text);
                    std::fprintf(stderr, "qmtool: %s\n", text.c_str());
                    return 1;
                }
                ++difficulties[t.difficulty];
                std::fprintf(stderr, "%lld found (difficulty %d) in game %lld of %s, %.0f s\n", stats.confirmed,
                    t.difficulty, number + 1, in.c_str(), elapsed());
            }
            if (stats.confirmed >= o.count || (o.seconds && elapsed() >= double(o.seconds)))
                done = true;
        }
    }
    const double seconds = elapsed();
    std::printf("games %lld positions %lld candidates %lld quick %lld found %lld searches %lld seconds %.1f\n",
        stats.games, stats.positions, stats.candidates, stats.quickPassed, stats.confirmed, searcher.searches, seconds);
    std::printf("difficulty 1:%d 2:%d 3:%d 4:%d 5:%d\n", difficulties[1], difficulties[2], difficulties[3],
        difficulties[4], difficulties[5]);
    return 0;
}

// Every (or every n-th) training game's first stored move must still be the
// engine's best at the given depth, beating every other move by the margin.
int tacticsCheck(const Args& args)
{
    long long depth = 9, sample = 0;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--depth" || a == "--sample") {
            if (i + 1 >= args.size())
                return usageError(CheckUsage, a + " needs a value");
            if (!parseInt(args[++i], 1, a == "--depth" ? 30 : 1'000'000, a == "--depth" ? depth : sample))
                return usageError(CheckUsage, a + " must be a whole number in range");
        } else if (a.rfind("--", 0) == 0) {
            return usageError(CheckUsage, "unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError(CheckUsage, "unexpected argument '" + a + "'");
        }
    }
    if (file.empty())
        return usageError(CheckUsage, "FILE is missing");
    qm::CPgnReader reader;
    qm::CDatabase database(reader);
    if (!database.open(file)) {
        std::int32_t code;
        std::string text;
        database.getError(code, text);
        std::fprintf(stderr, "qmtool: %s\n", text.c_str());
        return 1;
    }
    const std::int64_t count = std::int64_t(database.entries().size());
    const std::int64_t step = sample > 0 && sample < count ? count / sample : 1;

    qm::CSystemLoader loader;
    std::unique_ptr<qm::CEnginePlugin> plugin = loadDefaultEngine(loader);
    if (!plugin)
        return 1;
    CDepthSearcher searcher(std::move(plugin));
    int checked = 0, failed = 0;
    for (std::int64_t n = 0; n < count && (!sample || checked < sample); n += step) {
        std::unique_ptr<qm::CGame> game = database.game(n);
        ++checked;
        auto fail = [&](const std::string& why) {
            ++failed;
            std::printf("FAIL %lld: %s\n", (long long)n + 1, why.c_str());
        };
        if (!game || !game->root() || game->root()->childCount() == 0 || game->getTag("FEN").empty()) {
            fail("not a training game");
            continue;
        }
        const std::string fen = game->getTag("FEN");
        const std::string solution = qm::writeCoordinate(game->root()->child(0)->move);
        SearchResult r = searcher.search(fen, int(depth));
        if (!r.ok) {
            fail("the search did not finish");
            continue;
        }
        if (r.best != solution) {
            fail("best move " + r.best + ", stored " + solution);
            continue;
        }
        // The balance the gain counted from lies before the position: only
        // the margin and mates are checked here.
        Uniqueness u = checkUnique(searcher, fen, r.best, r.score, NoBalance, int(depth));
        if (!u.unique) {
            fail("not unique: " + u.alternative + " scores " + std::to_string(u.bestAlternative) + " against "
                + std::to_string(r.score));
            continue;
        }
        std::printf(
            "ok %lld: %s score %d, next best %d\n", (long long)n + 1, solution.c_str(), r.score, u.bestAlternative);
    }
    std::printf("checked %d failed %d depth %lld\n", checked, failed, depth);
    return failed ? 1 : 0;
}

} // namespace

void registerCommands_tactics(Registry& r)
{
    r.add({"tactics", "mine"}, "IN.pgn... OUT.pgn [--count N] [--depth D] [--every K] [--from N] [--seconds S]",
        tacticsMine);
    r.add({"tactics", "check"}, "FILE.pgn [--depth D] [--sample N]", tacticsCheck);
}

} // namespace qmtool
