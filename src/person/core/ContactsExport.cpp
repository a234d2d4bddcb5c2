/*
 * Builds address cards from the rows of a person model and saves the same text twice, in two
 * encodings. write first collects the card lines, then joins them with line ends, and encodes the
 * joined text once for each file. Columns are found by their header text, so the model may hold
 * them in any order.
 */
#include "ContactsExport.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QSaveFile>
#include <iconv.h>

namespace zz::ContactsExport {

namespace {

int columnOf(QAbstractItemModel* model, const char* field)
{
    // The header text has to be the field name, in upper or lower case; a translated header would
    // not be found.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal)
                .toString()
                .compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString text(QAbstractItemModel* model, int row, int column)
{
    // A missing column reads as empty text, so a model without mobil yields no cards.
    return column < 0 ? QString() : model->index(row, column).data().toString().trimmed();
}

// A text value of vCard 3.0 (RFC 2426, 5): "\\", ",", ";" and line breaks are
// escaped, so that a name part holding them stays one part of one card.
QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) ||
                   c == QChar(0x2029)) {
            // CR LF is one break: the pair becomes a single escaped line break, not two.
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

bool saveFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // leaves the earlier file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QStringList cardLines(QAbstractItemModel* persons)
{
    // A model that loads on demand counts only its loaded rows, so everything is fetched before
    // rowCount is used.
    while (persons->canFetchMore(QModelIndex()))
        persons->fetchMore(QModelIndex());
    const int fname = columnOf(persons, "fname");
    const int lname = columnOf(persons, "lname");
    const int name = columnOf(persons, "name_person");
    const int mobile = columnOf(persons, "mobil");
    QStringList lines;
    for (int row = 0; row < persons->rowCount(); ++row) {
        const QString number = text(persons, row, mobile);
        if (number.size() <= 10)
            continue;
        // N leaves the family part empty and puts fname in the given part and lname in the
        // additional part. Each card must stay at six lines, because write divides by that number.
        lines << QStringLiteral("BEGIN:VCARD") << QStringLiteral("VERSION:3.0")
              << QStringLiteral("N:;") + escaped(text(persons, row, fname)) + QLatin1Char(';') +
                     escaped(text(persons, row, lname)) + QStringLiteral(";;")
              << QStringLiteral("FN:") + escaped(text(persons, row, name))
              << QStringLiteral("item1.TEL;type=pref:") + escaped(number) << QStringLiteral("END:VCARD");
    }
    return lines;
}

QByteArray toWindows1256(const QString& text)
{
    iconv_t cd = iconv_open("WINDOWS-1256", "UTF-32LE");
    // Without a converter the text falls back to Latin-1, which has no Persian letters.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text.toLatin1();
    QByteArray result;
    result.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c == 0x06CC) // Persian yeh: the code page has the Arabic one
            c = 0x064A;
        // Converting one character at a time limits a failure to a single "?".
        char32_t in[1] = {c};
        char out[8];
        char* inPtr = reinterpret_cast<char*>(in);
        size_t inLeft = sizeof(in);
        char* outPtr = out;
        size_t outLeft = sizeof(out);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            // Returns the converter to its initial state before the next character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            result.append('?');
            continue;
        }
        // outLeft counts down from 8, so 7 left means one byte was written.
        result.append(out, int(sizeof(out) - outLeft));
    }
    iconv_close(cd);
    return result;
}

bool write(QAbstractItemModel* persons, const QString& folder, QString* error, int* cards)
{
    const QStringList lines = cardLines(persons);
    // Twelve lines are two cards. The count is set before any file is tried, so it does not show
    // that saving worked.
    if (cards)
        *cards = int(lines.size() / 6);
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create ") + folder;
        return false;
    }
    QString body;
    for (const QString& line : lines)
        body += line + QStringLiteral("\r\n");
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + body.toUtf8();
    // The second file is tried only after the first was saved; if the second fails, the first is
    // already replaced.
    return saveFile(QDir(folder).filePath(kUtf8FileName), utf8, error) &&
           saveFile(QDir(folder).filePath(kAnsiFileName), toWindows1256(body), error);
}

} // namespace zz::ContactsExport
