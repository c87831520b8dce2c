// Any bytes as an ".obk" book, looked up for a position reached by moves the
// input chooses: the lookup ends, finds exactly what reading the tree node
// after node finds (through the index and by walking), and offers only moves
// of that position.
// fuzz-libs: qm_engine_book qm_rules
#include "engine/OpeningBook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

using namespace qm;

namespace {

// The tree read node after node with no index, as the format describes it.
class Reference {
public:
    Reference(std::string_view bytes, const CPosition& target)
        : m_bytes(bytes)
        , m_target(target)
    {
        m_scratch.setStartPosition();
    }

    std::vector<CBookCandidate> run()
    {
        walk(0);
        return m_out;
    }

private:
    bool read(CBookNode& node, int depth)
    {
        if (m_ended || m_at + 2 > m_bytes.size()) {
            m_ended = true;
            return false;
        }
        node = {std::uint8_t(m_bytes[m_at]), std::uint8_t(m_bytes[m_at + 1])};
        if (node.hasChildren() && depth + 1 >= COpeningBook::MaxDepth) {
            m_ended = true;
            return false;
        }
        m_at += 2;
        return true;
    }

    void skip(int depth)
    {
        CBookNode node;
        while (read(node, depth)) {
            if (node.hasChildren())
                skip(depth + 1);
            if (m_ended || !node.hasSibling())
                return;
        }
    }

    bool atTarget() const
    {
        return std::memcmp(m_scratch.board, m_target.board, sizeof m_scratch.board) == 0
            && m_scratch.sideToMove == m_target.sideToMove && m_scratch.castlingRights == m_target.castlingRights
            && m_scratch.enPassant == m_target.enPassant;
    }

    void walk(int depth)
    {
        CBookNode node;
        while (read(node, depth)) {
            Square square = m_scratch.nthPiece(node.pieceNumber());
            CMove move = square == NoSquare ? NoMove : m_scratch.nthPieceMove(square, node.moveNumber());
            if (move == NoMove) {
                if (node.hasChildren())
                    skip(depth + 1);
            } else if (atTarget()) {
                m_out.push_back({move, node.weight()});
                if (int(m_out.size()) >= COpeningBook::MaxCandidates) {
                    m_ended = true;
                    return;
                }
                if (node.hasChildren())
                    skip(depth + 1);
            } else if (node.hasChildren()) {
                m_scratch.makeMove(move);
                if (bookTargetReachable(m_scratch, m_target, move))
                    walk(depth + 1);
                else
                    skip(depth + 1);
                m_scratch.unmakeMove();
            }
            if (m_ended || !node.hasSibling())
                return;
        }
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
    const CPosition& m_target;
    CPosition m_scratch;
    std::vector<CBookCandidate> m_out;
    bool m_ended = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: how many of the next bytes choose moves to the target.
    const std::size_t plies = std::min<std::size_t>(data[0] % 24, size - 1);
    CPosition target;
    target.setStartPosition();
    for (std::size_t i = 0; i < plies; ++i) {
        CMoveList moves;
        target.generateLegalMoves(moves);
        if (moves.count == 0)
            break;
        target.makeMove(moves[data[1 + i] % moves.count]);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + plies, size - 1 - plies);

    COpeningBook book;
    book.setBytes(bytes);
    book.findBookMoves(target);
    const std::vector<CBookCandidate> found = book.candidates();
    if (found != Reference(bytes, target).run())
        std::abort();
    // The walk that serves books too large to index finds the same.
    COpeningBook walked;
    walked.setIndexing(false);
    walked.setBytes(bytes);
    walked.findBookMoves(target);
    if (walked.candidates() != found)
        std::abort();
    CMoveList pseudo;
    target.generatePseudoLegalMoves(pseudo);
    for (const CBookCandidate& c : found)
        if (c.weight < 0 || c.weight > 31 || std::find(pseudo.begin(), pseudo.end(), c.move) == pseudo.end())
            std::abort();
    // The first byte's upper part picks the book mode.
    const int mode = data[0] / 24 % 4;
    book.setMode(mode);
    const CMove chosen = book.chooseBookMove(target);
    const bool listed
        = std::any_of(found.begin(), found.end(), [&](const CBookCandidate& c) { return c.move == chosen; });
    if (mode == 0 || found.empty() ? chosen != NoMove : !listed)
        std::abort();
    return 0;
}
