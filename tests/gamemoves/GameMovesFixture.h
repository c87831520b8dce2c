#pragma once
// A game with variations and the program's side of the moves dialogs.
#include "app/gamemoves/GameMovesDialogs.h"
#include "game/PgnReader.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {

inline constexpr const char* Sicilian = "[Event \"Test\"]\n[Result \"1-0\"]\n\n"
                                        "1. e4 c5 2. Nf3 (2. Nc3 Nc6 3. g3) (2. c3 d5) 2... d6 3. d4 cxd4 4. Nxd4 Nf6 "
                                        "5. Nc3 a6 1-0\n";

inline std::unique_ptr<CGame> readGame(const char* pgn)
{
    std::istringstream in(pgn);
    CPgnReader reader;
    std::int64_t next = 0;
    std::unique_ptr<CGame> game;
    reader.readGame(in, 0, next, game);
    return game;
}

// The node reached by following the SANs from the root, each among all
// continuations.
inline CGameNode* find(CGame& game, std::initializer_list<const char*> sans)
{
    CGameNode* n = game.root();
    for (const char* san : sans) {
        CGameNode* next = nullptr;
        for (const auto& c : n->children)
            if (c->san == san)
                next = c.get();
        if (!next)
            return nullptr;
        n = next;
    }
    return n;
}

// The program's side: a game with a current move; deleting a line asks as
// the game flow does.
class CHost final : public IGameMovesHost {
public:
    CHost(IDialogs& dialogs, std::unique_ptr<CGame> g)
        : m_dialogs(dialogs)
        , game_(std::move(g))
        , current(game_->root())
    {
    }
    CGame* game() override { return game_.get(); }
    CGameNode* currentNode() override { return current; }
    void goToNode(CGameNode* node) override
    {
        current = node;
        wentTo.push_back(node ? node->san : "none");
    }
    int deleteLine(CGameNode* node) override
    {
        if (countNodes(*node) > 2
            && m_dialogs.messageBox("Are you sure?", "Delete line", Buttons::OkCancel) != Answer::Ok)
            return 0;
        for (CGameNode* n = current; n; n = n->parent)
            if (n == node) {
                current = node->parent;
                break;
            }
        if (node->parent->indexOf(node) == 0)
            game_->setResult("*");
        deleteChild(*node->parent, node);
        game_->markModified();
        return 1;
    }
    void gameChanged() override { ++changes; }

    IDialogs& m_dialogs;
    std::unique_ptr<CGame> game_;
    CGameNode* current;
    std::vector<std::string> wentTo;
    int changes = 0;
};

} // namespace qm::test
