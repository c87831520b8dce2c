#pragma once
// The shipped opening book is copied from beside the program to the
// documents folder on the first start, so that the default book setting
// names a file that is there.

#include <filesystem>

namespace qm {

enum class DefaultBookResult { AlreadyThere, Copied, NoShippedBook, Failed };

// Copies shipped to target when no file is at target (a file there, even an
// empty or foreign one, is the user's and stays). The copy is written beside
// target and renamed, so a failed copy leaves nothing half written.
DefaultBookResult installDefaultBook(const std::filesystem::path& shipped, const std::filesystem::path& target);

} // namespace qm
