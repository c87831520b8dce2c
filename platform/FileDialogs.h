#pragma once
// The platform's file dialogs, behind an interface that tests script.

#include <string>

namespace qm {

struct FileDialogRequest {
    std::string title;
    std::string filterText; // ".pgn Database (*.pgn)"
    std::string pattern; // "*.pgn"
    std::string defaultExtension; // "pgn": added to a name typed without one
    std::string startFolder;
    bool save = false; // a save dialog (else an open dialog)
    bool mustExist = false; // open: the path and the file must exist
    bool confirmOverwrite = false; // save: ask before overwriting a file
    bool confirmCreate = false; // save: ask before creating a file
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Modal. The chosen path as 8-bit text (at most 260 characters), or ""
    // when the user cancelled.
    virtual std::string chooseFile(const FileDialogRequest& request) = 0;
};

} // namespace qm
