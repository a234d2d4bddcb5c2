/*
 * Checks how connection settings survive on disk: the reversible scrambling of the password, the
 * parsing of the log-on kind, and reading and writing the whole file. Each test starts with a
 * reset session whose AppFolder points into a temporary directory, so the file lies in Config
 * below it. That directory is shared by all tests, and a file written by one stays until another
 * overwrites or removes it.
 */
#include "TestRegistry.h"

#include <ConnectionFile.h>
#include <Prompt.h>
#include <ScrambleText.h>
#include <SessionState.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

class TestConnectionFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Puts raw bytes at the place where ReadConnectionFile looks, bypassing ConnectionFile::write,
    // so that line ends, blanks and broken content can be chosen freely.
    void writeFile(const QByteArray& content)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Config"));
        QFile f(m_dir.path() + QStringLiteral("/Config/Set_Contact.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    void init()
    {
        resetSession();
        session().AppFolder = m_dir.path() + QLatin1Char('/');
        Prompt::startScript();
    }

    // The rows aim at the edges of Unicode. The last code points must not be moved past U+10FFFF,
    // and U+D7FF and U+E000 border the surrogate range, which must not be hit. Explicit lengths
    // are passed to fromUcs4 because the control row starts with a null character.
    void scrambleRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Secret#2024 with blanks ");
        QTest::newRow("persian") << QStringLiteral("رمز عبور ۱۲۳");
        QTest::newRow("top of the range") << QString::fromUcs4(U"\U0010FFFF\U0010FFFE\U0010FFFA", 3);
        QTest::newRow("around surrogates") << QString::fromUcs4(U"\uD7FF\uD7FE\uE000\uE001", 4);
        QTest::newRow("emoji") << QStringLiteral("a😀b");
        QTest::newRow("control") << QString::fromUcs4(U"\u0000\u0001\u007f", 3);
    }
    void scrambleRoundTrip()
    {
        QFETCH(QString, text);
        const QString scrambled = ScrambleText(text, kScramble);
        // Lengths are compared in code points, since scrambling may change how many UTF-16 units a
        // character takes. "a😀b" has three code points but four units.
        QCOMPARE(scrambled.toUcs4().size(), text.toUcs4().size());
        if (!text.isEmpty())
            QVERIFY(scrambled != text);
        QCOMPARE(ScrambleText(scrambled, kUnscramble), text);
        // The scrambled text survives the file's encoding.
        QCOMPARE(QString::fromUtf8(scrambled.toUtf8()), scrambled);
    }

    // Two equal letters must give two different characters, so the shift depends on the position
    // and repeated letters are not visible as such.
    void oddAndEvenPositionsMoveDifferently()
    {
        const QString scrambled = ScrambleText(QStringLiteral("aa"), kScramble);
        QVERIFY(scrambled.at(0) != scrambled.at(1));
    }

    // Any integer other than 0 means the operating-system log-on, so 5 and -7 count like -1. The
    // words True and False are accepted too, and blanks around the value are ignored. In the last
    // two rows only ok matters, as the value is not compared after a failed parse.
    void logonKind_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("windowsLogon");
        QTest::newRow("-1") << "-1" << true << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("False") << "False" << true << false;
        QTest::newRow("lower true") << "true" << true << true;
        QTest::newRow("other integer") << "5" << true << true;
        QTest::newRow("negative") << "-7" << true << true;
        QTest::newRow("blanks around") << "  0  " << true << false;
        QTest::newRow("word") << "yes" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void logonKind()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QFETCH(bool, windowsLogon);
        bool parsedOk = false;
        const bool value = ConnectionFile::parseLogonKind(line, &parsedOk);
        QCOMPARE(parsedOk, ok);
        if (ok)
            QCOMPARE(value, windowsLogon);
    }

    void readFillsSessionWithTrimmedValues()
    {
        const QString password = QStringLiteral("p@ss word");
        // Six lines with Windows line ends and blanks around most values. The trailing blanks and
        // the carriage return have to be removed from the password line before it is unscrambled,
        // while the blank inside the password must stay.
        writeFile(("  myhost:5433 \r\nTrue\r\n  clerk  \r\n" + ScrambleText(password, kScramble).toUtf8() +
                   "  \r\n lan-server \r\n  Zuzuduzar  \r\n"));
        QVERIFY(ReadConnectionFile());
        const SessionState& s = session();
        QCOMPARE(s.ServerName, QStringLiteral("myhost:5433"));
        QCOMPARE(s.WindowsLogon, true);
        QCOMPARE(s.SqlUserName, QStringLiteral("clerk"));
        QCOMPARE(s.SqlPassword, password);
        QCOMPARE(s.LanName, QStringLiteral("lan-server"));
        QCOMPARE(s.DatabaseName, QStringLiteral("Zuzuduzar"));
        // The file has no line for this folder, so it has to be filled from elsewhere, within 50
        // characters.
        QVERIFY(!s.SystemFolder.isEmpty() && s.SystemFolder.size() <= 50);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void writeThenReadGivesTheSameSettings()
    {
        // The password mixes Persian letters with both kinds of quotes, none of which may be
        // changed or cut by the file format.
        ConnectionSettings written{QStringLiteral("db.local"), false,
                                   QStringLiteral("u1"),       QStringLiteral("رمز'\"x"),
                                   QStringLiteral("srv"),      QStringLiteral("Db1")};
        QString error;
        QVERIFY(ConnectionFile::write(written, &error));
        QFile f(ConnectionFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The match is exact, so the writer ends its lines with a bare newline, whereas reading
        // also accepts carriage returns.
        QCOMPARE(lines.at(1), QStringLiteral("0"));
        QVERIFY(lines.at(3) != written.sqlPassword);
        QVERIFY(ReadConnectionFile());
        const ConnectionSettings read = sessionConnection();
        QCOMPARE(read.serverName, written.serverName);
        QCOMPARE(read.windowsLogon, false);
        QCOMPARE(read.sqlPassword, written.sqlPassword);
        QCOMPARE(read.databaseName, written.databaseName);
        // Scrambling can be undone by the program's own function, so other users of the machine
        // must not be able to read the file.
        QVERIFY(!(QFile::permissions(ConnectionFile::path()) & QFile::ReadOther));
    }

    void missingFileShowsItsMessage()
    {
        // An earlier test may have left a file in the shared directory.
        QFile::remove(ConnectionFile::path());
        QVERIFY(!ReadConnectionFile());
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(Prompt::lastShown().startsWith(QStringLiteral(" There is no ")));
        QVERIFY(Prompt::lastShown().endsWith(QStringLiteral("Set_Contact.iniin root folder")));
        // Failing to read the file must not clear the folder set in init().
        QVERIFY(!session().AppFolder.isEmpty());
    }

    // The first row stops after the LAN name, so the database line is missing. The second has all
    // six lines but a log-on kind that is neither a number nor True or False. The empty user and
    // password lines are not the reason for refusal.
    void badFilesAreRefusedWithAReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("five lines") << QByteArray(".\n-1\n\n\n.\n");
        QTest::newRow("bad logon kind") << QByteArray(".\nmaybe\n\n\n.\nZuzuduzar\n");
    }
    void badFilesAreRefusedWithAReason()
    {
        QFETCH(QByteArray, content);
        writeFile(content);
        QVERIFY(!ReadConnectionFile());
        // A refused file gives exactly one message, not one for each bad line.
        QCOMPARE(Prompt::shown().size(), 1);
    }
};

ZZ_REGISTER_TEST(TestConnectionFile)
#include "TestConnectionFile.moc"
