#pragma once
// CFileLock: an exclusive lock on the file a path names, for writers that
// replace the file by renaming a new one over it.
//
// The lock is an flock() on the file itself, so it needs no file of its own.
// A writer that replaces the file leaves the waiting writers locked on the
// old file; each of them finds after locking that the path names another
// file now and locks that one in turn. Every writer of a file takes the lock
// for the whole of its operation (read, change, rename); readers need none,
// since a rename shows them either the old file or the new one.
#include <chrono>
#include <string>

namespace qm {

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock() { unlock(); }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    enum class Result { Locked, Missing, ReadOnly, Failed, TimedOut };

    // Locks the file that path names, creating it (empty) when create is set
    // and it is missing. Waits at most wait for a writer holding it.
    // ReadOnly: the file may not be written (a file without any write
    // permission counts as read-only for the super-user too); Missing: no
    // such file, or with create no such folder; Failed: anything else (not
    // a regular file, a path through a file).
    Result lock(const std::string& path, bool create, std::chrono::milliseconds wait);
    void unlock();
    bool locked() const { return m_fd >= 0; }
    // Whether the lock held is on the file that path names now.
    bool locks(const std::string& path) const;

private:
    int m_fd = -1;
};

} // namespace qm
