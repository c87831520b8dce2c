#pragma once
// Reading the coordinate text of engines and books (e2e4, e7e8q) back into
// a move, for the qmtool commands that drive engines.

#include "rules/Notation.h"
#include "rules/Position.h"

#include <string>
#include <string_view>

namespace qmtool {

// The legal move that coordinate text names (letters in either case), or
// NoMove. The position is unchanged afterwards.
inline qm::CMove legalMoveFromText(qm::CPosition& position, std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    qm::CMoveList list;
    position.generateLegalMoves(list);
    for (qm::CMove m : list)
        if (qm::writeCoordinate(m) == folded)
            return m;
    return qm::NoMove;
}

} // namespace qmtool
