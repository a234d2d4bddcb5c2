// Spreadsheet export and read-back of a large data set: time and peak memory.
//   bench_xlsx [rows]   (default 100000)

#include <XlsxExport.h>
#include <XlsxReader.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {
// A model that makes its cells on demand, so the figures show the exporter's
// memory and not the data set's.
class GeneratedModel : public QAbstractTableModel
{
public:
    // The row count is the only state; each cell is computed from its row number, so every read of
    // a cell gives the same value.
    explicit GeneratedModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    // Must agree with the names in headerData() and the cases in data(), where the last column is
    // the default branch.
    int columnCount(const QModelIndex& = {}) const override { return 6; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char* names[] = {"code_person", "name_person", "national_id",
                                      "mobil",       "RegDate",     "m_fee"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(names[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
        case 0:
            // The only cell handed over as a number; the other columns are text.
            return r + 1;
        case 1:
            return QStringLiteral("محمد رضایی %1").arg(r % 997);
        case 2:
            // Ten digits for each row: row 0 gives 1000000000 and row 1 gives 1000007919. The LL
            // suffix makes the product 64 bits wide; an int would overflow past about 271,000
            // rows.
            return QStringLiteral("%1").arg(1000000000LL + r * 7919LL % 8999999999LL, 10, 10,
                                            QLatin1Char('0'));
        case 3:
            return QStringLiteral("0912%1").arg(r % 10000000, 7, 10, QLatin1Char('0'));
        case 4:
            // Month and day cycle separately, and days stop at 28. Row 27 gives 1403/04/28.
            return QStringLiteral("1403/%1/%2")
                .arg(r % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(r % 28 + 1, 2, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("%1.0000").arg(800000 + r % 200000);
        }
    }

private:
    int m_rows;
};

// Reads the peak resident memory of this process from Linux's /proc. The mark never falls, so a
// later reading includes everything before it. Returns -1 where the file or the entry is missing,
// which the report prints as 0 MiB.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTextStream out(stdout);
    // Removes itself and the workbook when main() returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    GeneratedModel model(rows);

    // Taken before the export, as the baseline that its peak is compared with.
    const long before = peakKb();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!zz::writeDataSetXlsx(&model, path, {}, &error)) {
        out << "export failed: " << error << '\n';
        return 1;
    }
    const qint64 writeMs = timer.elapsed();
    // Has to be read before the reader starts, or its memory would count towards the export.
    const long afterWrite = peakKb();

    timer.restart();
    zz::XlsxReader reader;
    qint64 readRows = 0;
    // The callback only counts. The header is a row too, so 100000 data rows read back as 100001.
    if (!reader.open(path) || !reader.forEachRow(0, [&](const zz::XlsxRow&) {
            ++readRows;
            return true;
        })) {
        out << "read failed: " << reader.errorText() << '\n';
        return 1;
    }
    const qint64 readMs = timer.elapsed();
    // The last memory figure is the peak of the whole run, so it equals the one after export if
    // reading needed no more.
    out << "rows            " << rows << '\n'
        << "file size       " << QFile(path).size() / 1024 << " KiB\n"
        << "export          " << writeMs << " ms\n"
        << "read back       " << readMs << " ms (" << readRows << " rows with the header)\n"
        << "peak memory     " << before / 1024 << " MiB before, " << afterWrite / 1024
        << " MiB after export, " << peakKb() / 1024 << " MiB after reading\n";
    return 0;
}
