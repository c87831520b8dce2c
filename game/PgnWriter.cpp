// CGame::toText: the PGN writer.
#include "game/Game.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qm {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isTerminationText(std::string_view s)
{
    return s == "1-0" || s == "0-1" || s == "1/2-1/2" || s == "*";
}

// Appends text pieces word by word and breaks lines between words. A piece
// is read as words, each with the run of separators before it; line ends
// inside pieces count as blanks. Words are never split (that would change
// comment text when read back): a word that does not fit goes to the next
// line whole, and stands alone when it is longer than the line. No line is
// started with a word a reader would take for something else: '%' (an escape
// line) or '[' and a name (a tag); such a word moves to the next line with
// the word before it. A run of blanks never makes a line longer than the
// width plus one: where the line breaks the run is dropped, where it cannot
// break the run is shortened (to one blank at least).
class CLineBreaker {
public:
    CLineBreaker(std::string& out, int width)
        : m_out(out)
        , m_width(width)
    {
    }

    void put(std::string_view piece)
    {
        struct Word {
            int blanks;
            std::string_view text; // empty for blanks that end the piece
        };
        std::vector<Word> words;
        for (std::size_t i = 0; i < piece.size();) {
            std::size_t j = i;
            while (j < piece.size() && isSeparator(piece[j]))
                ++j;
            std::size_t k = j;
            while (k < piece.size() && !isSeparator(piece[k]))
                ++k;
            words.push_back(Word{int(j - i), piece.substr(j, k - j)});
            i = k;
        }
        for (std::size_t w = 0; w < words.size(); ++w) {
            const Word& word = words[w];
            if (m_length > 0 && !word.text.empty() && mayStartLine(word.text)) {
                // The word and those after it that may not start a line go
                // together.
                int n = word.blanks + int(word.text.size());
                for (std::size_t f = w + 1; f < words.size() && !words[f].text.empty() && !mayStartLine(words[f].text);
                     ++f)
                    n += words[f].blanks + int(words[f].text.size());
                if (m_length + n > m_width)
                    endLine();
            }
            putBlanks(word.blanks, int(word.text.size()));
            m_out += word.text;
            m_length += int(word.text.size());
        }
    }

    void endLine()
    {
        m_out += "\r\n";
        m_length = 0;
    }

private:
    // Blanks before a word of the given length (0 at the end of a piece);
    // none at the start of a line.
    void putBlanks(int blanks, int before)
    {
        if (m_length == 0 || blanks == 0)
            return;
        if (m_length + blanks + before > m_width)
            blanks = std::clamp(m_width + 1 - m_length - before, 1, blanks);
        m_out.append(std::size_t(blanks), ' ');
        m_length += blanks;
    }

    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("_+#=:-!?/").find(c) != std::string_view::npos;
    }

    static bool mayStartLine(std::string_view word)
    {
        if (word[0] == '%')
            return false;
        if (word.size() > 1 && word[0] == '[' && isNameChar(word[1]))
            return false;
        return true;
    }

    std::string& m_out;
    int m_width;
    int m_length = 0;
};

class CMovetextWriter {
public:
    CMovetextWriter(std::string& out, const COutputOptions& options)
        : m_out(out)
        , m_options(options)
        , m_lines(out, options.lineWidth)
    {
    }

    void writeTree(const CGameNode& root)
    {
        // An explicit stack of the lines being written: the node whose
        // children come next and the next variation among them.
        struct Frame {
            const CGameNode* node;
            std::size_t next;
            bool variation;
        };
        std::vector<Frame> stack{{&root, 0, false}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == 0) {
                if (f.node->children.empty()) {
                    const bool variation = f.variation;
                    stack.pop_back();
                    if (variation) {
                        m_lines.put(")");
                        m_moveNumberNeeded = true;
                    }
                    continue;
                }
                writeMove(*f.node->children[0]);
                f.next = 1;
            }
            if (m_options.writeVariations && f.next < f.node->children.size()) {
                const CGameNode& v = *f.node->children[f.next++];
                m_lines.put(" (");
                m_moveNumberNeeded = true;
                m_noLeadingBlank = true;
                writeMove(v);
                stack.push_back(Frame{&v, 0, true});
                continue;
            }
            f.node = f.node->children[0].get();
            f.next = 0;
        }
    }

    void writeResult(std::string_view result)
    {
        std::string piece = " ";
        piece += result;
        m_lines.put(piece);
        m_out += "\r\n";
    }

private:
    void writeMove(const CGameNode& constNode)
    {
        auto& node = const_cast<CGameNode&>(constNode); // only the span is written
        const std::size_t begin = m_out.size();
        const bool white = (node.ply & 1) == 0;
        if (white || m_moveNumberNeeded) {
            m_moveNumberNeeded = false;
            std::string number = m_noLeadingBlank ? "" : " ";
            number += std::to_string(node.moveNumber());
            number += white ? "." : "..";
            m_lines.put(number);
        }
        std::string san = " ";
        san += node.san;
        if (m_options.nagGlyphs)
            san += nagGlyphText(node);
        m_lines.put(san);
        if (m_options.nagNumbers && node.nag) {
            std::string nag = " ";
            nag += nagNumberText(node);
            m_lines.put(nag);
        }
        if (m_options.writeComments && !node.comment.empty()) {
            // One piece, so that the comment's first word moves with the
            // brace when it may not start a line. A '}' would end the
            // comment early when read back.
            std::string comment = " {" + node.comment + "}";
            for (std::size_t k = 2; k + 1 < comment.size(); ++k)
                if (comment[k] == '}')
                    comment[k] = ')';
            m_lines.put(comment);
        }
        std::size_t start = begin;
        while (start < m_out.size() && isSeparator(m_out[start]))
            ++start;
        node.textStart = int(start);
        node.textEnd = int(m_out.size()) - 1;
        m_noLeadingBlank = false;
    }

    std::string& m_out;
    const COutputOptions& m_options;
    CLineBreaker m_lines;
    bool m_moveNumberNeeded = true;
    bool m_noLeadingBlank = false;
};

void appendTag(std::string& out, std::string_view name, std::string_view value)
{
    out += '[';
    out += name;
    out += " \"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += (c == '\r' || c == '\n') ? ' ' : c; // a tag is one line
    }
    out += "\"]\r\n";
}

} // namespace

std::string CGame::toText()
{
    std::string out;
    if (m_root)
        forEachNode(*m_root, [](CGameNode& n) { n.textStart = n.textEnd = 0; });

    static constexpr std::string_view Seven[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
    if (m_options.writeTags) {
        for (std::string_view name : Seven)
            appendTag(out, name, getTag(name));
        for (const auto& [name, value] : m_tags) {
            bool seven = false;
            for (std::string_view s : Seven)
                seven = seven || s == name;
            if (!seven)
                appendTag(out, name, value);
        }
        out += "\r\n";
    }

    CMovetextWriter movetext(out, m_options);
    if (m_root)
        movetext.writeTree(*m_root);
    // Only a termination marker may end the movetext: anything else in the
    // Result tag would make the written game unreadable.
    const std::string& result = getTag("Result");
    movetext.writeResult(isTerminationText(result) ? std::string_view(result) : std::string_view("*"));
    out += "\r\n";
    return out;
}

} // namespace qm
