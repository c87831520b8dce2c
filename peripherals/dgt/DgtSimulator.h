#pragma once
// CDgtSimulator: a DGT board on a pseudo-terminal, for everyone without a
// board and for the tests. It holds the master side; the program opens the
// slave device as its serial port. It answers the program's requests with
// the board's messages and sends field updates and clock times once the
// program has asked for updates, as a real board does.
//
// Commands, one a line (squares as the player sees them; after `rotate` the
// board reports them turned around):
//   move e2e4 | move e7e8q   lift and put as field updates; a capture lifts the
//                            captured piece first, castling moves the rook too,
//                            en passant lifts the passed pawn
//   random                   a random legal move of the game on the board
//   lift SQ | put SQ PIECE   one field update (PIECE a FEN letter)
//   setup FEN | setup start  the pieces at once (sent as a board dump)
//   rotate                   the board is turned around under the pieces
//   clock W B [white|black]  clock times (h:mm:ss, m:ss or seconds); the side
//                            named runs down; "clock none" takes the clock away
//   garbage N                N random bytes on the line
//   silence | resume         stop answering and sending; start again
//   hangup                   close the line
//   board | help | quit
// Standard output gets the slave's path first, then "updates on" whenever
// the program asks for updates on a fresh line, "line closed" when it closes
// the line, and for `random` the move made ("random e2e4 e4": coordinates, SAN).

#include "peripherals/dgt/DgtProtocol.h"
#include "rules/Position.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class CDgtSimulator {
public:
    explicit CDgtSimulator(std::uint32_t seed = 1);
    ~CDgtSimulator();
    CDgtSimulator(const CDgtSimulator&) = delete;
    CDgtSimulator& operator=(const CDgtSimulator&) = delete;

    // False when no pseudo-terminal could be opened (error() says why).
    bool ok() const { return m_master >= 0; }
    const std::string& error() const { return m_error; }
    const std::string& slavePath() const { return m_slave; }

    // Answers what the program sent and runs the clock; `nowMs` is a
    // steady time. Writes the notes described above to `out`.
    void service(std::uint64_t nowMs, std::ostream& out);
    // Runs one command line; "" on success, else what was wrong.
    std::string execute(std::string_view line, std::ostream& out);
    bool quitRequested() const { return m_quit; }
    bool lineOpen() const { return m_master >= 0; }
    bool peerPresent() const { return m_peer; }
    bool updatesOn() const { return m_updates; }

    // The fields as the board reports them (turned around after `rotate`).
    std::array<std::uint8_t, dgt::FieldCount> lineFields() const;
    // The bytes the program sent, in order.
    const std::vector<std::uint8_t>& received() const { return m_received; }

private:
    void send(const std::vector<std::uint8_t>& bytes);
    void sendMessage(std::uint8_t id, const std::vector<std::uint8_t>& data);
    void sendBoardDump();
    void sendClock();
    void setField(Square square, std::uint8_t code);
    void answer(std::uint8_t request, std::ostream& out);
    std::string moveCommand(std::string_view text, std::ostream& out);
    void playOnBoard(Square from, Square to, PieceCode promotion);
    std::string printBoard() const;

    int m_master = -1;
    std::string m_slave;
    std::string m_error;
    bool m_peer = false;
    bool m_updates = false;
    bool m_silent = false;
    bool m_quit = false;
    bool m_rotated = false;
    // DGT codes by field as the player sees the board (field 0 = a8).
    std::array<std::uint8_t, dgt::FieldCount> m_view{};
    // The game on the board while the pieces follow legal moves.
    CPosition m_game;
    bool m_gameKnown = false;
    bool m_clockPresent = false;
    int m_whiteSeconds = 0;
    int m_blackSeconds = 0;
    int m_running = -1; // -1 none, 0 white, 1 black
    std::uint64_t m_nextTick = 0;
    std::uint64_t m_now = 0;
    std::vector<std::uint8_t> m_received;
    std::mt19937 m_random;
};

// Runs the simulator until `quit` or the end of the input: reads commands
// from file descriptor `input`, prints the slave path first. Returns the
// exit status.
int runDgtSimulator(CDgtSimulator& simulator, int input, std::ostream& out, std::ostream& err);

} // namespace qm
