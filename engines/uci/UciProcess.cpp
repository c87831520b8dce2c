/*
 * Runs a UCI engine as a child process linked by a Unix socket pair. start spawns it in its own
 * process group, with stdin and stdout on one end of the pair and stderr sent to /dev/null, and
 * starts a reader thread that splits incoming bytes into lines queued under m_mutex. readLine
 * takes queued lines until a deadline, while send writes whole lines under a separate write mutex.
 * stop asks the engine to quit, reaps it, then shuts the socket so the reader thread ends before
 * the descriptor is closed; handshake runs the "uci" exchange through these calls.
 */
#include "engines/uci/UciProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace uci {

// A backslash takes the next character literally and double quotes toggle a quoted run that may
// join other text: a "b c" gives [a, b c], and "" alone gives one empty word because it sets
// inWord.
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A backslash as the last character fails this test and is kept as an ordinary character.
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c != '\r' && c != '\n') {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

Process::~Process()
{
    stop(std::chrono::milliseconds(500));
}

bool Process::start(const std::vector<std::string>& argv)
{
    if (argv.empty() || running())
        return false;
    int sv[2];
    // Both ends are close-on-exec; the dup2 copies on descriptors 0 and 1 lose that flag, so the
    // child keeps only those two.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: ending the engine ends whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        return false;
    }
    m_pid = pid;
    m_fd = sv[0];
    m_closed = false;
    m_lines.clear();
    // The queue and m_closed are reset before the reader exists, so it never sees a previous
    // process's state.
    m_reader = std::thread(&Process::readerLoop, this);
    return true;
}

void Process::readerLoop()
{
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file: the engine closed its output or stop shut the socket down.
        if (n <= 0)
            break;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                if (!pending.empty() && pending.back() == '\r')
                    pending.pop_back();
                m_lines.push_back(std::move(pending));
                pending.clear();
            } else if (pending.size() < 65536) {
                pending += buffer[i];
            }
        }
        m_ready.notify_all();
    }
    // Text after the last newline is discarded; readLine reports Closed once the queue is empty.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_ready.notify_all();
}

bool Process::send(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (m_fd < 0)
        return false;
    std::string data = line + "\n";
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a dead engine into an error return instead of SIGPIPE.
        ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

Process::Read Process::readLine(std::string& line, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ready.wait_until(lock, deadline, [this] { return !m_lines.empty() || m_closed; }))
        return Read::Timeout;
    // Lines queued before the close are still delivered; Closed comes only after they are taken.
    if (m_lines.empty())
        return Read::Closed;
    line = std::move(m_lines.front());
    m_lines.pop_front();
    return Read::Line;
}

void Process::reap(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return;
    auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        int status;
        // The exit is polled every 5 ms; after the grace period the group and the process are
        // killed and waited for blocking.
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        // An error other than EINTR, such as no such child, means there is nothing left to wait
        // for.
        if (r == m_pid || (r < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-m_pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Whatever the engine started and left behind goes with it.
    ::kill(-m_pid, SIGKILL);
    m_pid = -1;
}

void Process::stop(std::chrono::milliseconds grace)
{
    if (m_pid > 0)
        send("quit");
    reap(grace);
    // Shutdown wakes the reader's blocking recv, so the join cannot hang.
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_reader.joinable())
        m_reader.join();
    // Closing under the write mutex keeps a send from another thread from using a closed
    // descriptor.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

Handshake handshake(Process& process, std::chrono::steady_clock::time_point deadline, Identity& identity)
{
    identity = Identity{};
    if (!process.send("uci"))
        return Handshake::Ended;
    std::string line;
    for (;;) {
        switch (process.readLine(line, deadline)) {
        case Process::Read::Timeout:
            return Handshake::TimedOut;
        case Process::Read::Closed:
            return Handshake::Ended;
        case Process::Read::Line:
            break;
        }
        if (line.rfind("id name ", 0) == 0)
            identity.name = line.substr(8);
        else if (line.rfind("option name ", 0) == 0)
            identity.options.push_back(line);
        else if (line == "uciok")
            return Handshake::Done;
    }
}

void Process::kill()
{
    // With zero grace the engine gets "quit" and one poll; if it has not exited, it is killed at
    // once.
    stop(std::chrono::milliseconds(0));
}

} // namespace uci
