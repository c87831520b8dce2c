/*
 * Indexes a file of games and reads, appends, replaces and deletes games in it. open first
 * restores a backup left behind by an interrupted rewrite, then opens the stream and builds the
 * index: one entry per game, holding its byte range and its header texts interned in a shared
 * pool. Each read and write first calls usable, which compares the file's device, inode, size and
 * modification time with the values taken at indexing, and gives up the file if they differ.
 * Replacing or deleting a game rewrites the whole file through a temporary copy under a file lock,
 * then reopens and reindexes it. Each failure records a code and a formatted text, which getError
 * returns.
 */
#include "database/Database.h"

#include "app/settings/FileLock.h"
#include "database/IndexScanner.h"
#include "game/Game.h"
#include "game/PgnReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::string_view ToStringText = "CDatabase::toString() not yet implemented";
constexpr std::string_view ToFileText = "CDatabase::toFile() not yet implemented";

// Forces a file's data (or a folder's entries) to the disk, so that a rename
// after it cannot reach the disk before the bytes it names.
bool syncPath(const std::string& path, bool folder)
{
    // A folder is opened with O_DIRECTORY, so that fsync makes a rename inside it durable.
    int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    // A file system that cannot sync (EINVAL) has nothing more to give.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& name)
{
    std::filesystem::path parent = std::filesystem::path(name).parent_path();
    // A bare file name has an empty parent, so its folder is the current one.
    return parent.empty() ? std::string(".") : parent.string();
}

bool exists(const std::string& name)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(name.c_str(), &st) == 0;
}

// Room for the entries when the index is full at the given offset of a file
// of fileSize bytes: from the bytes per game so far, room for the whole file
// and an eighth more, or twice as much when that is more. Growing copies the
// index and holds the old and the new array at once, so the index is sized
// from the file to grow rarely; room never used is never touched and costs
// no memory.
std::size_t entriesToReserve(const std::vector<CDatabaseEntry>& entries, std::uint64_t fileSize, std::uint64_t offset)
{
    // Below 1024 entries, or at offset 0, the capacity only doubles. Example: 2048 entries at
    // offset 1,000,000 of a 4,000,000-byte file give 4,000,000 / 1,000,000 × 2048 × 1.125 = 9216.
    // With a capacity of 2048, doubling gives 4096, so 9216 is reserved. The file size is capped
    // at INT32_MAX because games past it are never indexed.
    const std::size_t twice = 2 * std::max<std::size_t>(8, entries.capacity());
    if (entries.size() < 1024 || offset == 0)
        return twice;
    const double indexed = std::min<double>(double(fileSize), double(INT32_MAX));
    const double estimate = indexed / double(offset) * double(entries.size()) * 1.125;
    return estimate > double(twice) ? std::size_t(std::min(estimate, double(INT32_MAX))) : twice;
}

} // namespace

CDatabase::CDatabase(CPgnReader& reader)
    : m_reader(reader)
    , m_pool(std::make_unique<CTextPool>())
{
    m_entries.reserve(16);
}

CDatabase::~CDatabase()
{
    close();
}

// The lock is kept only when it succeeds. Its name lets holdsLockOf skip locking again in
// appendGame and rewriteRange.
bool CDatabase::holdWriteLock(const std::string& name)
{
    auto lock = std::make_unique<CFileLock>();
    if (lock->lock(name, false, m_lockWait) != CFileLock::Result::Locked) {
        setError(CannotWrite, name);
        return false;
    }
    m_heldLock = std::move(lock);
    m_heldName = name;
    return true;
}

void CDatabase::releaseWriteLock()
{
    m_heldLock.reset();
    m_heldName.clear();
}

bool CDatabase::holdsLockOf(const std::string& name) const
{
    return m_heldLock && m_heldLock->locks(name);
}

// Only regular files qualify. The modification time is kept in nanoseconds, so a rewrite within
// the same second still changes the identity.
bool CDatabase::identify(const std::string& name, FileIdentity& out)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.device = std::uint64_t(st.st_dev);
    out.inode = std::uint64_t(st.st_ino);
    out.size = std::uint64_t(st.st_size);
    out.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Refuses a name that is not a regular file before opening it. The reader's buffer is discarded
// because it held data from the previous stream.
bool CDatabase::openStream()
{
    FileIdentity identity;
    if (!identify(m_fileName, identity))
        return false;
    m_file.clear();
    m_file.open(m_fileName, std::ios::in | std::ios::binary);
    m_hasFile = m_file.is_open();
    m_reader.discardBuffer();
    return m_hasFile;
}

bool CDatabase::open(const std::string& name)
{
    // Reopening first drops the old index, stream and flags.
    if (m_open || m_hasFile)
        close();
    m_fileName = name;
    // A rewrite that stopped between its two renames left only the backup.
    const std::string backup = name + ".bak";
    if (!name.empty() && !exists(name) && exists(backup) && std::rename(backup.c_str(), name.c_str()) == 0)
        syncPath(folderOf(name), true);
    if (!openStream()) {
        setError(FileNotFound, name);
        return false;
    }
    m_current = 0;
    m_open = true;
    m_stale = false;
    buildIndex();
    return true;
}

void CDatabase::setFileName(const std::string& name)
{
    m_fileName = name;
}

std::string CDatabase::fileName() const
{
    return m_fileName;
}

void CDatabase::filter(const CSearchFilter& criteria, std::vector<CDatabaseEntry>& result) const
{
    filterEntries(m_entries, criteria, result);
}

const std::vector<CDatabaseEntry>& CDatabase::entries() const
{
    return m_entries;
}

// Scans games in file order from offset 0, and each game's number is its position in the index.
// The loop stops at the first scan that fails or does not advance, so a zero-length step cannot
// repeat forever.
void CDatabase::buildIndex()
{
    m_entries.clear();
    m_current = 0;
    if (!m_hasFile)
        return;
    // The identity taken here is what usable compares against from now on.
    identify(m_fileName, m_identity);
    m_reader.discardBuffer();
    const std::uint64_t p = 0;
    std::int64_t start = std::int64_t(p);
    CIndexScanner scanner(m_file, m_reader);
    CIndexScanner::Fields fields;
    for (;;) {
        std::int64_t next = start;
        if (!scanner.scan(start, next, fields) || next <= start)
            break;
        // Offsets are 32-bit; the games past 2 GiB are not indexed.
        if (next > INT32_MAX)
            break;
        CDatabaseEntry entry;
        entry.number = std::int32_t(m_entries.size());
        for (std::size_t f = 0; f < CDatabaseEntry::FieldCount; ++f)
            entry.texts[f] = m_pool->intern(fields[f]);
        entry.start = std::uint32_t(start);
        entry.end = std::int32_t(next);
        entry.pool = m_pool.get();
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(entriesToReserve(m_entries, m_identity.size, std::uint64_t(start)));
        m_entries.push_back(entry);
        start = next;
    }
    if (scanner.readError())
        setError(ReadError);
    m_file.clear();
    m_reader.discardBuffer();
    m_current = 0;
    // Leaves the stream positioned at offset 0 after the scan.
    seekTo(p);
}

// A failed seek reopens the file once and tries again. If the file cannot be reopened, it is
// marked stale, and usable then refuses all further work.
void CDatabase::seekTo(std::uint64_t offset)
{
    if (!m_hasFile)
        return;
    m_position = offset;
    m_file.clear();
    if (m_file.seekg(std::streamoff(offset)))
        return;
    m_file.close();
    if (!openStream()) {
        m_hasFile = false;
        m_stale = true;
        setError(FileNotFound, m_fileName);
        return;
    }
    if (!m_file.seekg(std::streamoff(offset)))
        setError(SeekFailed);
}

bool CDatabase::usable()
{
    if (!m_open || !m_hasFile || m_stale)
        return false;
    FileIdentity now;
    bool present = identify(m_fileName, now);
    if (present && now == m_identity)
        return true;
    // The file vanished or was changed by someone else: let go of it and
    // refuse every operation until it is opened again.
    m_file.close();
    m_hasFile = false;
    m_stale = true;
    m_reader.discardBuffer();
    if (present)
        setError(ReadError);
    else
        setError(FileNotFound, m_fileName);
    return false;
}

// Reads one game at m_position and then seeks back there, so reading the same game twice starts
// from the same place. The reader's read-error flag decides whether a failure is recorded as a
// read error or a parse error.
std::unique_ptr<CGame> CDatabase::readGameHere()
{
    if (!usable())
        return nullptr;
    const std::uint64_t p = m_position;
    std::int64_t next = 0;
    std::unique_ptr<CGame> result;
    m_file.clear();
    bool ok = m_reader.readGame(m_file, std::int64_t(p), next, result);
    seekTo(p);
    if (!ok || !result) {
        setError(m_reader.readError() ? ReadError : ParseError);
        return nullptr;
    }
    return result;
}

bool CDatabase::entryIndex(std::int64_t n, std::size_t& out) const
{
    // A negative or past-the-end number fails and leaves out untouched.
    if (n < 0 || std::uint64_t(n) >= m_entries.size())
        return false;
    out = std::size_t(n);
    return true;
}

std::unique_ptr<CGame> CDatabase::readCurrent()
{
    if (m_current >= m_entries.size())
        return nullptr;
    seekTo(m_entries[m_current].start);
    return readGameHere();
}

std::unique_ptr<CGame> CDatabase::game(std::int64_t n)
{
    std::size_t i = 0;
    if (!usable() || !entryIndex(n, i))
        return nullptr;
    m_current = std::uint32_t(i);
    return readCurrent();
}

std::unique_ptr<CGame> CDatabase::nextGame()
{
    if (!usable())
        return nullptr;
    // Moving past the last game wraps to the first; with 5 games, current 4 becomes 0.
    m_current = m_current + 1 >= m_entries.size() ? 0 : m_current + 1;
    return readCurrent();
}

std::unique_ptr<CGame> CDatabase::previousGame()
{
    if (!usable())
        return nullptr;
    // Moving back from the first game, or from a current index past the end, wraps to the last. An
    // empty index gives 0, which readCurrent then turns into null.
    m_current = m_current == 0 || m_current > m_entries.size()
        ? std::uint32_t(m_entries.size() ? m_entries.size() - 1 : 0)
        : m_current - 1;
    return readCurrent();
}

// Writes the game to the end of name without touching the index. When name is this database's own
// file, only the identity is refreshed, so usable keeps accepting the file; the appended game is
// not indexed until the file is reindexed.
bool CDatabase::appendGame(const std::string& name, CGame& game)
{
    FileIdentity before;
    const bool existed = identify(name, before);
    // The same device and inode mean the same file, even when it is reached under another name.
    const bool ownFile = m_open && existed && before.device == m_identity.device && before.inode == m_identity.inode;
    if (ownFile && !usable())
        return false;
    CFileLock lock;
    // A new lock is taken only when this database does not already hold one on name. It is
    // released when lock goes out of scope on return.
    if (!holdsLockOf(name)) {
        switch (lock.lock(name, true, m_lockWait)) {
        case CFileLock::Result::Locked:
            break;
        case CFileLock::Result::ReadOnly:
            setError(CannotWrite, name);
            return false;
        default:
            setError(CannotAppend, name);
            return false;
        }
        // Measured again under the lock: the file may have grown meanwhile.
        if (existed && !identify(name, before)) {
            setError(CannotAppend, name);
            return false;
        }
    }
    std::ofstream out(name, std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) {
        setError(CannotAppend, name);
        return false;
    }
    bool ok = game.writeTo(out);
    out.close();
    ok = ok && !out.fail() && syncPath(name, false);
    if (!ok) {
        // A game cut short would glue itself to the next one appended; the
        // file goes back to what it was.
        std::error_code ec;
        if (existed)
            std::filesystem::resize_file(name, before.size, ec);
        else
            std::filesystem::remove(name, ec);
        setError(WriteError);
    }
    if (ownFile) {
        identify(m_fileName, m_identity);
        m_reader.discardBuffer();
    }
    return ok;
}

bool CDatabase::replaceCurrentGame(CGame& game)
{
    return replaceGame(m_current, game);
}

// The byte range from start to end is replaced by the game's written text.
bool CDatabase::replaceGame(std::int64_t n, CGame& game)
{
    std::size_t i = 0;
    if (!usable() || !entryIndex(n, i))
        return false;
    return rewriteRange(m_entries[i].start, m_entries[i].end, &game);
}

bool CDatabase::deleteCurrentGame()
{
    return deleteGame(m_current);
}

bool CDatabase::deleteGame(std::int64_t n)
{
    std::size_t i = 0;
    if (!usable() || !entryIndex(n, i))
        return false;
    // Passing no game makes the rewrite drop the range, which deletes the game.
    return rewriteRange(m_entries[i].start, m_entries[i].end, nullptr);
}

bool CDatabase::injectFailure(RewriteStep)
{
    return false;
}

// The file a name stands for: the end of its chain of symbolic links.
std::string CDatabase::realFile(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path path = name;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.string();
}

// Builds the new file as a temporary next to the real target: the bytes before start, then the
// game if one is given, then everything from end onwards. The do-while(false) lets each failed
// step break out to the common tail. The tail reopens the database if it was closed, restores the
// read position and current game, and keeps the error recorded by the failed step even if
// reopening records another.
bool CDatabase::rewriteRange(std::uint32_t start, std::int32_t end, CGame* game)
{
    const std::uint32_t noteCurrent = m_current;
    const std::uint64_t notePosition = m_position;
    // Symbolic links are followed, so the link itself stays and the file it points to is the one
    // replaced.
    const std::string target = realFile(m_fileName);
    const std::string backup = target + ".bak";
    std::string temp;
    bool result = false;

    auto discardTemp = [&](std::ofstream& out) {
        out.close();
        std::remove(temp.c_str());
    };

    CFileLock lock;
    do {
        if (!holdsLockOf(m_fileName)) {
            const CFileLock::Result locked = lock.lock(target, false, m_lockWait);
            if (locked != CFileLock::Result::Locked) {
                if (locked == CFileLock::Result::Missing)
                    setError(FileNotFound, m_fileName);
                else
                    setError(CannotWrite, m_fileName);
                break;
            }
        }
        // Another writer may have changed the file before the lock was had.
        if (!usable())
            break;
        std::ofstream out;
        if (!injectFailure(RewriteStep::CreateTemporary)) {
            std::string pattern = target + ".tmp-XXXXXX";
            // mkostemp both picks a unique name and creates the file, so two writers cannot share
            // a temporary. The descriptor is closed and the file is reopened as a stream by name.
            const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                temp = pattern;
                out.open(temp, std::ios::out | std::ios::trunc | std::ios::binary);
                if (!out.is_open())
                    std::remove(temp.c_str());
            }
        }
        if (!out.is_open()) {
            setError(CannotWrite, m_fileName + ".tmp");
            break;
        }
        // The new file gets the permissions of the one it replaces.
        std::error_code ec;
        std::filesystem::permissions(
            temp, std::filesystem::status(target, ec).permissions(), std::filesystem::perm_options::replace, ec);
        if (start != 0
            && (injectFailure(RewriteStep::CopyBefore) ? (setError(ReadError), true) : !copyRange(&out, 0, start))) {
            discardTemp(out);
            break;
        }
        if (game && (injectFailure(RewriteStep::WriteGame) || !game->writeTo(out) || !out)) {
            setError(WriteError);
            discardTemp(out);
            break;
        }
        // A limit of 0 tells copyRange to copy through to the end of the file.
        if (injectFailure(RewriteStep::CopyAfter) ? (setError(ReadError), true)
                                                  : !copyRange(&out, std::uint64_t(end), 0)) {
            discardTemp(out);
            break;
        }
        out.close();
        if (out.fail() || injectFailure(RewriteStep::SyncTemporary) || !syncPath(temp, false)) {
            setError(WriteError);
            std::remove(temp.c_str());
            break;
        }
        // The old stream is closed before the renames; the tail below reopens the database and
        // rebuilds its index.
        close();
        // The backup is a second name of the old file, so the database file
        // itself never goes missing; a file system without hard links gets
        // none.
        std::remove(backup.c_str());
        bool backedUp = false;
        if (injectFailure(RewriteStep::RenameToBackup)) {
            std::remove(temp.c_str());
            break;
        }
        // Link errors meaning that hard links are unsupported, or that the path crosses devices,
        // continue without a backup. Any other error stops the rewrite before the database file is
        // touched.
        if (::link(target.c_str(), backup.c_str()) == 0) {
            backedUp = true;
        } else if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV) {
            std::remove(temp.c_str()); // the database file is unchanged
            break;
        }
        // rename swaps the target in one step, so the name always leads to either the complete old
        // file or the complete new one.
        if (!injectFailure(RewriteStep::RenameToDatabase) && std::rename(temp.c_str(), target.c_str()) == 0) {
            syncPath(folderOf(target), true);
            result = true;
        } else {
            std::remove(temp.c_str());
        }
        // The backup goes whether or not the rename succeeded, because the target names a complete
        // file in both cases.
        if (backedUp)
            std::remove(backup.c_str());
        syncPath(folderOf(target), true);
    } while (false);

    const std::int32_t code = m_errorCode;
    const std::string text = m_errorText;
    if (!m_open)
        open(m_fileName);
    if (result && m_heldLock && m_heldName == m_fileName) {
        // The lock held was on the replaced file: hold the new one instead.
        m_heldLock->lock(target, false, m_lockWait);
    }
    seekTo(notePosition);
    m_current = noteCurrent;
    if (!result) {
        m_errorCode = code;
        m_errorText = text;
    }
    return result;
}

// Copies from offset from up to to, or to the end of the file when to is 0, in chunks of 64 KiB. A
// short read is a normal end only when copying to the end of the file; with a limit, stopping
// early is a read error. Example: from 100 to 150 reads 50 bytes in one chunk, position reaches
// 150, and the next pass returns true.
bool CDatabase::copyRange(std::ostream* target, std::uint64_t from, std::uint64_t to)
{
    if (!target || !m_hasFile || m_file.bad())
        return false;
    seekTo(from);
    if (!m_hasFile)
        return false;
    char buffer[1 << 16];
    std::uint64_t position = from;
    for (;;) {
        if (to != 0 && position >= to)
            return true;
        std::size_t want = sizeof buffer;
        if (to != 0 && to - position < want)
            want = std::size_t(to - position);
        m_file.read(buffer, std::streamsize(want));
        std::size_t got = std::size_t(m_file.gcount());
        if (got) {
            target->write(buffer, std::streamsize(got));
            if (!*target) {
                setError(WriteError);
                return false;
            }
            position += got;
        }
        if (got < want) {
            if (m_file.bad() || to != 0) {
                setError(ReadError);
                return false;
            }
            return true;
        }
    }
}

// Resets everything except the file name and the last error, so that open(m_fileName) can follow,
// as it does in rewriteRange.
void CDatabase::close()
{
    m_entries.clear();
    if (m_file.is_open())
        m_file.close();
    m_file.clear();
    m_hasFile = false;
    m_current = 0;
    m_position = 0;
    m_open = false;
    m_stale = false;
    m_reader.discardBuffer();
}

void CDatabase::getError(std::int32_t& code, std::string& text) const
{
    code = m_errorCode;
    text = m_errorText;
}

std::string CDatabase::toString() const
{
    return std::string(ToStringText);
}

void CDatabase::toFile(std::ostream& file) const
{
    file << ToFileText;
}

std::string_view CDatabase::errorTemplate(std::int32_t code)
{
    switch (code) {
    case NoError:
        return "";
    case FileNotFound:
        return "File not found %s";
    case CannotWrite:
        return "Could not open for writing %s";
    case CannotAppend:
        return "Could not open for appending %s";
    case ReadError:
        return "Error while reading";
    case WriteError:
        return "Error while writing";
    case ParseError:
        return "Error while parsing";
    case SeekFailed:
        return "Seek failed";
    case OutOfMemory:
        return "Out of memory";
    default:
        return "Unknown error";
    }
}

// Fills the template's first %s with argument; a template without %s ignores argument. If building
// the text runs out of memory, the code itself becomes OutOfMemory.
void CDatabase::setError(std::int32_t code, std::string_view argument)
{
    m_errorCode = code;
    // A negative code has no template either.
    if (code >= UnknownError || code < 0) {
        m_errorText = "Unknown error";
        return;
    }
    std::string_view pattern = errorTemplate(code);
    try {
        std::string text;
        text.reserve(pattern.size() + argument.size() + 20);
        std::size_t hole = pattern.find("%s");
        if (hole == std::string_view::npos) {
            text = pattern;
        } else {
            text.append(pattern.substr(0, hole));
            text.append(argument);
            text.append(pattern.substr(hole + 2));
        }
        m_errorText = std::move(text);
    } catch (const std::bad_alloc&) {
        m_errorCode = OutOfMemory;
        m_errorText = "Out of memory";
    }
}

} // namespace qm
