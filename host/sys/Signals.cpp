#include "host/sys/Signals.h"

#include <csignal>

#include <pthread.h>

#include <SDL.h>

namespace host::sys
{

namespace
{

volatile std::sig_atomic_t received = 0;
InterruptFunction interruptFunction = nullptr;
// The thread that installed the handlers: the game's main thread, the one the interrupt function is for.
pthread_t handlingThread;

extern "C" void onTerminationSignal(int number)
{
    // A signal sent to the process lands on any thread that does not block it, a library's sound or rendering
    // thread too; the interruption arms a hook on the main thread's script state, so it is handled there.
    if (!pthread_equal(pthread_self(), handlingThread))
    {
        pthread_kill(handlingThread, number);
        return;
    }
    if (received != 0)
    {
        // The game did not end after the first request (a script that swallows its interruption, a stuck call):
        // end now, by the signal's own default action.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    // Armed before the request shows: the main loop that sees it may then take the interruption back.
    if (interruptFunction != nullptr)
    {
        interruptFunction();
    }
    received = number;
}

} // namespace

void handleTerminationSignals(InterruptFunction interrupt)
{
    interruptFunction = interrupt;
    handlingThread = pthread_self();
    // The window library would otherwise turn these signals into a close request the game may cancel.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int terminationSignal()
{
    return received;
}

const char* signalName(int number)
{
    switch (number)
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "signal";
    }
}

} // namespace host::sys
