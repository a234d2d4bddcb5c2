// libFuzzer target for the workbook reader: any bytes as a workbook file.
// Built and run by scripts/fuzz-xlsx.sh, never by the normal build.

#include <XlsxReader.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

QString inputPath()
{
    static const QString path = QStringLiteral("/tmp/zz-xlsx-fuzz-%1.xlsx").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    // Tight bounds keep each run short; the checks are the same at any size.
    zz::XlsxReadLimits limits;
    limits.maxPartBytes = 1024 * 1024;
    limits.maxSharedStringBytes = 1024 * 1024;
    limits.maxSheetBytes = 4 * 1024 * 1024;

    zz::XlsxReader reader;
    reader.setLimits(limits);
    if (reader.open(inputPath())) {
        const QStringList names = reader.sheetNames();
        for (int i = 0; i < names.size() && i < 8; ++i) {
            if (reader.sheetIndex(names.at(i)) < 0)
                __builtin_trap(); // a listed sheet must be found by its name
            if (!reader.openSheet(i))
                continue;
            zz::XlsxRow row;
            qint64 last = 0;
            while (reader.readRow(row)) {
                if (row.number <= last || row.cells.size() > limits.maxColumns)
                    __builtin_trap(); // rows come in order, within the sheet
                last = row.number;
                for (const QString& cell : row.cells) {
                    if (cell.size() > limits.maxCellChars)
                        __builtin_trap();
                }
            }
        }
    }
    reader.close();

    // The number and reference parsers on the raw bytes as text.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 256)));
    zz::xlsxPlainNumber(text);
    zz::xlsxColumnIndex(text);
    return 0;
}
