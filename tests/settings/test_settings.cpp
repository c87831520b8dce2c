/*
 * Tests the settings store that keeps named, typed values in one text file per key under a root
 * folder. It also tests the list codecs, the general, level and list-layout loaders built on the
 * store, and the in-memory text parser. The SettingsStore fixture builds a new store object on the
 * same file for each call, so every get reads what earlier sets left on disk. Tests that damage or
 * replace the file write it directly through writeFile and inspect it through readFile, without
 * going through the store's own parsing.
 */
#include "app/settings/GeneralSettings.h"
#include "app/settings/ListLayout.h"
#include "app/settings/RegistrySettings.h"
#include "app/settings/SettingsText.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;
using namespace std::string_literals;

namespace {

// A fresh folder per test, removed afterwards.
class SettingsStore : public ::testing::Test {
protected:
    // Each call builds a new store on the same root and key; a second instance shows that values
    // come back from the file and not from an object in memory.
    CRegistrySettings store() { return CRegistrySettings(root, CRegistrySettings::SettingsKey); }
    // Writes raw text as the whole file, creating its folders first, so tests can hand the store a
    // file it did not write itself.
    void writeFile(const std::string& text)
    {
        auto s = store();
        fs::create_directories(s.filePath().parent_path());
        std::ofstream(s.filePath(), std::ios::binary) << text;
    }
    // Returns the file's bytes unchanged; binary mode keeps carriage returns and high bytes as
    // they are.
    std::string readFile()
    {
        std::ifstream in(store().filePath(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The temporary folder is declared before root because root is initialised from it, and
    // members are initialised in declaration order.
    test::CTempDir temp{"qm-settings"};
    const fs::path root = temp.path();
};

} // namespace

TEST(ListEncoding, BoolList)
{
    // Each flag encodes as one character, '1' for true and '0' for false.
    const bool flags[] = {true, false, true};
    EXPECT_EQ(encodeBoolList(3, flags), "101");
    // Decoding stores at most capacity flags and skips every character other than '0' and '1'. So
    // "1x0" gives two flags, "1101" with capacity 2 stops after two, and "2a " gives none.
    struct Case {
        const char* text;
        std::size_t capacity;
        std::vector<bool> expected;
    } cases[] = {
        {"101", 8, {true, false, true}},
        {"1x0", 8, {true, false}},
        {"1101", 2, {true, true}},
        {"", 4, {}},
        {"2a ", 4, {}},
    };
    // out has room for 8, the largest capacity in the table, and n is checked before any element
    // is compared.
    for (const auto& c : cases) {
        bool out[8] = {};
        std::size_t n = decodeBoolList(c.text, c.capacity, out);
        ASSERT_EQ(n, c.expected.size()) << c.text;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.text << " #" << i;
    }
}

TEST(ListEncoding, IntList)
{
    // Values are written in order, separated by commas, with no trailing comma.
    const std::int32_t values[] = {12, 34, 56, 0};
    EXPECT_EQ(encodeIntList(4, values), "12,34,56,0");
    // Negative values are left out of the encoded text: {-5, 7, -1, 9} becomes "7,9".
    const std::int32_t withNegative[] = {-5, 7, -1, 9};
    EXPECT_EQ(encodeIntList(4, withNegative), "7,9");
    // Decoding reads runs of digits as numbers and treats any other character as a separator, so
    // "a1b22" gives 1 and 22 and "-4" gives 4. A run past the int32 range is clamped to
    // 2147483647, and capacity bounds how many numbers are stored.
    struct Case {
        const char* text;
        std::size_t capacity;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"12,34,56", 2, {12, 34}},
        {"12,34,56", 8, {12, 34, 56}},
        {"0", 8, {0}},
        {"a1b22", 8, {1, 22}},
        // The character after a run is skipped: "3" follows the skipped ",".
        {"1,,3", 8, {1, 3}},
        {"-4", 8, {4}},
        {"99999999999,1", 8, {2147483647, 1}},
        {"", 8, {}},
    };
    for (const auto& c : cases) {
        std::int32_t out[8] = {};
        std::size_t n = decodeIntList(c.text, c.capacity, out);
        ASSERT_EQ(n, c.expected.size()) << c.text;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.text << " #" << i;
    }
}

TEST(ListEncoding, StringList)
{
    // The third text holds double quotes, which cannot appear inside the encoder's quoted form.
    const std::string texts[] = {"a", "b", "say \"hi\""};
    // Only the first count texts are encoded, each in double quotes and joined by commas.
    EXPECT_EQ(encodeStringList(2, texts), "\"a\",\"b\"");
    // A quote cannot be encoded; it must not split the text on reading.
    std::string encoded = encodeStringList(3, texts);
    // There is room for four entries, one more than written, so a quote that split the text would
    // show as a count of 4.
    std::string back[4];
    ASSERT_EQ(decodeStringList(encoded, 4, back), 3u);
    EXPECT_EQ(back[2], "say 'hi'");
    // A last text with no closing quote is still read, capacity limits the count, a pair of quotes
    // is one empty text, and text without any quote yields nothing.
    struct Case {
        const char* text;
        std::size_t capacity;
        std::vector<std::string> expected;
    } cases[] = {
        {"\"a\",\"b\"", 4, {"a", "b"}},
        {"\"a\",\"b", 4, {"a", "b"}},
        {"\"a\",\"b\",\"c\"", 2, {"a", "b"}},
        {"\"\"", 4, {""}},
        {"no quotes", 4, {}},
    };
    for (const auto& c : cases) {
        std::string out[4];
        std::size_t n = decodeStringList(c.text, c.capacity, out);
        ASSERT_EQ(n, c.expected.size()) << c.text;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.text << " #" << i;
    }
}

TEST_F(SettingsStore, KeyPathIsOneFileUnderTheRoot)
{
    // The key's components become folders under the root, with ".conf" added to the last one.
    EXPECT_EQ(store().filePath(), root / "software" / "Brindlewick" / "Quillmarsh" / "Settings.conf");
    // A component cannot climb out of the root.
    CRegistrySettings odd(root, "..\\x/./y");
    // Backslashes and slashes both separate components. A component "." becomes "%2e" and ".."
    // becomes "%2e.", so neither names the current or parent folder.
    EXPECT_EQ(odd.filePath(), root / "%2e." / "x" / "%2e" / "y.conf");
}

TEST_F(SettingsStore, EveryTypeRoundTrips)
{
    auto s = store();
    // Ten bytes with a quote, a backslash, control characters and a byte above 127, to exercise
    // every kind of escape.
    std::string bytes("a\"b\\c\n\r\t\x01\xff", 10);
    s.setInt("Int", -123456);
    s.setDouble("Double", -0.1);
    s.setDouble("Huge", 1e300);
    s.setString("String", bytes);
    s.setString("Empty", "");
    // The explicit length 3 keeps the leading zero byte, which would end a C string.
    s.setBinary("Binary", "\x00\x01\xfe", 3);
    s.setBool("Bool", true);
    // The text includes a character outside the basic plane, which UTF-16 stores as a surrogate
    // pair.
    s.setWideString("Default", u"Quillmarsh \u00e9\U0001F600");
    const bool flags[] = {true, false};
    s.setBoolList("Flags", 2, flags);

    // A second instance can only see what the first wrote to the file.
    auto r = store();
    std::int32_t i = 0;
    double d = 0;
    std::string text;
    bool b = false;
    EXPECT_TRUE(r.getInt("Int", i));
    EXPECT_EQ(i, -123456);
    EXPECT_TRUE(r.getDouble("Double", d));
    EXPECT_EQ(d, -0.1);
    EXPECT_TRUE(r.getDouble("Huge", d));
    EXPECT_EQ(d, 1e300);
    EXPECT_TRUE(r.getString("String", text));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(r.getString("Empty", text));
    EXPECT_EQ(text, "");
    // size goes in as the buffer's capacity and comes back as the number of bytes read.
    char buffer[8];
    std::size_t size = sizeof buffer;
    EXPECT_TRUE(r.getBinary("Binary", buffer, size));
    EXPECT_EQ(std::string(buffer, size), std::string("\x00\x01\xfe", 3));
    EXPECT_TRUE(r.getBool("Bool", b));
    EXPECT_TRUE(b);
    std::u16string wide;
    EXPECT_TRUE(r.getWideString("Default", wide));
    EXPECT_EQ(wide, u"Quillmarsh \u00e9\U0001F600");
    bool back[4];
    // count goes in as the room in back and comes out as the number of flags read.
    std::size_t count = 4;
    EXPECT_TRUE(r.getBoolList("Flags", count, back));
    EXPECT_EQ(count, 2u);

    // The file is for people too.
    std::string file = readFile();
    // Each value is written as a line of the form "name = type value".
    EXPECT_NE(file.find("Int = int -123456\n"), std::string::npos) << file;
    // Strings are quoted with backslash escapes, and bytes without a short escape are written as
    // \x followed by two hex digits.
    EXPECT_NE(file.find("String = string \"a\\\"b\\\\c\\n\\r\\t\\x01\\xff\"\n"), std::string::npos) << file;
    // Binary values are written as lowercase hex, two digits per byte.
    EXPECT_NE(file.find("Binary = binary 0001fe\n"), std::string::npos) << file;
    // A bool list is stored as a string holding its encoded flags.
    EXPECT_NE(file.find("Flags = string \"10\"\n"), std::string::npos) << file;
    // Nothing but the file stays behind.
    int others = 0;
    // Counts every entry in the store's folder other than the settings file, such as temporary or
    // lock files left by a write.
    for (auto& e : fs::directory_iterator(store().filePath().parent_path()))
        others += e.path() != store().filePath();
    EXPECT_EQ(others, 0);
}

TEST_F(SettingsStore, FailedGetsLeaveTheOutputAlone)
{
    auto s = store();
    // Each output starts with a known value, so a failed get that touched it would show.
    std::int32_t i = 7;
    std::string text = "keep";
    double d = 2.5;
    // This read comes before any set, so the file does not exist yet.
    EXPECT_FALSE(s.getInt("Missing", i)); // no file at all
    s.setString("Text", "5");
    s.setInt("Number", 5);
    s.setString("Long", std::string(1024, 'x'));
    s.setString("JustFits", std::string(1023, 'y'));
    s.setBinary("Big", "123456789", 9);
    EXPECT_FALSE(s.getInt("Missing", i));
    // A stored string that looks like a number still fails getInt, because the stored type must
    // match.
    EXPECT_FALSE(s.getInt("Text", i));
    EXPECT_FALSE(s.getString("Number", text));
    EXPECT_FALSE(s.getDouble("Text", d));
    // A 1024-byte string fails while a 1023-byte one reads, so strings are returned only up to
    // 1023 bytes.
    EXPECT_FALSE(s.getString("Long", text));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(s.getString("JustFits", text));
    EXPECT_EQ(text.size(), 1023u);
    // A four-byte buffer for a nine-byte value: the read fails and leaves both size and contents
    // as they were.
    char small[4] = {'a', 'b', 'c', 'd'};
    std::size_t size = sizeof small;
    EXPECT_FALSE(s.getBinary("Big", small, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 'a');
}

TEST_F(SettingsStore, DoubleListsAreNotSupported)
{
    auto s = store();
    const double values[] = {1.5, 2.5};
    // A double list is not written at all; with nothing set before, the file is not even created.
    s.setDoubleList("Doubles", 2, values);
    EXPECT_FALSE(fs::exists(s.filePath()));
    double out[2] = {9, 9};
    std::size_t count = 2;
    // Even with text stored under the name, getDoubleList fails and leaves count and the array
    // unchanged.
    s.setString("Doubles", "1,2");
    EXPECT_FALSE(s.getDoubleList("Doubles", count, out));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[0], 9);
}

TEST_F(SettingsStore, DamagedFileLosesOnlyWhatIsDamaged)
{
    const std::string good = "Good = int 42\nName = string \"Carlsen\"\n";
    // A line is dropped, and the file counted as damaged, when it cannot be read as "name = type
    // value", has an unknown type, an out-of-range number, a bad escape or an unclosed string. A
    // missing last line end, Windows line ends, comments, blank lines, extra spaces and repeated
    // names (the last one wins) are not damage. A value of the wrong type is kept but not returned
    // by getInt.
    struct Case {
        const char* what;
        std::string text;
        std::int32_t good; // expected value of Good, 0 when unreadable
        const char* name; // expected value of Name
        int kept; // lines of Good and Name that the clean file keeps
        bool damaged = true; // a copy of the damaged file is kept
    } cases[] = {
        {"intact", good, 42, "Carlsen", 2, false},
        {"cut short in a string", "Good = int 42\nName = string \"Carl", 42, "", 1},
        {"a last line without its line end", "Name = string \"Carlsen\"\nGood = int 4", 4, "Carlsen", 2, false},
        {"binary junk between", "Good = int 42\n\x00\xff\x13junk\x80\n\x7f\x01 = = int\nName = string \"Carlsen\"\n"s,
            42, "Carlsen", 2},
        {"junk glued to a line", "Good = int 42zz\nName = string \"Carlsen\" trailing\n", 0, "", 0},
        {"duplicate names", "Good = int 1\nName = string \"Carlsen\"\nGood = int 42\n", 42, "Carlsen", 2, false},
        {"wrong type", "Good = string \"42\"\nName = string \"Carlsen\"\n", 0, "Carlsen", 2, false},
        {"unknown type", "Good = float 42\nName = string \"Carlsen\"\n", 0, "Carlsen", 1},
        {"out of range", "Good = int 99999999999\nName = string \"Carlsen\"\n", 0, "Carlsen", 1},
        {"bad escape", "Good = int 42\nName = string \"Carl\\qsen\"\n", 42, "", 1},
        {"windows line ends", "Good = int 42\r\nName = string \"Carlsen\"\r\n", 42, "Carlsen", 2, false},
        {"comments and blanks", "# hand-edited\n\n   Good   =   int   42  \nName = string \"Carlsen\"\n", 42, "Carlsen",
            2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.text);
        auto s = store();
        std::int32_t value = 0;
        // Return values are ignored on purpose: value stays 0 when Good cannot be read as an int,
        // which is what c.good expects.
        s.getInt("Good", value);
        EXPECT_EQ(value, c.good);
        std::string name;
        s.getString("Name", name);
        EXPECT_EQ(name, c.name);
        // The next write saves a clean file with what could be read.
        s.setInt("Other", 1);
        std::string clean = readFile();
        std::istringstream lines(clean);
        std::string line;
        int valueLines = 0;
        while (std::getline(lines, line)) {
            // Blank lines and lines starting with '#' are skipped, so only value lines are
            // counted, whatever comment lines the writer adds.
            if (line.empty() || line[0] == '#')
                continue;
            ++valueLines;
            EXPECT_TRUE(line.starts_with("Good = ") || line.starts_with("Name = string ") || line == "Other = int 1")
                << line;
        }
        // The count is one more than kept because of the Other line just set; for example,
        // "unknown type" keeps only Name, giving 2.
        EXPECT_EQ(valueLines, 1 + c.kept) << clean;
        // What was lost can still be found in the damaged file kept beside it.
        const fs::path damaged = s.filePath().string() + ".damaged";
        EXPECT_EQ(fs::exists(damaged), c.damaged);
        // Both files are removed so the next case starts with no file and no damaged copy.
        fs::remove(damaged);
        fs::remove(s.filePath());
    }
}

TEST_F(SettingsStore, FirstStartGivesDefaultsAndWritesTheCheckBoxes)
{
    auto s = store();
    CGeneralSettings loaded;
    // The values start unlike the defaults, so the test shows that loadSettings replaces them.
    loaded.autoAnswer = 0;
    loaded.hashTableSize = 1;
    loaded.engineName = "stale";
    loaded.serialPorts = "stale";
    // The store is empty, so every field falls back to its default.
    loadSettings(s, loaded);
    CGeneralSettings defaults;
    EXPECT_EQ(loaded.autoAnswer, 1);
    EXPECT_EQ(loaded.hashTableSize, 64);
    EXPECT_EQ(loaded.squares, SquareTexture::Cherry);
    EXPECT_EQ(loaded.engineName, "");
    EXPECT_EQ(loaded.serialPorts, "") << "every port name on its default device";
    // On first start, loading writes these six check-box settings into the store with the value 1.
    for (const char* name : {"IDC_CBGAMETAGS", "IDC_CBGAMECOMMENTS", "IDC_CBGAMEVARIATIONS", "IDC_CBTAGS",
             "IDC_CBCOMMENTS", "IDC_CBVARIATIONS"}) {
        std::int32_t v = 0;
        EXPECT_TRUE(s.getInt(name, v)) << name;
        EXPECT_EQ(v, 1) << name;
    }
    // A stored check box is left as it is.
    s.setInt("IDC_CBTAGS", 0);
    loadSettings(s, loaded);
    std::int32_t v = 5;
    s.getInt("IDC_CBTAGS", v);
    EXPECT_EQ(v, 0);
}

TEST_F(SettingsStore, LoadingRulesForStoredValues)
{
    // Out-of-range numbers read as 0. A piece set of 5 is kept while 7 and -1 become 0, and a
    // board size of 13 is kept while 14 and -2 become 0. Hash size, replay seconds and dgtPort
    // keep the stored value. A flag becomes 1 for any nonzero value, so both 5 and -1 give 1.
    struct Case {
        const char* name;
        std::int32_t stored;
        // Each case names either an int field or a one-byte flag field through a member pointer;
        // the other pointer is null, and the check picks whichever one is set.
        std::int32_t CGeneralSettings::*number;
        std::uint8_t CGeneralSettings::*flag;
        std::int32_t expected;
    } cases[] = {
        {"IDC_CBPIECESET", 7, &CGeneralSettings::pieceSet, nullptr, 0},
        {"IDC_CBPIECESET", 5, &CGeneralSettings::pieceSet, nullptr, 5},
        {"IDC_CBPIECESET", -1, &CGeneralSettings::pieceSet, nullptr, 0},
        {"IDM_SIZE_BOARD", 14, &CGeneralSettings::boardSize, nullptr, 0},
        {"IDM_SIZE_BOARD", 13, &CGeneralSettings::boardSize, nullptr, 13},
        {"IDM_SIZE_BOARD", -2, &CGeneralSettings::boardSize, nullptr, 0},
        {"IDC_CBHASHTABLESIZE", 4096, &CGeneralSettings::hashTableSize, nullptr, 4096},
        {"IDC_STREPLAY_SECONDS", 99, &CGeneralSettings::replaySeconds, nullptr, 99},
        {"IDC_CBDGT", 3, &CGeneralSettings::dgtPort, nullptr, 3},
        {"IDC_CBCOACH", 5, nullptr, &CGeneralSettings::coach, 1},
        {"IDC_CBAUTOANSWER", 0, nullptr, &CGeneralSettings::autoAnswer, 0},
        {"IDM_FLIP_BOARD", -1, nullptr, &CGeneralSettings::flipBoard, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + std::to_string(c.stored));
        auto s = store();
        // Each case writes only its own name, so every other field stays at its default.
        s.setInt(c.name, c.stored);
        CGeneralSettings loaded;
        loadSettings(s, loaded);
        // The conditional converts the one-byte flag to int32, so both branches compare against
        // expected.
        EXPECT_EQ(c.number ? loaded.*c.number : loaded.*c.flag, c.expected);
        // Removing the file keeps one case's value from leaking into the next.
        fs::remove(s.filePath());
    }
    // Codes 0 to 10 map to the textures in this order. Any other code, such as 11 or -3, reads as
    // Brown, the texture of code 0.
    struct Square {
        std::int32_t code;
        SquareTexture texture;
    } squares[] = {
        {0, SquareTexture::Brown},
        {1, SquareTexture::Slate},
        {2, SquareTexture::RedMarble},
        {3, SquareTexture::GreenMarble},
        {4, SquareTexture::BlueMarble},
        {5, SquareTexture::Maple},
        {6, SquareTexture::Cherry},
        {7, SquareTexture::Oak},
        {8, SquareTexture::BlackMarble},
        {9, SquareTexture::LightBlueMarble},
        {10, SquareTexture::DarkBlueMarble},
        {11, SquareTexture::Brown},
        {-3, SquareTexture::Brown},
    };
    for (const auto& c : squares) {
        auto s = store();
        // Every iteration overwrites the same name, so no cleanup is needed between codes.
        s.setInt("IDC_CBSQUARES", c.code);
        CGeneralSettings loaded;
        loadSettings(s, loaded);
        EXPECT_EQ(loaded.squares, c.texture) << c.code;
    }
}

TEST_F(SettingsStore, SavedSettingsLoadBack)
{
    CGeneralSettings values;
    values.autoAnswer = 0;
    values.pondering = 1;
    values.animation = 3;
    values.replaySeconds = 12;
    values.squares = SquareTexture::DarkBlueMarble;
    values.pieceSet = 4;
    values.boardSize = 9;
    values.flipBoard = 1;
    // The quotes inside the name check that string escaping survives a save and a load.
    values.engineName = "Quill \"Engine\" 1.0";
    values.serialPorts = "COM0:=/dev/rfcomm0;COM3:=/dev/pts/4";
    auto s = store();
    saveSettings(s, values);
    std::int32_t v = 0;
    EXPECT_FALSE(s.getInt("IDC_CBTAGS", v)); // check boxes are written on the spot only
    EXPECT_TRUE(s.getInt("IDC_CBSQUARES", v));
    // The texture is saved as its code; DarkBlueMarble is 10, matching the table in the test
    // above.
    EXPECT_EQ(v, 10);
    CGeneralSettings loaded;
    loadSettings(s, loaded);
    EXPECT_EQ(loaded.autoAnswer, 0);
    EXPECT_EQ(loaded.pondering, 1);
    EXPECT_EQ(loaded.animation, 3);
    EXPECT_EQ(loaded.replaySeconds, 12);
    EXPECT_EQ(loaded.squares, SquareTexture::DarkBlueMarble);
    EXPECT_EQ(loaded.pieceSet, 4);
    EXPECT_EQ(loaded.boardSize, 9);
    EXPECT_EQ(loaded.flipBoard, 1);
    EXPECT_EQ(loaded.engineName, values.engineName);
    EXPECT_EQ(loaded.serialPorts, values.serialPorts);
}

TEST_F(SettingsStore, LevelAndOnTheSpotValues)
{
    auto s = store();
    CLevelSettings level;
    level.blitzSeconds = 1;
    // With nothing stored, loading fills in every default, replacing the blitzSeconds of 1 set
    // above.
    loadLevelSettings(s, level);
    EXPECT_EQ(level.mode, 1);
    EXPECT_EQ(level.tournamentMoves[2], 40);
    EXPECT_EQ(level.tournamentSeconds[0], 600);
    EXPECT_EQ(level.blitzSeconds, 300);
    EXPECT_EQ(level.fixedPlies, 4);
    EXPECT_EQ(level.fixedSeconds, 1);
    level.tournamentSeconds[1] = 1800;
    level.blitzIncrement = 2;
    saveLevelSettings(s, level);
    std::int32_t v = 0;
    // Stored names number the array entries from 1, so index 1 is saved as the name ending in 2.
    EXPECT_TRUE(s.getInt("LEVEL_TOURNAMENT_SECONDS2", v));
    EXPECT_EQ(v, 1800);
    CLevelSettings back;
    loadLevelSettings(s, back);
    EXPECT_EQ(back.blitzIncrement, 2);

    // With nothing stored, the book file name defaults to a path ending in "qmbook.obk", and the
    // most recent database defaults to empty.
    EXPECT_EQ(fs::path(bookFilename(s)).filename(), "qmbook.obk");
    EXPECT_EQ(mostRecentDatabase(s), "");
    // A stored empty book name is returned as empty and is not replaced by the default.
    s.setString(SettingName::BookFilename, "");
    s.setString(SettingName::MostRecentDatabase, "games.pgn");
    EXPECT_EQ(bookFilename(s), "");
    EXPECT_EQ(mostRecentDatabase(s), "games.pgn");
}

namespace {

// The list interface as the window layer will provide it, over plain arrays.
struct ColumnList : IListColumns {
    std::vector<int> order{0, 1, 2, 3, 4};
    std::vector<int> widths{50, 60, 70, 80, 90};
    // When false, columnOrder reports that the order is unknown and leaves out untouched.
    bool knowsOrder = true;
    bool columnOrder(std::vector<int>& out) const override
    {
        if (knowsOrder)
            out = order;
        return knowsOrder;
    }
    // at() throws for a column outside the vectors, so a bad index from the loader fails the test
    // instead of writing past the end.
    int columnWidth(int column) const override { return widths.at(std::size_t(column)); }
    void setColumnWidth(int column, int width) override { widths.at(std::size_t(column)) = width; }
    void setColumnOrder(const std::vector<int>& o) override { order = o; }
};

} // namespace

TEST_F(SettingsStore, ListLayout)
{
    auto s = store();
    ColumnList shown;
    shown.order = {2, 0, 1, 4, 3};
    shown.widths = {11, 22, 33, 44, 55};
    // The stored text is the column count followed by one pair per shown position: the column
    // index, then its width. With order {2,0,1,4,3} and widths {11,22,33,44,55}, column 2 comes
    // first with width 33, giving "5,2,33,0,11,…".
    saveListLayout(s, "IDC_GAMESLIST", shown, 5);
    std::string stored;
    s.getString("IDC_GAMESLIST", stored);
    EXPECT_EQ(stored, "5,2,33,0,11,1,22,4,55,3,44");
    ColumnList fresh;
    loadListLayout(s, "IDC_GAMESLIST", fresh, 5);
    EXPECT_EQ(fresh.order, shown.order);
    EXPECT_EQ(fresh.widths, shown.widths);

    ColumnList unknownOrder;
    unknownOrder.knowsOrder = false;
    // When the list cannot report its order, columns are saved in index order 0 to 4 with their
    // current widths.
    saveListLayout(s, "Identity", unknownOrder, 5);
    s.getString("Identity", stored);
    EXPECT_EQ(stored, "5,0,50,1,60,2,70,3,80,4,90");

    // A load applies widths pair by pair and sets the order only when every column appears once. A
    // count other than 5, or a text with no pairs, changes nothing. An out-of-range index stops
    // reading but keeps the widths before it. A short or repeated list sets widths only: in
    // "5,1,1,1,2,0,3,2,4,3,5", column 1 gets 1 then 2, columns 0, 2 and 3 get 3, 4 and 5, and
    // column 4 keeps 90.
    struct Case {
        const char* what;
        const char* stored;
        std::vector<int> order;
        std::vector<int> widths;
    } cases[] = {
        {"count differs", "4,1,5,0,6,2,7,3,8", {0, 1, 2, 3, 4}, {50, 60, 70, 80, 90}},
        {"only the count", "5", {0, 1, 2, 3, 4}, {50, 60, 70, 80, 90}},
        {"index out of range stops", "5,1,5,7,6,0,9", {0, 1, 2, 3, 4}, {50, 5, 70, 80, 90}},
        {"incomplete: widths only", "5,4,1,3,2", {0, 1, 2, 3, 4}, {50, 60, 70, 2, 1}},
        {"repeated column: widths only", "5,1,1,1,2,0,3,2,4,3,5", {0, 1, 2, 3, 4}, {3, 2, 4, 5, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases reuse one name, and each fresh ColumnList starts with order 0 to 4 and widths
        // 50 to 90.
        s.setString("Case", c.stored);
        ColumnList list;
        loadListLayout(s, "Case", list, 5);
        EXPECT_EQ(list.order, c.order);
        EXPECT_EQ(list.widths, c.widths);
    }
}

TEST_F(SettingsStore, WritersInSeveralProcessesKeepEveryValue)
{
    constexpr int Writers = 4, Values = 40;
    auto s = store();
    s.setInt("Start", 1);
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        // Each child opens its own store and writes 40 values under names unique to it, so the
        // parent can tell which writes were lost.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child ends through _exit, which skips atexit handlers and static destructors of
            // the process state copied from the parent.
            auto mine = store();
            for (int i = 0; i < Values; ++i)
                mine.setInt("W" + std::to_string(w) + "_" + std::to_string(i), i);
            ::_exit(0);
        }
        children.push_back(child);
    }
    // The parent waits for every child before reading, so all writes are finished.
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (int w = 0; w < Writers; ++w) {
        for (int i = 0; i < Values; ++i) {
            std::int32_t value = -1;
            kept += s.getInt("W" + std::to_string(w) + "_" + std::to_string(i), value) && value == i;
        }
    }
    // All 4 × 40 = 160 values must be present, along with the earlier Start value. That requires
    // each write to start from the file as the previous writer left it.
    EXPECT_EQ(kept, Writers * Values);
    std::int32_t start = 0;
    EXPECT_TRUE(s.getInt("Start", start));
    // No damaged copy was made, so no write left a file that a later read failed to parse.
    EXPECT_FALSE(fs::exists(s.filePath().string() + ".damaged"));
}

TEST_F(SettingsStore, AWriteThroughASymbolicLinkChangesTheFileItNames)
{
    auto s = store();
    fs::create_directories(s.filePath().parent_path());
    const fs::path real = root / "kept" / "settings.conf";
    fs::create_directories(real.parent_path());
    std::ofstream(real, std::ios::binary) << "Old = int 1\n";
    // The settings path becomes a link to a file elsewhere that already holds one value.
    fs::create_symlink(real, s.filePath());
    s.setInt("New", 2);
    // The path is still a link after the write, so the store wrote through it and did not replace
    // it with a plain file.
    EXPECT_TRUE(fs::is_symlink(s.filePath()));
    // A store rooted at the target's folder with key "settings" opens settings.conf directly,
    // showing that the target now holds both the old and the new value.
    CRegistrySettings direct(real.parent_path(), "settings");
    std::int32_t oldValue = 0, newValue = 0;
    EXPECT_TRUE(direct.getInt("Old", oldValue));
    EXPECT_TRUE(direct.getInt("New", newValue));
    EXPECT_EQ(newValue, 2);
}

TEST(SettingsText, ParsedInMemoryAndWrittenBackInFirstAppearanceOrder)
{
    // B appears twice and one line is not a setting, so the text is damaged.
    const CSettingsText text("B = int 1\nA = string \"x\\ty\"\n# note\nB = double 2.5\nbad line\nC = binary 00ff\n");
    EXPECT_TRUE(text.damaged());
    ASSERT_EQ(text.entries().size(), 3u);
    // The repeated B keeps its first place but takes the value of its last line, a double.
    EXPECT_EQ(text.entries()[0].name, "B");
    EXPECT_EQ(text.entries()[0].type, CSettingsText::Type::Double);
    EXPECT_EQ(text.entries()[0].real, 2.5);
    ASSERT_NE(text.find("A"), nullptr);
    EXPECT_EQ(text.find("A")->bytes, "x\ty");
    // The hex "00ff" decodes to two bytes, the first one zero, so the expected string uses the s
    // suffix to keep its length.
    EXPECT_EQ(text.find("C")->bytes, "\x00\xff"s);
    EXPECT_EQ(text.find("D"), nullptr);
    const std::string written = text.format();
    // The first line of the formatted text is skipped. After it come the entries in order of first
    // appearance, with the comment and the bad line gone.
    EXPECT_EQ(written.substr(written.find('\n') + 1), "B = double 2.5\nA = string \"x\\ty\"\nC = binary 00ff\n");
    // Parsing the formatted text again finds no damage and formats to identical text.
    const CSettingsText again(written);
    EXPECT_FALSE(again.damaged());
    EXPECT_EQ(again.format(), written);
}

TEST(SettingsText, ManyNamesAreEachKeptOnce)
{
    std::string file;
    // 20000 lines over 10000 names; each name appears twice, and the later line holds the larger
    // number.
    for (int i = 0; i < 20000; ++i)
        file += "Name" + std::to_string(i % 10000) + " = int " + std::to_string(i) + "\n";
    CSettingsText text(file);
    ASSERT_EQ(text.entries().size(), 10000u);
    // Name9999 last appears at i = 19999, and that later value is the one kept.
    EXPECT_EQ(text.find("Name9999")->integer, 19999);
    CSettingsText::Entry unnamed;
    // An entry with no name is refused, and the entry count stays the same.
    EXPECT_FALSE(text.set(unnamed));
    EXPECT_EQ(text.entries().size(), 10000u);
}
