#pragma once
// The folder of recorded announcement words: one wave file per word, named
// after the word ("Knight.wav", "5to.wav"), found without regard to case.

#include <filesystem>
#include <optional>
#include <string_view>

namespace qm {

class CWordFolder {
public:
    explicit CWordFolder(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return m_folder; }
    // The file of `word`: folder/word.wav, the name matched without regard to
    // case (ASCII). None when there is no such regular file, or the word is
    // not a plain name (empty, a path separator, a leading dot). The folder
    // is looked at anew for each word, so files added or removed count at once.
    std::optional<std::filesystem::path> fileFor(std::string_view word) const;
    // True when every word the announcements can produce has its file.
    bool complete() const;

private:
    std::filesystem::path m_folder;
};

} // namespace qm
