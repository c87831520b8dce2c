/*
 * Builds inputs for the status area's tests. Line makes a chain of game nodes from SAN texts, and
 * inputFor fills in the screen layout and clock texts for one layout row. searching adds the
 * figures of a running search, and busyInput combines these for the last node of a game. ruyLopez
 * returns one game shared by every caller.
 */
#pragma once
// Games and moments for the status area's tests.

#include "app/status/StatusArea.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A game line of SAN texts from a root of the given ply; nodes[0] is the root.
struct Line {
    std::unique_ptr<CGameNode> root;
    std::vector<CGameNode*> nodes;

    // With the default rootPly of -1, the first move's node has ply 0; each child's ply is its
    // parent's plus one.
    explicit Line(std::vector<std::string> sans, int rootPly = -1)
        : root(std::make_unique<CGameNode>(NoMove, "root", rootPly))
    {
        nodes.push_back(root.get());
        for (const std::string& san : sans) {
            CGameNode* parent = nodes.back();
            auto child = std::make_unique<CGameNode>(NullMove, san, parent->ply + 1);
            CGameNode* raw = child.get();
            // nodes keeps raw pointers to the children after their ownership moves into the tree
            // under root.
            addChild(*parent, std::move(child));
            nodes.push_back(raw);
        }
    }
};

inline StatusInput inputFor(int row)
{
    StatusInput in;
    in.layoutIndex = row;
    in.layout = LayoutTable[std::size_t(row)];
    // Screens wider than 320 lose 52 rows to the bar, others 26.
    const int bar = in.layout.screenWidth > 320 ? 52 : 26;
    in.client = {in.layout.screenWidth, in.layout.screenHeight - bar};
    in.clockText = "04:59 05:00";
    in.levelText = "Level 5min";
    return in;
}

inline void searching(StatusInput& in)
{
    in.thinking = true;
    in.showMainLine = true;
    in.search.depth = 5;
    in.search.selectiveDepth = 9;
    in.search.pvDepth = 5;
    in.search.currentMoveSan = "Nc6";
    in.search.moveIndex = 2;
    in.search.indexOffset = 1;
    in.search.rootMoveCount = 20;
    in.search.pvSan = "2..Nc6 3.Bb5 a6 4.Ba4 Nf6";
    in.search.score = -25;
    in.search.scoreSide = Black;
    in.search.nodes = 5000;
    in.search.npsBaseMs = 1000;
    in.search.lastNodeMs = 3000;
}

// A busy moment: a search of the Ruy Lopez with a long PV and long names.
inline StatusInput busyInput(int row, const Line& game)
{
    StatusInput in = inputFor(row);
    in.currentNode = game.nodes.back();
    in.atStart = false;
    in.plyCounter = int(game.nodes.size());
    // nodes counts the root too, so an odd size means an even number of moves and White to move.
    in.sideToMove = (game.nodes.size() % 2) != 0 ? White : Black;
    in.tags = {"Kasparov, Garry", "Karpov, Anatoly", "*", "1985.09.03", "World Championship"};
    searching(in);
    in.search.pvSan = "8.c3 O-O 9.h3 Bb7 10.d4 Re8 11.Nbd2 Bf8 12.a3 h6 13.Bc2 Nb8 14.b4 Nbd7 15.Bb2 g6";
    in.search.currentMoveSan = "c3";
    return in;
}

inline const Line& ruyLopez()
{
    // The game is built once, on the first call, as a function-local static.
    static const Line game(
        {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6"});
    return game;
}

} // namespace qm::test
