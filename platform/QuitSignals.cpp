#include "platform/QuitSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t quitRequest = 0;

void noteQuitRequest(int) { quitRequest = 1; }

} // namespace

void installQuitSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = noteQuitRequest;
    sigemptyset(&action.sa_mask);
    // Calls the signal broke off are taken up again: the loops look at the request each frame.
    action.sa_flags = SA_RESTART;
    for (int stop : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (sigaction(stop, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(stop, &action, nullptr);
    }
}

bool quitSignalled() { return quitRequest != 0; }
