#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace zz {

// The contacts files of the person list: vCard 3.0 cards of every listed
// person whose mobile number (trimmed) is longer than 10 characters, saved as
// UTF-8 with a byte-order mark and in the Windows Persian code page (1256),
// the "ANSI" file that older phones read.
namespace ContactsExport {

inline const QString kUtf8FileName = QStringLiteral("_Contacts_VCF_UTF8.vcf");
inline const QString kAnsiFileName = QStringLiteral("_Contacts_VCF_ANSI.vcf");

// The card lines of the rows of a person data set (fields fname, lname,
// name_person, mobil), without line ends.
QStringList cardLines(QAbstractItemModel* persons);

// The text in code page 1256; characters it has no place for become "?", and
// the Persian yeh is written as the Arabic yeh, as that code page expects.
QByteArray toWindows1256(const QString& text);

// Writes both files into folder (created when missing), replacing earlier
// ones; lines end with CR LF. Returns false with error set when a file cannot
// be written. cards receives the number of cards written.
bool write(QAbstractItemModel* persons, const QString& folder, QString* error, int* cards = nullptr);

} // namespace ContactsExport

} // namespace zz
