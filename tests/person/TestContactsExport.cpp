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
        auto* model = new QStandardItemModel(0, 4);
        model->setHorizontalHeaderLabels({QStringLiteral("name_person"), QStringLiteral("fname"),
                                          QStringLiteral("lname"), QStringLiteral("mobil")});
        auto add = [model](const QString& name, const QString& first, const QString& last,
                           const QString& mobile) {
            model->appendRow({new QStandardItem(name), new QStandardItem(first), new QStandardItem(last),
                              new QStandardItem(mobile)});
        };
        add(QStringLiteral(" زهرا کریمی "), QStringLiteral("زهرا"), QStringLiteral("کریمی"),
            QStringLiteral(" 09121234567 "));
        add(QStringLiteral("رضا احمدی"), QStringLiteral("رضا"), QStringLiteral("احمدی"),
            QStringLiteral("0912123456")); // ten characters: left out
        add(QStringLiteral("پرویز گلچین"), QStringLiteral("پرویز"), QStringLiteral("گلچین"),
            QStringLiteral(""));
        return model;
    }

private slots:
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
        QFile blocker(dir.filePath(QStringLiteral("Export")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QScopedPointer<QStandardItemModel> model(persons());
        QString error;
        QVERIFY(!ContactsExport::write(model.data(), dir.filePath(QStringLiteral("Export/Person")), &error));
        QVERIFY(!error.isEmpty());
    }
};

ZZ_REGISTER_TEST(TestContactsExport)
#include "TestContactsExport.moc"
