#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zz {

// Person pictures: rows of person_image (JPEG data, possibly preceded by
// other bytes); a person's current picture is the row with the highest id.

// The position of the JPEG start marker (bytes 255, 216) in data, or -1.
qsizetype FindJpegStart(const QByteArray& data);

// Adds a picture row for the person with the whole content of the file.
// Earlier pictures stay. A file that cannot be read or holds no JPEG start
// marker is refused with a message; false then, and nothing is stored.
bool StorePersonImage(qint64 codePerson, const QString& filePath);

// The same with the bytes at hand; returns the new row's id.
qint64 StorePersonImageData(qint64 codePerson, const QByteArray& data);

// The person's current picture data: nullopt without a row; a null
// QByteArray when the row's data is null.
std::optional<QByteArray> CurrentPersonImageData(qint64 codePerson);

// The JPEG part of picture data (from the start marker on); empty when there
// is no marker.
QByteArray JpegPart(const QByteArray& data);

} // namespace zz
