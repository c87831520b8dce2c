/*
 * Tests for how CGame writes itself as PGN through toText and writeTo. Trees are built with the
 * newRoot, addMove and addLine helpers. The movetext helper turns the tag section off so that most
 * checks compare only the moves with their numbers, NAGs, comments, variations and result. The
 * output options control what is written and the line width. Every line ends in "\r\n", and the
 * text ends in a blank line. Later tests break comments across lines and read them back to check
 * that no line starts with text a reader would skip or take for a tag. The last tests check that
 * each node's recorded text span maps back to that node.
 */
#include "ReadHelpers.h"
#include "TreeBuilding.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qm;
using namespace qm::test;

namespace {

// The seven tags come in this fixed order, all empty except Result "*", and a blank line ends the
// tag section.
const std::string SevenTags = "[Event \"\"]\r\n[Site \"\"]\r\n[Date \"\"]\r\n[Round \"\"]\r\n"
                              "[White \"\"]\r\n[Black \"\"]\r\n[Result \"*\"]\r\n\r\n";

// The movetext of the game without its tag section, line ends kept.
std::string movetext(CGame& g, COutputOptions o = DatabaseOutputOptions)
{
    // o is a copy, so the caller's options are untouched. With tags off, the text is the movetext
    // followed by "\r\n\r\n".
    o.writeTags = false;
    g.setOutputOptions(o);
    return g.toText();
}

// 1. e4 e5 2. Nf3 Nc6 3. Bb5 {Spanish} a6 (3... Nf6 4. O-O) 4. Ba4
void spanish(CGame& g)
{
    // addLine returns the node of its last move, here Bb5. Its first child a6 is written as the
    // main line and Nf6 as the variation. Ba4 continues from a6.
    CGameNode& root = newRoot(g);
    CGameNode& bb5 = addLine(root, {"e4", "e5", "Nf3", "Nc6", "Bb5"});
    bb5.comment = "Spanish";
    addMove(bb5, "a6");
    addLine(bb5, {"Nf6", "O-O"});
    addMove(*bb5.child(0), "Ba4");
}

} // namespace

TEST(PgnWriter, EmptyGameWithDefaultTags)
{
    CGame g;
    // A game with no root and one with an empty root write the same text.
    EXPECT_EQ(g.toText(), SevenTags + "*\r\n\r\n");
    newRoot(g);
    EXPECT_EQ(g.toText(), SevenTags + "*\r\n\r\n");
}

TEST(PgnWriter, TagSection)
{
    CGame g;
    // An extra tag follows the seven. Quotes and backslashes are escaped, CR and LF each become a
    // blank ("line  break"), and an empty Result tag is written empty while the movetext still
    // ends in "*".
    g.setTag("ECO", "C65");
    g.setWhite("Say \"hi\" \\ bye");
    g.setTag("Annotator", "line\r\nbreak");
    g.setResult("");
    const std::string text = g.toText();
    EXPECT_EQ(text,
        "[Event \"\"]\r\n[Site \"\"]\r\n[Date \"\"]\r\n[Round \"\"]\r\n"
        "[White \"Say \\\"hi\\\" \\\\ bye\"]\r\n[Black \"\"]\r\n[Result \"\"]\r\n"
        "[ECO \"C65\"]\r\n[Annotator \"line  break\"]\r\n\r\n*\r\n\r\n");
}

TEST(PgnWriter, Movetext)
{
    struct Case {
        const char* what;
        COutputOptions options;
        const char* expected;
    };
    const COutputOptions db = DatabaseOutputOptions;
    COutputOptions noVariations = db, noComments = db;
    noVariations.writeVariations = false;
    noComments.writeComments = false;
    // Only the named option differs from DatabaseOutputOptions. The expected texts show each part
    // dropped without leaving a gap.
    const Case cases[] = {
        {"everything", db, "1. e4 e5 2. Nf3 Nc6 3. Bb5 {Spanish} a6 (3.. Nf6 4. O-O) 4. Ba4 1-0\r\n\r\n"},
        {"no variations", noVariations, "1. e4 e5 2. Nf3 Nc6 3. Bb5 {Spanish} a6 4. Ba4 1-0\r\n\r\n"},
        {"no comments", noComments, "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 (3.. Nf6 4. O-O) 4. Ba4 1-0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        CGame g;
        spanish(g);
        g.setResult("1-0");
        EXPECT_EQ(movetext(g, c.options), c.expected) << c.what;
    }
}

TEST(PgnWriter, Nags)
{
    struct Case {
        std::uint8_t nag;
        bool numbers, glyphs;
        const char* expected;
    };
    // With numbers and glyphs both on, a NAG gets its glyph and then its $ number. With numbers
    // off, a NAG such as 7 is dropped entirely while 5 is written as "!?". NAG 0 writes nothing.
    const Case cases[] = {
        {1, true, true, "1. e4! $1 *\r\n\r\n"},
        {1, true, false, "1. e4 $1 *\r\n\r\n"},
        {7, false, true, "1. e4 *\r\n\r\n"},
        {5, false, true, "1. e4!? *\r\n\r\n"},
        {0, true, true, "1. e4 *\r\n\r\n"},
    };
    for (const Case& c : cases) {
        CGame g;
        addMove(newRoot(g), "e4", "", c.nag);
        COutputOptions o = DatabaseOutputOptions;
        o.nagNumbers = c.numbers;
        o.nagGlyphs = c.glyphs;
        EXPECT_EQ(movetext(g, o), c.expected) << int(c.nag);
    }
}

TEST(PgnWriter, MoveNumbers)
{
    {
        // The root's first child e4 is the main line and d4 its variation. Black's e5 then takes
        // "1.." with two dots, the form the writer uses.
        CGame g; // a black move after a variation gets its number
        CGameNode& root = newRoot(g);
        addMove(addMove(root, "e4"), "e5");
        addMove(root, "d4");
        EXPECT_EQ(movetext(g), "1. e4 (1. d4) 1.. e5 *\r\n\r\n");
    }
    {
        CGame g; // start with black to move at move 23
        addLine(newRoot(g, rootPly(23, 1)), {"Kf7", "Ke2"});
        EXPECT_EQ(movetext(g), "23.. Kf7 24. Ke2 *\r\n\r\n");
    }
}

TEST(PgnWriter, ResultComesFromTheResultTag)
{
    struct Case {
        const char* tag;
        const char* ending;
    };
    // Only the three termination strings are copied; an empty tag also gives "*".
    const Case cases[] = {{"1/2-1/2", "1. e4 1/2-1/2\r\n\r\n"}, {"", "1. e4 *\r\n\r\n"}, {"0-1", "1. e4 0-1\r\n\r\n"},
        // anything else would not read back as a termination
        {"1-0 (forfeit)", "1. e4 *\r\n\r\n"}, {"?", "1. e4 *\r\n\r\n"}};
    for (const Case& c : cases) {
        CGame g;
        addMove(newRoot(g), "e4");
        g.setResult(c.tag);
        EXPECT_EQ(movetext(g), c.ending) << c.tag;
    }
}

TEST(PgnWriter, Comments)
{
    struct Case {
        const char* comment;
        const char* expected;
    };
    // A '}' inside a comment is written as ')', so the comment cannot close early. CR and LF each
    // become a blank.
    const Case cases[] = {
        {"a\r\nb", "1. e4 {a  b} *\r\n\r\n"},
        {"x } y", "1. e4 {x ) y} *\r\n\r\n"},
    };
    for (const Case& c : cases) {
        CGame g;
        addMove(newRoot(g), "e4", c.comment);
        EXPECT_EQ(movetext(g), c.expected) << c.comment;
    }
    CGame g; // the root's comment is never written
    CGameNode& root = newRoot(g);
    root.comment = "Opening";
    addMove(root, "e4");
    EXPECT_EQ(movetext(g), "1. e4 *\r\n\r\n");
}

TEST(PgnWriter, LineBreaking)
{
    CGame g;
    CGameNode* n = &newRoot(g);
    // Four rounds of these 12 SANs give 48 plies, enough for many 30-wide lines. The final comment
    // holds a 40-character word that cannot fit in one.
    const char* sans[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5"};
    for (int round = 0; round < 4; ++round)
        for (const char* s : sans)
            n = &addMove(*n, s);
    n->comment = std::string(40, 'x') + " short words follow here " + std::string(12, 'y');
    COutputOptions o = DatabaseOutputOptions;
    o.lineWidth = 30;
    const std::string text = movetext(g, o);
    std::size_t start = 0;
    int longest = 0;
    bool sawLongWord = false;
    // ASSERT_NE requires every line, the last one included, to end in "\r\n". The line holding the
    // 40-x word is left out of the width check.
    while (start < text.size()) {
        std::size_t e = text.find("\r\n", start);
        ASSERT_NE(e, std::string::npos);
        const std::string line = text.substr(start, e - start);
        if (line.find(std::string(40, 'x')) != std::string::npos)
            sawLongWord = true; // words are never split, a long one stands alone
        else
            longest = std::max(longest, int(line.size()));
        EXPECT_TRUE(line.empty() || line[0] != ' ') << "line starts with a blank: " << line;
        start = e + 2;
    }
    EXPECT_LE(longest, 30);
    EXPECT_TRUE(sawLongWord);
}

TEST(PgnWriter, NoLineStartsWithTextAReaderWouldSkip)
{
    CGame g;
    CGameNode* n = &newRoot(g);
    for (int i = 0; i < 10; ++i)
        n = &addMove(*n, i % 2 ? "Ng8" : "Nf3");
    // Runs of blanks before the words: a line must not break inside them.
    n->comment = "filler filler %escape [Event \"x\"] end ;   %   x";
    // Stepping the width from 8 to 28 moves the break points across each blank run and each '%' or
    // '[' word in the comment.
    for (int width : {8, 9, 10, 11, 12, 16, 20, 24, 28}) {
        COutputOptions o = DatabaseOutputOptions;
        o.lineWidth = width;
        const std::string text = movetext(g, o);
        // A line starting with '%' is skipped by the reader, as the reader tests show. A line
        // opening with a tag could be taken for the start of another game.
        EXPECT_EQ(text.find("\n%"), std::string::npos) << width;
        EXPECT_EQ(text.find("\n[Event"), std::string::npos) << width;
    }
}

TEST(PgnWriter, BlankRunsAndUnbreakableWordsKeepLinesWithinTheWidth)
{
    // Comments whose words may not start a line, or whose runs of blanks are
    // longer than a line: no line grows past the width plus one, none starts
    // with a blank, '%' or a tag, and the comment's words read back whole.
    struct Case {
        const char* name;
        std::string comment;
    } cases[] = {
        {"a run of 300 blanks", "before" + std::string(300, ' ') + "after"},
        {"blanks that end the comment", "last" + std::string(300, ' ')},
        {"blanks before an escape", "filler" + std::string(120, ' ') + "%escape end"},
        {"an escape first", "%escape filler filler filler filler filler filler filler filler"},
        {"escapes in a row", "words words words words %a %b %c words words words words words"},
        {"a tag after line ends", "words\r\n\r\n[Event \"x\"] words words words words words words"},
    };
    for (const Case& c : cases) {
        for (int width : {12, 20, 30, 75}) {
            CGame g;
            CGameNode* n = &newRoot(g);
            const char* sans[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
            // Nine moves cycle Nf3, Nf6, Ng1, Ng8 and end on Nf3, which carries the comment. The
            // tenth move, Nf6, puts the comment inside the movetext rather than at its end.
            for (int i = 0; i < 9; ++i)
                n = &addMove(*n, sans[i % 4]);
            n->comment = c.comment;
            addMove(*n, "Nf6");
            COutputOptions o = DatabaseOutputOptions;
            o.lineWidth = width;
            const std::string text = movetext(g, o);
            for (std::size_t start = 0; start < text.size();) {
                const std::size_t e = text.find("\r\n", start);
                ASSERT_NE(e, std::string::npos);
                const std::string line = text.substr(start, e - start);
                // Only words that may not start a line can make it longer.
                bool breakable = false;
                // A line counts as breakable when some blank in it is followed by a character
                // other than '%' or '['. For example, "%a %b %c" is not, and it is exempt from the
                // width check.
                for (std::size_t b = line.find(' '); b != std::string::npos; b = line.find(' ', b + 1))
                    breakable = breakable || (b + 1 < line.size() && line[b + 1] != '%' && line[b + 1] != '[');
                if (breakable || line.find(' ') == std::string::npos) {
                    EXPECT_LE(int(line.size()), width + 1) << c.name << " at " << width << ": " << line;
                }
                if (!line.empty()) {
                    EXPECT_NE(line[0], ' ') << c.name << " at " << width;
                    EXPECT_NE(line[0], '%') << c.name << " at " << width;
                    // rfind with position 0 returns 0 only when the line starts with "[Event".
                    EXPECT_NE(line.rfind("[Event", 0), 0u) << c.name << " at " << width;
                }
                start = e + 2;
            }
            const ReadResult r = readText(text);
            ASSERT_TRUE(r.ok) << c.name << ": " << r.failure;
            // Nine child(0) steps from the root reach the commented ninth move.
            const CGameNode* last = r.game->root();
            for (int i = 0; i < 9; ++i)
                last = last->child(0);
            // The words are compared after splitting on whitespace, so blank runs and line breaks
            // may change while every word must come back whole and in order.
            std::istringstream written(c.comment), read(last->comment);
            std::vector<std::string> writtenWords, readWords;
            for (std::string w; written >> w;)
                writtenWords.push_back(w);
            for (std::string w; read >> w;)
                readWords.push_back(w);
            EXPECT_EQ(readWords, writtenWords) << c.name << " at " << width;
        }
    }
}

TEST(PgnWriter, TextSpansFindTheirNodes)
{
    CGame g;
    spanish(g);
    g.setOutputOptions(DatabaseOutputOptions);
    const std::string text = g.toText();
    CGameNode* root = g.root();
    // Offset 0 lies in the tag section, where no node has text.
    EXPECT_EQ(g.findNodeAtTextOffset(0), nullptr) << "inside the tags, before the first move";
    forEachNode(*root, [&](CGameNode& n) {
        if (&n == root)
            return;
        ASSERT_LE(n.textStart, n.textEnd);
        // textEnd is inclusive, hence the + 1. Each span holds its SAN and does not start with a
        // blank.
        const std::string span = text.substr(std::size_t(n.textStart), std::size_t(n.textEnd - n.textStart + 1));
        EXPECT_NE(span.find(n.san), std::string::npos) << span;
        EXPECT_NE(span.front(), ' ');
        EXPECT_EQ(g.findNodeAtTextOffset(n.textStart), &n);
        EXPECT_EQ(g.findNodeAtTextOffset(n.textEnd), &n);
    });
    // Five child(0) steps reach Bb5. Its span runs from its move number through its comment.
    const CGameNode* bb5 = root->child(0)->child(0)->child(0)->child(0)->child(0);
    const std::string bb5Text
        = text.substr(std::size_t(bb5->textStart), std::size_t(bb5->textEnd - bb5->textStart + 1));
    EXPECT_EQ(bb5Text, "3. Bb5 {Spanish}");
}

TEST(PgnWriter, WriteToStream)
{
    CGame g;
    spanish(g);
    std::ostringstream out;
    // writeTo must succeed and give exactly what toText gives.
    EXPECT_TRUE(g.writeTo(out));
    EXPECT_EQ(out.str(), g.toText());
}
