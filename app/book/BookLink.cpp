/*
 * Resolves the program's and the engine's book paths from the settings, falling back to
 * ShippedBookName in the documents folder. It keeps m_book configured from the general settings
 * and runs the "Select book" dialog through runSelectBookDialog. The chooser it passes turns each
 * BookFileRequest into the platform's file dialog. When the dialog reports a change, both paths
 * are written to the settings and the GUI book is reconfigured.
 */
#include "app/book/BookLink.h"

#include "app/settings/GeneralSettings.h"
#include "board/BoardLayout.h"
#include "board/Commands.h"

#include <algorithm>

namespace qm {

CBookLink::CBookLink(CAppState& app, IDialogs& dialogs, IFileDialogs& files, CCommandTable& commands, IBookHost& host,
    std::filesystem::path documents)
    : m_app(app)
    , m_dialogs(dialogs)
    , m_files(files)
    , m_host(host)
    , m_documents(std::move(documents))
{
    commands.wire(cmd::SelectBook, "selectBook", [this] { select(); });
}

std::string CBookLink::storedOrDefault(const char* name)
{
    std::string path;
    // A stored value is returned even when it is "", which stands for no book, so only a missing
    // setting gives the default.
    if (m_app.settings().getString(name, path))
        return path;
    return (m_documents / ShippedBookName).string();
}

std::string CBookLink::bookPath()
{
    return storedOrDefault(SettingName::BookFilename);
}

std::string CBookLink::engineBookPath()
{
    return storedOrDefault(SettingName::EngineBookFilename);
}

DefaultBookResult CBookLink::installShippedBook(const std::filesystem::path& shipped)
{
    const std::filesystem::path standard = m_documents / ShippedBookName;
    // The book is installed only when the setting resolves to exactly the standard path. Another
    // book, or "", is reported as AlreadyThere without touching the disk.
    if (bookPath() != standard.string())
        return DefaultBookResult::AlreadyThere;
    return installDefaultBook(shipped, standard);
}

CGuiBook& CBookLink::guiBook()
{
    GuiBookSettings s;
    s.guiPlaysBookMoves = m_app.general.guiBook != 0;
    s.mode = m_app.general.bookMode;
    s.path = bookPath();
    // configure runs on every call, so changes to the book settings take effect at the next search
    // without any other notice.
    m_book.configure(s);
    return m_book;
}

void CBookLink::select()
{
    // An out-of-range layout row is clamped: -1 uses row 0, so the table is never indexed outside
    // its LayoutCount rows.
    const int row = std::clamp(m_app.layoutIndex, 0, LayoutCount - 1);
    const std::string dialogName = std::to_string(LayoutTable[std::size_t(row)].bookDialog);
    const BookFileChooser chooser = [this](const BookFileRequest& r) -> std::optional<std::string> {
        FileDialogRequest dialog;
        dialog.title = r.title;
        dialog.filterText = r.filterName;
        dialog.pattern = r.pattern;
        dialog.defaultExtension = r.defaultExtension;
        dialog.mustExist = r.mustExist;
        const std::filesystem::path folder = std::filesystem::path(r.current).parent_path();
        // An example: a current path of "qmbook.obk" has no parent part, so the dialog starts in
        // the documents folder, as it does when no path is set.
        dialog.startFolder = r.current.empty() || folder.empty() ? m_documents.string() : folder.string();
        std::string path = m_files.chooseFile(dialog);
        // An empty result from the file dialog counts as a cancel.
        if (path.empty())
            return std::nullopt;
        return path;
    };
    BookPaths paths{bookPath(), engineBookPath()};
    if (!runSelectBookDialog(m_dialogs, dialogName, chooser, paths, [this] { m_host.bookChosen(); }))
        return;
    // Written at once, as the command line's book is.
    m_app.settings().setString(SettingName::BookFilename, paths.book);
    m_app.settings().setString(SettingName::EngineBookFilename, paths.engineBook);
    // Called for its reconfiguration of m_book with the new path; the reference it returns is not
    // used.
    guiBook();
}

} // namespace qm
