/*
 * Takes an exclusive flock() on the file a path names and holds it through the descriptor in m_fd
 * until unlock() or the destructor closes it. lock() opens, checks and locks the file, then
 * confirms that the path still names the locked file, retrying with growing pauses until the
 * deadline. locks() repeats that identity test later.
 */
#include "app/settings/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qm {

CFileLock::Result CFileLock::lock(const std::string& path, bool create, std::chrono::milliseconds wait)
{
    // Any lock already held is released first, so one object holds at most one file.
    unlock();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
        if (fd < 0) {
            if (errno == ENOENT)
                return Result::Missing;
            return errno == EACCES || errno == EPERM || errno == EROFS ? Result::ReadOnly : Result::Failed;
        }
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return Result::Failed;
        }
        if ((held.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            ::close(fd);
            return Result::ReadOnly;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The path may name a newer file by now: that one is the lock.
            struct stat named;
            if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
                m_fd = fd;
                return Result::Locked;
            }
            ::close(fd);
        } else {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR)
                return Result::Failed;
        }
        // The deadline is checked only after a failed try, so a wait of zero still makes one
        // attempt. The pauses run 1, 2, 4, 8, 16, 32, 50, 50 ms.
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::TimedOut;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

bool CFileLock::locks(const std::string& path) const
{
    struct stat held, named;
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

void CFileLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace qm
