// The spreadsheet import of persons against a large register: the time to
// transfer new persons from a workbook (reading it, the duplicate check and the
// numbering included), beside the best bulk load of the same rows by SQL
// (a server-side COPY of a CSV file, no checks), and the import's peak memory.
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_import --persons 1000000 --rows 100000
//   pg_private_stop
//
// Creates a scratch database filled with demo persons (or reuses --database),
// writes the workbook and the CSV file, then times each load on the same
// database, removing the loaded rows (and vacuuming) between runs.

#include <BenchDatabase.h>
#include <Database.h>
#include <NextCode.h>
#include <PersonImport.h>
#include <Prompt.h>
#include <SessionState.h>
#include <XlsxReader.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>

using namespace zz;

namespace {

long memoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts a new peak: the high-water mark of the resident set goes back to now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QStringList personCells(qint64 i)
{
    static const QStringList first{QStringLiteral("علی"), QStringLiteral("مریم"), QStringLiteral("رضا"),
                                   QStringLiteral("زهرا"), QStringLiteral("حسین")};
    static const QStringList last{QStringLiteral("رضایی"), QStringLiteral("احمدی"), QStringLiteral("کریمی"),
                                  QStringLiteral("محمدی")};
    const QString id = QStringLiteral("99%1").arg(i, 8, 10, QLatin1Char('0'));
    return {first[int(i % first.size())],
            last[int(i % last.size())],
            QStringLiteral("حسن"),
            id,
            id,
            QStringLiteral("0"),
            QString::number(1 + i % 2),
            QStringLiteral("13%1/%2/%3")
                .arg(50 + i % 40)
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("0912%1").arg(i % 10000000, 7, 10, QLatin1Char('0')),
            QString::number(1 + i % 50),
            QString::number(1 + i % 10),
            QString::number(1 + i % 3),
            QStringLiteral("01%1").arg(i, 11, 10, QLatin1Char('0')),
            QStringLiteral("2%1").arg(i, 9, 10, QLatin1Char('0')),
            QStringLiteral("1403/01/01"),
            QStringLiteral("1403/12/29"),
            QString::number(1 + i % 4),
            QStringLiteral("0")};
}

bool writeWorkbook(const QString& path, qint64 rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "persons");
    const QStringList titles = PersonImport::columnOrderHelp().split(QLatin1Char('\t'));
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
    for (qint64 i = 0; i < rows; ++i) {
        const QStringList cells = personCells(i);
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(c), cells[c].toUtf8().constData(),
                                   nullptr);
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

QString csvField(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The same persons as the import stores them, codes from firstCode on.
bool writeCsv(const QString& path, qint64 rows, qint64 firstCode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (qint64 i = 0; i < rows; ++i) {
        const QStringList c = personCells(i);
        QStringList fields{QString::number(firstCode + i), csvField(c[0] + QLatin1Char(' ') + c[1])};
        for (const QString& cell : c)
            fields << csvField(cell);
        fields << QStringLiteral("1") << QStringLiteral("1") << QStringLiteral("2026-12-14 10:00:00");
        out << fields.join(QLatin1Char(',')) << '\n';
    }
    return true;
}

const QString kCopyColumns = QStringLiteral(
    "code_person, name_person, fname, lname, father, national_id, up_national_id, code_relation, code_sex, "
    "birthdate, mobil, code_location, Code_Company, Code_Work_Status, acc_num, ins_num, sdate, edate, "
    "Code_CreateType, country, ins_code_person, active, ins_time");

void removeLoaded(qint64 highest)
{
    Db::exec(QStringLiteral("DELETE FROM person WHERE code_person > ?"), {highest});
    Db::exec(QStringLiteral("VACUUM ANALYZE person"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    bench::BenchRegister::addOptions(parser);
    parser.addOption({QStringLiteral("rows"), QStringLiteral("New persons in the workbook."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each load."), QStringLiteral("n"),
                      QStringLiteral("2")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    session().UserCode = 1;

    const bench::BenchRegister measured(parser, QStringLiteral("import"));
    const qint64 rows = parser.value(QStringLiteral("rows")).toLongLong();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("persons.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("persons.csv"));
    const qint64 highest = NextCode::highest(Keys::Person);
    if (!writeWorkbook(workbook, rows) || !writeCsv(csv, rows, highest + 1)) {
        out << "cannot write the test files in " << dir.path() << '\n';
        return 1;
    }
    // The server runs as another user: it must be able to read the CSV file.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    QFile::setPermissions(dir.path(), readable);
    QFile::setPermissions(csv, readable);
    // COPY takes no bound values; the file name goes in as a quoted literal on the server.
    Db::exec(QStringLiteral(
                 "CREATE FUNCTION pg_temp.bench_copy_persons(path text) RETURNS void LANGUAGE plpgsql "
                 "AS $$ BEGIN EXECUTE format('COPY person (%1) FROM %L WITH (FORMAT csv)', path); END $$")
                 .arg(kCopyColumns));
    const qint64 register_ = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong();
    out << "register        " << register_ << " persons\n"
        << "workbook        " << rows << " new persons, " << QFile(workbook).size() / 1024 << " KiB\n"
        << Qt::flush;

    // Reading the workbook alone, for the share of the import it takes.
    qint64 readMs = 0;
    {
        QElapsedTimer timer;
        timer.start();
        XlsxReader reader;
        qint64 cells = 0;
        if (reader.open(workbook))
            reader.forEachRow(0, [&cells](const XlsxRow& row) {
                cells += row.cells.size();
                return true;
            });
        readMs = timer.elapsed();
        out << "reading alone   " << readMs << " ms (" << cells << " cells)\n" << Qt::flush;
    }

    qint64 bestImport = -1;
    qint64 bestCopy = -1;
    long importPeakKb = 0;
    long importBaseKb = 0;
    qint64 added = 0;
    for (int run = 0; run < runs; ++run) {
        // Bulk load: COPY of the same rows, numbered beforehand, no checks.
        QElapsedTimer timer;
        timer.start();
        Db::exec(QStringLiteral("SELECT pg_temp.bench_copy_persons(?)"), {csv});
        const qint64 copyMs = timer.elapsed();
        bestCopy = bestCopy < 0 ? copyMs : std::min(bestCopy, copyMs);
        removeLoaded(highest);

        // The import: read the workbook, check, number and store in batches.
        resetPeak();
        importBaseKb = memoryKb("VmRSS:");
        timer.restart();
        XlsxReader reader;
        if (!reader.open(workbook)) {
            out << "import failed: " << reader.errorText() << '\n';
            return 1;
        }
        const PersonImportResult result = PersonImport::transfer(reader, 0);
        const qint64 importMs = timer.elapsed();
        importPeakKb = std::max(importPeakKb, memoryKb("VmHWM:"));
        if (!result.ok()) {
            out << "import failed: " << result.error << '\n';
            return 1;
        }
        added = result.added;
        bestImport = bestImport < 0 ? importMs : std::min(bestImport, importMs);
        removeLoaded(highest);
        out << "run " << run + 1 << "           import " << importMs << " ms, COPY " << copyMs << " ms\n"
            << Qt::flush;
    }

    out << "import          " << bestImport << " ms (best of " << runs << "; " << added << " added)\n"
        << "bulk load COPY  " << bestCopy << " ms (best of " << runs << ")\n"
        << "ratio           "
        << QString::number(double(bestImport) / double(std::max<qint64>(1, bestCopy)), 'f', 2)
        << " (goal: at most 2.00)\n"
        << "memory          " << importBaseKb / 1024 << " MiB resident before the import, peak "
        << importPeakKb / 1024 << " MiB during it\n"
        << Qt::flush;
    return 0;
}
