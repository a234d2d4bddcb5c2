#pragma once

#include <PagedQueryModel.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace zz {

// The person exchange file: an SQLite database encrypted with SQLCipher,
// holding one table `person` with the exchange columns in their fixed order.
// Offices of the program pass persons to each other with it. The key is the
// ExchangeFileKey setting.
namespace PersonExchangeFile {

struct Column
{
    const char* name;
    bool integer; // otherwise a text, trimmed of blanks at both ends
};
// code_person, name_person, fname, father, ... code_sub_group, code_education.
const QList<Column>& Columns();

// AppFolder + "Export/Person/QZ.mdb" and AppFolder + "Import/Person/QZ.mdb".
QString exportPath();
QString importPath();

// The ExchangeFileKey setting.
QString key();

// Called every few thousand rows with the rows done and the whole; false
// stops an export (an import cannot be stopped: see importFile).
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct ExportResult
{
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0;
    QString error;
};

// Writes every person of the list (its whole condition, in its order) into a
// new file beside path, which replaces path only when it is complete: an
// older file stays whole until then.
ExportResult exportList(const PagedStatement& list, const QString& path, const QString& key,
                        const Progress& progress = {});

struct ImportResult
{
    bool ok = false;
    bool wrongKey = false; // the file does not open with the key (or is no exchange file)
    qint64 read = 0;
    qint64 added = 0;
    // The rows not stored: "code_person (national_id)" of each, in file order.
    QStringList duplicates;
    QString error;
};

// Adds the persons of the file, in one transaction: each keeps its
// code_person; a code already in the register or earlier in the file, or a
// national id likewise, is skipped and listed. Texts come in the program's
// Persian form (PersianInput); up_national_id is set empty (NULL), so that no
// household is assumed; the person is active, added by the user now. A bad
// value (a code that is not a whole number, a text longer than its column)
// stops the import and nothing is stored. The progress callback is called
// inside the transaction: it must not run an event loop.
ImportResult importFile(const QString& path, const QString& key, const Progress& progress = {});

// The closing message of an import: counts, then the skipped rows.
QString importMessage(const ImportResult& result);

} // namespace PersonExchangeFile

} // namespace zz
