#pragma once
// CGuiBook: the program's own opening book, asked on the engine thread when a
// request to think arrives, before the engine searches. It holds what decides
// whether the book is asked (the "GUI plays bookmoves" setting, analysis mode,
// five misses in a row) and the miss counter, which goes back to 0 with a new
// game and down by one with each single take-back. A book move is played as
// the engine's move, reported as if the engine had found it (bookMoveReport).
//
// configure, newGame and takeBackOne come from the user-interface thread, ask
// from the engine thread; the settings and the counter are guarded by a mutex,
// the book itself is touched by ask only.

#include "engine/OpeningBook.h"

#include <mutex>
#include <string>

namespace qm {

struct GuiBookSettings {
    bool guiPlaysBookMoves = true; // IDC_CBGUIBOOK
    int mode = 1; // IDC_CBBOOKMODE: 0 off, 1 "Best move", 2 "Good move", 3 "Random"
    std::string path; // Bookfilename
};

// What the search information shows for a book move: nodes 0, depth 1,
// selective depth 1, the move as current move (1 of 1) and as the PV with
// score 0.
struct CBookMoveReport {
    std::string move; // coordinate text
    long long nodes = 0;
    int depth = 1;
    int selectiveDepth = 1;
    int currentMoveNumber = 1;
    int currentMoveCount = 1;
    int score = 0;
};
CBookMoveReport bookMoveReport(CMove move);

class CGuiBook {
public:
    // After this many misses in a row the book is not asked again (until a
    // new game or a take-back).
    static constexpr int MaxMisses = 5;

    void configure(const GuiBookSettings& settings);
    GuiBookSettings settings() const;

    // The book move for the position (the engine's copy of the current
    // position), or NoMove, after which the engine searches. Not asked
    // (NoMove, the counter unchanged) when the setting is off, in analysis
    // mode or after MaxMisses misses. A move found resets the counter; none
    // found (no book, an unreadable file, no candidates, mode off, a stored
    // move that is not legal) is a miss. The move returned is legal.
    CMove ask(const CPosition& position, bool analysisMode);
    // ask outside analysis mode, for a caller that asks only then.
    CMove bookMove(const CPosition& position);
    // Whether the book was readable when last asked.
    bool lastReadOk() const;

    void newGame();
    void takeBackOne();
    int misses() const;

    // The name shown for the book: bookShortName of its path.
    std::string shortName() const;

private:
    mutable std::mutex m_mutex;
    GuiBookSettings m_settings;
    int m_misses = 0;
    bool m_lastReadOk = true;
    COpeningBook m_book; // engine thread only
};

} // namespace qm
