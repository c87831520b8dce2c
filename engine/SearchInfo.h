#pragma once
// CSearchInfo: what the engine reports while it searches (nodes, depth, the
// root move it works on, its principal variation), the PV turned into
// numbered SAN, and the short list of replies the engine expected.
//
// Threads: the engine's callbacks write on the engine thread; the
// user-interface thread reads a consistent copy with snapshot(). Every
// member is behind the one mutex or atomic.

#include "rules/Move.h"
#include "rules/Position.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

// Field sizes of the engine's texts; longer texts are cut.
inline constexpr std::size_t PvTextLimit = 479; // PV as sent and PV in SAN
inline constexpr std::size_t CurrentMoveLimit = 15;

struct SearchSnapshot {
    std::uint64_t nodes = 0;
    int score = 0; // hundredths of a pawn for the side to move when the PV came
    Colour scoreSide = White;
    int depth = 0, selectiveDepth = 0;
    int pvDepth = 0; // the depth when the last PV came
    int moveIndex = 0, indexOffset = 0, rootMoveCount = 0;
    std::string pvText; // the PV as the engine sent it (at most 479 characters)
    std::string currentMoveText; // at most 15 characters
    std::string pvSan; // "12.. Nf6 13.Bd3 O-O": numbered SAN
    std::string currentMoveSan; // SAN, or the engine's text when it does not parse
    std::uint64_t npsBaseMs = 0, lastNodeMs = 0;
    std::uint64_t pvVersion = 0; // counts the PVs received

    int shownIndex() const { return moveIndex + indexOffset; }
    // nodes x 1000 / (last node time - NPS base time), truncated; 0 without time.
    std::int64_t nodesPerSecond() const;
};

class CSearchInfo {
public:
    CSearchInfo();

    // Clears every number and text, the ponder-finished flag and the
    // expected replies. thinking and pondering stay: the engine thread owns
    // them while a search runs, and a caller waiting for them to clear must
    // not be released early.
    void reset();

    // ---- The engine's callbacks (engine thread) ----
    void onNodes(std::uint64_t nodes, std::uint64_t nowMs);
    void onDepth(int depth, int selectiveDepth);
    void onCurrentMove(const char* text, int index, int count);
    void onPv(const char* text, int score);

    // ---- Set by the session on the user-interface thread while no search runs ----
    // The position the engine searches and the ply of its first move
    // (counted from 0 for White's first move), for the SAN texts.
    void setSearchPosition(const CPosition& position, int firstPly);
    // A copy of the searched position.
    CPosition searchPosition() const;
    // Clears the PV (texts, depth) before a new search is set up.
    void clearPv();
    // Nodes, depth, index, offset and count 0, the PV and current-move texts
    // (and their SAN) empty, NPS times to now and now + 100 (after a hint or
    // threat search).
    void clearProgress(std::uint64_t nowMs);
    void setNpsTimes(std::uint64_t baseMs, std::uint64_t lastNodeMs);

    SearchSnapshot snapshot() const;

    // ---- Expected replies: the newest second PV moves, newest first ----
    // A move already listed moves to the front; null moves are ignored.
    void addExpectedReply(CMove move);
    // The first entry whose piece belongs to the side to move and that is
    // legal in `position`; NoMove when none is.
    CMove firstLegalExpectedReply(CPosition& position) const;
    // The list, newest first; unused entries are NoMove.
    std::array<CMove, 10> expectedReplies() const;

    // Search state shared by the two threads (written by one side at a time).
    std::atomic<bool> thinking{false};
    std::atomic<bool> pondering{false};
    std::atomic<bool> ponderFinished{false};

private:
    mutable std::mutex m_mutex;
    SearchSnapshot m_data;
    CPosition m_position;
    int m_firstPly = 0;
    std::array<CMove, 10> m_expected;

    void convertPv(std::string_view text, char verdict); // m_mutex held
    void addExpectedReplyLocked(CMove move);
};

// The score as text: "+M3" / "-M2" beyond +-28000, else "%+.2f" pawns; with
// `forWhite` and Black the side the score is for, the sign turns.
std::string scoreText(int score, Colour side, bool forWhite);

} // namespace qm
