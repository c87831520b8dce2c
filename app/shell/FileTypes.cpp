/*
 * Builds a desktop entry and a MIME package describing the program's file types and writes them
 * under a data folder. registerFileTypes writes both through writeFileIfChanged, which leaves a
 * file alone when its content already matches. Otherwise it writes a sibling ".tmp" file and
 * renames it over the target.
 */
#include "app/shell/FileTypes.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace qm {

namespace {

// Exec argument quoting of the desktop entry format: the argument in double
// quotes with ", `, $ and \ escaped by a backslash, % doubled; then the
// backslashes escaped once more for the string value.
std::string execQuoted(const std::string& arg)
{
    // For example /a b$c first becomes "/a b\$c"; the second loop then doubles the backslash to
    // "/a b\\$c". Likewise 50% becomes "50%%".
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Line breaks in a value would start a new key.
std::string oneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

} // namespace

std::string desktopEntryText(const std::filesystem::path& program)
{
    std::ostringstream o;
    o << "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quillmarsh\n"
         "GenericName=Chess\n"
         "Comment=Play chess against an engine, replay and annotate games, keep PGN databases\n"
      << "Exec=" << oneLine(execQuoted(program.string())) << " %f\n"
      << "TryExec=" << oneLine(program.string())
      << "\n"
         "Terminal=false\n"
         "Categories=Game;BoardGame;\n"
         "MimeType=application/x-chess-pgn;application/x-quillmarsh-openingbook;"
         "application/x-quillmarsh-chessengine;\n";
    return o.str();
}

std::string mimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-chess-pgn\">\n"
           "    <comment>Portable Game Notation file</comment>\n"
           "    <glob pattern=\"*.pgn\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"application/x-quillmarsh-openingbook\">\n"
           "    <comment>Quillmarsh Openingbook</comment>\n"
           "    <glob pattern=\"*.obk\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"application/x-quillmarsh-chessengine\">\n"
           "    <comment>Quillmarsh Chessengine</comment>\n"
           "    <glob pattern=\"*.qme\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool writeFileIfChanged(const std::filesystem::path& file, const std::string& text)
{
    {
        // Identical content returns true without writing, so repeated registration does not touch
        // the files.
        std::ifstream in(file, std::ios::binary);
        if (in) {
            const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == text)
                return true;
        }
    }
    std::error_code ec;
    // A failure here is ignored; it shows up when the temporary file cannot be opened.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path tmp = file;
    // The temporary file sits next to the target, and the text is fully written and flushed before
    // it takes the target's name.
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        out.flush();
        if (!out) {
            out.close();
            // A failed write removes the partial temporary file before returning false.
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool registerFileTypes(const std::filesystem::path& dataFolder, const std::filesystem::path& program)
{
    // Empty paths are refused before anything is written.
    if (dataFolder.empty() || program.empty())
        return false;
    const bool entry
        = writeFileIfChanged(dataFolder / "applications" / "quillmarsh.desktop", desktopEntryText(program));
    // Both files are written before the results are combined, so a failure on the desktop entry
    // does not skip the MIME package.
    const bool mime = writeFileIfChanged(dataFolder / "mime" / "packages" / "quillmarsh.xml", mimePackageText());
    return entry && mime;
}

} // namespace qm
