#pragma once
// CBookLink: the opening books in the program. It owns the GUI book that the
// engine session asks before each search, keeps it in step with the
// settings ("GUI plays bookmoves", the book mode, Bookfilename), runs
// "Select book..." (command 40060) and installs the shipped book in the
// documents folder on the first start.

#include "app/book/BookDialog.h"
#include "app/book/DefaultBook.h"
#include "app/state/AppState.h"
#include "app/state/CommandTable.h"
#include "engine/GuiBook.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"

#include <filesystem>
#include <string>

namespace qm {

// What the books need of the program.
class IBookHost {
public:
    virtual ~IBookHost() = default;
    // Another book was chosen: what the engine remembers of the old one
    // goes (its hash tables are cleared).
    virtual void bookChosen() { }
};

// The shipped book's file name, beside the program in book/ and in the documents folder.
inline constexpr const char* ShippedBookName = "qmbook.obk";

class CBookLink {
public:
    // `documents` is the user's documents folder, where the default book lives.
    CBookLink(CAppState& app, IDialogs& dialogs, IFileDialogs& files, CCommandTable& commands, IBookHost& host,
        std::filesystem::path documents);

    // First start: copies `shipped` into the documents folder when the book
    // setting names the default book and no file is there yet.
    DefaultBookResult installShippedBook(const std::filesystem::path& shipped);

    // Command 40060.
    void select();

    // The GUI book with the settings now in force. Call on the user-interface
    // thread before a search is set up; the engine thread then asks it.
    CGuiBook& guiBook();
    // Bookfilename and EngineBookfilename as stored, the default book when
    // unset, "" for none.
    std::string bookPath();
    std::string engineBookPath();
    // The GUI book's name for the about box and the status ("none" for none).
    std::string shortName() { return bookShortName(bookPath()); }

private:
    std::string storedOrDefault(const char* name);

    CAppState& m_app;
    IDialogs& m_dialogs;
    IFileDialogs& m_files;
    IBookHost& m_host;
    std::filesystem::path m_documents;
    CGuiBook m_book;
};

} // namespace qm
