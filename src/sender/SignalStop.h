#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace zz {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop (a signal
// handler may do almost nothing itself: it writes a byte to a socket pair).
class SignalStop
{
public:
    explicit SignalStop(std::function<void()> onSignal);
    ~SignalStop();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onSignal;
};

} // namespace zz
