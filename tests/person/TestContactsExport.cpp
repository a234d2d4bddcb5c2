/*
 * Checks the export of a person list to vCard by reading the result back. Small four-column item
 * models go through ContactsExport, either as card lines in memory or as two files in a temporary
 * folder. The lines are parsed by the strict reader inside the class, which builds cards and
 * reports bad syntax through a flag, so a wrong escape fails the parse even where the text looks
 * right. The other tests compare raw bytes (byte order mark, line ends, code page 1256 letters)
 * and expect an error text when the folder cannot be made.
 */
#include "TestRegistry.h"

#include <ContactsExport.h>

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

class TestContactsExport : public QObject
{
    Q_OBJECT

    static QStandardItemModel* persons()
    {
        // The model has no parent, so the caller owns it; the tests hold it in a QScopedPointer.
        auto* model = new QStandardItemModel(0, 4);
        model->setHorizontalHeaderLabels({QStringLiteral("name_person"), QStringLiteral("fname"),
                                          QStringLiteral("lname"), QStringLiteral("mobil")});
        auto add = [model](const QString& name, const QString& first, const QString& last,
                           const QString& mobile) {
            model->appendRow({new QStandardItem(name), new QStandardItem(first), new QStandardItem(last),
                              new QStandardItem(mobile)});
        };
        // The mobile has 13 characters here and 11 once trimmed. The tests expect this person's
        // card to carry the trimmed name and number.
        add(QStringLiteral(" زهرا کریمی "), QStringLiteral("زهرا"), QStringLiteral("کریمی"),
            QStringLiteral(" 09121234567 "));
        add(QStringLiteral("رضا احمدی"), QStringLiteral("رضا"), QStringLiteral("احمدی"),
            QStringLiteral("0912123456")); // ten characters: left out
        add(QStringLiteral("پرویز گلچین"), QStringLiteral("پرویز"), QStringLiteral("گلچین"),
            QStringLiteral(""));
        return model;
    }

    // A strict vCard 3.0 reader: a card is the lines from BEGIN to END; a
    // value splits into parts at unescaped ";" and every escape is undone.
    // Anything else (an unknown escape, a line outside a card) is an error.
    struct Card
    {
        QStringList name; // the parts of N
        QString fullName;
        QString tel;
    };
    // Adds each character to the last part, so "a\;b;c" gives "a;b" and "c". The flag is lowered
    // here but never raised: the caller has to start it at true and can then pass the same flag
    // through many calls.
    static QStringList splitParts(const QString& value, bool* ok)
    {
        // Starting with one empty part makes the count one more than the number of unescaped
        // semicolons: an empty value gives one part, ";x;y;;" gives five.
        QStringList parts{QString()};
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('\\')) {
                // The index moves onto the escaped character, so the loop does not meet it again
                // as a separator. A backslash at the very end has nothing to escape and stops the
                // scan.
                if (++i >= value.size()) {
                    *ok = false;
                    break;
                }
                const QChar e = value.at(i);
                if (e == QLatin1Char('n') || e == QLatin1Char('N'))
                    parts.last() += QLatin1Char('\n');
                else if (e == QLatin1Char('\\') || e == QLatin1Char(',') || e == QLatin1Char(';'))
                    parts.last() += e;
                else
                    *ok = false;
            } else if (c == QLatin1Char(';')) {
                parts << QString();
            } else if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                *ok = false; // a bare comma would start a second value
            } else {
                parts.last() += c;
            }
        }
        return parts;
    }
    // Reads on after an error, so the returned cards may be half filled and mean something only
    // while the flag is still true.
    static QList<Card> readCards(const QStringList& lines, bool* ok)
    {
        QList<Card> cards;
        bool inCard = false;
        for (const QString& line : lines) {
            if (line == QLatin1String("BEGIN:VCARD")) {
                *ok = *ok && !inCard;
                inCard = true;
                // The card is appended as soon as BEGIN is met, so cards.last() below has an
                // element to fill. A second BEGIN inside a card lowers the flag but still opens a
                // new card.
                cards << Card();
                continue;
            }
            if (!inCard) {
                *ok = false;
                continue;
            }
            if (line == QLatin1String("END:VCARD")) {
                inCard = false;
                continue;
            }
            // The first colon ends the property name and later ones belong to the value, so the
            // colon of a name such as "C:\x" stays in the text.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                *ok = false;
                continue;
            }
            const QString property = line.left(colon);
            // The value is split before the property is looked at, so a bad escape also fails the
            // parse in a line whose value is not kept, such as VERSION.
            const QStringList parts = splitParts(line.mid(colon + 1), ok);
            if (property == QLatin1String("N")) {
                *ok = *ok && parts.size() == 5;
                cards.last().name = parts;
            } else if (property == QLatin1String("FN")) {
                *ok = *ok && parts.size() == 1;
                cards.last().fullName = parts.join(QLatin1Char(';'));
            } else if (property.endsWith(QLatin1String("TEL;type=pref"))) {
                // The ";type=pref" counts as part of the property name and a prefix such as
                // "item1." may stand before it, hence the match on the ending.
                cards.last().tel = parts.join(QLatin1Char(';'));
            }
        }
        *ok = *ok && !inCard;
        return cards;
    }

private slots:
    void everyNamePartReadsBack_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("full");
        QTest::newRow("comma") << "علی، رضا"
                               << "Smith, Jr"
                               << "Smith, Jr, علی";
        // Left unescaped, the three semicolons in the first and last name would split N into eight
        // parts instead of five.
        QTest::newRow("semicolon") << "a;b"
                                   << "c;;d"
                                   << "a;b c;;d";
        // These are C++ literals: the last name is a single backslash, and the full name ends in a
        // backslash and the letter n, which must not come back as a line break.
        QTest::newRow("backslash") << "C:\\x"
                                   << "\\"
                                   << "back\\slash\\n";
        QTest::newRow("line breaks") << "line1\nline2"
                                     << "cr\r\nlf"
                                     << "one\rtwo\u2028three";
        QTest::newRow("all together") << "\\;,\n"
                                      << ";\\n,,"
                                      << "x\\,y;z\nw";
    }
    void everyNamePartReadsBack()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, full);
        QStandardItemModel model(0, 4);
        model.setHorizontalHeaderLabels({QStringLiteral("name_person"), QStringLiteral("fname"),
                                         QStringLiteral("lname"), QStringLiteral("mobil")});
        model.appendRow({new QStandardItem(full), new QStandardItem(first), new QStandardItem(last),
                         new QStandardItem(QStringLiteral("09121234567"))});
        // A second person shows that odd text in the first card does not run past its end.
        model.appendRow({new QStandardItem(QStringLiteral("دوم")), new QStandardItem(QStringLiteral("د")),
                         new QStandardItem(QStringLiteral("م")),
                         new QStandardItem(QStringLiteral("09127654321"))});
        bool ok = true;
        const QList<Card> cards = readCards(ContactsExport::cardLines(&model), &ok);
        QVERIFY(ok);
        QCOMPARE(cards.size(), 2);
        // Values are trimmed as the list shows them; a line break inside reads back as "\n".
        auto lineBreaksAsLf = [](QString s) {
            s = s.trimmed();
            // The pair has to be replaced before the lone carriage return; the other way round
            // "cr\r\nlf" would end up with two line feeds.
            s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            s.replace(QChar(0x2028), QLatin1Char('\n'));
            return s;
        };
        QCOMPARE(cards.at(0).name,
                 QStringList({QString(), lineBreaksAsLf(first), lineBreaksAsLf(last), QString(), QString()}));
        QCOMPARE(cards.at(0).fullName, lineBreaksAsLf(full));
        QCOMPARE(cards.at(0).tel, QStringLiteral("09121234567"));
        QCOMPARE(cards.at(1).fullName, QStringLiteral("دوم"));
    }

    // The whole list is compared, so property order and the absence of further cards are checked
    // too. The other two mobiles have ten characters and none.
    void onlyLongMobilesMakeCards()
    {
        QScopedPointer<QStandardItemModel> model(persons());
        const QStringList lines = ContactsExport::cardLines(model.data());
        QCOMPARE(lines, (QStringList{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0"),
                                     QStringLiteral("N:;زهرا;کریمی;;"), QStringLiteral("FN:زهرا کریمی"),
                                     QStringLiteral("item1.TEL;type=pref:09121234567"),
                                     QStringLiteral("END:VCARD")}));
    }

    void bothFilesAreWrittenAndReplaced()
    {
        QTemporaryDir dir;
        // Neither folder level exists yet, so write has to create both.
        const QString folder = dir.filePath(QStringLiteral("Export/Person"));
        QScopedPointer<QStandardItemModel> model(persons());
        QString error;
        int cards = 0;
        QVERIFY2(ContactsExport::write(model.data(), folder, &error, &cards), qPrintable(error));
        QCOMPARE(cards, 1);

        QFile utf8(folder + QLatin1Char('/') + ContactsExport::kUtf8FileName);
        QVERIFY(utf8.open(QIODevice::ReadOnly));
        const QByteArray bytes = utf8.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
        QVERIFY(bytes.endsWith("END:VCARD\r\n"));
        QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("FN:زهرا کریمی\r\n")));

        QFile ansi(folder + QLatin1Char('/') + ContactsExport::kAnsiFileName);
        QVERIFY(ansi.open(QIODevice::ReadOnly));
        const QByteArray ansiBytes = ansi.readAll();
        // One byte per letter: "زهرا" is ز ه ر ا in code page 1256.
        QVERIFY(ansiBytes.contains(QByteArray("FN:\xD2\xE5\xD1\xC7 ")));
        QVERIFY(!ansiBytes.startsWith("\xEF\xBB\xBF"));

        // A second export with nobody listed replaces the files.
        QStandardItemModel empty(0, 4);
        empty.setHorizontalHeaderLabels({QStringLiteral("name_person"), QStringLiteral("fname"),
                                         QStringLiteral("lname"), QStringLiteral("mobil")});
        // With no rows the export still succeeds and counts zero cards. The old card must be gone,
        // leaving just the three bytes of the byte order mark.
        QVERIFY(ContactsExport::write(&empty, folder, &error, &cards));
        QCOMPARE(cards, 0);
        utf8.close();
        QVERIFY(utf8.open(QIODevice::ReadOnly));
        QCOMPARE(utf8.readAll(), QByteArray("\xEF\xBB\xBF"));
    }

    void persianLettersInTheCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("peh, tcheh, jeh, gaf") << QStringLiteral("پچژگ") << QByteArray("\x81\x8D\x8E\x90");
        QTest::newRow("persian yeh as arabic yeh") << QStringLiteral("ی") << QByteArray("\xED");
        QTest::newRow("keheh") << QStringLiteral("ک") << QByteArray("\x98");
        QTest::newRow("latin and digits") << QStringLiteral("Ab1") << QByteArray("Ab1");
        // The emoji takes two UTF-16 units but must give one question mark, not two.
        QTest::newRow("no place in the page") << QStringLiteral("😀") << QByteArray("?");
    }
    void persianLettersInTheCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ContactsExport::toWindows1256(text), bytes);
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // A plain file takes the name Export, so no folder can be created beneath it, whatever
        // rights the user running the test has.
        QFile blocker(dir.filePath(QStringLiteral("Export")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QScopedPointer<QStandardItemModel> model(persons());
        QString error;
        QVERIFY(!ContactsExport::write(model.data(), dir.filePath(QStringLiteral("Export/Person")), &error));
        QVERIFY(!error.isEmpty());
    }
};

// Q_OBJECT is used in a .cpp file, so the generated moc file has to be included here, after the
// class.
ZZ_REGISTER_TEST(TestContactsExport)
#include "TestContactsExport.moc"
