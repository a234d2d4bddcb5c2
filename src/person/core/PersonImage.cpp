/*
 * Stores person pictures as rows of bytes and reads back the newest one. A picture from a file
 * must contain a JPEG start marker, yet is stored whole with any bytes before it; JpegPart cuts
 * those off when the data is used.
 */
#include "PersonImage.h"

#include <Database.h>
#include <Prompt.h>

#include <QFile>

namespace zz {

qsizetype FindJpegStart(const QByteArray& data)
{
    const qsizetype size = data.size();
    qsizetype pos = 0;
    while (pos + 1 < size) {
        // The cast matters where char is signed: byte 255 would otherwise read as -1 and never
        // match.
        const auto b = static_cast<unsigned char>(data.at(pos++));
        if (b != 255)
            continue;
        const auto next = static_cast<unsigned char>(data.at(pos++));
        if (next == 216)
            return pos - 2;
        // Stepping back lets the bytes 255, 255, 216 give 1: the second 255 is read again as a
        // possible first marker byte.
        if (next == 255)
            --pos; // this 255 may begin the marker
    }
    return -1;
}

QByteArray JpegPart(const QByteArray& data)
{
    const qsizetype start = FindJpegStart(data);
    return start < 0 ? QByteArray() : data.mid(start);
}

qint64 StorePersonImageData(qint64 codePerson, const QByteArray& data)
{
    // RETURNING makes the INSERT yield the new id as a result row; 0 stands for no row.
    QSqlQuery q = Db::exec(
        QStringLiteral("INSERT INTO person_image (code_person, image_person) VALUES (?, ?) RETURNING id"),
        {codePerson, data});
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool StorePersonImage(qint64 codePerson, const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::error(QStringLiteral("The picture file cannot be read:\r\n") + filePath);
        return false;
    }
    const QByteArray data = file.readAll();
    if (FindJpegStart(data) < 0) {
        Prompt::error(QStringLiteral("The file is not a JPEG picture:\r\n") + filePath);
        return false;
    }
    StorePersonImageData(codePerson, data);
    return true;
}

std::optional<QByteArray> CurrentPersonImageData(qint64 codePerson)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT image_person FROM person_image WHERE code_person = ? "
                                          "ORDER BY id DESC LIMIT 1"),
                           {codePerson});
    if (!q.next())
        return std::nullopt;
    // Keeps a row without data apart from no row at all, which gives nullopt.
    if (q.value(0).isNull())
        return QByteArray();
    return q.value(0).toByteArray();
}

} // namespace zz
