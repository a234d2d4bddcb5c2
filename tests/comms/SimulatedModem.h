#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zz::test {

// A modem on a pseudo-terminal for the modem tests: the program under test
// opens devicePath(); a thread answers its AT commands as a GSM or voice modem
// would ("OK", the "> " prompt of AT+CMGS, "+CMGS: n" after the text and
// Ctrl+Z), and the test sends unsolicited lines (caller ID) with send().
class SimulatedModem
{
public:
    SimulatedModem()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        termios tio{};
        tcgetattr(m_slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
        m_thread = std::thread([this] { run(); });
    }
    ~SimulatedModem()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_master);
        ::close(m_slave);
    }

    QString devicePath() const { return m_path; }
    bool ok() const { return m_master >= 0; }

    // Commands received, without their CR ("AT+CMGF=1").
    QByteArrayList commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    // The texts sent after the "> " prompt, without Ctrl+Z.
    QByteArrayList texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    // The answer to commands starting with prefix, instead of "OK".
    void answer(const QByteArray& prefix, const QByteArray& reply)
    {
        std::lock_guard lock(m_mutex);
        m_answers.append({prefix, reply});
    }
    void send(const QByteArray& bytes)
    {
        [[maybe_unused]] const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    }

private:
    void reply(const QByteArray& bytes) { send(bytes); }

    void run()
    {
        QByteArray pending;
        bool inText = false;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN))
                continue;
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending.append(buffer, n);
            for (;;) {
                if (inText) {
                    const qsizetype end = pending.indexOf('\x1A');
                    if (end < 0)
                        break;
                    {
                        std::lock_guard lock(m_mutex);
                        m_texts << pending.left(end);
                    }
                    pending.remove(0, end + 1);
                    inText = false;
                    reply("\r\n+CMGS: " + QByteArray::number(++m_reference) + "\r\n\r\nOK\r\n");
                    continue;
                }
                const qsizetype end = pending.indexOf('\r');
                if (end < 0)
                    break;
                const QByteArray command = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                if (command.isEmpty())
                    continue;
                QByteArray answer = "OK";
                {
                    std::lock_guard lock(m_mutex);
                    m_commands << command;
                    for (const auto& [prefix, reply] : m_answers)
                        if (command.startsWith(prefix))
                            answer = reply;
                }
                if (command.startsWith("AT+CMGS=") && answer == "OK") {
                    inText = true;
                    reply("\r\n> ");
                } else {
                    reply("\r\n" + answer + "\r\n");
                }
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::thread m_thread;
    std::atomic_bool m_stop{false};
    mutable std::mutex m_mutex;
    QByteArrayList m_commands;
    QByteArrayList m_texts;
    QList<QPair<QByteArray, QByteArray>> m_answers;
    int m_reference = 0;
};

} // namespace zz::test
