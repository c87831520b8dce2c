#pragma once
// CSettingsText: the text of one settings file, parsed and written.
//
// Each line is
//   NAME = TYPE VALUE
// with TYPE one of int, double, string, binary, wide; names and strings use
// C-style escapes (\" \\ \n \r \t \xHH), strings are quoted, binary values
// are hex digits. Lines starting with '#' are comments. A line that does not
// parse is skipped and marks the text damaged (a last line without its line
// end is a line like any other); of duplicate names the last line wins.
// Parsing takes time linear in the text; formatting writes every entry in
// the order its name first appeared, so that parsing the result gives the
// same entries and formatting them the same text.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class CSettingsText {
public:
    enum class Type { Int, Double, String, Binary, Wide };

    struct Entry {
        std::string name;
        Type type = Type::Int;
        std::int32_t integer = 0; // Int
        double real = 0; // Double
        std::string bytes; // String, Binary and Wide (UTF-8)
    };

    CSettingsText() = default;
    explicit CSettingsText(std::string_view text);

    // Whether any line other than blanks and comments was lost in parsing.
    bool damaged() const { return m_damaged; }

    const std::vector<Entry>& entries() const { return m_entries; }

    // The entry of this name, or nullptr.
    const Entry* find(std::string_view name) const;

    // Replaces the entry of the same name, or appends it. An empty name is
    // refused (false): it could not be read back.
    bool set(Entry entry);

    // The whole file: a comment line naming the format, then one line per
    // entry.
    std::string format() const;

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index; // name -> entry
    bool m_damaged = false;
};

} // namespace qm
