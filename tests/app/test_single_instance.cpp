// Single instance across two real processes.
#include "ShellFixture.h"
#include "platform/SingleInstance.h"

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace {

// Runs claim() in a child process; its exit status is the role it got.
int claimInChild(const std::filesystem::path& socket, const std::string& message)
{
    // Forks so that the second claim really comes from another process. The child ends with
    // `_exit`, so neither `other`'s destructor nor the test process's exit handlers run in the
    // copy. Only the low eight bits of the role survive as the exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        CSingleInstance other;
        const auto role = other.claim(socket, message);
        ::_exit(static_cast<int>(role));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches no role.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstance : public testing::Test {
protected:
    // Each test gets a fresh folder, removed again in TearDown, so no socket file from an earlier
    // test is found.
    std::filesystem::path dir = qm::test::freshFolder("single");
    std::filesystem::path socket = dir / "q.sock";
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SingleInstance, SecondStartHandsItsLineToTheFirst)
{
    CSingleInstance first;
    ASSERT_EQ(first.claim(socket, "raise"), CSingleInstance::Role::First);
    EXPECT_GE(first.fd(), 0);
    EXPECT_EQ(claimInChild(socket, "raise /tmp/a.pgn"), static_cast<int>(CSingleInstance::Role::Second));
    EXPECT_EQ(claimInChild(socket, "raise"), static_cast<int>(CSingleInstance::Role::Second));
    // Both lines arrive in the order the children sent them. takeMessages hands them over once, so
    // the next call finds none.
    EXPECT_EQ(first.takeMessages(), (std::vector<std::string>{"raise /tmp/a.pgn", "raise"}));
    EXPECT_TRUE(first.takeMessages().empty());
}

TEST_F(SingleInstance, ASocketLeftByACrashIsTakenOver)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        CSingleInstance crashed;
        crashed.claim(socket, "raise");
        ::_exit(0); // no destructor: the socket file stays behind
    }
    ::waitpid(pid, nullptr, 0);
    // The file is there although no process listens on it any longer. A new claim must still come
    // back First rather than Second.
    ASSERT_TRUE(std::filesystem::exists(socket));
    CSingleInstance first;
    EXPECT_EQ(first.claim(socket, "raise"), CSingleInstance::Role::First);
}

TEST_F(SingleInstance, UnusableSocketPathRunsAlone)
{
    CSingleInstance a;
    // A 200-character socket name and a socket in a folder that does not exist both end in Alone
    // rather than in a failure. An Alone instance receives no messages.
    EXPECT_EQ(a.claim(dir / std::string(200, 'x'), "raise"), CSingleInstance::Role::Alone);
    CSingleInstance b;
    EXPECT_EQ(b.claim(dir / "missing" / "q.sock", "raise"), CSingleInstance::Role::Alone);
    EXPECT_TRUE(b.takeMessages().empty());
}

TEST_F(SingleInstance, TheFirstRemovesItsSocketWhenItEnds)
{
    {
        CSingleInstance first;
        ASSERT_EQ(first.claim(socket, "raise"), CSingleInstance::Role::First);
    }
    // Leaving the scope ran the destructor, which removed the socket file.
    EXPECT_FALSE(std::filesystem::exists(socket));
}

} // namespace
