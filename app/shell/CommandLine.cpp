/*
 * Holds the usage text, parses the program arguments into a CCommandLine, and classifies a
 * document argument by its extension. parse stops at the first error, setting `error` and
 * returning whatever it had read so far. Its only check across options runs after the loop.
 */
#include "app/shell/CommandLine.h"

#include "app/shell/ScreenLayouts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qm {

std::string usageText()
{
    return "usage: quillmarsh [--screen WxH] [--script FILE | --screenshot FILE] [FILE.pgn | FILE.obk]\n"
           "  --screen WxH       the handheld screen to show, e.g. 240x320 or 480x640\n"
           "  --script FILE      run the program driven by the lines of FILE\n"
           "  --screenshot FILE  start, paint, write the screen as PNG to FILE and exit\n"
           "script lines:\n"
           "  tap X Y | drag X1 Y1 X2 Y2 | hold X Y   pen input at client pixels\n"
           "  press X Y | move X Y | release X Y      the pen step by step (wait between: a hold)\n"
           "  key Left|Right|Up|Down|Enter|Ctrl+N|Ctrl+S|Ctrl+Q   command ID\n"
           "  answer OK|Cancel|Yes|No|ID|Queen|Rook|Bishop|Knight|at X Y\n"
           "                     closes the next box or dialog: a button, a control id, a\n"
           "                     promotion piece, or a pen-up at a point of the promotion dialog\n"
           "  choose ID TEXT     the dialog the next answer closes gets TEXT chosen in list ID\n"
           "  wait MS | wait-idle | screenshot FILE | expect-fen FEN | set NAME VALUE | quit\n"
           "  resize W H         the desktop gives the window W x H pixels\n"
           "  screenshot-window FILE   the whole window as the desktop shows it\n"
           "  print fen|pgn|status|title|popup|sounds|level\n";
}

CCommandLine CCommandLine::parse(const std::vector<std::string>& args)
{
    CCommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and advances i past it; a missing or
        // empty value sets the error.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                line.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Help is recorded but does not stop parsing, so later arguments can still produce an
        // error.
        if (a == "--help" || a == "-h") {
            line.help = true;
        } else if (a == "--screen") {
            std::string v;
            if (!value(v))
                return line;
            line.screen = parseScreenSize(v);
            if (!line.screen) {
                line.error = "--screen wants WIDTHxHEIGHT, e.g. 240x320, not \"" + v + "\"";
                return line;
            }
        } else if (a == "--script") {
            if (!value(line.scriptFile))
                return line;
        } else if (a == "--screenshot") {
            if (!value(line.screenshotFile))
                return line;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            line.error = "unknown option " + a;
            return line;
        } else if (!line.document.empty()) {
            line.error = "only one file can be opened";
            return line;
        } else {
            line.document = a;
        }
    }
    // Checked after the loop because the two options can appear in either order.
    if (!line.scriptFile.empty() && !line.screenshotFile.empty())
        line.error = "--script and --screenshot cannot be used together";
    return line;
}

DocumentKind classifyDocument(const std::string& argument, std::string& path)
{
    std::string p = argument;
    // Strips exactly one pair of surrounding quotes, so "\"a b.pgn\"" becomes a b.pgn.
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"')
        p = p.substr(1, p.size() - 2);
    path.clear();
    if (p.empty())
        return DocumentKind::None;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(p, ec);
    // If the path cannot be made absolute, the unnormalised argument is kept instead.
    path = ec ? p : absolute.lexically_normal().string();
    std::string ext = std::filesystem::path(p).extension().string();
    // The extension is lowercased before comparing, so "GAME.PGN" is classified as Pgn.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".obk")
        return DocumentKind::Book;
    if (ext == ".pgn")
        return DocumentKind::Pgn;
    return DocumentKind::Other;
}

} // namespace qm
