#pragma once
// The "Select book..." dialog (command 40060): two groups, the engine's own
// book (a Polyglot ".bin" file handed to the engine) and the program's book
// (".obk"), each showing the book's short name with "Select" and "Clear".
// A change takes effect at once and the dialog shows it again; OK and Cancel
// close it.

#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

namespace qm {

namespace BookDialogIds {
inline constexpr int EngineBookName = 485;
inline constexpr int BookName = 486;
inline constexpr int SelectEngineBook = 487;
inline constexpr int ClearEngineBook = 488;
inline constexpr int SelectBook = 489;
inline constexpr int ClearBook = 490;
} // namespace BookDialogIds

// What the file dialog is asked for.
struct BookFileRequest {
    std::string title; // "Select openingbook"
    std::string filterName; // "Openingbook (*.bin)"
    std::string pattern; // "*.bin"
    std::string defaultExtension; // "obk", or "" for none
    bool mustExist = false;
    std::string current; // the path chosen now, where the dialog starts
};
// The platform's file dialog: the chosen path, or nothing when cancelled.
using BookFileChooser = std::function<std::optional<std::string>(const BookFileRequest&)>;

struct BookPaths {
    std::string book; // Bookfilename
    std::string engineBook; // EngineBookfilename
};

// Runs the dialog (template `dialogName`, "195" or "196" by layout). Each
// chosen book calls bookChosen (which clears the engine's hash tables).
// True when a path changed.
bool runSelectBookDialog(IDialogs& dialogs, const std::string& dialogName, const BookFileChooser& chooseFile,
    BookPaths& paths, const std::function<void()>& bookChosen);

// The form as it shows the paths.
FormDialog selectBookForm(const std::string& dialogName, const BookPaths& paths);

} // namespace qm
