// The cause of a lost display connection is read from its socket, whatever errno was left holding.
#include "host/window/DisplayLoss.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/socket.h>
#include <unistd.h>

namespace
{

TEST(DisplayLoss, TheCauseIsTheSocketsNotAStaleErrno)
{
    const struct
    {
        const char* name;
        bool peerCloses;
        bool unread; // the server's last words still wait to be read
        const char* cause;
    } cases[] = {
        {"server gone", true, false, "the server closed the connection"},
        {"server there", false, false, ""},
        {"server there, an answer waiting", false, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        if (c.unread)
        {
            ASSERT_EQ(write(ends[1], "x", 1), 1);
        }
        if (c.peerCloses)
            close(ends[1]);
        errno = EAGAIN;
        EXPECT_EQ(host::window::socketLossCause(ends[0]), c.cause);
        close(ends[0]);
        if (!c.peerCloses)
            close(ends[1]);
    }
}

} // namespace
