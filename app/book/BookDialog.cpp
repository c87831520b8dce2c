/*
 * Builds and runs the "Select book" form for two paths, the engine's book and the program's book.
 * runSelectBookDialog shows the form in a loop and rebuilds it from the current paths on each
 * pass, so a change is visible at once. "Select" asks the chooser for a file and "Clear" sets the
 * path to "". Any other result ends the loop and returns whether either path changed.
 */
#include "app/book/BookDialog.h"

#include "engine/OpeningBook.h"

namespace qm {

FormDialog selectBookForm(const std::string& dialogName, const BookPaths& paths)
{
    using K = DialogControl::Kind;
    FormDialog form;
    form.name = dialogName;
    form.title = "Select book";
    form.helpAnchor = "SelectBook";
    // Text labels carry id 0. The two fields show bookShortName of each path, not the full path.
    form.controls = {
        {K::Text, 0, "Engine book", {}, {}, -1},
        {K::Field, BookDialogIds::EngineBookName, "", bookShortName(paths.engineBook), {}, -1},
        {K::Button, BookDialogIds::SelectEngineBook, "Select", {}, {}, -1},
        {K::Button, BookDialogIds::ClearEngineBook, "Clear", {}, {}, -1},
        {K::Text, 0, "GUI book", {}, {}, -1},
        {K::Field, BookDialogIds::BookName, "", bookShortName(paths.book), {}, -1},
        {K::Button, BookDialogIds::SelectBook, "Select", {}, {}, -1},
        {K::Button, BookDialogIds::ClearBook, "Clear", {}, {}, -1},
    };
    return form;
}

bool runSelectBookDialog(IDialogs& dialogs, const std::string& dialogName, const BookFileChooser& chooseFile,
    BookPaths& paths, const std::function<void()>& bookChosen)
{
    bool changed = false;
    // The loop ends only through the default case, when the dialog returns something other than
    // the four book buttons.
    for (;;) {
        FormDialog form = selectBookForm(dialogName, paths);
        const int result = dialogs.formDialog(form);
        std::string* path = nullptr;
        std::optional<std::string> chosen;
        switch (result) {
        case BookDialogIds::SelectEngineBook:
            path = &paths.engineBook;
            // Without a chooser, "Select" leaves chosen empty, and the loop simply shows the form
            // again.
            if (chooseFile)
                chosen = chooseFile({"Select openingbook", "Openingbook (*.bin)", "*.bin", "", true, paths.engineBook});
            break;
        case BookDialogIds::SelectBook:
            path = &paths.book;
            // The program's book asks for a file that may not exist yet and adds "obk" by default,
            // while the engine book must name an existing ".bin" file.
            if (chooseFile)
                chosen = chooseFile({"Select openingbook", "Openingbook (*.obk)", "*.obk", "obk", false, paths.book});
            break;
        case BookDialogIds::ClearEngineBook:
            path = &paths.engineBook;
            chosen = std::string();
            break;
        case BookDialogIds::ClearBook:
            path = &paths.book;
            chosen = std::string();
            break;
        default:
            return changed; // OK, Cancel or closed
        }
        // A cancelled chooser or an unchanged path alters nothing: "Clear" on a path that is
        // already empty leaves changed false.
        if (!chosen || *chosen == *path)
            continue;
        *path = *chosen;
        changed = true;
        // bookChosen runs only when a book is set, not when one is cleared.
        if (!chosen->empty() && bookChosen)
            bookChosen();
    }
}

} // namespace qm
