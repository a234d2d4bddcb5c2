#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTest>

namespace zz::test {

// The text of a PDF file (or of a page range of it) as pdftotext extracts it,
// NFKC-normalised: Persian letters come out of a PDF in their presentation
// forms, which NFKC folds back to the letters typed.
inline QString pdfText(const QString& path, int firstPage = 0, int lastPage = 0)
{
    QStringList args;
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext marks the direction of runs with bidi controls; they are not text.
    text.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

// The text without any blank, for checks of runs that mix Persian and digits.
inline QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// With ZZ_SHOTS naming a folder (a run on a real display), the whole screen
// is captured there under the given name; otherwise nothing happens.
inline void screenShot(const QString& name)
{
    const QString folder = qEnvironmentVariable("ZZ_SHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(500);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), folder + QLatin1Char('/') + name});
}

inline int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace zz::test
