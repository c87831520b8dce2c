// Any bytes from a DGT board: the receive machine never reads past its
// buffers, keeps its bounds, and the recognition and the event decisions
// take whatever board it reports. No I/O: a scripted port and a hand clock.
// fuzz-libs: qm_dgt
#include "peripherals/dgt/DgtBoard.h"
#include "peripherals/dgt/DgtRecognition.h"
#include "rules/Position.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace qm;

namespace {

struct Listener final : IDgtListener {
    CDgtBoard* board = nullptr;
    CDgtRecognizer recognizer;
    CPosition position;

    void act(int code)
    {
        const CDgtDecision d = decideDgtAction(code, position, recognizer, {});
        if (d.action == DgtAction::PlayMove)
            position.makeMove(d.move);
        else if (d.action == DgtAction::TakeBack)
            for (int i = 0; i < d.plies; ++i)
                position.unmakeMove();
    }
    void onDgtEvent(int code, std::string_view) override
    {
        if (code == dgt::BoardChanged) {
            for (int c : recognizer.boardChanged(board->board()))
                act(c);
            const DgtFields& oriented = recognizer.orientedBoard();
            for (int i = 0; i < dgt::FieldCount; ++i)
                if (oriented[std::size_t(i)] != board->board()[std::size_t(recognizer.rotated() ? 63 - i : i)])
                    std::abort();
        } else if (code == dgt::ClockChanged) {
            if (board->clockText().size() != 15)
                std::abort();
            for (int c : recognizer.clockChanged(board->clockText(), board->clockFlags()))
                act(c);
            if (recognizer.whiteClockText().size() > 7 || recognizer.blackClockText().size() > 7)
                std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    CFakeSerialPort port;
    CManualClock clock;
    CDgtBoard board(port, clock);
    Listener listener;
    listener.board = &board;
    listener.position.setStartPosition();
    if (board.openPort("COM0:", 8, &listener) != 0)
        std::abort();
    // The first byte sets how many bytes arrive between polls.
    const std::size_t chunk = size > 0 ? 1 + data[0] % 97 : 1;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
        port.feed(std::vector<std::uint8_t>(data + at, data + std::min(size, at + chunk)));
        clock.advance(150);
        board.poll();
        if (board.unreadBytes() < 0 || board.unreadBytes() > CDgtBoard::RingStop)
            std::abort();
    }
    for (int i = 0; i < 4; ++i) {
        clock.advance(150);
        board.poll();
    }
    return 0;
}
