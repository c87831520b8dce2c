/*
 * Edits single moves of a game and shows the game as text in two form dialogs. Three helpers
 * change a node's glyph, its place among its siblings and its comment, and each marks the game
 * modified. CCommentForm applies a glyph as soon as one is picked and applies the comment when the
 * form ends. CMovesForm shows the moves as text from CMovesText and maps the text selection back
 * to nodes. It can also open the comment dialog nested inside itself and rebuilds its text
 * afterwards, because nodes may have been deleted. Both report changes through IGameMovesHost.
 */
#include "app/gamemoves/GameMovesDialogs.h"

#include "app/flow/GameFlow.h"
#include "app/settings/GeneralSettings.h"
#include "board/Commands.h"

namespace qm {

void setMoveGlyph(CGame& game, CGameNode& node, int glyph)
{
    // Only glyphs 0 to 6 are accepted. Glyph 0 does not clear a NAG above 6: with nag 14, choosing
    // 0 leaves 14, while choosing 2 sets 2. The game is marked modified even when nothing changed.
    if (glyph < 0 || glyph > 6)
        return;
    if (glyph != 0 || node.nag <= 6)
        node.nag = std::uint8_t(glyph);
    game.markModified();
}

void promoteLine(CGame& game, CGameNode& node)
{
    // The result goes back to "*" only when the node actually moves to the front; a first child or
    // the root is left in place.
    if (node.parent && node.parent->indexOf(&node) > 0) {
        game.setResult("*");
        promoteChild(*node.parent, &node);
    }
    game.markModified();
}

bool applyMoveComment(CGame& game, CGameNode& node, std::string_view text)
{
    const std::string before = node.comment;
    // The text is cut to MaxMoveComment before it is stored; the stored comment is compared with
    // the old one, so an unchanged comment returns false and leaves the modified flag alone.
    setUserComment(node, text.substr(0, MaxMoveComment));
    if (node.comment == before)
        return false;
    game.markModified();
    return true;
}

namespace {

// "Comment move" while it is open: glyphs apply at once, the comment when it
// closes, unless its line was deleted.
class CCommentForm final : public IFormEvents {
public:
    CCommentForm(CGame& game, CGameNode& node, IGameMovesHost& host)
        : m_game(game)
        , m_node(node)
        , m_host(host)
    {
        using K = DialogControl::Kind;
        form.name = "449";
        form.title = "Comment move";
        form.helpAnchor = "CommentMove";
        form.events = this;
        form.controls = {
            {K::Field, CommentDialogId::Move, "Move:", moveLineText(node, 1), {}, -1},
            {K::Edit, CommentDialogId::Comment, "Comment:", node.comment, {}, -1},
            {K::Radio, CommentDialogId::FirstGlyph, "", {}, {"None", "!", "?", "!!", "??", "!?", "?!"},
                node.nag <= 6 ? int(node.nag) : -1},
            {K::Button, CommentDialogId::PromoteLine, "Promote line", {}, {}, -1},
            {K::Button, CommentDialogId::DeleteLine, "Delete line", {}, {}, -1},
        };
        form.control(CommentDialogId::Comment)->maxLength = int(MaxMoveComment);
    }

    bool onControl(FormDialog& f, int id) override
    {
        // The seven radio ids map to glyphs 0..6. The Move field is rebuilt so it shows the node
        // as it now reads, and returning false keeps the form open.
        if (id >= CommentDialogId::FirstGlyph && id <= CommentDialogId::FirstGlyph + 6) {
            setMoveGlyph(m_game, m_node, id - CommentDialogId::FirstGlyph);
            f.control(CommentDialogId::Move)->text = moveLineText(m_node, 1);
            m_host.gameChanged();
            return false;
        }
        switch (id) {
        case CommentDialogId::PromoteLine:
            // Promotion keeps the node, so the comment is still applied before closing.
            promoteLine(m_game, m_node);
            applyComment(f);
            return true;
        case CommentDialogId::DeleteLine:
            // The node is gone once deleted: nothing of the form applies to it.
            if (m_host.deleteLine(&m_node) == 1) {
                m_host.gameChanged();
                return true;
            }
            // When the line was not removed the form stays open.
            return false;
        default: // OK, Cancel, closing: the comment as it stands
            applyComment(f);
            return true;
        }
    }

    FormDialog form;

private:
    void applyComment(FormDialog& f)
    {
        if (applyMoveComment(m_game, m_node, f.control(CommentDialogId::Comment)->text))
            m_host.gameChanged();
    }

    CGame& m_game;
    CGameNode& m_node;
    IGameMovesHost& m_host;
};

// "Moves" while it is open.
class CMovesForm final : public IFormEvents {
public:
    CMovesForm(CGameMovesDialogs& owner, IDialogs& dialogs, CSettings& settings, IGameMovesHost& host)
        : m_owner(owner)
        , m_dialogs(dialogs)
        , m_settings(settings)
        , m_host(host)
    {
        using K = DialogControl::Kind;
        form.name = "112";
        form.title = "Moves";
        form.helpAnchor = "GameMoves";
        form.events = this;
        form.timerMs = CGameMovesDialogs::MovesTimerMs;
        form.controls = {
            {K::Check, MovesDialogId::Info, "Info", {}, {}, -1},
            {K::Check, MovesDialogId::Comments, "Comments", {}, {}, -1},
            {K::Check, MovesDialogId::Lines, "Lines", {}, {}, -1},
            {K::Button, MovesDialogId::Comment, "...~~Edit comment of selected move", {}, {}, -1},
            {K::TextView, MovesDialogId::Text, "", {}, {}, -1},
        };
        // A setting that cannot be read leaves its box unchecked.
        for (const auto& [id, name] : Checks) {
            std::int32_t stored = 0;
            form.control(id)->checked = m_settings.getInt(name, stored) && stored != 0;
        }
        fill();
    }

    bool onControl(FormDialog& f, int id) override
    {
        for (const auto& [check, name] : Checks)
            if (id == check) {
                // Each box is saved at once and the text rebuilt with the new content.
                m_settings.setInt(name, f.control(id)->checked ? 1 : 0);
                fill();
                return false;
            }
        if (id == MovesDialogId::Comment) {
            // m_busy holds off taps and the selection timer while the nested dialog may delete
            // nodes that the current text still refers to.
            m_busy = true;
            if (CGameNode* node = selectedNode()) {
                // The selected move becomes current before its comment is edited.
                if (node != m_host.currentNode())
                    m_host.goToNode(node);
                m_owner.commentMove(node);
            } else {
                m_dialogs.messageBox("Please select a move first.", "Quillmarsh", Buttons::Ok);
            }
            // The comment dialog may have deleted lines: no node of the old text is used again.
            fill();
            m_busy = false;
            return false;
        }
        // OK, Cancel, closing: the selected move becomes the current one.
        CGameNode* node = selectedNode();
        if (node && node != m_host.currentNode())
            m_host.goToNode(node);
        return true;
    }

    void onTextTap(FormDialog&, int id, int offset) override
    {
        // A tap selects the whole move under it.
        if (id != MovesDialogId::Text || m_busy)
            return;
        if (CGameNode* node = m_text.nodeTappedAt(offset))
            select(m_text.spanOf(node));
    }

    // A selection the user changed grows to the whole text of the move it ends in.
    void onTimer(FormDialog&) override
    {
        if (m_busy)
            return;
        DialogControl& view = textView();
        const std::pair<int, int> now{view.selectionStart, view.selectionEnd};
        if (now == m_seen)
            return;
        // m_seen is updated first so the same selection is not handled twice.
        m_seen = now;
        // The character before the selection's end decides, or the caret position when nothing is
        // selected: a selection of 10..15 looks at 14.
        const int last = now.second > now.first ? now.second - 1 : now.first;
        if (CGameNode* node = m_text.nodeAt(last))
            select(m_text.spanOf(node));
    }

    FormDialog form;

private:
    static constexpr std::pair<int, const char*> Checks[] = {
        {MovesDialogId::Info, SettingName::GameTags},
        {MovesDialogId::Comments, SettingName::GameComments},
        {MovesDialogId::Lines, SettingName::GameVariations},
    };

    DialogControl& textView() { return *form.control(MovesDialogId::Text); }

    // The text anew, the current move selected and scrolled near the top.
    void fill()
    {
        DialogControl& view = textView();
        CGame* game = m_host.game();
        if (game) {
            m_text.fill(*game,
                {form.control(MovesDialogId::Info)->checked, form.control(MovesDialogId::Comments)->checked,
                    form.control(MovesDialogId::Lines)->checked});
        } else {
            m_text.clear();
        }
        view.text = m_text.text();
        // Without a game the text is empty and the selection is 0..0.
        const std::pair<int, int> span = game ? m_text.spanOf(m_host.currentNode()) : std::pair<int, int>{0, 0};
        select(span);
        // The top line comes from movesTopLine, given the current move's line and the line count.
        view.topLine = movesTopLine(m_text.lineOf(span.first), m_text.lineCount());
    }

    void select(std::pair<int, int> span)
    {
        DialogControl& view = textView();
        view.selectionStart = span.first;
        view.selectionEnd = span.second;
        // Recording the span here stops the timer from treating this selection as a user change.
        m_seen = span;
    }

    // The move at the middle of the selection; none when nothing is selected.
    CGameNode* selectedNode()
    {
        const DialogControl& view = textView();
        if (view.selectionEnd <= view.selectionStart)
            return nullptr;
        // The midpoint picks the move: a selection of 10..16 looks at 13.
        return m_text.nodeAt((view.selectionStart + view.selectionEnd) / 2);
    }

    CGameMovesDialogs& m_owner;
    IDialogs& m_dialogs;
    CSettings& m_settings;
    IGameMovesHost& m_host;
    CMovesText m_text;
    std::pair<int, int> m_seen{0, 0};
    bool m_busy = false; // a nested dialog is open: the text's nodes may be gone
};

} // namespace

CGameMovesDialogs::CGameMovesDialogs(
    IDialogs& dialogs, CSettings& settings, IGameMovesHost& host, CCommandTable& commands)
    : m_dialogs(dialogs)
    , m_settings(settings)
    , m_host(host)
{
    commands.wire(cmd::GameMoves, "showGameMoves", [this] { showGameMoves(); });
    commands.wire(cmd::CommentMove, "commentMove", [this] { commentMove(); });
}

void CGameMovesDialogs::showGameMoves()
{
    // The form and its event handler live on the stack only while formDialog runs.
    CMovesForm moves(*this, m_dialogs, m_settings, m_host);
    m_dialogs.formDialog(moves.form);
}

void CGameMovesDialogs::commentMove(CGameNode* node)
{
    CGame* game = m_host.game();
    if (!game)
        return;
    // Without a node the current one is used; the root has no move to comment on.
    if (!node)
        node = m_host.currentNode();
    if (!node || !node->parent) {
        m_dialogs.messageBox("Not possible in starting position.", "Quillmarsh", Buttons::Ok);
        return;
    }
    CCommentForm comment(*game, *node, m_host);
    m_dialogs.formDialog(comment.form);
}

} // namespace qm
