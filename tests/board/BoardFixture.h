/*
 * BoardFixture owns a manual clock, a headless window, the general settings, a RecordingClient and
 * a CBoardView. It builds them in the order their fields are declared, loads the artwork and
 * paints once, so each test starts from a drawn start position. RecordingClient stands in for the
 * program: it logs sounds, moves and menu points and answers the busy, replay and promotion
 * questions from plain fields that tests set. ViewHandler passes the window's events on to the
 * view. sq turns a square name such as "e4" into a Square.
 */
#pragma once
// A board view on a headless window, wired as the main window wires it:
// paint, pen and timer events go to the view.

#include "board/BoardView.h"
#include "platform/headless/HeadlessWindow.h"

#include <string>
#include <vector>

namespace qm::test {

inline std::filesystem::path bitmapDir()
{
    // Resolves the artwork two folders above the test source folder, so it does not depend on the
    // working directory.
    return std::filesystem::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "resources" / "bitmaps";
}

// Records what the view asks of the program.
class RecordingClient : public IBoardClient {
public:
    bool busy = false;
    bool replay = false;
    // With no choice set, askPromotionPiece answers a queen of the colour that asks.
    PieceCode promotion = Empty; // Empty: the dialog is closed (queen)
    int statusBottomY = 0;
    std::vector<CMove> sounds;
    std::vector<std::pair<CMove, bool>> moves;
    std::vector<Point> menus;
    int promotionAsked = 0;

    bool engineBusy() const override { return busy; }
    bool replayRunning() const override { return replay; }
    void playMoveSound(CMove m) override { sounds.push_back(m); }
    void userMove(CMove m, bool dragged) override { moves.emplace_back(m, dragged); }
    PieceCode askPromotionPiece(Colour c) override
    {
        // Counted on every call, so tests can check that the dialog was asked exactly once.
        ++promotionAsked;
        return promotion == Empty ? pieceOf(c, Queen) : promotion;
    }
    int statusBottom() const override { return statusBottomY; }
    void openContextMenu(Point p) override { menus.push_back(p); }
};

class ViewHandler : public IWindowHandler {
public:
    explicit ViewHandler(CBoardView& view)
        : m_view(view)
    {
    }
    void onPaint(CCanvas& canvas, const Rect& dirty) override { m_view.paint(canvas, dirty); }
    void onPointerDown(Point p) override { m_view.onPenDown(p.x, p.y); }
    void onPointerMove(Point p) override { m_view.onPenMove(p.x, p.y); }
    void onPointerUp(Point p) override { m_view.onPenUp(p.x, p.y); }
    bool onHold(Point p) override { return m_view.onHold(p.x, p.y); }
    // Only Flip and Toggle layout reach the view; any other command id is ignored.
    void onCommand(int id) override
    {
        if (id == cmd::FlipBoard)
            m_view.flipBoard();
        if (id == cmd::ToggleLayout)
            m_view.toggleLayout();
    }
    bool onKey(Key) override { return false; }
    void onSize(Size) override { }
    void onActivate(bool) override { }
    void onHelp() override { }
    void onTimer(int id) override
    {
        // Only the animation timer drives the view; other timer ids do nothing here.
        if (id == timer::Animation)
            m_view.animationTick();
    }
    void onCloseRequest() override { }
    void onDrawItem(int id, CCanvas& canvas, bool pressed) override { m_view.drawToolbarButton(id, canvas, pressed); }

private:
    CBoardView& m_view;
};

// Fields are initialised in declaration order, not initialiser order. clock comes before window,
// and window, settings and client come before view, which holds them. Moving a field above the
// things it needs would hand an unbuilt object to a constructor.
struct BoardFixture {
    explicit BoardFixture(Size screen = {240, 320}, int row = 1)
        : window(screen, 0, clock)
        , view(window, settings, client)
        , handler(view)
    {
        position.setStartPosition();
        // The view is handed the address of the fixture's own position, so setFen and direct
        // changes to position show on the next paint.
        view.setGamePosition(&position);
        view.setClientRect(window.canvas().bounds());
        view.loadGraphics(bitmapDir());
        view.setTexture(137);
        view.selectLayout(row, 0);
        window.setHandler(&handler);
        // The first paint covers the whole canvas without erasing, so pixel checks can start at
        // once.
        window.invalidateAll(false);
        window.paint();
    }

    Point centre(Square s) const
    {
        const Rect r = view.squareRect(s);
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }
    Rgb pixel(int x, int y) { return window.canvas().pixel(x, y); }
    void setFen(const char* fen)
    {
        position.setFromFen(fen);
        window.invalidateAll(false);
        window.paint();
    }

    CManualClock clock;
    CHeadlessWindow window;
    CGeneralSettings settings;
    RecordingClient client;
    CBoardView view;
    ViewHandler handler;
    CPosition position;
};

inline Square sq(const char* name)
{
    // Maps the file letter and rank digit to 0-based file and rank, for example "e4" to file 4,
    // rank 3. The text is not checked.
    return makeSquare(name[0] - 'a', name[1] - '1');
}

} // namespace qm::test
