#pragma once
// CBoardLink: the board in the main window. Owns the board view; paints it,
// takes the pen input, makes and draws the tool buttons, runs the move
// animation and the promotion dialog, and wires "Flip board" and "Toggle
// layout". The layout row and the flip flag live in the application state.

#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "board/BoardView.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>

namespace qm {

class CBoardLink {
public:
    // The view draws in `window` with the bitmaps of `bitmapDir`; what the
    // board asks of the rest of the program goes to `client`; the promotion
    // dialog runs through `dialogs`.
    CBoardLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IBoardClient& client,
        std::filesystem::path bitmapDir, CCommandTable& commands);

    CBoardView& view() { return *m_view; }
    const CBoardView& view() const { return *m_view; }

    void loadGraphics() { m_view->loadGraphics(m_bitmapDir); }
    void paint(CCanvas& canvas, const Rect& dirty);
    void pointerDown(Point p) { m_view->onPenDown(p.x, p.y); }
    void pointerMove(Point p) { m_view->onPenMove(p.x, p.y); }
    void pointerUp(Point p) { m_view->onPenUp(p.x, p.y); }
    bool hold(Point p) { return m_view->onHold(p.x, p.y); }
    void createToolbarButtons();
    void drawToolButton(int id, CCanvas& canvas, bool pressed) { m_view->drawToolbarButton(id, canvas, pressed); }
    void animationStep() { m_view->animationTick(); }
    int statusBottom() const { return m_window.clientSize().height; }
    // Dialog 126; the queen when it is closed.
    PieceCode askPromotionPiece(Colour colour);

private:
    void flipBoard();
    void toggleLayout();

    CAppState& m_app;
    IWindowHost& m_window;
    IDialogs& m_dialogs;
    std::filesystem::path m_bitmapDir;
    std::unique_ptr<CBoardView> m_view;
};

} // namespace qm
