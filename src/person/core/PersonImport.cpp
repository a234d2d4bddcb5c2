/*
 * Adds persons from a spreadsheet to the register in two passes: the first reads and checks the
 * whole sheet without storing, the second reads it again on a worker thread while the caller's
 * thread stores it batch by batch. Both passes share one row check, which turns cells into the
 * values stored. Batches cross between the threads through a short queue, and each is inserted by
 * a single statement that also returns the national ids it refused. The activation and
 * deactivation lists take a simpler path: one thread, one transaction, column A only.
 */
#include "PersonImport.h"

#include "PersonLocks.h"

#include <Clock.h>
#include <Database.h>
#include <NextCode.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <SessionState.h>
#include <XlsxReader.h>

#include <QDateTime>
#include <QSqlQuery>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace zz::PersonImport {

namespace {

constexpr int kColumnCount = 18;
constexpr int kNationalIdColumn = 3;
constexpr int kHeadNationalIdColumn = 4;
constexpr int kNationalIdDigits = 10;
constexpr int kNamePersonLength = 100;
// How often (in rows read) the progress function hears while a list is read.
constexpr int kProgressEveryRows = 500;

// Quotes one element of a PostgreSQL array literal; a null QString is NULL.
void appendArrayElement(QString& out, const QString& value)
{
    // The text starts as "{", so a size above 1 means an element is already there and a comma is
    // due.
    if (out.size() > 1)
        out += QLatin1Char(',');
    // Null and empty differ: null becomes the bare word NULL, empty becomes "". A cell that holds
    // the text NULL is quoted below and so stays text.
    if (value.isNull()) {
        out += QLatin1String("NULL");
        return;
    }
    out += QLatin1Char('"');
    // The quotes already protect commas, braces and spaces; just the quote and the backslash need
    // escaping, so a"b becomes "a\"b". Other values are appended whole.
    if (!value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\\'))) {
        out += value;
    } else {
        for (const QChar c : value) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    out += QLatin1Char('"');
}

// One column of a batch as the text of an array literal, which is bound as a
// single value and unnested on the server.
class ArrayText
{
public:
    ArrayText() : m_text(QStringLiteral("{")) {}
    void append(const QString& value) { appendArrayElement(m_text, value); }
    QString finish() const { return m_text + QLatin1Char('}'); }
    void clear() { m_text = QStringLiteral("{"); }

private:
    QString m_text;
};

// Cells holding only spaces count as empty. Both passes and the list import use this test, so they
// agree on which row is the header.
bool rowIsBlank(const XlsxRow& row)
{
    for (const QString& cell : row.cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A whole number that fits a database integer.
bool isCode(const QString& text)
{
    // The text is parsed as 64 bits and then held to the 32-bit range: 3000000000 parses but is
    // refused here, before the ::integer cast on the server could fail on it.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

// Keeps a long cell from swelling the fault message: 40 characters, then dots.
QString shown(const QString& text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// The batch being gathered: one array text per column, plus row order.
class Batch
{
public:
    // values must hold one entry per column, as checkRow leaves it. All the arrays then have the
    // same length, and unnest puts the entries of one row back together.
    void add(qint64 seq, const QStringList& values)
    {
        m_seq.append(QString::number(seq));
        for (int c = 0; c < kColumnCount; ++c)
            m_columns[size_t(c)].append(values.at(c));
        ++m_rows;
    }
    int rows() const { return m_rows; }
    void clear()
    {
        m_seq.clear();
        for (auto& column : m_columns)
            column.clear();
        m_rows = 0;
    }

    // Stores the batch; returns the refused ids in sheet order.
    QStringList store()
    {
        // Built once, on the first call; the text depends only on Columns(), not on the batch.
        static const QString statement = [] {
            QStringList arrays{QStringLiteral("?::bigint[]")};
            QStringList names{QStringLiteral("seq")};
            QStringList targets;
            QStringList values;
            for (int c = 0; c < kColumnCount; ++c) {
                const Column& column = Columns().at(c);
                arrays << QStringLiteral("?::text[]");
                names << QStringLiteral("c%1").arg(c);
                targets << QLatin1String(column.field);
                // Values travel as text, and code columns are cast on the server. A NULL element
                // passes the cast, an empty string would not.
                values << (column.kind == Column::Code ? QStringLiteral("m.c%1::integer").arg(c)
                                                       : QStringLiteral("m.c%1").arg(c));
            }
            // marked flags a row as dup when its national id stands earlier in the batch (the
            // lowest seq wins) or is already in person. The WHERE applies before row_number()
            // counts, so refused rows leave no gap: with first code 101 and the second of three
            // rows refused, the others get 101 and 102. PostgreSQL runs the INSERT in added
            // although the final SELECT doesn't read it, and all parts see the table as it was
            // before, so new rows don't count as their own duplicates.
            return QStringLiteral(
                       "WITH src AS (SELECT * FROM unnest(%1) AS s(%2)), "
                       "marked AS (SELECT s.*, (row_number() OVER (PARTITION BY s.c%3 ORDER BY s.seq) > 1 "
                       "OR EXISTS (SELECT 1 FROM person p WHERE p.national_id = s.c%3)) AS dup FROM src s), "
                       "added AS (INSERT INTO person (code_person, name_person, %4, ins_code_person, active, "
                       "ins_time) SELECT ? - 1 + row_number() OVER (ORDER BY m.seq), "
                       "left(m.c0 || ' ' || m.c1, %5), %6, ?, 1, ? FROM marked m WHERE NOT m.dup "
                       "RETURNING 1) "
                       "SELECT m.c%3 FROM marked m WHERE m.dup ORDER BY m.seq")
                .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))
                .arg(kNationalIdColumn)
                .arg(targets.join(QStringLiteral(", ")))
                .arg(kNamePersonLength)
                .arg(values.join(QStringLiteral(", ")));
        }();

        QStringList refused;
        // An empty batch takes no lock and no code.
        if (m_rows == 0)
            return refused;
        Transaction tx;
        // The lock order of every writer of persons: national ids, then numbers.
        PersonLocks::LockNationalIds();
        const qint64 firstCode = NextCode::take(Keys::Person);
        // The order must follow the placeholders in the statement: seq, the columns, then first
        // code, user and time, which makes the four beyond kColumnCount.
        QVariantList params;
        params.reserve(kColumnCount + 4);
        params << m_seq.finish();
        for (const ArrayText& column : m_columns)
            params << column.finish();
        params << firstCode << session().UserCode << Clock::now();
        QSqlQuery query = Db::exec(statement, params);
        while (query.next())
            refused << query.value(0).toString();
        tx.commit();
        // Emptied only after the commit; when a statement throws, the batch keeps its rows.
        clear();
        return refused;
    }

private:
    ArrayText m_seq;
    std::array<ArrayText, kColumnCount> m_columns;
    int m_rows = 0;
};

} // namespace

// The order is the sheet layout, so kNationalIdColumn, kHeadNationalIdColumn, kColumnCount and the
// titles in columnOrderHelp() must change along with it. The field names go into the INSERT as
// they stand.
const QList<Column>& Columns()
{
    static const QList<Column> columns{
        {"fname", Column::Text, 50},          {"lname", Column::Text, 50},
        {"father", Column::Text, 50},         {"national_id", Column::Text, 15},
        {"up_national_id", Column::Text, 12}, {"code_relation", Column::Code, 0},
        {"code_sex", Column::Code, 0},        {"birthdate", Column::Date, 10},
        {"mobil", Column::Text, 50},          {"code_location", Column::Code, 0},
        {"Code_Company", Column::Code, 0},    {"Code_Work_Status", Column::Code, 0},
        {"acc_num", Column::Text, 20},        {"ins_num", Column::Text, 20},
        {"sdate", Column::Date, 10},          {"edate", Column::Date, 10},
        {"Code_CreateType", Column::Code, 0}, {"country", Column::Text, 50},
    };
    return columns;
}

QString columnOrderHelp()
{
    return QStringLiteral("نام\tنام خانوادگی\tنام پدر\tکد ملی\tکد ملی سرپرست\tنسبت\tکد جنسیت\tتاریخ تولد\t"
                          "موبایل\tکد محل خدمت\tکد شرکت\t کد وضعیت استخدامی\tشماره حساب\tشماره بیمه\t"
                          "تاریخ شروع\tتاریخ پایان\tکد علت\tکد حقوقی");
}

// Cuts the title out of the help text, so the tab-separated titles must stay in the order of
// Columns(). Trimming drops stray spaces around a title.
QString columnTitle(int column)
{
    const QStringList titles = columnOrderHelp().split(QLatin1Char('\t'));
    return column >= 0 && column < titles.size() ? titles.at(column).trimmed() : QString();
}

QString columnLetter(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1. Column 27 gives n = 28: 27 % 26 =
    // 1 is B, then n = 27 / 26 = 1 gives A, so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString countMessage(qint64 requested, qint64 added, qint64 duplicates, qint64 padded)
{
    QString text = QStringLiteral("تعداد کل رکوردهای مورد تقاضا جهت ورود اطلاعات :           ") +
                   QString::number(requested) + QStringLiteral("\r\n") +
                   QStringLiteral("تعداد رکورد وارد شده برابر است با :           ") + QString::number(added) +
                   QStringLiteral("\r\n") + QStringLiteral("تعداد رکورد تکراری برابر است با :             ") +
                   QString::number(duplicates);
    if (padded > 0)
        text += QStringLiteral("\r\n") +
                QStringLiteral("تعداد کد ملی که صفرهای ابتدای آن در خانه عددی افتاده بود و برگردانده شد : ") +
                QString::number(padded);
    return text;
}

QString faultListText(const QString& sheetName, const QList<PersonImportFault>& faults, qint64 faultCount)
{
    QString text = QStringLiteral("برگه «%1»: %2 خانه نادرست است و هیچ ردیفی ذخیره نشد. "
                                  "این خانه ها را درست کنید و دوباره وارد نمایید:")
                       .arg(sheetName)
                       .arg(faultCount);
    // Letter, title and reason go into one arg() call, so a "%1" typed in a cell and quoted in the
    // reason is not taken for a placeholder.
    for (const PersonImportFault& f : faults)
        text += QStringLiteral("\n") + QStringLiteral("سطر %1، ستون %2 (%3): %4")
                                           .arg(f.sheetRow)
                                           .arg(columnLetter(f.column), columnTitle(f.column), f.reason);
    // faults may be cut short while faultCount is the full number: 130 bad cells with 100 listed
    // add a line for the other 30.
    if (faultCount > faults.size())
        text += QStringLiteral("\n") +
                QStringLiteral("... و %1 خانه نادرست دیگر").arg(faultCount - faults.size());
    return text;
}

QString duplicatesText(const QStringList& ids)
{
    QString text;
    for (const QString& id : ids)
        text += QStringLiteral("##") + id;
    return text;
}

namespace {

// A national id typed into a number cell: the spreadsheet program dropped its
// leading zeros ("0012345678" became 12345678), so it is padded back.
bool lostLeadingZeros(const XlsxRow& row, int column, const QString& text)
{
    // A text cell holds what was typed, so a short id there is left alone.
    if (!row.isNumber(column))
        return false;
    // An empty cell stays empty instead of becoming ten zeros.
    if (text.isEmpty() || text.size() >= kNationalIdDigits)
        return false;
    // Only plain ASCII digits qualify; a number shown as "1.5" or with an exponent is not an id
    // that lost zeros. Callers therefore normalise Persian digits first.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Checks a row's cells and turns them into the values stored (in the normal
// form of PersianInput). Every cell that cannot be stored is added to faults
// (with the reason in Persian); padded counts the national ids given back
// their leading zeros. True when the row is good.
bool checkRow(const XlsxRow& row, QStringList& values, QList<PersonImportFault>* faults, qint64& padded)
{
    // Every column adds exactly one entry to values, good or bad, so that the index in values
    // stays the column number.
    values.clear();
    bool good = true;
    for (int c = 0; c < kColumnCount; ++c) {
        const Column& column = Columns().at(c);
        // The raw text is kept for the messages, so the user sees the cell as it stands in the
        // sheet.
        const QString raw = row.cell(c);
        // Code columns are numbers too: their digits become ASCII.
        QString cell = column.kind == Column::Code
                           ? PersianInput::digits(raw)
                           : PersianInput::forColumn(QString::fromLatin1(column.field), raw);
        const bool idColumn = c == kNationalIdColumn || c == kHeadNationalIdColumn;
        // The head's id is padded as well, since households are found by comparing it with listed
        // national ids. One row can thus add 2 to padded. Padding comes before the length check.
        if (idColumn && lostLeadingZeros(row, c, cell)) {
            cell = cell.rightJustified(kNationalIdDigits, QLatin1Char('0'));
            ++padded;
        }
        QString fault;
        if (column.kind == Column::Code) {
            // An empty code is stored as NULL. Others are written back from the parsed number, so
            // "007" becomes "7".
            const QString code = cell.trimmed();
            if (code.isEmpty())
                values << QString(); // NULL
            else if (!isCode(code))
                fault = QStringLiteral("«%1» عدد صحیح نیست").arg(shown(raw));
            else
                values << QString::number(code.toLongLong());
        } else if (column.kind == Column::Date) {
            // Unlike a code, an empty date is stored as an empty string, not as NULL.
            if (cell.isEmpty())
                values << QStringLiteral("");
            else if (!isValidPersianDate(cell))
                fault = QStringLiteral("«%1» تاریخی به شکل YYYY/MM/DD نیست (تاریخ را به صورت متن بنویسید، "
                                       "نه به صورت تاریخ برنامه صفحه گسترده)")
                            .arg(shown(raw));
            else
                values << cell;
        } else if (cell.size() > column.maxLength) {
            // The length is measured after normalising and padding, in UTF-16 units.
            fault = QStringLiteral("«%1» از %2 نویسه ای که ستون نگه می دارد بلندتر است")
                        .arg(shown(raw))
                        .arg(column.maxLength);
        } else {
            // A null QString would reach the database as NULL; text columns get an empty string
            // instead.
            values << (cell.isNull() ? QStringLiteral("") : cell);
        }
        // The placeholder keeps the columns aligned, and the loop goes on so that one pass reports
        // every bad cell of the row.
        if (!fault.isEmpty()) {
            good = false;
            values << QString();
            if (faults)
                faults->append({row.number, c, fault});
        }
    }
    return good;
}

// A batch read and checked, waiting to be stored.
struct Chunk
{
    Batch batch;
    // First and last sheet row of the batch, for the message when the database refuses it. Blank
    // rows in between are not in the batch.
    qint64 firstRow = 0;
    qint64 lastRow = 0;
};

// The sheet is read and checked on a thread of its own while the batch
// before is stored, so that the client's work overlaps the server's. Only
// this side touches the reader; only the caller's side touches the database.
class SheetPipeline
{
public:
    SheetPipeline(XlsxReader& reader, int batchRows) : m_reader(reader), m_batchRows(batchRows) {}

    // Starts the thread after construction, because the mutex, the condition and the queue are
    // declared after m_thread and must exist before read() uses them. Call it once.
    void run()
    {
        m_thread = std::thread([this] { read(); });
    }

    // Waits up to the given time for the next chunk; false when there is none
    // yet (finished() tells whether one can still come).
    bool next(Chunk& chunk, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        // The wait ends early when a chunk arrives or the reader is done, so the last batch costs
        // no full timeout.
        m_changed.wait_for(lock, wait, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty())
            return false;
        chunk = std::move(m_ready.front());
        m_ready.pop_front();
        // Wakes the reader, which may be waiting in handOver() for room in the queue.
        m_changed.notify_all();
        return true;
    }

    bool finished()
    {
        std::lock_guard lock(m_mutex);
        // Both are needed: the reader can be done while chunks still wait to be stored.
        return m_done && m_ready.empty();
    }

    // Stops reading (nothing more is handed over) and waits for the thread.
    void stop()
    {
        {
            // Set under the mutex, so that the reader cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        // Makes a second stop() harmless, such as the destructor's after transfer() has already
        // stopped the pipeline.
        if (m_thread.joinable())
            m_thread.join();
    }

    // Destroying a std::thread that is still joinable ends the program, so the join must also
    // happen when an exception leaves transfer().
    ~SheetPipeline() { stop(); }

    // Valid once the thread has ended.
    qint64 requested = 0;
    // The reader writes these results without the mutex; the join in stop() is what makes them
    // readable on the caller's side.
    QString fault;
    qint64 faultRow = 0;
    int faultColumn = -1;
    QString readerError;

private:
    // Hands a chunk over, waiting while two are already waiting; false once stopped.
    bool handOver(Chunk& chunk)
    {
        std::unique_lock lock(m_mutex);
        // The limit bounds memory: at most two batches wait while one is being filled and one
        // stored.
        m_changed.wait(lock, [this] { return m_ready.size() < 2 || m_stop; });
        if (m_stop)
            return false;
        m_ready.push_back(std::move(chunk));
        // A moved-from chunk is not an empty one: its row count is still set and its array texts
        // have lost the opening brace.
        chunk = Chunk();
        m_changed.notify_all();
        return true;
    }

    void read()
    {
        Chunk chunk;
        XlsxRow row;
        QStringList values;
        values.reserve(kColumnCount);
        bool headerSeen = false;
        bool stopped = false;
        while (!stopped && m_reader.readRow(row)) {
            if (rowIsBlank(row))
                continue;
            if (!headerSeen) {
                headerSeen = true;
                // The header counts too, so a sheet with a header alone reports that row's number.
                requested = row.number;
                continue;
            }
            QList<PersonImportFault> faults;
            // Not passed on: the check before the transfer has already counted the padded ids.
            qint64 padded = 0;
            if (!checkRow(row, values, &faults, padded)) {
                // The sheet was checked whole before the transfer; a fault now
                // means the file changed in between.
                fault = faultListText(m_reader.currentSheetName(), faults, faults.size());
                faultRow = row.number;
                faultColumn = faults.first().column;
                // Rows gathered before the bad one are still handed over below and get stored.
                break;
            }
            if (chunk.batch.rows() == 0)
                chunk.firstRow = row.number;
            chunk.batch.add(row.number, values);
            chunk.lastRow = row.number;
            requested = row.number;
            if (chunk.batch.rows() >= m_batchRows)
                stopped = !handOver(chunk);
        }
        // readRow() ends the loop for a damaged file as well as at the end of the sheet; only the
        // error text tells them apart.
        if (fault.isEmpty() && !stopped)
            readerError = m_reader.errorText();
        // The last batch is usually not full and has not been handed over in the loop.
        if (!stopped && chunk.batch.rows() > 0)
            handOver(chunk);
        std::lock_guard lock(m_mutex);
        // Set after the last hand-over; earlier, finished() could turn true while a batch was
        // still to come.
        m_done = true;
        m_changed.notify_all();
    }

    XlsxReader& m_reader;
    const int m_batchRows;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // m_ready, m_done and m_stop are read and written only under m_mutex; each change is announced
    // through m_changed.
    std::deque<Chunk> m_ready;
    bool m_done = false;
    bool m_stop = false;
};

} // namespace

namespace {

// The check before a transfer: reads the whole sheet and lists its bad cells
// (the first kMaxListedFaults) and counts them all. False when cancelled or
// when the file could not be read (result.error then says why).
bool checkSheet(XlsxReader& reader, int sheetIndex, const PersonImportProgressFn& progress,
                PersonImportResult& result)
{
    if (!reader.openSheet(sheetIndex)) {
        result.error = reader.errorText();
        return false;
    }
    PersonImportProgress state;
    state.sheetRows = reader.sheetRowsHint();
    XlsxRow row;
    QStringList values;
    QList<PersonImportFault> faults;
    bool headerSeen = false;
    while (reader.readRow(row)) {
        if (rowIsBlank(row))
            continue;
        state.sheetRow = row.number;
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        ++state.rowsRead;
        // checkRow() appends to the list, so the faults of the row before must go first.
        faults.clear();
        if (!checkRow(row, values, &faults, result.padded)) {
            // Counts cells, not rows: a row with three bad cells adds 3.
            result.faultCount += faults.size();
            for (const PersonImportFault& f : faults)
                if (result.faults.size() < kMaxListedFaults)
                    result.faults.append(f);
        }
        if (progress && state.rowsRead % kProgressEveryRows == 0 && !progress(state)) {
            result.cancelled = true;
            return false;
        }
    }
    if (!reader.errorText().isEmpty()) {
        result.error = QStringLiteral("%1. Nothing is stored.").arg(reader.errorText());
        return false;
    }
    return true;
}

} // namespace

PersonImportResult transfer(XlsxReader& reader, int sheetIndex, const PersonImportProgressFn& progress,
                            int batchRows)
{
    PersonImportResult result;
    // On false the result already says why: cancelled or error.
    if (!checkSheet(reader, sheetIndex, progress, result))
        return result;
    if (result.faultCount > 0) {
        result.error = faultListText(reader.currentSheetName(), result.faults, result.faultCount);
        result.errorSheetRow = result.faults.first().sheetRow;
        result.errorColumn = result.faults.first().column;
        return result;
    }
    // Opens the sheet again so that the second pass starts from its first row.
    if (!reader.openSheet(sheetIndex)) {
        result.error = reader.errorText();
        return result;
    }
    PersonImportProgress state;
    state.sheetRows = reader.sheetRowsHint();
    const auto report = [&]() -> bool {
        if (!progress)
            return true;
        state.added = result.added;
        state.duplicates = result.duplicates;
        return progress(state);
    };

    // A batch size of zero or less becomes one row per batch. From run() until stop() the reader
    // belongs to the pipeline's thread.
    SheetPipeline pipeline(reader, std::max(1, batchRows));
    pipeline.run();
    Chunk chunk;
    while (!pipeline.finished()) {
        // Between batches the progress function still hears every so often,
        // so that a window stays responsive and a cancel is taken up.
        if (!pipeline.next(chunk, std::chrono::milliseconds(100))) {
            // finished() is asked again because the reader may have ended during the wait without
            // another chunk; the progress function is then left alone.
            if (!pipeline.finished() && !report()) {
                result.cancelled = true;
                break;
            }
            continue;
        }
        // Taken before store(), which empties the batch.
        const int rows = chunk.batch.rows();
        try {
            const QStringList refused = chunk.batch.store();
            result.duplicateIds += refused;
            result.duplicates += refused.size();
            // With 5000 rows and 12 refused ids, added grows by 4988.
            result.added += rows - refused.size();
        } catch (const DbError& e) {
            result.error = QStringLiteral("The database refused the rows from sheet row %1 to %2; they are "
                                          "not stored (the rows before them are): %3")
                               .arg(chunk.firstRow)
                               .arg(chunk.lastRow)
                               .arg(e.text());
            break;
        }
        state.rowsRead += rows;
        state.sheetRow = chunk.lastRow;
        // The batch is already committed and counted here, so a cancel keeps it and drops only the
        // chunks still waiting.
        if (!report()) {
            result.cancelled = true;
            break;
        }
    }
    // Must come before pipeline's results are read, and it frees a reader still waiting for room
    // after a break.
    pipeline.stop();

    if (result.cancelled || !result.error.isEmpty()) {
        // What was not stored does not count as asked for.
        result.requested = state.sheetRow;
        return result;
    }
    result.requested = pipeline.requested;
    if (!pipeline.fault.isEmpty()) {
        result.error = pipeline.fault;
        result.errorSheetRow = pipeline.faultRow;
        result.errorColumn = pipeline.faultColumn;
    } else if (!pipeline.readerError.isEmpty()) {
        // A damaged file: what was read whole is stored, as with a bad cell.
        result.error = QStringLiteral("%1. The transfer stopped there; the rows before it are stored.")
                           .arg(pipeline.readerError);
    }
    return result;
}

PersonImportResult storeNationalList(XlsxReader& reader, int sheetIndex, bool active,
                                     const PersonImportProgressFn& progress)
{
    PersonImportResult result;
    if (!reader.openSheet(sheetIndex)) {
        result.error = reader.errorText();
        return result;
    }
    PersonImportProgress state;
    state.sheetRows = reader.sheetRowsHint();
    try {
        // The delete and the inserts share one transaction, so leaving before the commit keeps the
        // old list. The list of the other kind is not touched.
        Transaction tx;
        Db::exec(QStringLiteral("DELETE FROM Person_National_temp WHERE Active = ?"), {active ? 1 : 0});
        ArrayText ids;
        int gathered = 0;
        const auto store = [&] {
            // Nothing is left for the last call when the rows fill the batches exactly, as 10000
            // rows do.
            if (gathered == 0)
                return;
            // WITH ORDINALITY numbers the elements, so the rows are inserted in sheet order.
            Db::exec(
                QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) "
                               "SELECT x, ? FROM unnest(?::text[]) WITH ORDINALITY AS u(x, n) ORDER BY n"),
                {active ? 1 : 0, ids.finish()});
            ids.clear();
            gathered = 0;
        };
        XlsxRow row;
        bool headerSeen = false;
        while (reader.readRow(row)) {
            if (rowIsBlank(row))
                continue;
            state.sheetRow = row.number;
            result.requested = row.number;
            if (!headerSeen) {
                headerSeen = true;
                continue;
            }
            // Only column A counts, but a row with text elsewhere is not blank, so it can add an
            // empty entry. Ids are not checked for duplicates.
            QString id = PersianInput::digits(row.cell(0)).trimmed();
            if (lostLeadingZeros(row, 0, id)) {
                id = id.rightJustified(kNationalIdDigits, QLatin1Char('0'));
                ++result.padded;
            }
            ids.append(id);
            ++gathered;
            ++result.added;
            ++state.rowsRead;
            if (gathered >= kBatchRows)
                store();
            if (state.rowsRead % kProgressEveryRows == 0 && progress) {
                state.added = result.added;
                if (!progress(state)) {
                    // Half a list is no list: nothing of it is kept.
                    result.cancelled = true;
                    result.added = 0;
                    return result;
                }
            }
        }
        // Rows sent so far are dropped with the transaction, hence added goes back to 0.
        if (!reader.errorText().isEmpty()) {
            result.error = QStringLiteral("%1. The list is not stored.").arg(reader.errorText());
            result.added = 0;
            return result;
        }
        store();
        tx.commit();
    } catch (const DbError& e) {
        result.error = QStringLiteral("The database refused the list; it is not stored: %1").arg(e.text());
        result.added = 0;
    }
    return result;
}

qint64 activateListedHouseholds()
{
    // The btrim condition leaves out empty list entries, which would otherwise match every person
    // whose head id is empty.
    const QSqlQuery query =
        Db::exec(QStringLiteral("UPDATE person SET Active = 1, Code_ActiveType = 1 WHERE up_national_id IN "
                                "(SELECT NationalCode FROM Person_National_temp WHERE Active = ? "
                                "AND btrim(NationalCode) <> '')"),
                 {1});
    return query.numRowsAffected();
}

} // namespace zz::PersonImport
