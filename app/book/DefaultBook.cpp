/*
 * Copies the shipped book to target.tmp and then hard-links it to target, so a file that appears
 * at target meanwhile is never overwritten. Where linking fails for another reason and target is
 * still absent, it renames instead. The temporary file is removed on every path except a
 * successful rename.
 */
#include "app/book/DefaultBook.h"

namespace qm {

DefaultBookResult installDefaultBook(const std::filesystem::path& shipped, const std::filesystem::path& target)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status is used so that any entry at target, even a dangling link, counts as present.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
        return DefaultBookResult::AlreadyThere;
    if (!fs::is_regular_file(shipped, ec))
        return DefaultBookResult::NoShippedBook;
    // The error is not checked here; a missing folder makes the copy fail below.
    fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".tmp";
    ec.clear();
    fs::copy_file(shipped, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(temp, ec);
        return DefaultBookResult::Failed;
    }
    // A link fails where a file has appeared meanwhile; a rename would replace it.
    fs::create_hard_link(temp, target, ec);
    const bool linked = !ec;
    const bool appeared = ec == std::errc::file_exists;
    if (!linked && !appeared && fs::symlink_status(target).type() == fs::file_type::not_found) {
        ec.clear();
        fs::rename(temp, target, ec); // a file system without hard links
        if (!ec)
            return DefaultBookResult::Copied;
    }
    std::error_code ignored;
    fs::remove(temp, ignored);
    // A link that failed because a file appeared counts as AlreadyThere; any other failure counts
    // as Failed.
    return linked ? DefaultBookResult::Copied : appeared ? DefaultBookResult::AlreadyThere : DefaultBookResult::Failed;
}

} // namespace qm
