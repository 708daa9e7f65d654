// Tests of console colours and the debugger output sink.
#include "host/sys/Console.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace sys = host::sys;

// Checks the colour escape sequences and the path of debug text to an installed sink. The sink is
// the plain function below, which can capture nothing, so the text it gets is kept here, shared by
// the whole file and cleared before use.
std::vector<std::string> received;

void record(const std::string& text)
{
    received.push_back(text);
}

TEST(Console, EachColourHasItsOwnEscapeSequence)
{
    std::set<std::string> sequences;
    for (auto colour :
         {sys::ConsoleColour::Red, sys::ConsoleColour::Yellow, sys::ConsoleColour::Green, sys::ConsoleColour::White})
    {
        std::string sequence = sys::consoleColourSequence(colour);
        EXPECT_EQ(sequence.rfind("\x1b[", 0), 0u);
        EXPECT_EQ(sequence.back(), 'm');
        sequences.insert(sequence);
    }
    // A set drops duplicates, so a size of four proves that no two colours share a sequence.
    EXPECT_EQ(sequences.size(), 4u);
}

TEST(Console, NoEscapeSequencesWhenOutputIsNotATerminal)
{
    // Capturing sends stdout to a file, so the terminal check fails even when the tests run from a
    // terminal.
    testing::internal::CaptureStdout();
    ASSERT_FALSE(sys::consoleIsTerminal());
    sys::setConsoleColour(sys::ConsoleColour::Red);
    std::fputs("plain\n", stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
}

TEST(Console, DebugOutputReachesTheInstalledSinkOnly)
{
    received.clear();
    sys::debugOutput("before\n");
    sys::setDebugOutputSink(record);
    sys::debugOutput("[vox] line\n");
    sys::setDebugOutputSink(nullptr);
    sys::debugOutput("after\n");
    EXPECT_EQ(received, std::vector<std::string>{"[vox] line\n"});
}

} // namespace
