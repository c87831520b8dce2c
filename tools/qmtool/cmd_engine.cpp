// qmtool engine list | search | add-uci, and qmtool match: the engine
// plug-ins that come with the program and those the user added
// (qm::CProgramFiles), driven through the plug-in interface.
// qmtool-libs: qm_engine_plugin qm_engine_book qm_rules qm_game qm_uci qm_platform
#include "CoordinateMove.h"
#include "Registry.h"

#include "engine/EngineHost.h"
#include "engine/EngineLoader.h"
#include "engine/OpeningBook.h"
#include "engine/PolyglotBook.h"
#include "engines/uci/UciProcess.h"
#include "game/Game.h"
#include "game/GameNode.h"
#include "platform/System.h"
#include "rules/GameEnd.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

namespace qmtool {

namespace {

// The registration passes the text after "engine search ", so that prefix must stay.
const char* const SearchUsage = "engine search [--engine NAME] [--depth D | --movetime MS] [--timeout SECONDS] [FEN]";
// How long a search without a move time may run before it is stopped.
constexpr long long DefaultTimeoutSeconds = 60;
// The standard start position, used whenever no FEN is given.
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Loads the engine a user named (reported name or file name with or
// without ".qme"); the default engine when name is empty. Prints the
// reason and returns nullptr when it cannot.
std::unique_ptr<qm::CEnginePlugin> loadByUserName(qm::IDynamicLoader& loader, const std::string& name)
{
    // The name is looked up among the engines of every engine folder; an empty name selects
    // DefaultEngineFile.
    const std::vector<std::string> folders = qm::programFiles().engineFolders();
    std::vector<qm::CEngineFile> engines = qm::listEngines(loader, folders);
    const qm::CEngineFile* chosen = qm::findEngine(engines, name.empty() ? std::string(qm::DefaultEngineFile) : name);
    if (!chosen) {
        std::string where;
        // Joins the folders with " or " for the message.
        for (const std::string& folder : folders)
            where += (where.empty() ? "" : " or ") + folder;
        std::fprintf(stderr, "qmtool: no engine '%s' in %s\n", name.c_str(), where.c_str());
        return nullptr;
    }
    std::unique_ptr<qm::CEnginePlugin> plugin;
    qm::LoadFailure failure;
    // MissingExport leaves the switch and ends in the "not an engine" message below.
    switch (qm::loadEnginePlugin(loader, chosen->path, plugin, failure)) {
    case qm::LoadResult::Loaded:
        return plugin;
    case qm::LoadResult::LoadFailed:
        std::fprintf(stderr, "qmtool: %s\n", qm::loadFailureMessage(chosen->path, failure.error).c_str());
        return nullptr;
    case qm::LoadResult::MissingExport:
        break;
    }
    std::fprintf(stderr, "qmtool: %s is not an engine\n", chosen->path.c_str());
    return nullptr;
}

// Takes no arguments and prints each engine's file name and reported name, separated by a tab.
int engineList(const Args& args)
{
    if (!args.empty())
        return usageError("engine list", "unexpected argument '" + args[0] + "'");
    qm::CSystemLoader loader;
    for (const qm::CEngineFile& e : qm::listEngines(loader, qm::programFiles().engineFolders()))
        std::printf("%s\t%s\n", e.fileName.c_str(), e.name.c_str());
    return 0;
}

const char* const AddUciUsage = "engine add-uci NAME [--option NAME=VALUE]... COMMAND...";

// Writes a file through a temporary beside it, so a failure leaves no half file.
bool writeFileAtomically(
    const std::filesystem::path& path, const std::string& content, bool copyFrom, const std::filesystem::path& source)
{
    // The temporary sits beside the target, so the final rename stays within one directory.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    std::error_code ec;
    // copyFrom chooses between copying source and writing content.
    if (copyFrom) {
        std::filesystem::copy_file(source, tmp, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    } else {
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f)
            return false;
        bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
        // The result of fclose counts too, because buffered bytes may fail to reach the file only
        // when it is closed.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        std::filesystem::remove(tmp, ec);
    return !ec;
}

// Registers a UCI engine by storing its command in NAME.uci and a copy of the UCI bridge as
// NAME.qme in the user's engine folder, after checking that the engine answers the UCI handshake.
int engineAddUci(const Args& args)
{
    if (args.empty())
        return usageError(AddUciUsage, "NAME is missing");
    const std::string& name = args[0];
    // A name that is empty, starts with a dot or contains a slash is refused, so both files stay
    // inside the user's engine folder.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
        return usageError(AddUciUsage, "NAME must be a plain file name");
    std::string setup;
    std::size_t i = 1;
    // Options must come before the command. Each one is split at its first '=' into a setoption
    // line: "--option Hash=64" gives "setoption name Hash value 64".
    for (; i < args.size() && args[i] == "--option"; i += 2) {
        // A leading '=' would leave the option name empty; an empty value is allowed.
        if (i + 1 >= args.size() || args[i + 1].find('=') == std::string::npos || args[i + 1][0] == '=')
            return usageError(AddUciUsage, "--option needs NAME=VALUE");
        const std::string& o = args[i + 1];
        setup += "setoption name " + o.substr(0, o.find('=')) + " value " + o.substr(o.find('=') + 1) + "\n";
    }
    if (i >= args.size())
        return usageError(AddUciUsage, "COMMAND is missing");
    const std::size_t commandStart = i;
    std::string command;
    for (; i < args.size(); ++i) {
        std::string word;
        for (char c : args[i]) {
            if (c == '"' || c == '\\' || c == ' ' || c == '\t')
                word += '\\';
            // The command must fit on the first line of the .uci file, so line breaks are refused.
            if (c == '\n' || c == '\r')
                return usageError(AddUciUsage, "COMMAND must not hold line breaks");
            word += c;
        }
        command += (command.empty() ? "" : " ") + word;
    }

    // The engine must answer the UCI handshake before anything is written;
    // what it says of itself is stored, so that listing engines never has
    // to start it.
    std::vector<std::string> argv(args.begin() + std::ptrdiff_t(commandStart), args.end());
    uci::Identity identity;
    {
        uci::Process process;
        // Started with the raw arguments, not the escaped command text.
        if (!process.start(argv)) {
            std::fprintf(stderr, "qmtool: cannot start %s\n", argv[0].c_str());
            return 1;
        }
        // The handshake has 10 seconds and fills identity with what the engine reports.
        const uci::Handshake h
            = uci::handshake(process, std::chrono::steady_clock::now() + std::chrono::seconds(10), identity);
        // The process is stopped before the result is checked, so it is stopped on every outcome.
        process.stop(std::chrono::milliseconds(500));
        if (h == uci::Handshake::Ended) {
            std::fprintf(
                stderr, "qmtool: %s ended before it completed the UCI handshake (no uciok)\n", argv[0].c_str());
            return 1;
        }
        if (h == uci::Handshake::TimedOut) {
            std::fprintf(
                stderr, "qmtool: %s did not complete the UCI handshake within 10 s (no uciok)\n", argv[0].c_str());
            return 1;
        }
    }
    // The engine's name and options are stored as "#" lines; any text holding CR or LF is skipped,
    // so each stays on one line.
    std::string stored;
    if (!identity.name.empty() && identity.name.find_first_of("\r\n") == std::string::npos)
        stored += "# id name " + identity.name + "\n";
    for (const std::string& option : identity.options)
        if (option.find_first_of("\r\n") == std::string::npos)
            stored += "# " + option + "\n";

    // The user's engines live in the user's data folder: an installed
    // program's folders belong to the package.
    const qm::CProgramFiles files = qm::programFiles();
    if (files.userEngines.empty()) {
        std::fprintf(stderr, "qmtool: no folder for user engines (neither XDG_DATA_HOME nor HOME is set)\n");
        return 1;
    }
    const std::filesystem::path folder = files.userEngines;
    const std::filesystem::path library = folder / (name + ".qme");
    const std::filesystem::path config = folder / (name + ".uci");
    // Every added engine gets its own copy of the bridge that comes with the program.
    const std::filesystem::path bridge = files.engines / "uci" / "UciBridge.qme";
    std::error_code ec;
    if (!std::filesystem::exists(bridge, ec)) {
        std::fprintf(stderr, "qmtool: the UCI bridge %s is missing\n", bridge.c_str());
        return 1;
    }
    // Only a bridge made here may be replaced; any other engine stays, and
    // none may take the file name of an engine that comes with the program.
    const std::filesystem::path shipped = files.engines / (name + ".qme");
    // The comparison allows the case where the shipped folder and the user's folder are the same
    // place.
    if (std::filesystem::exists(shipped, ec) && shipped != library) {
        std::fprintf(stderr, "qmtool: %s comes with Quillmarsh; choose another NAME\n", shipped.c_str());
        return 1;
    }
    // A .qme without a matching .uci was not made here and is kept.
    if (std::filesystem::exists(library, ec) && !std::filesystem::exists(config, ec)) {
        std::fprintf(stderr, "qmtool: %s exists and is not a UCI bridge; choose another NAME\n", library.c_str());
        return 1;
    }
    // The error is ignored here; a missing folder shows up as a failed write below.
    std::filesystem::create_directories(folder, ec);
    // The .uci file holds the command line, then the identity lines, then the setoption lines. It
    // is written before the library is copied.
    if (!writeFileAtomically(config, command + "\n" + stored + setup, false, {})
        || !writeFileAtomically(library, "", true, bridge)) {
        std::fprintf(stderr, "qmtool: cannot write %s\n", library.c_str());
        return 1;
    }
    // The new library is loaded once, to confirm that it works and to print the name it reports.
    qm::CSystemLoader loader;
    std::unique_ptr<qm::CEnginePlugin> plugin;
    qm::LoadFailure failure;
    if (qm::loadEnginePlugin(loader, library.string(), plugin, failure) != qm::LoadResult::Loaded) {
        std::fprintf(stderr, "qmtool: %s does not load\n", library.c_str());
        return 1;
    }
    std::printf("%s\t%s\n", library.filename().c_str(), plugin->engineName().c_str());
    return 0;
}

// Runs a single search on one position and prints each principal variation as it arrives, then the
// best move.
int engineSearch(const Args& args)
{
    std::string name, fen;
    long long depth = 0, movetime = 0, timeout = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--engine" || a == "--depth" || a == "--movetime" || a == "--timeout") {
            if (i + 1 >= args.size())
                return usageError(SearchUsage, a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--engine")
                name = v;
            else if (a == "--timeout" && !parseInt(v, 1, 86400, timeout))
                return usageError(SearchUsage, "--timeout must be 1..86400 seconds");
            else if (a == "--depth" && !parseInt(v, 1, 99, depth))
                return usageError(SearchUsage, "--depth must be 1..99");
            else if (a == "--movetime" && !parseInt(v, 1, 86400000, movetime))
                return usageError(SearchUsage, "--movetime must be 1..86400000 milliseconds");
        } else if (a.rfind("--", 0) == 0) {
            return usageError(SearchUsage, "unknown option '" + a + "'");
        } else {
            fen += (fen.empty() ? "" : " ") + a;
        }
    }
    if (depth && movetime)
        return usageError(SearchUsage, "give --depth or --movetime, not both");
    // Without --depth or --movetime, the search gets one second.
    if (!depth && !movetime)
        movetime = 1000;
    // The search is stopped at the move time or the timeout, whichever
    // comes first; an engine that does not answer the stop is ended by the
    // bridge within two seconds.
    long long limitMs = timeout ? timeout * 1000 : movetime ? movetime : DefaultTimeoutSeconds * 1000;
    if (movetime)
        limitMs = std::min(limitMs, movetime);
    qm::CPosition position;
    position.setFromFen(fen.empty() ? StartFen : fen);
    // Only a user-given FEN is checked; the start position is used as it is.
    if (!fen.empty() && !position.isValidSetup()) {
        std::fprintf(stderr, "qmtool: not a legal position: %s\n", fen.c_str());
        return 1;
    }

    qm::CSystemLoader loader;
    std::unique_ptr<qm::CEnginePlugin> plugin = loadByUserName(loader, name);
    if (!plugin)
        return 1;
    qm::CEngineHost host(std::move(plugin));
    // Lines are flushed as they come, so a reader of a pipe sees progress during the search.
    host.onPv([](int d, int score, const std::string& pv) {
        std::printf("depth %d score %d pv %s\n", d, score, pv.c_str());
        std::fflush(stdout);
    });
    host.start(64 * 1024);
    const qm::CEngineExports& e = host.exports();
    // The engine gets the user's FEN text as typed, not a FEN rewritten from position.
    e.setPosition(fen.empty() ? StartFen : fen.c_str());
    e.setBook("", 0);
    e.setTimeControl(1, 0);
    // A move time is measured here, to the millisecond: the level interface
    // counts whole seconds, so the search runs unlimited and is stopped.
    e.setLevel(1, 999999, 0, depth ? int(depth) : 99);

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread timer;
    bool stopped = false;
    // The timer waits on done until the limit. When the limit passes before finished is set, it
    // marks the search as stopped and stops the engine.
    timer = std::thread([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!done.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return finished; })) {
            stopped = true;
            host.stop();
        }
    });
    // think blocks until the engine reports, whether it finished or was stopped.
    qm::CSearchReport report = host.think(false);
    {
        // finished is set under the mutex, so the timer's predicate sees it; the notify then wakes
        // the timer early, and join cannot wait out the whole limit.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    if (timer.joinable())
        timer.join();
    host.exit();
    std::string best = report.bestMove();
    // An empty move is an error only when a legal move exists; in a mate or stalemate, "(none)" is
    // printed instead.
    if (best.empty() && position.countLegalMoves() > 0) {
        std::fprintf(stderr, "qmtool: the engine gave no move (%s)\n",
            stopped && !movetime ? "stopped at the timeout" : "it did not start, or ended");
        return 1;
    }
    std::printf("bestmove %s\n", best.empty() ? "(none)" : best.c_str());
    return 0;
}

// ------------------------------------------------------------------ match

const char* const MatchUsage
    = "match --engine A --engine B --games N --tc SECONDS+INCREMENT [--book FILE.obk|.bin] [--pgn OUT]";

// One side of a match. nodes and thinkMs add up over all its games, for the rate printed at the
// end.
struct MatchEngine {
    std::string label;
    std::unique_ptr<qm::CEngineHost> host;
    std::uint64_t nodes = 0;
    long long thinkMs = 0;
};

// A weighted random walk through a Polyglot or .obk book from the start
// position ("Good move" choices in an .obk book); the same seed gives the
// same opening.
std::vector<std::string> bookOpening(const std::string& path, unsigned seed, int plies)
{
    // A fixed seed makes the Polyglot walk repeat exactly.
    std::mt19937 random(seed);
    qm::CPosition position;
    position.setStartPosition();
    std::vector<std::string> moves;
    // An .obk book chooses its own moves in mode 2 with the seed; each move is checked for
    // legality again, and the walk stops at the first miss.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".obk") == 0) {
        qm::COpeningBook book;
        book.setPath(path);
        book.setMode(2);
        book.seed(seed);
        for (int ply = 0; ply < plies; ++ply) {
            qm::CMove m = book.chooseBookMove(position);
            if (m == qm::NoMove || legalMoveFromText(position, qm::writeCoordinate(m)) == qm::NoMove)
                break;
            moves.push_back(qm::writeCoordinate(m));
            position.makeMove(m);
        }
        return moves;
    }
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<std::pair<qm::CMove, int>> legal;
        int total = 0;
        // Entries for the current FEN are kept only if they are legal here and have a positive
        // weight.
        for (const qm::CPolyglotEntry& e : qm::polyglotEntries(path, position.writeFen())) {
            qm::CMove m = legalMoveFromText(position, e.move);
            if (m != qm::NoMove && e.weight > 0) {
                legal.push_back({m, e.weight});
                total += e.weight;
            }
        }
        if (legal.empty())
            break;
        // Weighted choice: r falls in [0, total) and weights are subtracted until r fits. With
        // weights 3 and 1, r from 0 to 2 picks the first entry and r = 3 picks the second.
        int r = std::uniform_int_distribution<int>(0, total - 1)(random);
        std::size_t i = 0;
        while (r >= legal[i].second)
            r -= legal[i++].second;
        moves.push_back(qm::writeCoordinate(legal[i].first));
        position.makeMove(legal[i].first);
    }
    return moves;
}

// Starts as a draw, so only the win and forfeit cases below need to change it. Points are counted
// in halves.
struct GameOutcome {
    int whitePoints2 = 1; // 2 win, 1 draw, 0 loss, for White
    std::string result = "1/2-1/2";
    std::string reason;
};

// The text for each game-end status, indexed by state.status.
const char* const StatusReason[]
    = {"", "checkmate", "stalemate", "threefold repetition", "fifty-move rule", "insufficient material"};

// Plays one game into record, starting with the opening moves, and returns the result. Each side
// has its own clock in milliseconds.
GameOutcome playGame(MatchEngine& white, MatchEngine& black, const std::vector<std::string>& opening, long long baseMs,
    long long incMs, qm::CGame& record)
{
    qm::CPosition position;
    position.setStartPosition();
    std::vector<std::string> moves;
    // The record gets a root node when it has none, so moves can be hung under it.
    if (!record.root())
        record.setRoot(std::make_unique<qm::CGameNode>(qm::NoMove, "root", qm::rootPly(1, 0)));
    qm::CGameNode* node = record.root();
    int ply = 0;
    // SAN is written before the move is made, because it depends on the position the move is
    // played from.
    auto addMove = [&](qm::CMove m) {
        std::string san = qm::writeSan(position, m);
        auto child = std::make_unique<qm::CGameNode>(m, san, ply);
        qm::CGameNode* next = child.get();
        qm::addChild(*node, std::move(child));
        node = next;
        position.makeMove(m);
        moves.push_back(qm::writeCoordinate(m));
        ++ply;
    };
    // The opening is played only up to its first move that is not legal here.
    for (const std::string& text : opening) {
        qm::CMove m = legalMoveFromText(position, text);
        if (m == qm::NoMove)
            break;
        addMove(m);
    }

    // The clocks are indexed by side to move, 0 for White.
    long long left[2] = {baseMs, baseMs};
    GameOutcome outcome;
    for (;;) {
        qm::CGameState state = qm::getGameState(position);
        if (state.over) {
            outcome.reason = StatusReason[state.status];
            if (state.status == qm::GameCheckmate) {
                // The side to move is the one mated, so it loses.
                bool whiteMated = position.sideToMove == 0;
                outcome.whitePoints2 = whiteMated ? 0 : 2;
                outcome.result = whiteMated ? "0-1" : "1-0";
            }
            return outcome;
        }
        // After 600 plies the game ends as a draw.
        if (ply >= 600) {
            outcome.reason = "move limit";
            return outcome;
        }
        const int side = position.sideToMove;
        MatchEngine& mover = side == 0 ? white : black;
        const qm::CEngineExports& e = mover.host->exports();
        // Each turn the engine gets the start position and the whole move list, never just the
        // last move.
        e.setPosition(std::string(qm::StartFen).c_str());
        for (const std::string& m : moves)
            e.enterMove(m.c_str());
        e.setBook("", 0);
        e.setTimeControl(0, 0);
        // The level counts whole seconds; the clock here counts milliseconds.
        e.setLevel(0, int(std::max(0LL, left[side]) / 1000), int(incMs / 1000), 99);

        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // A hanging engine is stopped well after its time is gone.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!done.wait_for(lock, std::chrono::milliseconds(left[side] + 2000), [&] { return finished; }))
                mover.host->stop();
        });
        auto start = std::chrono::steady_clock::now();
        qm::CSearchReport report = mover.host->think(false);
        long long used
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        // Joined before the next turn, so no watchdog stays alive across turns.
        watchdog.join();
        mover.nodes += report.nodes;
        mover.thinkMs += used;

        // The time used is taken off first, then checked; the increment is added only after a
        // legal move made in time.
        left[side] -= used;
        qm::CMove m = legalMoveFromText(position, report.bestMove());
        if (left[side] < 0 || m == qm::NoMove) {
            outcome.reason = left[side] < 0 ? "time forfeit" : "illegal or no move '" + report.bestMove() + "'";
            outcome.whitePoints2 = side == 0 ? 0 : 2;
            outcome.result = side == 0 ? "0-1" : "1-0";
            return outcome;
        }
        left[side] += incMs;
        addMove(m);
        // The thinking time in milliseconds goes onto the node just added.
        node->time = used;
    }
}

// "10+0.1" gives 10000 ms and 100 ms; without '+' the increment is 0. The base must be positive,
// while the increment may be 0.
bool parseTimeControl(const std::string& text, long long& baseMs, long long& incMs)
{
    std::size_t plus = text.find('+');
    std::string base = text.substr(0, plus), inc = plus == std::string::npos ? "0" : text.substr(plus + 1);
    auto toMs = [](const std::string& s, long long& out) {
        // Only digits with at most one dot and at most 12 characters reach stod, so the conversion
        // sees a plain decimal number.
        if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789.") != std::string::npos
            || std::count(s.begin(), s.end(), '.') > 1 || s == ".")
            return false;
        // Rounded to the nearest millisecond.
        out = (long long)(std::stod(s) * 1000.0 + 0.5);
        return true;
    };
    return toMs(base, baseMs) && toMs(inc, incMs) && baseMs > 0;
}

// Plays a match between two engines, alternating colours, and prints each result, the node rates
// and the score of the first engine.
int match(const Args& args)
{
    std::vector<std::string> names;
    std::string book, pgn, tc;
    long long games = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so an argument without a following one is an error.
        if (i + 1 >= args.size())
            return usageError(MatchUsage, a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected '" + a + "'");
        const std::string& v = args[++i];
        if (a == "--engine")
            names.push_back(v);
        else if (a == "--games") {
            if (!parseInt(v, 1, 100000, games))
                return usageError(MatchUsage, "--games must be 1..100000");
        } else if (a == "--tc")
            tc = v;
        else if (a == "--book")
            book = v;
        else if (a == "--pgn")
            pgn = v;
        else
            return usageError(MatchUsage, "unknown option '" + a + "'");
    }
    long long baseMs = 0, incMs = 0;
    if (names.size() != 2)
        return usageError(MatchUsage, "give --engine twice");
    if (!games)
        return usageError(MatchUsage, "--games is missing");
    if (tc.empty() || !parseTimeControl(tc, baseMs, incMs))
        return usageError(MatchUsage, "--tc must be SECONDS+INCREMENT, e.g. 10+0.1");
    auto endsWith = [](const std::string& s, const char* suffix) {
        std::size_t n = std::strlen(suffix);
        return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
    };
    if (!book.empty()) {
        if (!endsWith(book, ".bin") && !endsWith(book, ".obk"))
            return usageError(MatchUsage, "--book must be a .bin or .obk book");
        if (!std::filesystem::exists(book)) {
            std::fprintf(stderr, "qmtool: cannot read book %s\n", book.c_str());
            return 1;
        }
    }
    // Games are appended to the PGN file, which is opened before any engine is loaded.
    std::ofstream pgnOut;
    if (!pgn.empty()) {
        pgnOut.open(pgn, std::ios::binary | std::ios::app);
        if (!pgnOut) {
            std::fprintf(stderr, "qmtool: cannot write %s\n", pgn.c_str());
            return 1;
        }
    }

    // Two instances of one library would share its globals: the second
    // engine then runs from a private copy.
    qm::CSystemLoader loader;
    MatchEngine engines[2];
    std::filesystem::path copy;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<qm::CEnginePlugin> plugin = loadByUserName(loader, names[std::size_t(i)]);
        if (!plugin)
            return 1;
        // When both names resolve to the same library, the second one is loaded from a copy in the
        // temporary folder named with the process ID.
        if (i == 1 && plugin->path() == engines[0].host->plugin().path()) {
            copy = std::filesystem::temp_directory_path()
                / ("qmtool-match-" + std::to_string(::getpid()) + "-" + plugin->fileName());
            std::error_code ec;
            std::filesystem::copy_file(plugin->path(), copy, std::filesystem::copy_options::overwrite_existing, ec);
            qm::LoadFailure failure;
            if (ec || qm::loadEnginePlugin(loader, copy.string(), plugin, failure) != qm::LoadResult::Loaded) {
                std::fprintf(stderr, "qmtool: cannot load a second copy of %s\n", names[1].c_str());
                return 1;
            }
        }
        engines[i].label = plugin->engineName();
        engines[i].host = std::make_unique<qm::CEngineHost>(std::move(plugin));
        engines[i].host->start(32 * 1024);
    }
    // Equal names get (A) and (B), so the results can be told apart.
    if (engines[0].label == engines[1].label) {
        engines[0].label += " (A)";
        engines[1].label += " (B)";
    }

    int wins = 0, draws = 0, losses = 0;
    std::vector<std::string> opening;
    for (long long g = 0; g < games; ++g) {
        // Each opening is played twice, with colours swapped.
        if (g % 2 == 0 && !book.empty())
            opening = bookOpening(book, unsigned(g / 2 + 1), 8);
        // engines[0] plays White on even games and Black on odd ones.
        MatchEngine& white = engines[g % 2];
        MatchEngine& black = engines[1 - g % 2];
        // Both hash tables are cleared before every game, so no game learns from the one before
        // it.
        for (MatchEngine& m : engines)
            m.host->exports().clearHashtables();
        qm::CGame record;
        GameOutcome outcome = playGame(white, black, opening, baseMs, incMs, record);
        // Converts the result to half points for engines[0]: on odd games it is Black, so it gets
        // 2 minus White's points.
        int pointsA2 = g % 2 == 0 ? outcome.whitePoints2 : 2 - outcome.whitePoints2;
        (pointsA2 == 2 ? wins : pointsA2 == 1 ? draws : losses)++;
        std::printf("game %lld: %s - %s %s (%s)\n", g + 1, white.label.c_str(), black.label.c_str(),
            outcome.result.c_str(), outcome.reason.c_str());
        std::fflush(stdout);
        if (pgnOut.is_open()) {
            record.setEvent("qmtool match");
            record.setSite("?");
            record.setDate("????.??.??");
            record.setRound(std::to_string(g + 1));
            record.setWhite(white.label);
            record.setBlack(black.label);
            record.setResult(outcome.result);
            record.setTag("TimeControl", tc);
            record.setTag("Termination", outcome.reason);
            record.writeTo(pgnOut);
            // A blank line separates one game from the next in the appended file.
            pgnOut << "\r\n";
            pgnOut.flush();
        }
    }
    // Both engines exit before the statistics are printed. The node rate is nodes * 1000 / ms, and
    // 0 when no time was measured.
    for (MatchEngine& m : engines) {
        m.host->exit();
        std::printf("%s: %llu nodes in %lld ms, %llu nodes per second\n", m.label.c_str(), (unsigned long long)m.nodes,
            m.thinkMs, (unsigned long long)(m.thinkMs > 0 ? m.nodes * 1000 / std::uint64_t(m.thinkMs) : 0));
    }
    // Both hosts are released before the temporary copy is deleted.
    for (MatchEngine& m : engines)
        m.host.reset();
    if (!copy.empty()) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
    }
    // The score counts a draw as half a point, for example 3 wins and 2 draws in 6 games give
    // 4.0/6.
    std::printf("%s wins %d, draws %d, losses %d, score %.1f/%lld (%.1f %%)\n", engines[0].label.c_str(), wins, draws,
        losses, wins + draws / 2.0, games, 100.0 * (wins + draws / 2.0) / double(games));
    return 0;
}

} // namespace

// Each usage text is passed without its command words; engine list takes no arguments.
void registerCommands_engine(Registry& r)
{
    r.add({"engine", "list"}, "", engineList);
    r.add({"engine", "add-uci"}, AddUciUsage + std::string_view("engine add-uci ").size(), engineAddUci);
    r.add({"engine", "search"}, SearchUsage + std::string_view("engine search ").size(), engineSearch);
    r.add({"match"}, MatchUsage + std::string_view("match ").size(), match);
}

} // namespace qmtool
