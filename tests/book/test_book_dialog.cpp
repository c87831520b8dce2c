// The "Select book..." dialog on scripted dialogs, and installing the
// shipped book in the documents folder.
#include "app/book/BookDialog.h"
#include "app/book/DefaultBook.h"
#include "platform/headless/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qm;
namespace Id = BookDialogIds;

TEST(SelectBookDialog, EachChangeShowsAtOnce)
{
    CScriptedDialogs dialogs;
    for (int id : {Id::SelectBook, Id::SelectEngineBook, Id::ClearBook, Id::SelectBook})
        dialogs.pushAnswer(DialogAnswer::ofControl(id));
    dialogs.pushAnswer(Answer::Ok);
    std::vector<BookFileRequest> requests;
    // The last Select is cancelled in the file dialog.
    std::vector<std::optional<std::string>> picks{"/home/u/books/main.obk", "/home/u/books/engine.bin", std::nullopt};
    BookFileChooser chooser = [&](const BookFileRequest& r) {
        requests.push_back(r);
        auto pick = picks.front();
        picks.erase(picks.begin());
        return pick;
    };
    BookPaths paths{"/home/u/Documents/qmbook.obk", ""};
    int cleared = 0;
    EXPECT_TRUE(runSelectBookDialog(dialogs, "195", chooser, paths, [&] { ++cleared; }));
    EXPECT_EQ(paths.book, "");
    EXPECT_EQ(paths.engineBook, "/home/u/books/engine.bin");
    EXPECT_EQ(cleared, 2); // each chosen book clears the hash tables

    // The two names as each showing of the dialog had them.
    std::vector<std::pair<std::string, std::string>> names;
    for (FormDialog form : dialogs.formsShown()) {
        EXPECT_EQ(form.name, "195");
        EXPECT_EQ(form.helpAnchor, "SelectBook");
        names.emplace_back(form.control(Id::EngineBookName)->text, form.control(Id::BookName)->text);
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"none", "qmbook"}, {"none", "main"}, {"engine", "main"}, {"engine", "none"}, {"engine", "none"}};
    EXPECT_EQ(names, expected);

    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].title, "Select openingbook");
    EXPECT_EQ(requests[0].filterName, "Openingbook (*.obk)");
    EXPECT_EQ(requests[0].defaultExtension, "obk");
    EXPECT_FALSE(requests[0].mustExist);
    EXPECT_EQ(requests[1].filterName, "Openingbook (*.bin)");
    EXPECT_EQ(requests[1].pattern, "*.bin");
    EXPECT_TRUE(requests[1].mustExist);

    // Cancel at once changes nothing.
    dialogs.pushAnswer(Answer::Cancel);
    EXPECT_FALSE(runSelectBookDialog(dialogs, "196", chooser, paths, [&] { ++cleared; }));
}

TEST(DefaultBook, CopiedOnceNeverReplaced)
{
    const fs::path dir = fs::temp_directory_path() / ("qm_default_book_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin" / "book");
    const fs::path shipped = dir / "bin" / "book" / "qmbook.obk";
    std::ofstream(shipped, std::ios::binary) << "\x08\x19";
    const fs::path target = dir / "Documents" / "qmbook.obk";

    EXPECT_EQ(installDefaultBook(dir / "nowhere.obk", target), DefaultBookResult::NoShippedBook);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(installDefaultBook(shipped, target), DefaultBookResult::Copied);
    EXPECT_EQ(fs::file_size(target), 2u);
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    // The user's own file of that name stays as it is.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "mine";
    EXPECT_EQ(installDefaultBook(shipped, target), DefaultBookResult::AlreadyThere);
    EXPECT_EQ(fs::file_size(target), 4u);
    // A folder that cannot be written: nothing there, and said so.
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(installDefaultBook(shipped, dir / "locked" / "qmbook.obk"), DefaultBookResult::Failed);
    }
    fs::permissions(dir / "locked", fs::perms::owner_all);
    fs::remove_all(dir);
}
