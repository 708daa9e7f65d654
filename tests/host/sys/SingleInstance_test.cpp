// The single-instance lock across processes: held while its holder lives, free once it exits or is killed.
#include "host/sys/SingleInstance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using host::sys::InstanceLock;

namespace
{

std::string uniqueName()
{
    return "host-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Starts a child that takes the lock, reports the state on a pipe, then waits to be killed or exits at once.
pid_t startHolder(const std::string& name, bool exitAtOnce, char& childState)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        InstanceLock lock(name);
        const char state = lock.state() == InstanceLock::State::Held ? 'H' : 'X';
        if (write(fds[1], &state, 1) != 1)
            _exit(3);
        if (exitAtOnce)
            _exit(0); // no release: the kernel must free the lock
        for (;;)
            pause();
    }
    close(fds[1]);
    childState = 0;
    if (read(fds[0], &childState, 1) != 1)
        childState = 0;
    close(fds[0]);
    return pid;
}

} // namespace

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstIsKilled)
{
    const std::string name = uniqueName();
    char childState = 0;
    const pid_t child = startHolder(name, false, childState);
    ASSERT_GT(child, 0);
    ASSERT_EQ('H', childState);
    {
        InstanceLock second(name);
        EXPECT_EQ(InstanceLock::State::AlreadyRunning, second.state());
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    InstanceLock after(name);
    EXPECT_EQ(InstanceLock::State::Held, after.state());
}

TEST(SingleInstance, LockIsFreeAfterTheHolderExitsWithoutReleasing)
{
    const std::string name = uniqueName();
    char childState = 0;
    const pid_t child = startHolder(name, true, childState);
    ASSERT_GT(child, 0);
    ASSERT_EQ('H', childState);
    int status = 0;
    waitpid(child, &status, 0);
    InstanceLock after(name);
    EXPECT_EQ(InstanceLock::State::Held, after.state());
}

TEST(SingleInstance, ReleaseFreesTheLockWithinTheProcess)
{
    const std::string name = uniqueName();
    InstanceLock first(name);
    ASSERT_EQ(InstanceLock::State::Held, first.state());
    // A second open file of the same process is refused too: the lock belongs to the open file.
    EXPECT_EQ(InstanceLock::State::AlreadyRunning, InstanceLock(name).state());
    first.release();
    EXPECT_EQ(InstanceLock::State::Held, InstanceLock(name).state());
}

TEST(SingleInstance, NamesCannotLeaveTheLockFolder)
{
    const std::string folder = InstanceLock::folder();
    const struct
    {
        const char* name;
        const char* fileEnd;
    } cases[] = {
        {"TARN", "TARN.lock"},
        {"C:/Games/tarn.exe", "C__Games_tarn.exe.lock"},
        {"../../etc/passwd", ".._.._etc_passwd.lock"},
        {"..", "_...lock"},
        {"", "_.lock"},
    };
    for (const auto& c : cases)
    {
        const std::string path = InstanceLock::pathFor(c.name);
        EXPECT_EQ(0u, path.rfind(folder + "/", 0)) << c.name;
        EXPECT_EQ(std::string::npos, path.find('/', folder.size() + 1)) << c.name;
        const std::string end = c.fileEnd;
        ASSERT_GE(path.size(), end.size()) << c.name;
        EXPECT_EQ(end, path.substr(path.size() - end.size())) << c.name;
    }
}
