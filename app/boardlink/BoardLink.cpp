/*
 * Connects a CBoardView, owned through m_view, to the window, the pointer input and two menu
 * commands, and treats the application state as the owner of the flip flag, the piece set, the
 * texture and the layout row. The view is set up from those values once in the constructor and
 * brought back into step with them on each paint. flipBoard and toggleLayout first push the stored
 * value into the view, let the view change it, and then copy the view's result back into the
 * application state.
 */
#include "app/boardlink/BoardLink.h"

#include "board/Commands.h"
#include "board/PromotionDialog.h"

namespace qm {

CBoardLink::CBoardLink(CAppState& app, IWindowHost& window, IDialogs& dialogs, IBoardClient& client,
    std::filesystem::path bitmapDir, CCommandTable& commands)
    : m_app(app)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_bitmapDir(std::move(bitmapDir))
    , m_view(std::make_unique<CBoardView>(window, app.general, client))
{
    m_view->setFlipped(app.general.flipBoard != 0);
    m_view->setPieceSet(app.general.pieceSet);
    m_view->setTexture(CBoardView::textureIdOf(app.general.squares));
    m_view->selectLayout(app.layoutIndex, 0);
    commands.wire(cmd::FlipBoard, "flipBoard", [this] { flipBoard(); });
    commands.wire(cmd::ToggleLayout, "toggleLayout", [this] { toggleLayout(); });
}

void CBoardLink::paint(CCanvas& canvas, const Rect& dirty)
{
    const Size s = m_window.clientSize();
    // The client rect is taken from the window on every paint, so a resize needs no separate call.
    m_view->setClientRect({0, 0, s.width, s.height});
    // The flip flag, piece set and texture of the general settings are the
    // ones that count (the options and scripts change them there).
    const CGeneralSettings& g = m_app.general;
    m_view->setFlipped(g.flipBoard != 0);
    // The piece set and the texture are set only when they differ from the view's, while the flip
    // flag is set on every paint.
    if (m_view->pieceSet() != g.pieceSet)
        m_view->setPieceSet(g.pieceSet);
    if (const int texture = CBoardView::textureIdOf(g.squares); m_view->texture() != texture)
        m_view->setTexture(texture);
    m_view->paint(canvas, dirty);
}

void CBoardLink::createToolbarButtons()
{
    // The stored layout row is selected first, so the buttons are made for the layout in the
    // application state rather than for the one the view last held.
    m_view->selectLayout(m_app.layoutIndex, 0);
    m_view->createToolbarButtons();
}

void CBoardLink::flipBoard()
{
    // An example: a script has set flipBoard to 1 while the view is unflipped. The view is flipped
    // here, flipBoard() turns it back, and 0 is stored.
    m_view->setFlipped(m_app.general.flipBoard != 0);
    m_view->flipBoard();
    m_app.general.flipBoard = m_view->flipped() ? 1 : 0;
}

void CBoardLink::toggleLayout()
{
    // As with flipping, the stored row is selected before the toggle, and the view's new row is
    // written back.
    m_view->selectLayout(m_app.layoutIndex, 0);
    m_view->toggleLayout();
    m_app.layoutIndex = m_view->layoutIndex();
}

PieceCode CBoardLink::askPromotionPiece(Colour colour)
{
    // The dialog's size comes from the current layout. The piece is read from the dialog after
    // canvasDialog returns.
    const CanvasDialog info = CPromotionDialog::dialogFor(m_view->layout());
    CPromotionDialog dialog(*m_view, colour, Rect::fromSize(0, 0, info.clientSize.width, info.clientSize.height));
    m_dialogs.canvasDialog(info, dialog);
    return dialog.chosen();
}

} // namespace qm
