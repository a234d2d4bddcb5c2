/*
 * Carries persons between installations in a keyed SQLite file with a single person table.
 * Columns() fixes the fields and their order for both directions: the created table, the SELECT,
 * the array parameters and the value checks all follow it. Export streams the list into a partial
 * file and renames it once complete. Import checks each row, gathers rows into batches and stores
 * each batch with one PostgreSQL statement that also reports the rows it skipped. All batches
 * share one transaction, so a file goes in as a whole or not at all, apart from its duplicates.
 */
#include "PersonExchangeFile.h"

#include "PersonLocks.h"

#include <AppPaths.h>
#include <AppSettings.h>
#include <Clock.h>
#include <Database.h>
#include <NextCode.h>
#include <PersianInput.h>
#include <SessionState.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

// Must stand before the include: sqlite3.h declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <memory>

namespace zz::PersonExchangeFile {

namespace {

// A file of 12000 rows is stored as two batches of 5000 and one of 2000.
constexpr int kBatchRows = 5000;

// One open exchange file; closed when it goes out of scope.
class File
{
public:
    ~File()
    {
        // SQLite usually hands back a handle even when opening fails, so it is closed in that case
        // too.
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    // Opens (creating when asked) and sets the key. Empty text on success.
    QString open(const QString& path, const QString& key, bool create)
    {
        // Import opens read-only, so the received file is not altered and a missing one is not
        // created.
        const int flags = create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            return error();
        const QByteArray k = key.toUtf8();
        // This only sets the key. A wrong one goes unnoticed until the first read of the file.
        if (sqlite3_key(m_db, k.constData(), int(k.size())) != SQLITE_OK)
            return error();
        return {};
    }
    // Runs a statement without results. Empty text on success.
    QString exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return {};
        // The text is copied before SQLite's own message is freed. The message can be null, and
        // then the handle supplies the text.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        return text;
    }
    QString error() const
    {
        // After a failed open, a null handle means SQLite could not allocate one.
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    }
    int errorCode() const { return m_db ? sqlite3_errcode(m_db) : SQLITE_NOMEM; }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Statement
{
public:
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        // When preparing fails the statement stays null, which sqlite3_finalize accepts.
        m_ok = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool ok() const { return m_ok; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

QString columnNames()
{
    // Shared by the export's INSERT, the import's SELECT and the PostgreSQL INSERT, so position i
    // means the same field in all three.
    QStringList names;
    for (const Column& c : Columns())
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

// Quotes one element of a PostgreSQL array literal; a null QString is NULL.
void appendArrayElement(QString& out, const QString& value)
{
    // The literal starts as "{", so a length of 1 means no element yet and no comma is due.
    if (out.size() > 1)
        out += QLatin1Char(',');
    if (value.isNull()) {
        out += QLatin1String("NULL");
        return;
    }
    // Quotes keep commas, braces and the word NULL as plain text; a"b is written as "a\"b".
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
}

// The statement that stores one batch and returns the rows it skipped.
const QString& storeStatement()
{
    static const QString statement = [] {
        const QList<Column>& columns = Columns();
        // Parameters come in this order: the sequence array, one array for each column, then the
        // user code and the time. Batch::store binds them the same way.
        QStringList arrays{QStringLiteral("?::bigint[]")};
        QStringList names{QStringLiteral("seq")};
        QStringList values;
        int nationalId = -1;
        for (int i = 0; i < columns.size(); ++i) {
            arrays << (columns[i].integer ? QStringLiteral("?::integer[]") : QStringLiteral("?::text[]"));
            names << QStringLiteral("c%1").arg(i);
            values << QStringLiteral("m.c%1").arg(i);
            if (qstrcmp(columns[i].name, "national_id") == 0)
                nationalId = i;
        }
        // unnest turns the arrays back into rows, with c0 as the person code. A row is marked dup
        // when its code or its non-blank national id occurs earlier in the batch or already stands
        // in person; earlier batches count as standing there. The rest are inserted and the marked
        // ones returned in file order. The two-value arg calls fill their places in one pass, and
        // each later call takes the lowest numbers left: %1 and %2, then %3, then %4 and %5.
        return QStringLiteral(
                   "WITH src AS (SELECT * FROM unnest(%1) AS s(%2)), "
                   "marked AS (SELECT s.*, ("
                   " row_number() OVER (PARTITION BY s.c0 ORDER BY s.seq) > 1"
                   " OR EXISTS (SELECT 1 FROM person p WHERE p.code_person = s.c0)"
                   " OR (nullif(s.c%3, '') IS NOT NULL AND ("
                   "  row_number() OVER (PARTITION BY nullif(s.c%3, '') ORDER BY s.seq) > 1"
                   "  OR EXISTS (SELECT 1 FROM person p WHERE p.national_id = s.c%3)))) AS dup FROM src s), "
                   "added AS (INSERT INTO person (%4, up_national_id, ins_code_person, ins_time, active) "
                   "SELECT %5, NULL, ?, ?, 1 FROM marked m WHERE NOT m.dup RETURNING 1) "
                   "SELECT m.c0, m.c%3, (SELECT count(*) FROM added) FROM marked m WHERE m.dup ORDER BY "
                   "m.seq")
            .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))
            .arg(nationalId)
            .arg(columnNames(), values.join(QStringLiteral(", ")));
    }();
    return statement;
}

class Batch
{
public:
    Batch() { clear(); }
    void add(qint64 seq, const QStringList& values)
    {
        // Each row adds one element to every array, NULL included. Arrays of unequal length would
        // be padded by unnest and pair values with the wrong rows.
        appendArrayElement(m_seq, QString::number(seq));
        for (int i = 0; i < values.size(); ++i)
            appendArrayElement(m_columns[i], values[i]);
        ++m_rows;
    }
    int rows() const { return m_rows; }
    // Stores the batch; adds the skipped rows to skipped, returns the rows added.
    qint64 store(QStringList* skipped, const QDateTime& now)
    {
        if (m_rows == 0)
            return 0;
        // The closing brace goes on a copy; the members keep the open form until clear.
        QVariantList params{m_seq + QLatin1Char('}')};
        for (const QString& column : m_columns)
            params << column + QLatin1Char('}');
        params << session().UserCode << now;
        QSqlQuery q = Db::exec(storeStatement(), params);
        const qint64 skippedBefore = skipped->size();
        // The result holds only the skipped rows, shown as "code (national id)" or as the bare
        // code.
        while (q.next()) {
            const QString nationalId = q.value(1).toString();
            *skipped << (nationalId.isEmpty()
                             ? q.value(0).toString()
                             : QStringLiteral("%1 (%2)").arg(q.value(0).toString(), nationalId));
        }
        const qint64 refused = skipped->size() - skippedBefore;
        // What was not returned was inserted: 5000 rows with 12 returned make 4988 added.
        const qint64 added = m_rows - refused;
        clear();
        return added;
    }

private:
    void clear()
    {
        // appendArrayElement relies on this opening brace being present.
        m_seq = QStringLiteral("{");
        m_columns = QStringList();
        for (int i = 0; i < Columns().size(); ++i)
            m_columns << QStringLiteral("{");
        m_rows = 0;
    }
    QString m_seq;
    QStringList m_columns;
    int m_rows = 0;
};

bool isNotADatabase(const File& file)
{
    return file.errorCode() == SQLITE_NOTADB;
}

} // namespace

const QList<Column>& Columns()
{
    // code_person must stay first, because the SQL takes c0 as the code and the import tests the
    // first value for it; national_id is found by name. The flag chooses the SQLite type, the
    // array type and the whole-number check. Changing the list changes the file format for sender
    // and receiver alike.
    static const QList<Column> columns{
        {"code_person", true},   {"name_person", false},   {"fname", false},         {"father", false},
        {"mobil", false},        {"tel", false},           {"fax", false},           {"email", false},
        {"web", false},          {"address1", false},      {"postal_code1", false},  {"address2", false},
        {"postal_code2", false}, {"country", false},       {"province", false},      {"city", false},
        {"national_id", false},  {"economical_id", false}, {"sdate", false},         {"edate", false},
        {"birthdate", false},    {"marriagedate", false},  {"description", false},   {"code_sex", true},
        {"code_job", true},      {"code_group", true},     {"code_sub_group", true}, {"code_education", true},
    };
    return columns;
}

QString exportPath()
{
    // The name ends in .mdb, but the content is an SQLite database.
    return AppPaths::inAppFolder(QStringLiteral("Export/Person/QZ.mdb"));
}

QString importPath()
{
    return AppPaths::inAppFolder(QStringLiteral("Import/Person/QZ.mdb"));
}

QString key()
{
    return AppSettings::get(AppSettings::ExchangeFileKey).toString();
}

ExportResult exportList(const PagedStatement& list, const QString& path, const QString& key,
                        const Progress& progress)
{
    ExportResult result;
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        result.error = QStringLiteral("پوشه %1 ساخته نشد.").arg(target.absolutePath());
        return result;
    }
    // The partial file lies in the target's own folder, so the final rename stays on one file
    // system.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".part");
    // A leftover from an interrupted run would already hold a person table and make CREATE TABLE
    // fail.
    QFile::remove(partial);
    // Every failure below leaves through here, which removes the partial file and leaves ok false.
    const auto fail = [&](const QString& why) {
        QFile::remove(partial);
        result.error = why;
        return result;
    };
    try {
        // The total serves only the progress display; the rows come from a separate query.
        const qint64 total = Db::scalar(list.countSql(), list.params).toLongLong();
        QString error;
        {
            // The inner block ends before the rename, so the statement is finalized and the file
            // closed by then.
            File file;
            if (!(error = file.open(partial, key, true)).isEmpty())
                return fail(error);
            QStringList definitions;
            QStringList marks;
            for (const Column& c : Columns()) {
                definitions << QLatin1String(c.name) +
                                   (c.integer ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
                marks << QStringLiteral("?");
            }
            const QByteArray create = QStringLiteral("CREATE TABLE person (%1)")
                                          .arg(definitions.join(QStringLiteral(", ")))
                                          .toUtf8();
            // The file is new and takes its name only when complete: it needs
            // no rollback journal of its own.
            for (const char* sql : {create.constData(), "PRAGMA journal_mode = OFF", "BEGIN"})
                if (!(error = file.exec(sql)).isEmpty())
                    return fail(error);
            // Prepared after CREATE TABLE has run, since SQLite checks the table and columns while
            // preparing.
            Statement insert(file.handle(), QStringLiteral("INSERT INTO person (%1) VALUES (%2)")
                                                .arg(columnNames(), marks.join(QStringLiteral(", "))));
            if (!insert.ok())
                return fail(file.error());

            // Read forward only: the rows stream through, the list is not kept.
            QSqlQuery rows(Db::adoc());
            rows.setForwardOnly(true);
            const QString sql = list.orderedSql();
            if (!rows.prepare(sql))
                throw Db::errorOf(rows, sql);
            for (const QVariant& value : list.params)
                rows.addBindValue(value);
            if (!rows.exec())
                throw Db::errorOf(rows, sql);
            // Positions are looked up once. A column the list does not have gives -1 and is stored
            // as NULL.
            QList<int> fields;
            const QSqlRecord record = rows.record();
            for (const Column& c : Columns())
                fields << record.indexOf(QLatin1String(c.name));
            while (rows.next()) {
                sqlite3_stmt* s = insert.get();
                // A statement must be reset before it can be bound again. Every parameter is then
                // bound anew, so nothing of the previous row remains.
                sqlite3_reset(s);
                for (int i = 0; i < fields.size(); ++i) {
                    const QVariant value = fields[i] < 0 ? QVariant() : rows.value(fields[i]);
                    if (value.isNull()) {
                        sqlite3_bind_null(s, i + 1);
                    } else if (Columns()[i].integer) {
                        sqlite3_bind_int64(s, i + 1, value.toLongLong());
                    } else {
                        const QByteArray text = value.toString().trimmed().toUtf8();
                        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the local array is gone
                        // before the step runs. Parameters count from 1, fields from 0.
                        sqlite3_bind_text(s, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    }
                }
                if (sqlite3_step(s) != SQLITE_DONE)
                    return fail(file.error());
                ++result.rows;
                // The callback is asked after every 2000 rows; false stops the export and discards
                // the partial file.
                if (progress && result.rows % 2000 == 0 && !progress(result.rows, total)) {
                    result.cancelled = true;
                    return fail(QStringLiteral("خروجی متوقف شد."));
                }
            }
            if (!(error = file.exec("COMMIT")).isEmpty())
                return fail(error);
        }
        // QFile::rename does not overwrite, so the old file has to go first. It is removed only
        // now that the new one is complete.
        if (QFile::exists(path) && !QFile::remove(path))
            return fail(QStringLiteral("فایل قبلی %1 جایگزین نشد.").arg(path));
        if (!QFile::rename(partial, path))
            return fail(QStringLiteral("فایل %1 نوشته نشد.").arg(path));
        // Reports the real count as the total, so the display ends full even if the list changed
        // after it was counted.
        if (progress)
            progress(result.rows, result.rows);
        result.ok = true;
    } catch (const DbError& e) {
        // By now unwinding has closed the exchange file, and fail can remove it.
        return fail(e.text());
    }
    return result;
}

ImportResult importFile(const QString& path, const QString& key, const Progress& progress)
{
    ImportResult result;
    File file;
    QString error = file.open(path, key, false);
    qint64 total = 0;
    if (error.isEmpty()) {
        // A wrong key shows first here: the file reads as no database at all.
        Statement count(file.handle(), QStringLiteral("SELECT count(*) FROM person"));
        if (!count.ok()) {
            // The code is read right after the failed prepare, before another call on the handle
            // can replace it.
            result.wrongKey = isNotADatabase(file);
            error = file.error();
        } else if (sqlite3_step(count.get()) == SQLITE_ROW) {
            total = sqlite3_column_int64(count.get(), 0);
        }
    }
    if (!error.isEmpty()) {
        const QString wrongKey =
            QStringLiteral(
                "فایل تبادل اشخاص با کلید تنظیم‌شده باز نمی‌شود: ") +
            QStringLiteral("یا کلید (تنظیم %1) با کلید فرستنده یکی نیست، ") +
            QStringLiteral("یا این فایل، فایل تبادل اشخاص نیست.\n%2");
        result.error = result.wrongKey ? wrongKey.arg(AppSettings::name(AppSettings::ExchangeFileKey), path)
                                       : QStringLiteral("فایل %1 خوانده نشد: %2").arg(path, error);
        return result;
    }
    // rowid follows the order in which the export wrote the rows, so row numbers in messages, and
    // which of two duplicates wins, follow the file.
    Statement rows(file.handle(), QStringLiteral("SELECT %1 FROM person ORDER BY rowid").arg(columnNames()));
    if (!rows.ok()) {
        result.error =
            QStringLiteral("جدول person فایل %1 ستون‌های تبادل را ندارد: %2")
                .arg(path, file.error());
        return result;
    }
    const QList<Column>& columns = Columns();
    try {
        // Taken once, so all persons of one import carry the same insert time.
        const QDateTime now = Clock::now();
        // The longest text each column holds, to name a row that does not fit.
        QHash<QString, int> maxLength;
        QSqlQuery lengths = Db::exec(QStringLiteral("SELECT column_name, character_maximum_length "
                                                    "FROM information_schema.columns WHERE table_schema = "
                                                    "current_schema() AND table_name = 'person' "
                                                    "AND character_maximum_length IS NOT NULL"));
        while (lengths.next())
            maxLength.insert(lengths.value(0).toString(), lengths.value(1).toInt());
        // The returns below leave without a commit, and their messages that nothing was stored
        // depend on that.
        Transaction tx;
        // The lock order of every writer of persons: national ids, then numbers.
        PersonLocks::LockNationalIds();
        // No result of this call is used; it is made for its lock.
        NextCode::take(Keys::Person);
        Batch batch;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
            ++result.read;
            QStringList values;
            for (int i = 0; i < columns.size(); ++i) {
                sqlite3_stmt* s = rows.get();
                // The type is read before the text, because fetching text may convert the value.
                const int type = sqlite3_column_type(s, i);
                if (type == SQLITE_NULL) {
                    // A null QString becomes NULL in the array literal.
                    values << QString();
                    continue;
                }
                QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                                 sqlite3_column_bytes(s, i))
                                   .trimmed();
                // Runs before the number and length checks, so they judge the text that will be
                // stored.
                text = PersianInput::forColumn(QString::fromLatin1(columns[i].name), text);
                if (columns[i].integer) {
                    bool ok = false;
                    const qint64 number = text.toLongLong(&ok);
                    // The arrays are integer[], so 2147483648 is refused here with its row and
                    // column. An empty text in an integer column is refused as well.
                    if (!ok || number < std::numeric_limits<qint32>::min() ||
                        number > std::numeric_limits<qint32>::max()) {
                        result.error =
                            QStringLiteral("ردیف %1 فایل، ستون %2: «%3» عدد صحیح نیست. چیزی ذخیره نشد.")
                                .arg(result.read)
                                .arg(QLatin1String(columns[i].name), text.left(40));
                        return result;
                    }
                    // Writes the number in plain form: "007" becomes "7".
                    text = QString::number(number);
                } else if (text.isEmpty()) {
                    text = QString(); // stored as NULL, as an empty box is
                } else if (const int longest = maxLength.value(QLatin1String(columns[i].name), 0);
                           longest > 0 && text.size() > longest) {
                    result.error =
                        QStringLiteral("ردیف %1 فایل، ستون %2: متن بیش از %3 نویسه است. چیزی ذخیره نشد.")
                            .arg(result.read)
                            .arg(QLatin1String(columns[i].name))
                            .arg(longest);
                    return result;
                }
                values << text;
            }
            // The first value is code_person. Only a NULL in the file reaches this, since an empty
            // text has failed the number check.
            if (values.first().isNull()) {
                result.error = QStringLiteral("ردیف %1 فایل کد شخص ندارد. چیزی ذخیره نشد.").arg(result.read);
                return result;
            }
            batch.add(result.read, values);
            if (batch.rows() == kBatchRows) {
                // The callback's answer is ignored here, so unlike the export an import cannot be
                // stopped by it.
                result.added += batch.store(&result.duplicates, now);
                if (progress)
                    progress(result.read, total);
            }
        }
        // The loop ends on anything but a row, and only SQLITE_DONE means the end of the file.
        // After a read error the batches already sent stay uncommitted.
        if (step != SQLITE_DONE) {
            result.error = QStringLiteral("فایل %1 خوانده نشد: %2").arg(path, file.error());
            return result;
        }
        // Stores the remainder. With exactly 10000 rows the batch is empty and store returns 0.
        result.added += batch.store(&result.duplicates, now);
        tx.commit();
        result.ok = true;
        if (progress)
            progress(result.read, result.read);
    } catch (const DbError& e) {
        // Earlier batches may already have been counted, but none of them was committed; read
        // still tells how far the file got.
        result.added = 0;
        result.duplicates.clear();
        result.error = QStringLiteral("ورود اشخاص انجام نشد و چیزی ذخیره نشد: ") + e.text();
    }
    return result;
}

QString importMessage(const ImportResult& result)
{
    const QString counts = QStringLiteral("تعداد ردیف‌های فایل: %1\n") +
                           QStringLiteral("تعداد اشخاص اضافه‌شده: %2\n") +
                           QStringLiteral("تعداد تکراری: %3");
    QString text = counts.arg(result.read).arg(result.added).arg(result.duplicates.size());
    // The list is appended rather than passed through arg, so a "%1" inside it would stay as it
    // is.
    if (!result.duplicates.isEmpty())
        text += QStringLiteral("\nتکراری‌ها (کد شخص و کد ملی):\n") +
                result.duplicates.join(QLatin1Char('\n'));
    return text;
}

} // namespace zz::PersonExchangeFile
