// qmtool book build | moves: making ".obk" opening books from PGN games and
// looking positions up in them.
// qmtool-libs: qm_book_builder qm_engine_book qm_game qm_rules
#include "Registry.h"

#include "engine/BookBuilder.h"
#include "engine/OpeningBook.h"
#include "rules/Notation.h"
#include "rules/Position.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qmtool {

namespace {

// registerCommands_book passes the text after the "book build " prefix, so these strings must keep
// that prefix.
const char* const BuildUsage = "book build IN.pgn... OUT.obk [--max-plies N] [--min-games N] [--jobs N] [--strict]";
const char* const MovesUsage = "book moves FILE.obk [FEN]";

// Checking the sizes first keeps compare from starting before the beginning of text.
bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int build(const Args& args)
{
    qm::BookBuildOptions options;
    // hardware_concurrency may report 0; clamping to 1..8 always gives at least one job.
    int jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    bool strict = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The three numeric options share one parser with different upper bounds: 64 for --jobs,
        // 300 for --max-plies, 10^9 for --min-games.
        if (a == "--max-plies" || a == "--min-games" || a == "--jobs") {
            long long value = 0;
            const long long most = a == "--jobs" ? 64 : a == "--max-plies" ? 300 : 1000000000;
            // A missing value or one out of range ends with a usage error; otherwise ++i below
            // skips the value that was consumed.
            if (i + 1 == args.size() || !parseInt(args[i + 1], 1, most, value))
                return usageError(BuildUsage, a + " needs a whole number from 1 to " + std::to_string(most));
            (a == "--max-plies" ? options.maxPlies : a == "--min-games" ? options.minGames : jobs) = int(value);
            ++i;
        } else if (a == "--strict") {
            strict = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError(BuildUsage, "unknown option '" + a + "'");
        } else {
            files.push_back(a);
        }
    }
    // The last plain argument is the output book, so at least one input and one output are needed.
    if (files.size() < 2)
        return usageError(BuildUsage, files.empty() ? "no input and output given" : "no output file given");
    const std::string out = files.back();
    files.pop_back();
    // This stops "book build a.pgn b.pgn" from writing the book over b.pgn when the output was
    // left out.
    if (endsWith(out, ".pgn") || endsWith(out, ".PGN"))
        return usageError(BuildUsage, "the last file is the book written, not a PGN file: '" + out + "'");

    qm::CBookBuilder builder(options);
    long long skipped = 0;
    for (const std::string& file : files) {
        qm::BookPgnCounts counts;
        // A false return is reported as a file that cannot be opened, and the command ends before
        // any book is written.
        if (!qm::addPgnFile(builder, file, jobs, counts)) {
            std::fprintf(stderr, "qmtool: cannot open %s\n", file.c_str());
            return 1;
        }
        std::printf("%s: games %lld, used %lld, skipped %lld (unreadable or illegal %lld, set-up start %lld)\n",
            file.c_str(), counts.games, counts.used, counts.unreadable + counts.otherStart, counts.unreadable,
            counts.otherStart);
        // Totals both kinds of skipped games over all files for --strict.
        skipped += counts.unreadable + counts.otherStart;
    }
    if (strict && skipped) {
        std::fprintf(stderr, "qmtool: %lld games skipped; no book written (--strict)\n", skipped);
        return 1;
    }
    qm::BookBuildSummary summary;
    const std::string bytes = builder.build({}, &summary);
    // Written beside the target and renamed, so a failed write leaves any
    // old book as it was.
    const std::string temp = out + ".tmp";
    {
        // The stream state is checked after close, so a failure while flushing buffered bytes also
        // counts.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.close();
        if (!file) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            std::fprintf(stderr, "qmtool: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // The rename replaces out only after the whole book is on disk.
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        std::fprintf(stderr, "qmtool: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: positions %lld, moves %lld, left out %lld, bytes %zu\n", out.c_str(), summary.positions,
        summary.nodes, summary.movesLeftOut, bytes.size());
    return 0;
}

int moves(const Args& args)
{
    if (args.empty())
        return usageError(MovesUsage, "no book given");
    // Only the first argument is checked for an option, because the FEN fields after it may start
    // with any character.
    if (args[0].size() > 1 && args[0][0] == '-')
        return usageError(MovesUsage, "unknown option '" + args[0] + "'");
    qm::CPosition target;
    target.setStartPosition();
    if (args.size() > 1) {
        // The FEN may come as one word or as its six fields.
        std::string fen;
        // Arguments are joined with single spaces: six separate FEN fields and one quoted FEN give
        // the same text.
        for (std::size_t i = 1; i < args.size(); ++i)
            fen += (i > 1 ? " " : "") + args[i];
        target.setFromFen(fen);
        // An invalid position is rejected before the book is read.
        if (!target.isValidSetup())
            return usageError(MovesUsage, "not a valid position: '" + fen + "'");
    }
    qm::COpeningBook book;
    book.setPath(args[0]);
    // lastReadOk tells a failed read apart from a position that simply has no entries.
    book.findBookMoves(target);
    if (!book.lastReadOk()) {
        std::fprintf(stderr, "qmtool: cannot read %s\n", args[0].c_str());
        return 1;
    }
    qm::CMoveList legal;
    target.generateLegalMoves(legal);
    for (const qm::CBookCandidate& c : book.candidates()) {
        // A damaged book may store a move that is not legal: it has no SAN.
        if (std::find(legal.begin(), legal.end(), c.move) != legal.end())
            std::printf("%s %d\n", qm::writeSan(target, c.move).c_str(), c.weight);
        else
            std::printf("%s %d (not legal)\n", qm::writeCoordinate(c.move).c_str(), c.weight);
    }
    // Exit status 1 also when the book holds no move for the position, so scripts can test for it.
    return book.candidates().empty() ? 1 : 0;
}

} // namespace

// The usage pointer is moved past the command words, so the registry stores only the argument
// part.
void registerCommands_book(Registry& registry)
{
    registry.add({"book", "build"}, BuildUsage + std::string_view("book build ").size(), build);
    registry.add({"book", "moves"}, MovesUsage + std::string_view("book moves ").size(), moves);
}

} // namespace qmtool
