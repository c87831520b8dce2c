#include "app/status/StatusArea.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace qm {

namespace {

// printf-style formatting into a 640-byte buffer. vsnprintf returns the untruncated length, hence
// the min: longer output is cut to 639 characters, and a formatting error gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...)
{
    char buffer[640];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (n < 0)
        return {};
    return std::string(buffer, std::size_t(std::min<int>(n, int(sizeof buffer) - 1)));
}

constexpr Rgb FrameGrey = rgb(160, 160, 160);
constexpr Rgb CurrentMoveBack = rgb(250, 250, 200);
// Pixels of inset on the left and right of each text row.
constexpr int Margin = 2;

bool hasPv(const StatusInput& in)
{
    return !in.search.pvSan.empty();
}

// Shown when the user asked for it and it was not hidden since.
bool outputShown(const StatusInput& in)
{
    return (in.showMainLine || in.analysis) && !in.engineOutputHidden;
}

// Shown while a ponder search runs, or after the search has stopped if a ponder move is still
// known.
bool ponderLineShown(const StatusInput& in)
{
    return (in.thinking && in.pondering) || (!in.thinking && in.ponderFinished && !in.ponderMoveSan.empty());
}

// The move number the next half-move belongs to: plyCounter 1 and 2 give 1, and 3 gives 2.
int nextMoveNumber(const StatusInput& in)
{
    return (in.plyCounter + 1) / 2;
}

std::string score(const StatusInput& in)
{
    return scoreText(in.search.score, in.search.scoreSide, in.scoreForWhite);
}

// The PV cut at the last blank before `width`, not padded.
std::string cutPv(const std::string& pv, int width)
{
    // A negative width counts as 0. With "e4 e5 Nf3" and width 6, rfind from index 6 finds the
    // blank at 5 and gives "e4 e5". With no blank up to the limit, or only one at index 0, the
    // text is cut hard at the limit.
    const std::size_t limit = std::size_t(std::max(width, 0));
    if (pv.size() <= limit)
        return pv;
    const std::size_t blank = pv.rfind(' ', limit);
    return pv.substr(0, blank == std::string::npos || blank == 0 ? limit : blank);
}

std::string gameLine(const StatusInput& in)
{
    const StatusTags& t = in.tags;
    // Without both player names the line is a single blank. Wrapping rows put the date and event
    // on a second line.
    if (t.white.empty() || t.black.empty())
        return " ";
    if (statusWraps(in.layoutIndex))
        return format(
            "%s - %s, %s\n%s,%s", t.white.c_str(), t.black.c_str(), t.result.c_str(), t.date.c_str(), t.event.c_str());
    return format("%s - %s, %s", t.white.c_str(), t.black.c_str(), t.result.c_str());
}

std::string landscapeEngineLine(const StatusInput& in)
{
    return format("%s  %s", score(in).c_str(), pvForDisplay(in.search.pvSan, in.layout.statusValue2).c_str());
}

// The SAN followed by the node's annotation glyph text.
std::string moveText(const CGameNode& node)
{
    return node.san + std::string(nagGlyphText(node));
}

std::string searchLine(const StatusInput& in, bool landscape)
{
    const SearchSnapshot& s = in.search;
    const bool black = in.sideToMove == Black;
    // The ponder line takes precedence, then the running search's current root move with its index
    // among the root moves, then the last move. Landscape drops the "D=" depth prefix, and in the
    // running-search form the move number too.
    if (ponderLineShown(in)) {
        const char* san = in.ponderMoveSan.c_str();
        if (landscape)
            return format(black ? "ponder %d...%s" : "ponder %d.%s", nextMoveNumber(in), san);
        return format(black ? "D=%d/%d ponder %d...%s" : "D=%d/%d ponder %d.%s", s.depth, s.selectiveDepth,
            nextMoveNumber(in), san);
    }
    if (in.thinking) {
        const char* san = s.currentMoveSan.c_str();
        if (landscape)
            return format("%d/%d %s(%d/%d)", s.depth, s.selectiveDepth, san, s.shownIndex(), s.rootMoveCount);
        return format(black ? "D=%d/%d %d... %s(%d/%d)" : "D=%d/%d %d. %s(%d/%d)", s.depth, s.selectiveDepth,
            nextMoveNumber(in), san, s.shownIndex(), s.rootMoveCount);
    }
    return lastMoveText(in);
}

std::string shownSecondLine(const StatusInput& in, bool landscape)
{
    // Before depth 1 there is no search result to show, so the current move's comment stands in.
    if (in.search.depth < 1)
        return commentText(in);
    return landscape ? landscapeEngineLine(in) : engineLine(in);
}

StatusLines twoLines(const StatusInput& in)
{
    StatusLines lines;
    // With engine output not shown, a search that is not pondering shows only "Thinking...".
    // Otherwise line1 is the level text (if output was hidden) or the last move. Line2 is the
    // engine line when a PV exists and the main line was asked for, else the game tags.
    if (!outputShown(in)) {
        if (in.thinking && !in.pondering) {
            lines.line1 = "Thinking...";
        } else {
            lines.line1 = in.engineOutputHidden ? in.levelText : lastMoveText(in);
            lines.line2 = hasPv(in) && in.showMainLine ? engineLine(in) : gameLine(in);
        }
    } else {
        lines.line1 = searchLine(in, false);
        lines.line2 = shownSecondLine(in, false);
    }
    return lines;
}

StatusLines oneLine(const StatusInput& in)
{
    StatusLines lines;
    // Only line1 is filled. While thinking with output asked for, it shows the score and the PV
    // cut to 20 characters with no padding.
    if (in.thinking) {
        if (in.showMainLine || in.analysis)
            lines.line1 = format("%s %s", score(in).c_str(), cutPv(in.search.pvSan, 20).c_str());
        else
            lines.line1 = in.pondering ? lastMoveText(in) : "Thinking...";
    } else {
        // Training shows its prompt even while output is hidden, since lastMoveText returns the
        // training text. Otherwise hidden output shows the level text.
        lines.line1 = in.training || !in.engineOutputHidden ? lastMoveText(in) : in.levelText;
    }
    return lines;
}

StatusLines landscapeLines(const StatusInput& in)
{
    StatusLines lines;
    lines.whiteName = in.tags.white;
    lines.blackName = in.tags.black;
    lines.moves = moveListRows(in.currentNode);
    // Names and the move list are always filled. The lines follow the same rules as below the
    // board, but with comments in place of game tags.
    if (outputShown(in)) {
        lines.line1 = searchLine(in, true);
        lines.line2 = shownSecondLine(in, true);
    } else {
        lines.line1 = lastMoveText(in);
        lines.line2 = hasPv(in) && in.showMainLine ? landscapeEngineLine(in) : commentText(in);
    }
    return lines;
}

void drawLines(CCanvas& c, const Rect& box, const std::string& text, int lineHeight, bool wrap)
{
    // Unwrapped text is drawn once, centred vertically in the whole box. Wrapped text goes one
    // lineHeight row at a time and stops at the first row that would cross the box bottom, so the
    // remaining lines are dropped.
    if (!wrap) {
        c.drawText(box, text, AlignLeft | AlignVCenter);
        return;
    }
    int y = box.top;
    for (const std::string& line : wrapText(c, text, box.width())) {
        if (y + lineHeight > box.bottom)
            break;
        c.drawText(Rect{box.left, y, box.right, y + lineHeight}, line, AlignLeft | AlignVCenter);
        y += lineHeight;
    }
}

} // namespace

StatusKind statusKind(int layoutIndex)
{
    switch (layoutIndex) {
    case 3:
    case 10:
        return StatusKind::Landscape;
    case 5:
    case 12:
        return StatusKind::OneLine;
    default:
        return StatusKind::TwoLines;
    }
}

bool statusWraps(int layoutIndex)
{
    return layoutIndex == 1 || layoutIndex == 8;
}

std::string trainingText(const StatusInput& in)
{
    const bool white = in.sideToMove == White;
    // Landscape takes the shorter wording.
    if (statusKind(in.layoutIndex) == StatusKind::Landscape)
        return white ? "Training:White moves" : "Training:Black moves";
    return white ? "Training: White to move" : "Training: Black to move";
}

std::string lastMoveText(const StatusInput& in)
{
    if (in.training)
        return trainingText(in);
    if (in.atStart || in.currentNode == nullptr)
        return " ";
    const CGameNode& node = *in.currentNode;
    const bool landscape = statusKind(in.layoutIndex) == StatusKind::Landscape;
    const char* pattern = node.isBlackMove() ? (landscape ? "Move %d... %s" : "Last move %d... %s")
                                             : (landscape ? "Move %d. %s" : "Last move %d. %s");
    // plyCounter / 2 numbers the move just played: plyCounter 2 after White's first gives "1.",
    // and 3 after Black's first gives "1...".
    return format(pattern, in.plyCounter / 2, moveText(node).c_str());
}

std::string commentText(const StatusInput& in)
{
    if (in.training || in.atStart || in.currentNode == nullptr)
        return " ";
    return in.currentNode->comment;
}

std::string engineLine(const StatusInput& in)
{
    const std::string pv = pvForDisplay(in.search.pvSan, in.layout.statusValue2);
    // Wrapping rows add nodes per second and put the PV on a second line.
    if (statusWraps(in.layoutIndex))
        return format("Score=%s, NPS=%lld\nPV(%d)=%s", score(in).c_str(),
            static_cast<long long>(in.search.nodesPerSecond()), in.search.pvDepth, pv.c_str());
    return format("S=%s, PV(%d)=%s", score(in).c_str(), in.search.pvDepth, pv.c_str());
}

std::string pvForDisplay(const std::string& pvSan, int width)
{
    std::string pv = cutPv(pvSan, width);
    // Padded to 99 characters. A cut PV longer than that, from a width above 99, keeps its length.
    if (pv.size() < 99)
        pv.append(99 - pv.size(), ' ');
    return pv;
}

std::vector<MoveListRow> moveListRows(const CGameNode* current)
{
    std::vector<MoveListRow> rows(MoveListRows);
    std::vector<int> numbers(MoveListRows, 0);
    int row = MoveListRows - 1;
    if (current != nullptr) {
        // The next move is White's: its number alone closes the list.
        const int nextPly = current->ply + 1;
        // When current->ply + 1 is even, the bottom row holds only the number (nextPly + 2) / 2
        // with no moves, e.g. ply 5 gives 4. The walk then fills from the row above.
        if ((nextPly & 1) == 0) {
            numbers[std::size_t(row)] = (nextPly + 2) / 2;
            --row;
        }
    }
    // Walks up from the current node, stopping before the root, which has no parent and no move.
    // It moves up a row whenever the move number changes, so both moves of one number share a row.
    // It stops once all six rows are used.
    for (const CGameNode* n = current; n != nullptr && n->parent != nullptr && row >= 0; n = n->parent) {
        const int number = n->moveNumber();
        // A row numbered 0 is still free and takes this move.
        if (numbers[std::size_t(row)] != 0 && numbers[std::size_t(row)] != number)
            --row;
        if (row < 0)
            break;
        numbers[std::size_t(row)] = number;
        MoveListRow& r = rows[std::size_t(row)];
        if (n->isBlackMove()) {
            r.black = moveText(*n);
            r.blackNode = n;
        } else {
            r.white = moveText(*n);
            r.whiteNode = n;
        }
    }
    std::vector<MoveListRow> shown;
    for (int i = 0; i < MoveListRows; ++i) {
        // Rows still numbered 0 are unused top rows and are dropped, so a short game yields fewer
        // than six rows. A row with only Black's move gets "..." in White's cell.
        if (numbers[std::size_t(i)] == 0)
            continue;
        MoveListRow r = rows[std::size_t(i)];
        r.number = format("%d.", numbers[std::size_t(i)]);
        if (r.whiteNode == nullptr && r.blackNode != nullptr)
            r.white = "...";
        shown.push_back(std::move(r));
    }
    return shown;
}

StatusLines statusLines(const StatusInput& in)
{
    StatusLines lines;
    switch (statusKind(in.layoutIndex)) {
    case StatusKind::TwoLines:
        lines = twoLines(in);
        break;
    case StatusKind::OneLine:
        lines = oneLine(in);
        break;
    case StatusKind::Landscape:
        lines = landscapeLines(in);
        break;
    }
    // A hint or threat search text replaces line1, or in landscape goes over the first move-list
    // row.
    if (!in.searchingText.empty()) {
        if (statusKind(in.layoutIndex) == StatusKind::Landscape)
            lines.moveListText = in.searchingText;
        else
            lines.line1 = in.searchingText;
    }
    return lines;
}

StatusGeometry statusGeometry(int layoutIndex, const BoardLayout& layout, Size client)
{
    StatusGeometry g;
    // Line height is statusValue3, at least 8.
    const int lh = std::max(layout.statusValue3, 8);
    g.lineHeight = lh;
    // The board's right and bottom edges include the strips; the bottom is also at least
    // sideStripLength. Both are clamped to the client below, so a board filling the client leaves
    // an empty area.
    const int boardRight = layout.boardX + 8 * layout.squareWidth + layout.rightStripWidth;
    const int boardBottom
        = std::max(layout.sideStripLength, layout.boardY + 8 * layout.squareHeight + layout.bottomStripHeight);
    // A text row inset by Margin on each side, starting at top and `lines` line heights tall.
    const auto row = [&](int top, int lines) {
        return Rect{g.area.left + Margin, top, g.area.right - Margin, top + lines * lh};
    };
    if (statusKind(layoutIndex) == StatusKind::Landscape) {
        g.area = Rect{std::min(boardRight, client.width), 0, client.width, client.height};
        const int clockWidth = std::min(layout.statusValue1, g.area.width());
        // The clock is statusValue1 wide (at most the area width) and centred. With lh 14: clock
        // 0..14, names 14..28 and 28..42, list 42..126, line1 126..140, and line2 from 140 to the
        // bottom, or zero height when nothing is left.
        const int clockLeft = g.area.left + (g.area.width() - clockWidth) / 2;
        g.clock = Rect{clockLeft, g.area.top, clockLeft + clockWidth, g.area.top + lh};
        int y = g.clock.bottom;
        g.whiteName = row(y, 1);
        g.blackName = row(y += lh, 1);
        g.moveList = row(y += lh, MoveListRows);
        g.line1 = row(y += MoveListRows * lh, 1);
        y += lh;
        g.line2 = Rect{g.area.left + Margin, y, g.area.right - Margin, std::max(y, g.area.bottom)};
        return g;
    }
    g.area = Rect{0, std::min(boardBottom, client.height), client.width, client.height};
    const int clockWidth = std::min(layout.statusValue1, g.area.width());
    // Below the board the clock sits at the right of the first row, and line1 ends Margin short of
    // it. Line2 spans the full width one line lower. It reaches down to the area bottom only on
    // wrapping rows; OneLine leaves it empty.
    g.clock = Rect{g.area.right - clockWidth, g.area.top, g.area.right, g.area.top + lh};
    g.line1 = Rect{g.area.left + Margin, g.area.top, g.clock.left - Margin, g.area.top + lh};
    if (statusKind(layoutIndex) == StatusKind::TwoLines) {
        const int top = g.line1.bottom;
        const int bottom = statusWraps(layoutIndex) ? std::max(top, g.area.bottom) : top + lh;
        g.line2 = Rect{g.area.left + Margin, top, g.area.right - Margin, bottom};
    }
    return g;
}

MoveListCells moveListCells(const StatusGeometry& g, int row)
{
    const Rect& list = g.moveList;
    const int top = list.top + row * g.lineHeight;
    // The number column takes a quarter of the list width and the two move columns split the rest.
    // A list from 0 to 200 gives number 0..50, White 50..125 and Black 125..200.
    const int numberRight = list.left + list.width() / 4;
    const int whiteRight = numberRight + (list.right - numberRight) / 2;
    const int bottom = top + g.lineHeight;
    return {Rect{list.left, top, numberRight, bottom}, Rect{numberRight, top, whiteRight, bottom},
        Rect{whiteRight, top, list.right, bottom}};
}

int moveListStepsAt(const StatusInput& in, Point point)
{
    if (statusKind(in.layoutIndex) != StatusKind::Landscape || in.currentNode == nullptr)
        return -1;
    // Rebuilds the geometry and rows that paint uses, so row i here is the row drawn at i. The
    // result is the depth difference between the current node and the one hit. Number cells and
    // slots without a node, such as the "..." cell, give no hit.
    const StatusGeometry g = statusGeometry(in.layoutIndex, in.layout, in.client);
    const std::vector<MoveListRow> rows = moveListRows(in.currentNode);
    for (int i = 0; i < int(rows.size()); ++i) {
        const MoveListCells cells = moveListCells(g, i);
        const CGameNode* node = nullptr;
        if (cells.white.contains(point))
            node = rows[std::size_t(i)].whiteNode;
        else if (cells.black.contains(point))
            node = rows[std::size_t(i)].blackNode;
        if (node != nullptr)
            return in.currentNode->depth - node->depth;
    }
    return -1;
}

Font statusFont(int lineHeight, bool bold)
{
    // Text height is 11/14 of the line height, at least 8; a 14-pixel line gives 11.
    return Font{std::max(8, lineHeight * 11 / 14), bold};
}

std::vector<std::string> wrapText(CCanvas& canvas, const std::string& text, int width)
{
    std::vector<std::string> lines;
    const auto fits = [&](const std::string& s) { return canvas.textSize(s).width <= width; };
    std::size_t start = 0;
    // Each "\n" ends a paragraph, and an empty paragraph yields no line. The condition start <=
    // size lets a text ending in "\n" reach its empty last paragraph, and the break at the end
    // stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        start = end + 1;
        std::string line;
        std::size_t pos = 0;
        // Runs of blanks between words collapse to single blanks, since words are re-joined with
        // one blank and measured on the canvas.
        while (pos < paragraph.size()) {
            while (pos < paragraph.size() && paragraph[pos] == ' ')
                ++pos;
            if (pos >= paragraph.size())
                break;
            std::size_t wordEnd = paragraph.find(' ', pos);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            std::string word = paragraph.substr(pos, wordEnd - pos);
            pos = wordEnd;
            const std::string joined = line.empty() ? word : line + ' ' + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            // A word wider than the line goes out in pieces.
            while (!word.empty() && !fits(word)) {
                // Searches down from one character short of the word for the longest prefix that
                // fits, stopping at one character.
                std::size_t n = word.size() - 1;
                while (n > 1 && !fits(word.substr(0, n)))
                    --n;
                lines.push_back(word.substr(0, n));
                word.erase(0, n);
            }
            // What is left of the word fits and starts the next line.
            line = word;
        }
        if (!line.empty())
            lines.push_back(line);
        if (end == text.size())
            break;
    }
    return lines;
}

void CStatusArea::drawClock(CCanvas& c, const Rect& box, const StatusInput& in)
{
    // White box with a one-pixel grey frame and a null brush, so the rectangle leaves the white
    // fill as it is.
    c.fillRect(box, RgbWhite);
    c.setPen(Pen{FrameGrey, 1});
    c.setBrush(Brush::null());
    c.rectangle(box);
    // Bold where it fits the frame.
    c.setFont(statusFont(box.height(), true));
    // Falls back to the regular font when the bold text is wider than the box less its two frame
    // pixels.
    if (c.textSize(in.clockText).width > box.width() - 2)
        c.setFont(statusFont(box.height()));
    c.setTextColour(RgbBlack);
    c.drawText(box, in.clockText, AlignHCenter | AlignVCenter);
}

void CStatusArea::paint(CCanvas& canvas, const StatusInput& in)
{
    const StatusGeometry g = statusGeometry(in.layoutIndex, in.layout, in.client);
    // An empty area draws nothing and keeps the previous off-screen image.
    if (g.area.isEmpty())
        return;
    // A new canvas each paint, sized to the area and kept for offscreen().
    m_offscreen = canvas.createCompatible(g.area.width(), g.area.height());
    CCanvas& c = *m_offscreen;
    c.fillRect(c.bounds(), RgbWhite);
    // Geometry is in client pixels; local shifts each rectangle by minus the area's top-left into
    // off-screen coordinates.
    const int dx = -g.area.left, dy = -g.area.top;
    const auto local = [&](const Rect& r) { return r.translated(dx, dy); };
    const StatusLines lines = statusLines(in);
    const int lh = g.lineHeight;

    drawClock(c, local(g.clock), in);
    c.setFont(statusFont(lh));
    c.setTextColour(RgbBlack);

    if (statusKind(in.layoutIndex) == StatusKind::Landscape) {
        c.drawText(local(g.whiteName), lines.whiteName, AlignLeft | AlignVCenter);
        c.drawText(local(g.blackName), lines.blackName, AlignRight | AlignVCenter);
        // The list between two rules.
        c.setPen(Pen{FrameGrey, 1});
        const Rect list = local(g.moveList);
        c.line({list.left, list.top}, {list.right, list.top});
        c.line({list.left, list.bottom - 1}, {list.right, list.bottom - 1});
        for (int i = 0; i < int(lines.moves.size()); ++i) {
            // Row 0 stays blank when a searching text goes there instead.
            if (i == 0 && !lines.moveListText.empty())
                continue;
            const MoveListRow& row = lines.moves[std::size_t(i)];
            const MoveListCells cells = moveListCells(g, i);
            c.drawText(local(cells.number), row.number, AlignLeft | AlignVCenter);
            for (const auto& [cell, text, node] : {std::tuple{cells.white, row.white, row.whiteNode},
                     std::tuple{cells.black, row.black, row.blackNode}}) {
                // The current node's cell gets a pale background before its text.
                if (node != nullptr && node == in.currentNode)
                    c.fillRect(local(cell), CurrentMoveBack);
                c.drawText(local(cell), text, AlignLeft | AlignVCenter);
            }
        }
        if (!lines.moveListText.empty()) {
            const MoveListCells cells = moveListCells(g, 0);
            // The searching text spans from the number cell's left edge to the Black cell's right
            // edge.
            c.drawText(local(Rect{cells.number.left, cells.number.top, cells.black.right, cells.black.bottom}),
                lines.moveListText, AlignLeft | AlignVCenter);
        }
        c.drawText(local(g.line1), lines.line1, AlignLeft | AlignVCenter);
        // In landscape line2 always wraps; below the board only rows 1 and 8 wrap.
        drawLines(c, local(g.line2), lines.line2, lh, true);
    } else {
        c.drawText(local(g.line1), lines.line1, AlignLeft | AlignVCenter);
        // OneLine rows have an empty line2 rectangle, so only line1 is drawn.
        if (!g.line2.isEmpty())
            drawLines(c, local(g.line2), lines.line2, lh, statusWraps(in.layoutIndex));
    }
    canvas.blit({g.area.left, g.area.top}, c, c.bounds());
}

void CStatusArea::paintClocks(CCanvas& canvas, const StatusInput& in)
{
    const StatusGeometry g = statusGeometry(in.layoutIndex, in.layout, in.client);
    if (g.clock.isEmpty())
        return;
    // A temporary canvas just for the clock, leaving the image kept from paint as it is.
    const std::unique_ptr<CCanvas> c = canvas.createCompatible(g.clock.width(), g.clock.height());
    drawClock(*c, c->bounds(), in);
    canvas.blit({g.clock.left, g.clock.top}, *c, c->bounds());
}

} // namespace qm
