#pragma once

#include <QByteArray>
#include <QString>

namespace zz {

// A serial device (or a pseudo-terminal) opened raw, read a line at a time.
class SerialLine
{
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device raw (8N1, no echo, no flow control) at the given speed;
    // false with errorString() when it cannot.
    bool open(const QString& device, int baud = 115200);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    bool write(const QByteArray& bytes);

    // The next line without its CR/LF (empty lines are skipped); a null
    // QByteArray when none came within timeoutMs or the line closed.
    QByteArray readLine(int timeoutMs);
    // Waits up to timeoutMs for the exact prompt text (the "> " of AT+CMGS) at
    // the start of the unread input; true when it came.
    bool waitForPrompt(const QByteArray& prompt, int timeoutMs);
    // The line was hung up (the other end closed).
    bool hungUp() const { return m_hungUp; }

private:
    bool fill(int timeoutMs);

    int m_fd = -1;
    QByteArray m_pending;
    QString m_error;
    bool m_hungUp = false;
};

} // namespace zz
