/*
 * Finds the wave file for each announcement word in one folder. fileFor refuses words that are not
 * plain names, tries the exact file name, then scans the folder comparing names without regard to
 * case; complete asks it for every announcement word and stops at the first one missing.
 */
#include "peripherals/sound/WordFolder.h"

#include "peripherals/sound/Announcements.h"

#include <string>
#include <system_error>

namespace qm {

namespace {

char lower(char c)
{
    // Only ASCII letters are folded; all other bytes, UTF-8 included, compare as they are.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool isRegularFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace

CWordFolder::CWordFolder(std::filesystem::path folder)
    : m_folder(std::move(folder))
{
}

std::optional<std::filesystem::path> CWordFolder::fileFor(std::string_view word) const
{
    if (word.empty() || word.front() == '.' || word.find('/') != std::string_view::npos
        || word.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string name = std::string(word) + ".wav";
    const std::filesystem::path exact = m_folder / name;
    if (isRegularFile(exact))
        return exact;
    std::error_code ec;
    // A folder that cannot be opened or read ends the scan with no match rather than throwing.
    for (std::filesystem::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
        if (sameIgnoringCase(it->path().filename().string(), name) && isRegularFile(it->path()))
            return it->path();
    return std::nullopt;
}

bool CWordFolder::complete() const
{
    for (const std::string& word : allAnnouncementWords())
        if (!fileFor(word))
            return false;
    return true;
}

} // namespace qm
