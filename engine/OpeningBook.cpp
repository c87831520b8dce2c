#include "engine/OpeningBook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qm {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The target's en-passant square as making moves leaves it: only where a
// pawn of the side to move could take (a FEN may name one regardless).
Square effectiveEnPassant(const CPosition& p)
{
    const Square ep = p.enPassant;
    if (ep == 0 || !onBoard(ep) || (rankOf(ep) != 2 && rankOf(ep) != 5))
        return 0;
    const int pawnSquare = rankOf(ep) == 2 ? ep + 1 : ep - 1;
    const PieceCode taker = p.sideToMove == White ? WhitePawn : BlackPawn;
    for (int side : {pawnSquare - 16, pawnSquare + 16})
        if (onBoard(side) && p.board[side] == taker)
            return ep;
    return 0;
}

// The walk of one book for one target. Recursion is bounded by MaxDepth,
// since the image holds no list deeper.
class Walker {
public:
    Walker(const CBookImage& image, const CPosition& target, std::vector<CBookCandidate>& out)
        : m_image(image)
        , m_target(target)
        , m_out(out)
        , m_targetEnPassant(effectiveEnPassant(target))
    {
        m_scratch.setStartPosition();
    }

    void walkList(std::uint32_t i)
    {
        for (;;) {
            if (i >= m_image.size() || m_budget-- <= 0) {
                m_ended = true;
                return;
            }
            const CBookNode node = m_image.node(i);
            Square square = m_scratch.nthPiece(node.pieceNumber());
            CMove move = square == NoSquare ? NoMove : m_scratch.nthPieceMove(square, node.moveNumber());
            if (move == NoMove) {
                // Inconsistent with the position: the node and its subtree are passed over.
            } else if (atTarget()) {
                m_out.push_back({move, node.weight()});
                if (int(m_out.size()) >= COpeningBook::MaxCandidates) {
                    m_ended = true;
                    return;
                }
            } else if (node.hasChildren()) {
                m_scratch.makeMove(move);
                if (reachable(move))
                    walkList(i + 1);
                m_scratch.unmakeMove();
            }
            if (m_ended || !node.hasSibling())
                return;
            i = m_image.subtreeEnd(i);
        }
    }

private:
    bool atTarget() const
    {
        return std::memcmp(m_scratch.board, m_target.board, sizeof m_scratch.board) == 0
            && m_scratch.sideToMove == m_target.sideToMove && m_scratch.castlingRights == m_target.castlingRights
            && m_scratch.enPassant == m_targetEnPassant;
    }

    // False when the target cannot follow from the scratch position after move.
    bool reachable(CMove move) const
    {
        if (typeOf(move.piece) == Pawn) {
            bool white = isWhitePiece(move.piece);
            if (rankOf(move.from) == (white ? 1 : 6) && m_target.board[move.from] == (white ? WhitePawn : BlackPawn))
                return false;
        }
        if ((m_target.castlingRights & ~m_scratch.castlingRights) != 0)
            return false;
        return m_scratch.pieceCount >= m_target.pieceCount;
    }

    const CBookImage& m_image;
    const CPosition& m_target;
    std::vector<CBookCandidate>& m_out;
    Square m_targetEnPassant;
    CPosition m_scratch;
    int m_budget = COpeningBook::MaxDecodedNodes;
    bool m_ended = false;
};

} // namespace

void CBookImage::clear()
{
    m_bytes.clear();
    m_end.clear();
    m_usable = 0;
}

void CBookImage::assign(std::string_view bytes)
{
    clear();
    const std::size_t n = std::min(bytes.size(), COpeningBook::MaxBookBytes) / 2;
    m_bytes.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(2 * n));
    m_end.assign(n, std::uint32_t(n));
    // One pass: parents whose children's list is still open, innermost last.
    std::vector<std::uint32_t> open;
    std::uint32_t usable = std::uint32_t(n);
    std::uint32_t i = 0;
    while (i < n) {
        if (node(i).hasChildren()) {
            if (open.size() + 1 >= std::size_t(COpeningBook::MaxDepth)) {
                usable = i;
                break;
            }
            open.push_back(i++);
            continue;
        }
        std::uint32_t last = i;
        m_end[last] = i + 1;
        // A node without a sibling closes its list, and so its parent's subtree.
        while (!node(last).hasSibling() && !open.empty()) {
            m_end[open.back()] = m_end[last];
            last = open.back();
            open.pop_back();
        }
        if (!node(last).hasSibling() && open.empty()) {
            usable = m_end[last]; // the top-level list has ended
            break;
        }
        i = m_end[last];
    }
    // Subtrees still open reach the end.
    for (std::uint32_t parent : open)
        m_end[parent] = usable;
    m_usable = usable;
}

COpeningBook::COpeningBook()
{
    seed(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void COpeningBook::setPath(std::string path)
{
    m_path = std::move(path);
    m_fromBytes = false;
    m_loaded = false;
    m_image.clear();
}

void COpeningBook::setBytes(std::string_view bytes)
{
    m_fromBytes = true;
    m_loaded = false;
    m_image.assign(bytes);
}

bool COpeningBook::refresh()
{
    if (m_fromBytes)
        return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Only a regular file: a folder cannot be read and a FIFO or device
    // could block or never end.
    if (m_path.empty() || !fs::is_regular_file(m_path, ec)) {
        m_loaded = false;
        m_image.clear();
        return false;
    }
    const std::uintmax_t size = fs::file_size(m_path, ec);
    const fs::file_time_type time = ec ? fs::file_time_type() : fs::last_write_time(m_path, ec);
    if (!ec && m_loaded && size == m_loadedSize && time == m_loadedTime)
        return true;
    m_loaded = false;
    m_image.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(m_path.c_str(), "rb"));
    if (ec || !file)
        return false;
    std::string bytes(std::size_t(std::min<std::uintmax_t>(size, MaxBookBytes)), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get()))
        return false;
    m_image.assign(bytes);
    m_loaded = true;
    m_loadedSize = size;
    m_loadedTime = time;
    return true;
}

void COpeningBook::findBookMoves(const CPosition& target)
{
    m_candidates.clear();
    m_readOk = refresh();
    if (!m_readOk)
        return;
    Walker walker(m_image, target, m_candidates);
    walker.walkList(0);
}

int COpeningBook::randomInRange(int a, int b)
{
    // xorshift32; its low 16 bits serve as the uniform 16-bit number.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    long long r = m_random & 0xFFFF;
    return int(a + r * (static_cast<long long>(b) - a + 1) / 65536);
}

CMove COpeningBook::chooseBookMove(const CPosition& target)
{
    if (m_mode < 1 || m_mode > 3)
        return NoMove;
    findBookMoves(target);
    if (m_candidates.empty())
        return NoMove;
    const CBookCandidate* best = &m_candidates[0];
    for (const CBookCandidate& c : m_candidates)
        if (c.weight > best->weight)
            best = &c;
    if (m_mode == 1)
        return best->move;
    if (m_mode == 2) {
        int threshold = best->weight < 13 ? best->weight - 3 : 10;
        std::vector<CMove> good;
        for (const CBookCandidate& c : m_candidates)
            if (c.weight > threshold)
                good.push_back(c.move);
        return good[std::size_t(randomInRange(0, int(good.size()) - 1))];
    }
    return m_candidates[std::size_t(randomInRange(0, int(m_candidates.size()) - 1))].move;
}

std::string bookShortName(const std::string& path)
{
    std::size_t dot = path.find('.');
    if (dot == std::string::npos)
        return "none";
    std::size_t sep = path.find_last_of("\\/", dot);
    if (sep == std::string::npos)
        return "none";
    std::string name = path.substr(sep + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

} // namespace qm
