/*
 * Parses and writes a line-based settings text. The constructor splits the input into lines, skips
 * blank and '#' lines, and hands each remaining line to parseLine. Each parsed entry is stored
 * through set, which keeps m_entries in order of first appearance and m_index mapping each name to
 * its slot. On the writing side, escapeName, quote and appendHex encode names and values in
 * formatLine, and unescape and hexValue undo them in parseLine, so a written name or string reads
 * back as the same bytes. format writes a header comment and then one formatLine per entry.
 */
#include "app/settings/SettingsText.h"

#include <charconv>
#include <iterator>
#include <system_error>

namespace qm {

namespace {

// Indexed by the integer value of CSettingsText::Type, so the order must match the enum: parseLine
// turns a word into its index, and formatLine indexes by type.
const char* const TypeNames[] = {"int", "double", "string", "binary", "wide"};

// Printable ASCII other than space and the four characters the syntax uses. Space must stay out
// because unescape ends a bare name at the first blank.
bool isPlain(unsigned char c)
{
    return c > 0x20 && c < 0x7f && c != '\\' && c != '"' && c != '=' && c != '#';
}

// Writes two lowercase digits, high nibble first; for example 0xA7 (167) gives 167 >> 4 = 10,
// which is 'a', and 167 & 15 = 7, giving "a7".
void appendHex(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// Accepts both cases; every caller rejects the input when this returns -1.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each non-plain byte becomes \xHH, so the name stays one token without blanks, '=' or '#'; for
// example "a b" is written as "a\x20b".
std::string escapeName(std::string_view name)
{
    std::string out;
    for (unsigned char c : name) {
        if (isPlain(c)) {
            out += char(c);
        } else {
            out += "\\x";
            appendHex(out, c);
        }
    }
    return out;
}

// Unlike a name, a quoted string keeps spaces literal, but every other control byte and every
// non-ASCII byte is escaped, so the output never contains a raw line break that would split the
// entry.
std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c >= 0x20 && c < 0x7f) {
                out += char(c);
            } else {
                out += "\\x";
                appendHex(out, c);
            }
        }
    }
    return out + "\"";
}

// Decodes the escapes of a name or quoted text; i is at the first character
// after the opening quote (quoted) or of the name. False on a bad escape or,
// when quoted, a missing closing quote.
bool unescape(std::string_view text, std::size_t& i, bool quoted, std::string& out)
{
    out.clear();
    while (i < text.size()) {
        char c = text[i];
        if (quoted && c == '"') {
            ++i;
            return true;
        }
        // A bare name ends at the first blank and succeeds only if something was read; the blank
        // is left for skipBlanks.
        if (!quoted && (c == ' ' || c == '\t'))
            return !out.empty();
        if (c != '\\') {
            // A bare '=' fails here, so "a=int 1" is rejected; formatLine always puts blanks
            // around the '='.
            if (!quoted && !isPlain((unsigned char)c))
                return false;
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        char e = text[i + 1];
        // Skips both the backslash and the escape letter, so for \x the index already points at
        // the first hex digit.
        i += 2;
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (i + 1 >= text.size())
                return false;
            int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            // For example \x4A gives 4 * 16 + 10 = 74.
            out += char(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    // At the end of the text, a bare name is complete if it is non-empty, while quoted text that
    // lacks its closing quote fails.
    return !quoted && !out.empty();
}

void skipBlanks(std::string_view text, std::size_t& i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
}

// Reads the name, '=', a lowercase type word and the value, each optionally separated by blanks;
// trailing blanks are trimmed before the value is read. On failure `line` may be partly filled.
bool parseLine(std::string_view text, CSettingsText::Entry& line)
{
    std::size_t i = 0;
    skipBlanks(text, i);
    if (!unescape(text, i, false, line.name))
        return false;
    skipBlanks(text, i);
    if (i >= text.size() || text[i] != '=')
        return false;
    ++i;
    skipBlanks(text, i);
    std::size_t typeEnd = i;
    while (typeEnd < text.size() && text[typeEnd] >= 'a' && text[typeEnd] <= 'z')
        ++typeEnd;
    std::string_view typeName = text.substr(i, typeEnd - i);
    int type = -1;
    // The type names are distinct, so at most one matches and no break is needed.
    for (int t = 0; t < int(std::size(TypeNames)); ++t) {
        if (typeName == TypeNames[t])
            type = t;
    }
    if (type < 0)
        return false;
    line.type = CSettingsText::Type(type);
    i = typeEnd;
    skipBlanks(text, i);
    std::size_t end = text.size();
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    std::string_view rest = text.substr(i, end - i);
    switch (line.type) {
    case CSettingsText::Type::Int: {
        // The trimmed rest must be consumed completely: "12x" stops at 'x' and fails, and a number
        // outside int32 gives result_out_of_range.
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), line.integer);
        return ec == std::errc() && p == rest.data() + rest.size() && !rest.empty();
    }
    case CSettingsText::Type::Double: {
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), line.real);
        return ec == std::errc() && p == rest.data() + rest.size() && !rest.empty();
    }
    case CSettingsText::Type::Binary:
        // An odd number of digits cannot form whole bytes; an empty rest is a valid empty binary
        // value.
        if (rest.size() % 2)
            return false;
        line.bytes.clear();
        for (std::size_t k = 0; k < rest.size(); k += 2) {
            int hi = hexValue(rest[k]), lo = hexValue(rest[k + 1]);
            if (hi < 0 || lo < 0)
                return false;
            line.bytes += char(hi * 16 + lo);
        }
        return true;
    // String and Wide are both quoted into `bytes`; requiring k == rest.size() rejects anything
    // after the closing quote.
    default: {
        if (rest.empty() || rest[0] != '"')
            return false;
        std::size_t k = 1;
        return unescape(rest, k, true, line.bytes) && k == rest.size();
    }
    }
}

std::string formatLine(const CSettingsText::Entry& line)
{
    std::string out = escapeName(line.name) + " = " + TypeNames[int(line.type)] + " ";
    switch (line.type) {
    case CSettingsText::Type::Int:
        out += std::to_string(line.integer);
        break;
    case CSettingsText::Type::Double: {
        char buffer[64];
        // to_chars without a format writes the shortest text that reads back to the same double,
        // so from_chars in parseLine recovers the value exactly.
        auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, line.real);
        out.append(buffer, ec == std::errc() ? p : buffer);
        break;
    }
    case CSettingsText::Type::Binary:
        for (unsigned char c : line.bytes)
            appendHex(out, c);
        break;
    default:
        out += quote(line.bytes);
        break;
    }
    return out + "\n";
}

} // namespace

CSettingsText::CSettingsText(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A final line without '\n' runs to the end of the text, so it is parsed like any other
        // line.
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Dropping a trailing '\r' lets CRLF files parse the same as LF files.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        std::size_t first = raw.find_first_not_of(" \t");
        if (first == std::string_view::npos || raw[first] == '#')
            continue;
        Entry entry;
        // A bad line only sets the flag; parsing continues with the next line.
        if (!parseLine(raw, entry)) {
            m_damaged = true;
            continue;
        }
        set(std::move(entry));
    }
}

const CSettingsText::Entry* CSettingsText::find(std::string_view name) const
{
    // The map key is std::string with the default hash, so a string_view lookup needs a temporary
    // string.
    auto it = m_index.find(std::string(name));
    // The pointer aims into m_entries, so a later set that appends may reallocate the vector and
    // invalidate it.
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

bool CSettingsText::set(Entry entry)
{
    if (entry.name.empty())
        return false;
    // m_entries.size() is stored as the index only when the name is new; a duplicate overwrites
    // its old slot, so the entry keeps the position where its name first appeared.
    auto [it, added] = m_index.try_emplace(entry.name, m_entries.size());
    if (added)
        m_entries.push_back(std::move(entry));
    else
        m_entries[it->second] = std::move(entry);
    return true;
}

std::string CSettingsText::format() const
{
    std::string text = "# Quillmarsh settings: NAME = TYPE VALUE (types int, double, string, binary, wide)\n";
    for (const auto& entry : m_entries)
        text += formatLine(entry);
    return text;
}

} // namespace qm
