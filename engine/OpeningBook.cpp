#include "engine/OpeningBook.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qm {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr std::uint64_t splitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Fixed keys: the builder's output must not depend on the run.
struct ZobristKeys {
    std::array<std::uint64_t, 128 * 16> cell{};
    std::array<std::uint64_t, 16> castling{};
    std::array<std::uint64_t, 128> enPassant{};
    std::uint64_t blackToMove = 0;
};

constexpr ZobristKeys makeKeys()
{
    ZobristKeys keys;
    std::uint64_t state = 0x51554C4C4D415253ull;
    for (auto& k : keys.cell)
        k = splitMix(state);
    for (auto& k : keys.castling)
        k = splitMix(state);
    for (auto& k : keys.enPassant)
        k = splitMix(state);
    keys.blackToMove = splitMix(state);
    return keys;
}

constexpr ZobristKeys Keys = makeKeys();

std::uint64_t keyWithEnPassant(const CPosition& position, Square enPassant)
{
    std::uint64_t key = 0;
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            const Square s = makeSquare(file, rank);
            const PieceCode code = position.board[s];
            if (code != Empty)
                key ^= Keys.cell[std::size_t(s) * 16 + (code & 15)];
        }
    key ^= Keys.castling[position.castlingRights & 15];
    key ^= Keys.enPassant[enPassant & 127];
    if (position.sideToMove)
        key ^= Keys.blackToMove;
    return key;
}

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

bool samePosition(const CPosition& scratch, const CPosition& target, Square targetEnPassant)
{
    return std::memcmp(scratch.board, target.board, sizeof scratch.board) == 0
        && scratch.sideToMove == target.sideToMove && scratch.castlingRights == target.castlingRights
        && scratch.enPassant == targetEnPassant;
}

// Adds the decodable moves of the list that starts at first (whose position
// is scratch); false when the candidates are full.
bool addList(const CBookImage& image, const CPosition& scratch, std::uint32_t first, std::vector<CBookCandidate>& out,
    std::uint32_t& end)
{
    for (std::uint32_t i = first;; i = image.subtreeEnd(i)) {
        if (i >= image.size()) {
            end = i;
            return true;
        }
        const CBookNode node = image.node(i);
        const CMove move = bookNodeMove(scratch, node);
        if (move != NoMove) {
            out.push_back({move, node.weight()});
            if (int(out.size()) >= COpeningBook::MaxCandidates)
                return false;
        }
        if (!node.hasSibling()) {
            end = image.subtreeEnd(i);
            return true;
        }
    }
}

// The walk of one book for one target, for books without an index.
// Recursion is bounded by MaxDepth, since the image holds no list deeper.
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
            const CMove move = bookNodeMove(m_scratch, node);
            if (move == NoMove) {
                // Inconsistent with the position: the node and its subtree are passed over.
            } else if (samePosition(m_scratch, m_target, m_targetEnPassant)) {
                m_out.push_back({move, node.weight()});
                if (int(m_out.size()) >= COpeningBook::MaxCandidates) {
                    m_ended = true;
                    return;
                }
            } else if (node.hasChildren()) {
                m_scratch.makeMove(move);
                if (bookTargetReachable(m_scratch, m_target, move))
                    walkList(i + 1);
                m_scratch.unmakeMove();
            }
            if (m_ended || !node.hasSibling())
                return;
            i = m_image.subtreeEnd(i);
        }
    }

private:
    const CBookImage& m_image;
    const CPosition& m_target;
    std::vector<CBookCandidate>& m_out;
    Square m_targetEnPassant;
    CPosition m_scratch;
    int m_budget = COpeningBook::MaxDecodedNodes;
    bool m_ended = false;
};

// The lookup through the index: the lists stored for the target's key, each
// replayed from the start to confirm its position. A list inside the subtree
// of an earlier match is not searched (a found position's children are not),
// and the pruning of the walk never hides a list whose position is the
// target, since it only follows changes that cannot be undone.
void lookUpIndexed(const CBookImage& image, const CPosition& target, std::vector<CBookCandidate>& out)
{
    const Square targetEnPassant = effectiveEnPassant(target);
    auto [it, end] = image.listsWithKey(keyWithEnPassant(target, targetEnPassant));
    std::uint32_t covered = 0;
    std::vector<std::uint32_t> path;
    CPosition scratch;
    for (; it != end; ++it) {
        if (it->first < covered)
            continue;
        path.clear();
        for (std::uint32_t n = it->first == 0 ? CBookImage::NoParent : it->first - 1; n != CBookImage::NoParent;
             n = image.parentNode(n))
            path.push_back(n);
        scratch.setStartPosition();
        for (auto n = path.rbegin(); n != path.rend(); ++n)
            scratch.makeMove(bookNodeMove(scratch, image.node(*n)));
        if (!samePosition(scratch, target, targetEnPassant))
            continue;
        if (!addList(image, scratch, it->first, out, covered))
            return;
    }
}

} // namespace

std::uint64_t bookPositionKey(const CPosition& position)
{
    return keyWithEnPassant(position, position.enPassant);
}

bool bookTargetReachable(const CPosition& scratch, const CPosition& target, CMove move)
{
    if (typeOf(move.piece) == Pawn) {
        const bool white = isWhitePiece(move.piece);
        if (rankOf(move.from) == (white ? 1 : 6) && target.board[move.from] == (white ? WhitePawn : BlackPawn))
            return false;
    }
    if ((target.castlingRights & ~scratch.castlingRights) != 0)
        return false;
    return scratch.pieceCount >= target.pieceCount;
}

CMove bookNodeMove(const CPosition& position, CBookNode node)
{
    const Square square = position.nthPiece(node.pieceNumber());
    return square == NoSquare ? NoMove : position.nthPieceMove(square, node.moveNumber());
}

void CBookImage::clear()
{
    m_bytes.clear();
    m_end.clear();
    m_usable = 0;
    m_indexed = false;
    m_lists.clear();
    m_parent.clear();
}

void CBookImage::assign(std::string_view bytes, bool index)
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

    if (!index || m_usable == 0 || m_usable > COpeningBook::MaxIndexedNodes)
        return;
    m_parent.assign(m_usable, NoParent);
    CPosition scratch;
    scratch.setStartPosition();
    indexList(scratch, 0, NoParent);
    std::stable_sort(
        m_lists.begin(), m_lists.end(), [](const ListEntry& a, const ListEntry& b) { return a.key < b.key; });
    m_indexed = true;
}

// Records the list at first and, below its decodable nodes, their children's
// lists (nodes the walk passes over are not recorded). Recursion is bounded
// by MaxDepth.
void CBookImage::indexList(CPosition& scratch, std::uint32_t first, std::uint32_t parent)
{
    m_lists.push_back({bookPositionKey(scratch), first});
    for (std::uint32_t i = first; i < m_usable; i = m_end[i]) {
        m_parent[i] = parent;
        const CBookNode n = node(i);
        if (n.hasChildren() && i + 1 < m_usable) {
            const CMove move = bookNodeMove(scratch, n);
            if (move != NoMove) {
                scratch.makeMove(move);
                indexList(scratch, i + 1, i);
                scratch.unmakeMove();
            }
        }
        if (!n.hasSibling())
            return;
    }
}

std::pair<const CBookImage::ListEntry*, const CBookImage::ListEntry*> CBookImage::listsWithKey(std::uint64_t key) const
{
    auto range = std::equal_range(m_lists.begin(), m_lists.end(), ListEntry{key, 0},
        [](const ListEntry& a, const ListEntry& b) { return a.key < b.key; });
    return {m_lists.data() + (range.first - m_lists.begin()), m_lists.data() + (range.second - m_lists.begin())};
}

COpeningBook::COpeningBook()
{
    seed(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void COpeningBook::setPath(std::string path)
{
    if (path == m_path && !m_fromBytes)
        return; // the image stays while the file is unchanged
    m_path = std::move(path);
    m_fromBytes = false;
    m_loaded = false;
    m_image.clear();
}

void COpeningBook::setBytes(std::string_view bytes)
{
    m_fromBytes = true;
    m_loaded = false;
    m_image.assign(bytes, m_indexing);
}

void COpeningBook::setIndexing(bool on)
{
    m_indexing = on;
    m_loaded = false;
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
    m_image.assign(bytes, m_indexing);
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
    if (m_image.indexed()) {
        lookUpIndexed(m_image, target, m_candidates);
        return;
    }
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
    // Only the file name's dot counts: a dot in a folder name ("/home/j.smith/",
    // a hidden folder) would otherwise turn folders into the name.
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos || path.find('.', sep + 1) == std::string::npos)
        return "none";
    std::string name = path.substr(sep + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

} // namespace qm
