/*
 * Acts as a DGT board on a pseudo-terminal, whose slave device the program opens as the board's
 * port. Requests read from the master are answered at once by answer(). Board changes made by
 * typed commands go out as field updates, when updates are on, through setField, sendMessage and
 * send. m_view holds the pieces in the program's orientation, and m_rotated turns them only on the
 * line. m_game follows the legal game while m_gameKnown holds, and stops after any move or edit it
 * cannot follow. runDgtSimulator reads command lines and calls service around each one to read
 * requests, notice the line closing and tick the clock.
 */
#include "peripherals/dgt/DgtSimulator.h"

#include "rules/Notation.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace qm {

using namespace dgt;

namespace {

// The largest byte count the garbage command accepts, 1048576.
constexpr int MaxGarbage = 1 << 20;
// Bits this simulator sets in the clock message's status byte, byte 6.
constexpr std::uint8_t StatusRunning = 0x01;
constexpr std::uint8_t StatusBlackRunning = 0x02; // the lever raised on the black side
constexpr std::uint8_t StatusNoClock = 0x20;

std::vector<std::string_view> words(std::string_view line)
{
    // Splits on spaces, tabs and carriage returns, so a line ending in CRLF loses its '\r'. Runs
    // of separators give no empty words.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool parseSquare(std::string_view text, Square& out)
{
    // Takes a file letter and a rank digit; the digit must be 1..8 as well as the square being on
    // the board.
    if (text.size() != 2)
        return false;
    const Square s = squareFromText(text[0], text[1]);
    if (!onBoard(s) || text[1] < '1' || text[1] > '8')
        return false;
    out = s;
    return true;
}

// "h:mm:ss", "m:ss" or whole seconds, below 10 hours.
bool parseClock(std::string_view text, int& seconds)
{
    // Accepts up to three numbers joined by ':'. Examples: "90" is 90 s, "1:30" is 90 s and
    // "1:02:03" is 3723 s. Only the last part is held to 59. `seconds` is written before that
    // check and the 10-hour limit, so it may change even when the result is false.
    int parts[3] = {0, 0, 0};
    int count = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (count < 3) {
        const auto [next, error] = std::from_chars(at, end, parts[count]);
        if (error != std::errc() || parts[count] < 0)
            return false;
        ++count;
        at = next;
        if (at == end)
            break;
        if (*at != ':')
            return false;
        ++at;
    }
    if (at != end)
        return false;
    if (count == 1)
        seconds = parts[0];
    else if (count == 2)
        seconds = parts[0] * 60 + parts[1];
    else
        seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    if (count > 1 && parts[count - 1] > 59)
        return false;
    return seconds < 10 * 3600;
}

std::uint8_t bcd(int value)
{
    // Packs two decimal digits into one byte, so 59 becomes 0x59; intended for 0..99.
    return std::uint8_t((value / 10) << 4 | (value % 10));
}

const char* HelpText
    = "commands: move e2e4 | random | lift SQ | put SQ PIECE | setup FEN|start | rotate |\n"
      "  clock W B [white|black] | clock none | garbage N | silence | resume | hangup | board | quit\n";

} // namespace

CDgtSimulator::CDgtSimulator(std::uint32_t seed)
    : m_random(seed)
{
    // Nonblocking, so reads in service and writes in send never wait. O_NOCTTY keeps the terminal
    // from becoming the process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // On failure, m_error holds the reason and m_master is -1, which makes send and service do
    // nothing.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        m_error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        return;
    }
    m_slave = ::ptsname(m_master);
    // The master side raw too, so no byte is changed on its way out.
    termios tio{};
    if (::tcgetattr(m_master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_master, TCSANOW, &tio);
    }
    // The pieces begin in the start position, and the game follows them.
    m_game.setStartPosition();
    m_gameKnown = true;
    for (int f = 0; f < FieldCount; ++f)
        m_view[std::size_t(f)] = fromPieceCode(m_game.board[squareOfField(f)]);
}

CDgtSimulator::~CDgtSimulator()
{
    if (m_master >= 0)
        ::close(m_master);
}

// Gives the fields in the order the board sends them; turned around, line field i is view field 63
// - i.
std::array<std::uint8_t, FieldCount> CDgtSimulator::lineFields() const
{
    std::array<std::uint8_t, FieldCount> f{};
    for (int i = 0; i < FieldCount; ++i)
        f[std::size_t(i)] = m_view[std::size_t(m_rotated ? 63 - i : i)];
    return f;
}

void CDgtSimulator::send(const std::vector<std::uint8_t>& bytes)
{
    // Nothing goes out while silent, or while no one has the slave open.
    if (m_master < 0 || m_silent || !m_peer)
        return;
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size()) {
        // A partial write carries on from where it stopped.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            stalls = 0;
            continue;
        }
        // Any other write error drops the rest of the message.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        // The program reads what is waiting every 150 ms; a full line that
        // stays full means nobody reads, and the rest is dropped.
        if (++stalls > 200)
            return;
        // 200 waits of 5 ms give a reader about one second before the rest is dropped.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CDgtSimulator::sendMessage(std::uint8_t id, const std::vector<std::uint8_t>& data)
{
    // The size includes the three header bytes. A board dump is 64 + 3 = 67 and goes out as 0x86,
    // 0, 67.
    const int size = int(data.size()) + HeaderSize;
    std::vector<std::uint8_t> bytes{std::uint8_t(id | HeaderBit), std::uint8_t(size >> 7), std::uint8_t(size & 127)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    send(bytes);
}

void CDgtSimulator::sendBoardDump()
{
    const auto f = lineFields();
    sendMessage(message::BoardDump, std::vector<std::uint8_t>(f.begin(), f.end()));
}

void CDgtSimulator::sendClock()
{
    // Bytes 0..2 and 3..5 hold the hours, minutes and seconds of the two clocks, with hours as a
    // plain number and the others in BCD; byte 6 is the status. Example: 1:05:09 is sent as 1,
    // 0x05, 0x09. Without a clock, all six time bytes stay zero.
    std::vector<std::uint8_t> c(7, 0);
    if (!m_clockPresent) {
        c[6] = StatusNoClock;
    } else {
        auto put = [&](int at, int seconds) {
            c[std::size_t(at)] = std::uint8_t(seconds / 3600);
            c[std::size_t(at + 1)] = bcd(seconds / 60 % 60);
            c[std::size_t(at + 2)] = bcd(seconds % 60);
        };
        // The board reports the clock on the first player's side in bytes
        // 3..5; turned around that is black's.
        put(m_rotated ? 0 : 3, m_whiteSeconds);
        put(m_rotated ? 3 : 0, m_blackSeconds);
        // Sets the running bits only while a side's clock runs; m_running is 0 for white, 1 for
        // black and -1 when stopped.
        if (m_running >= 0)
            c[6] = std::uint8_t(StatusRunning | (m_running == 1 ? StatusBlackRunning : 0));
    }
    sendMessage(message::Clock, c);
}

void CDgtSimulator::setField(Square square, std::uint8_t code)
{
    // m_view is in the program's orientation, while the update names the field as the board sends
    // it. Example: e4 is view field 36 and, turned around, line field 27.
    const int viewField = fieldOfSquare(square);
    m_view[std::size_t(viewField)] = code;
    if (m_updates) {
        const int lineField = m_rotated ? 63 - viewField : viewField;
        sendMessage(message::FieldUpdate, {std::uint8_t(lineField), code});
    }
}

void CDgtSimulator::answer(std::uint8_t request, std::ostream& out)
{
    switch (request) {
    // Reset stops unasked updates until the next Updates request.
    case request::Reset:
        m_updates = false;
        break;
    case request::Clock:
        sendClock();
        break;
    case request::BoardDump:
        sendBoardDump();
        break;
    case request::SerialNumber:
        sendMessage(message::SerialNumber, {'Q', 'M', '0', '0', '1'});
        break;
    case request::BusAddress:
        sendMessage(message::BusAddress, {0x00, 0x01});
        break;
    case request::Trademark: {
        const std::string text = "Quillmarsh DGT board simulator";
        sendMessage(message::Trademark, std::vector<std::uint8_t>(text.begin(), text.end()));
        break;
    }
    case request::Updates:
        // Prints only on the change, so a repeated request prints nothing.
        if (!m_updates) {
            m_updates = true;
            out << "updates on" << std::endl;
        }
        break;
    case request::Version:
        sendMessage(message::Version, {1, 3});
        break;
    // Other bytes get no answer.
    default:
        break;
    }
}

void CDgtSimulator::service(std::uint64_t nowMs, std::ostream& out)
{
    // m_now is kept for the clock command, which schedules its first tick from it.
    m_now = nowMs;
    if (m_master < 0)
        return;
    // Drains every byte that is waiting; each byte is one request and is answered in order.
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        if (p.revents & POLLIN) {
            std::uint8_t buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                // Set before the answers go out, since send drops everything while m_peer is
                // false.
                m_peer = true;
                for (ssize_t i = 0; i < n; ++i) {
                    m_received.push_back(buf[i]);
                    // While silent, the bytes are still recorded in m_received but not answered.
                    if (!m_silent)
                        answer(buf[i], out);
                }
                continue;
            }
        }
        // A hang-up with nothing to read means the program closed the port; unasked updates then
        // stay off until requested again.
        if (p.revents & (POLLHUP | POLLERR)) {
            // Nobody has the slave open.
            if (m_peer) {
                m_peer = false;
                m_updates = false;
                out << "line closed" << std::endl;
            }
        }
        break;
    }
    // A slave that is open again shows as a line without hang-up.
    if (!m_peer) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0 || (p.revents & (POLLHUP | POLLERR)) == 0)
            m_peer = true;
    }
    // The running clock loses one second per tick and stops at 0. A tick while m_nextTick is still
    // 0 only schedules the next tick. There is one tick per service call, so a long gap between
    // calls still counts as one second.
    if (m_running >= 0 && m_clockPresent && nowMs >= m_nextTick) {
        int& left = m_running == 0 ? m_whiteSeconds : m_blackSeconds;
        if (m_nextTick != 0 && left > 0)
            --left;
        m_nextTick = nowMs + 1000;
        if (m_updates)
            sendClock();
    }
}

void CDgtSimulator::playOnBoard(Square from, Square to, PieceCode promotion)
{
    // Mirrors hands on a real board: a captured piece is lifted first, then the mover, then the
    // mover or the promotion piece of its colour is put down. Each step is a separate field
    // update. `promotion` is a piece kind, or Empty for none.
    const PieceCode piece = toPieceCode(m_view[std::size_t(fieldOfSquare(from))]);
    const PieceCode victim = toPieceCode(m_view[std::size_t(fieldOfSquare(to))]);
    if (victim != Empty)
        setField(to, DgtEmpty);
    setField(from, DgtEmpty);
    const PieceCode placed
        = promotion != Empty ? PieceCode(pieceOf(isBlackPiece(piece) ? Black : White, promotion)) : piece;
    setField(to, fromPieceCode(placed));
    // A king moving two files along its rank is castling: the corner rook moves next to it, to the
    // f or d file, if a rook stands in that corner. Example: e1g1 moves the rook from h1 to f1.
    if (typeOf(piece) == King && rankOf(from) == rankOf(to) && std::abs(fileOf(to) - fileOf(from)) == 2) {
        const bool shortSide = fileOf(to) > fileOf(from);
        const Square rookFrom = makeSquare(shortSide ? 7 : 0, rankOf(from));
        const Square rookTo = makeSquare(shortSide ? 5 : 3, rankOf(from));
        const std::uint8_t rook = m_view[std::size_t(fieldOfSquare(rookFrom))];
        if (typeOf(toPieceCode(rook)) == Rook) {
            setField(rookFrom, DgtEmpty);
            setField(rookTo, rook);
        }
    }
    // A pawn moving diagonally to an empty square captures en passant, so the pawn beside it on
    // the from-rank is removed. Example: e5d6 clears d5.
    if (typeOf(piece) == Pawn && victim == Empty && fileOf(from) != fileOf(to)) {
        const Square passed = makeSquare(fileOf(to), rankOf(from));
        if (typeOf(toPieceCode(m_view[std::size_t(fieldOfSquare(passed))])) == Pawn)
            setField(passed, DgtEmpty);
    }
}

std::string CDgtSimulator::moveCommand(std::string_view text, std::ostream&)
{
    // The text is four or five characters, such as "e2e4" or "e7e8q", and from and to must differ.
    Square from = 0, to = 0;
    if (text.size() < 4 || text.size() > 5 || !parseSquare(text.substr(0, 2), from)
        || !parseSquare(text.substr(2, 2), to) || from == to)
        return "not a move: " + std::string(text);
    PieceCode promotion = Empty;
    if (text.size() == 5) {
        promotion = typeOf(codeFromFenLetter(text[4]));
        if (codeFromFenLetter(text[4]) == Empty || promotion == King || promotion == Pawn)
            return "not a promotion piece: " + std::string(1, text[4]);
    }
    if (toPieceCode(m_view[std::size_t(fieldOfSquare(from))]) == Empty)
        return "no piece on " + std::string(text.substr(0, 2));
    // The game follows when the move is legal in it; otherwise the pieces
    // move all the same, as on a real board.
    if (m_gameKnown) {
        // The side comes from the piece on the from-square. A move by the side not to move, or one
        // findMove does not match, ends game tracking.
        const PieceCode mover = toPieceCode(m_view[std::size_t(fieldOfSquare(from))]);
        const Colour side = isBlackPiece(mover) ? Black : White;
        const CMove m = m_game.findMove(from, to, promotion == Empty ? PieceCode(Empty) : pieceOf(side, promotion));
        if (side == m_game.sideToMove && m != NoMove && m.from == from)
            m_game.makeMove(m);
        else
            m_gameKnown = false;
    }
    // The pieces move whether or not the game followed.
    playOnBoard(from, to, promotion);
    return {};
}

std::string CDgtSimulator::printBoard() const
{
    std::string s;
    // Rank 8 is printed at the top in the program's orientation whatever m_rotated is; the note
    // only says the line is turned.
    for (int rank = 7; rank >= 0; --rank) {
        s += char('1' + rank);
        s += ' ';
        for (int file = 0; file < 8; ++file) {
            const PieceCode c = toPieceCode(m_view[std::size_t(fieldOfSquare(makeSquare(file, rank)))]);
            s += c == Empty ? '.' : fenLetter(c);
            s += ' ';
        }
        s += '\n';
    }
    s += "  a b c d e f g h";
    if (m_rotated)
        s += "  (turned around)";
    s += '\n';
    return s;
}

std::string CDgtSimulator::execute(std::string_view line, std::ostream& out)
{
    // Returns an error text, empty on success, for the caller to print. Blank lines and lines
    // starting with '#' do nothing.
    const std::vector<std::string_view> w = words(line);
    if (w.empty() || w[0].front() == '#')
        return {};
    const std::string_view verb = w[0];
    // setup and garbage change state even with the line closed, then report the closed line
    // through this text.
    auto needLine = [&]() -> std::string { return m_master < 0 ? "the line is closed" : ""; };
    if (verb == "quit") {
        m_quit = true;
        return {};
    }
    if (verb == "help") {
        out << HelpText;
        return {};
    }
    if (verb == "board") {
        out << printBoard() << std::flush;
        return {};
    }
    if (verb == "move" && w.size() == 2)
        return moveCommand(w[1], out);
    if (verb == "random" && w.size() == 1) {
        if (!m_gameKnown)
            return "the pieces are not a game position; use setup first";
        CMoveList moves;
        m_game.generateLegalMoves(moves);
        if (moves.count == 0)
            return "no legal move: the game is over";
        // Picks uniformly among the legal moves using the seeded generator, so the same seed and
        // commands repeat the same games.
        const CMove m = moves.moves[std::uniform_int_distribution<int>(0, moves.count - 1)(m_random)];
        // The SAN is written before makeMove, because it needs the position the move is made from.
        const std::string text = writeCoordinate(m) + " " + writeSan(m_game, m, true);
        m_game.makeMove(m);
        playOnBoard(m.from, m.to, m.isPromotion() ? typeOf(m.piece) : PieceCode(Empty));
        out << "random " << text << std::endl;
        return {};
    }
    if (verb == "lift" && w.size() == 2) {
        Square s = 0;
        if (!parseSquare(w[1], s))
            return "not a square: " + std::string(w[1]);
        // Any lifted or placed piece takes the board out of the game; random then refuses until
        // the next setup.
        m_gameKnown = false;
        setField(s, DgtEmpty);
        return {};
    }
    if (verb == "put" && w.size() == 3) {
        Square s = 0;
        if (!parseSquare(w[1], s))
            return "not a square: " + std::string(w[1]);
        const PieceCode code = w[2].size() == 1 ? codeFromFenLetter(w[2][0]) : PieceCode(Empty);
        if (code == Empty)
            return "not a piece: " + std::string(w[2]) + " (one of KQRBNPkqrbnp)";
        m_gameKnown = false;
        setField(s, fromPieceCode(code));
        return {};
    }
    if (verb == "setup" && w.size() >= 2) {
        std::string fen;
        // The words are rejoined with single spaces, so a FEN typed with its side, castling and
        // counters reaches setFromFen whole.
        for (std::size_t i = 1; i < w.size(); ++i)
            fen += std::string(i > 1 ? " " : "") + std::string(w[i]);
        if (fen == "start" || fen == "startpos")
            fen = std::string(StartFen);
        // Only the placement counts, but it must be a whole one.
        const std::string placement = fen.substr(0, fen.find(' '));
        // Eight ranks mean seven '/' in the placement; any further checking is left to setFromFen
        // and isValidSetup.
        int ranks = 1;
        for (char c : placement)
            ranks += c == '/';
        if (ranks != 8)
            return "not a FEN placement: " + placement;
        // The view is rebuilt from the game board, and a full dump, rather than field updates,
        // tells the program the new board.
        m_game.setFromFen(fen);
        for (int f = 0; f < FieldCount; ++f)
            m_view[std::size_t(f)] = fromPieceCode(m_game.board[squareOfField(f)]);
        // An invalid setup still stands on the board, but random and game following stay off.
        m_gameKnown = m_game.isValidSetup();
        if (m_updates)
            sendBoardDump();
        return needLine();
    }
    if (verb == "rotate" && w.size() == 1) {
        // Turning changes only the line order while m_view stays the same; a dump sends the
        // program the whole board in the new order.
        m_rotated = !m_rotated;
        if (m_updates)
            sendBoardDump();
        return {};
    }
    if (verb == "clock" && w.size() == 2 && w[1] == "none") {
        // Clock messages now carry only the no-clock status.
        m_clockPresent = false;
        m_running = -1;
        if (m_updates)
            sendClock();
        return {};
    }
    if (verb == "clock" && (w.size() == 3 || w.size() == 4)) {
        int white = 0, black = 0;
        if (!parseClock(w[1], white) || !parseClock(w[2], black))
            return "not a clock time (h:mm:ss, m:ss or seconds): " + std::string(w[1]) + " " + std::string(w[2]);
        // -1 leaves both clocks stopped; white or black starts that side's clock.
        int running = -1;
        if (w.size() == 4) {
            if (w[3] == "white" || w[3] == "w")
                running = 0;
            else if (w[3] == "black" || w[3] == "b")
                running = 1;
            else
                return "not a side: " + std::string(w[3]) + " (white or black)";
        }
        m_clockPresent = true;
        m_whiteSeconds = white;
        m_blackSeconds = black;
        m_running = running;
        // The first second counts 1000 ms from the time of the last service call.
        m_nextTick = m_now + 1000;
        if (m_updates)
            sendClock();
        return {};
    }
    if (verb == "garbage" && w.size() == 2) {
        int n = 0;
        const auto [end, error] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
        // The whole word must be a number in 0..MaxGarbage.
        if (error != std::errc() || end != w[1].data() + w[1].size() || n < 0 || n > MaxGarbage)
            return "not a byte count (0.." + std::to_string(MaxGarbage) + "): " + std::string(w[1]);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        // Each byte is the low 8 bits of a generator output; like any message, they are dropped
        // while silent or without a reader.
        for (auto& b : bytes)
            b = std::uint8_t(m_random());
        send(bytes);
        return needLine();
    }
    if (verb == "silence" && w.size() == 1) {
        // While silent, requests get no answer and send drops everything, including clock ticks
        // and field updates, while m_view keeps changing.
        m_silent = true;
        return {};
    }
    if (verb == "resume" && w.size() == 1) {
        m_silent = false;
        return {};
    }
    if (verb == "hangup" && w.size() == 1) {
        // The master is not opened again: afterwards service returns at once and every send is
        // dropped.
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        m_peer = m_updates = false;
        return {};
    }
    // Unknown verbs, and known verbs with the wrong number of words, end up here.
    return "unknown command: " + std::string(line) + "\n" + HelpText;
}

int runDgtSimulator(CDgtSimulator& sim, int input, std::ostream& out, std::ostream& err)
{
    // Returns 1 when the pseudo-terminal could not be opened.
    if (!sim.ok()) {
        err << "dgt-sim: " << sim.error() << "\n";
        return 1;
    }
    // The slave path is printed and flushed first, so whoever starts the simulator can open the
    // port.
    out << sim.slavePath() << std::endl;
    const auto start = std::chrono::steady_clock::now();
    // Milliseconds since the loop started; this is the time base for service and the clock.
    auto now = [&] {
        return std::uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    std::string pending;
    bool inputOpen = true;
    while (!sim.quitRequested()) {
        pollfd p{input, POLLIN, 0};
        // Waiting at most 20 ms keeps service running about every 20 ms while no command arrives.
        const int ready = inputOpen ? ::poll(&p, 1, 20) : 0;
        if (!inputOpen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t n = ::read(input, buf, sizeof buf);
            // At end of input or on a read error, a last unterminated line is executed and the
            // loop ends.
            if (n <= 0) {
                inputOpen = false;
                if (!pending.empty()) {
                    if (std::string why = sim.execute(pending, out); !why.empty())
                        err << "dgt-sim: " << why << std::endl;
                    pending.clear();
                }
                break;
            }
            pending.append(buf, std::size_t(n));
            // Only whole lines run, while a partial line waits in `pending`; quit stops the rest
            // of the buffer.
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos && !sim.quitRequested();) {
                const std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                // Serving first answers waiting requests and ticks the clock before the command
                // acts.
                sim.service(now(), out);
                if (std::string why = sim.execute(line, out); !why.empty())
                    err << "dgt-sim: " << why << std::endl;
            }
        }
        sim.service(now(), out);
    }
    // Returns 0 after both quit and end of input.
    return 0;
}

} // namespace qm
