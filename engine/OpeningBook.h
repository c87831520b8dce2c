#pragma once
// COpeningBook: the ".obk" opening book, a tree of moves written depth
// first from the standard start position, with no header. Each node is two
// bytes:
//   byte 0: bit 0 = bit 4 of the move number; bit 1 = a sibling follows this
//           node's subtree; bit 2 = the node has no children; bits 3-7 = weight
//   byte 1: bits 0-3 = piece number (the n-th piece of the side to move, by
//           square index, CPosition::nthPiece); bits 4-7 = bits 0-3 of the
//           move number (that piece's n-th pseudo-legal move, nthPieceMove)
// A node with children is followed directly by its children's list.
//
// The format has no index: a lookup walks the tree, pruned by pawn moves,
// castling rights and piece count. To keep lookups short the book's bytes are
// held in memory, read again when the file's size or modification time
// changes, with the end of every node's subtree and, for books of up to
// MaxIndexedNodes nodes, the position of every list: a lookup then replays
// only the lists stored for its position and finds what the walk finds. Any
// bytes are a book: a lookup is bounded by MaxBookBytes, MaxDepth and
// MaxDecodedNodes whatever the file holds.

#include "rules/Move.h"
#include "rules/Position.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct CBookCandidate {
    CMove move;
    int weight;
    bool operator==(const CBookCandidate&) const = default;
};

// The fields of one node.
struct CBookNode {
    std::uint8_t flags = 0, move = 0;
    bool hasSibling() const { return (flags & 2) != 0; }
    bool hasChildren() const { return (flags & 4) == 0; }
    int weight() const { return flags >> 3; }
    int pieceNumber() const { return move & 15; }
    int moveNumber() const { return (move >> 4) | ((flags & 1) << 4); }
};

// Identifies a position as the book compares them: board cells, side to
// move, castling rights and en-passant square (a 64-bit Zobrist key).
std::uint64_t bookPositionKey(const CPosition& position);

// The move a node names in the position, or NoMove.
CMove bookNodeMove(const CPosition& position, CBookNode node);

// False when target cannot follow from scratch, which move has just reached:
// the move took a pawn off its start square where target has one, or
// scratch lost a castling right target has, or holds fewer pieces.
bool bookTargetReachable(const CPosition& scratch, const CPosition& target, CMove move);

// A book's bytes as nodes, with the end of each node's subtree. Bytes after
// the top-level list are not part of the book; a list nested MaxDepth deep,
// a cut-off node, or a subtree cut off by the end makes the book end there.
class CBookImage {
public:
    static constexpr std::uint32_t NoParent = 0xFFFFFFFFu;
    struct ListEntry {
        std::uint64_t key; // bookPositionKey of the list's position
        std::uint32_t first; // its first node
    };

    // With index set (and at most MaxIndexedNodes nodes) every list's
    // position is recorded.
    void assign(std::string_view bytes, bool index = true);
    void clear();
    bool indexed() const { return m_indexed; }
    // The lists whose position has this key, in file order.
    std::pair<const ListEntry*, const ListEntry*> listsWithKey(std::uint64_t key) const;
    // The node whose children's list holds node i; NoParent at the top level.
    std::uint32_t parentNode(std::uint32_t i) const { return m_parent[i]; }
    // Nodes before the book's end.
    std::uint32_t size() const { return m_usable; }
    CBookNode node(std::uint32_t i) const { return {m_bytes[2 * i], m_bytes[2 * i + 1]}; }
    // The index after node i's subtree (i + 1 for a node without children);
    // at least size() when that subtree reaches the end.
    std::uint32_t subtreeEnd(std::uint32_t i) const { return m_end[i]; }

private:
    void indexList(CPosition& scratch, std::uint32_t first, std::uint32_t parent);

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_end;
    std::uint32_t m_usable = 0;
    bool m_indexed = false;
    std::vector<ListEntry> m_lists; // by key, then first node
    std::vector<std::uint32_t> m_parent;
};

class COpeningBook {
public:
    static constexpr int MaxCandidates = 256;
    // Lists nested this deep end the book there (no real book is that deep).
    static constexpr int MaxDepth = 400;
    // A longer file is read to here, as if it ended there.
    static constexpr std::size_t MaxBookBytes = std::size_t(32) << 20;
    // A lookup that walks the tree stops with what it found after decoding
    // this many nodes.
    static constexpr int MaxDecodedNodes = 1 << 20;
    // Larger books are walked, not indexed (the index takes 4 bytes a node
    // and 16 a list).
    static constexpr std::uint32_t MaxIndexedNodes = 1u << 21;

    // Seeds the random choice from the clock.
    COpeningBook();

    // The book file; the next lookup reads it unless it is the file read
    // last and has not changed.
    void setPath(std::string path);
    const std::string& path() const { return m_path; }
    // Uses these bytes as the book, with no file, until setPath.
    void setBytes(std::string_view bytes);
    // Off: lookups walk the tree even where an index could serve (the result
    // is the same; for comparing the two). Takes effect with the next
    // setPath or setBytes.
    void setIndexing(bool on);
    // 0 off, 1 "Best move", 2 "Good move", 3 "Random"; others count as off.
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }

    // Every move stored for the target position, with its weight, in file
    // order (once per occurrence). A missing or unreadable file gives none;
    // a truncated one the candidates found before its end. Nodes whose
    // move number lies beyond the piece's moves are skipped with their
    // subtrees.
    void findBookMoves(const CPosition& target);
    const std::vector<CBookCandidate>& candidates() const { return m_candidates; }
    // Whether the last lookup could read its book (a missing file, a
    // folder or a device is not readable).
    bool lastReadOk() const { return m_readOk; }

    // findBookMoves, then the choice by mode; NoMove when there is none.
    CMove chooseBookMove(const CPosition& target);

    // A random integer from a to b inclusive: a + r * (b - a + 1) / 65536
    // with r a uniform 16-bit number.
    int randomInRange(int a, int b);
    void seed(std::uint32_t value) { m_random = value ? value : 1; }

private:
    // Makes the image current for the path; false when the file cannot be read.
    bool refresh();

    std::string m_path;
    bool m_fromBytes = false;
    bool m_indexing = true;
    bool m_readOk = false;
    // What the image was read from: the file's size and modification time.
    bool m_loaded = false;
    std::uintmax_t m_loadedSize = 0;
    std::filesystem::file_time_type m_loadedTime;
    CBookImage m_image;
    int m_mode = 0;
    std::vector<CBookCandidate> m_candidates;
    std::uint32_t m_random = 1;
};

// The name shown for a book path: the file name without its four-character
// extension when the path has a folder separator ("\" or "/") and the file
// name a "."; otherwise "none". "" gives "none".
std::string bookShortName(const std::string& path);

} // namespace qm
