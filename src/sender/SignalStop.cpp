/*
 * Routes SIGTERM, SIGINT and SIGHUP to a callback: the handler only writes a byte to a
 * process-wide socket pair, and a notifier on the other end reads it and runs the callback from
 * the event loop.
 */
#include "SignalStop.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zz {

namespace {
int g_pair[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
}
} // namespace

SignalStop::SignalStop(std::function<void()> handler) : m_onSignal(std::move(handler))
{
    // The pair is created once and reused by a later instance; if creation fails, no handlers are
    // installed.
    if (g_pair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pair[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_pair[1], &byte, 1);
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

SignalStop::~SignalStop()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
}

} // namespace zz
