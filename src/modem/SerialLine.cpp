/*
 * Drives a serial device through a non-blocking descriptor, where poll does the waiting and
 * received bytes collect in one buffer. readLine and waitForPrompt both cut from that buffer and
 * call fill for more, so whatever one leaves behind is what the other sees next. Opening again
 * closes the earlier descriptor and drops its unread input.
 */
#include "SerialLine.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zz {

namespace {
speed_t speedOf(int baud)
{
    // A rate outside the list, such as 4800, gives B115200 rather than an error.
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    default:
        return B115200;
    }
}
} // namespace

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const QString& device, int baud)
{
    close();
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    termios tio{};
    // A device that refuses tcgetattr keeps its own settings and still counts as open.
    if (tcgetattr(m_fd, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, speedOf(baud));
        cfsetospeed(&tio, speedOf(baud));
        // CLOCAL ignores the modem status lines, so a missing carrier does not matter; CREAD turns
        // the receiver on.
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~CRTSCTS;
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    m_pending.clear();
    m_hungUp = false;
    return true;
}

void SerialLine::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Both open and the destructor call close, so the reset keeps one descriptor from being closed
    // twice.
    m_fd = -1;
}

bool SerialLine::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        // The output queue is full or a signal came: wait up to a second for room, then retry from
        // the same offset.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 1000);
            continue;
        }
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return done == bytes.size();
}

bool SerialLine::fill(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // Zero is a timeout and a negative value an error; neither marks the line as hung up.
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0)
        return false;
    char buffer[512];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n > 0) {
        m_pending.append(buffer, n);
        return true;
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        m_hungUp = true;
        // A hung-up pseudo-terminal reports POLLHUP at once: do not spin.
        ::usleep(20000);
    }
    return false;
}

QByteArray SerialLine::readLine(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (;;) {
            // The earlier of CR and LF ends a line. "AB\r\nOK" is cut at 2 and gives "AB"; the
            // "\n" left over makes an empty line, which is skipped.
            const qsizetype end = m_pending.indexOf('\n') >= 0 || m_pending.indexOf('\r') >= 0
                                      ? [this] {
                                            const qsizetype n = m_pending.indexOf('\n');
                                            const qsizetype r = m_pending.indexOf('\r');
                                            return n < 0 ? r : r < 0 ? n : qMin(n, r);
                                        }()
                                      : -1;
            if (end < 0)
                break;
            QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                return line;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        // fill can fail before its time is up, on a signal or a hang-up, so a failure alone does
        // not end the wait.
        if (left <= 0 || !fill(int(left))) {
            if (clock.elapsed() >= timeoutMs || m_fd < 0)
                return {};
        }
    }
}

bool SerialLine::waitForPrompt(const QByteArray& prompt, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (m_pending.startsWith('\r') || m_pending.startsWith('\n'))
            m_pending.remove(0, 1);
        if (m_pending.startsWith(prompt)) {
            m_pending.remove(0, prompt.size());
            return true;
        }
        // With the prompt "> ", a lone ">" keeps waiting for its space. A refused answer stays in
        // the buffer for the next readLine.
        if (m_pending.size() > prompt.size() && !m_pending.startsWith(prompt.left(1)))
            return false; // an answer other than the prompt (ERROR)
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        fill(int(left));
    }
}

} // namespace zz
