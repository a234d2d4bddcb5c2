#include "XlsxExport.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace zz {

namespace {

constexpr int kPurple = 0x800080;
constexpr double kFontSize = 10;
constexpr double kMaxColumnWidth = 255; // the widest column a sheet allows
const char* const kListOfDataSheet = "List of Data";

// Readers decode "_xHHHH_" in cell text as the character HHHH, and the writer
// uses that form for control characters, but it leaves such a sequence that is
// already in the text alone. Escaping its underscore ("_x005F_") keeps the text
// as it was.
QString protectEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression escapeLike(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}_)"));
    QString out = text;
    out.replace(escapeLike, QStringLiteral("_x005F_"));
    return out;
}

// The cell text as written: without NUL characters (which would end the C
// string), protected escapes, at most kXlsxMaxCellChars characters.
QByteArray cellBytes(QString text)
{
    text.remove(QChar(u'\0'));
    QString written = protectEscapes(text);
    int keep = text.size();
    while (written.size() > kXlsxMaxCellChars) {
        keep -= int(written.size() - kXlsxMaxCellChars);
        if (keep > 0 && text.at(keep - 1).isHighSurrogate())
            --keep;
        written = protectEscapes(text.left(std::max(keep, 0)));
    }
    return written.toUtf8();
}

bool isZeroWidth(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// Watches the model while it is written: any change of its shape or order, or
// its destruction, makes the rows already written stale.
class ModelWatch : public QObject
{
public:
    explicit ModelWatch(QAbstractItemModel* model) : m_model(model)
    {
        const auto mark = [this] { m_changed = true; };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, mark);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, mark);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, mark);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, mark);
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, mark);
        connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, mark);
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, mark);
        connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, mark);
    }
    bool spoiled() const { return m_changed || m_model.isNull(); }

private:
    QPointer<QAbstractItemModel> m_model;
    bool m_changed = false;
};

class Writer
{
public:
    Writer(const QString& path, XlsxLayout layout) : m_path(path), m_layout(layout)
    {
        lxw_workbook_options opts{};
        opts.constant_memory = LXW_TRUE;
        const QByteArray file = QFile::encodeName(path);
        m_book = workbook_new_opt(file.constData(), &opts);
        if (!m_book)
            return;
        m_sheet =
            workbook_add_worksheet(m_book, layout == XlsxLayout::ListOfData ? kListOfDataSheet : nullptr);
        // Persian data: the sheet reads right to left, column A at the right.
        if (m_sheet)
            worksheet_right_to_left(m_sheet);
        if (layout == XlsxLayout::ListOfData) {
            m_format = workbook_add_format(m_book);
            format_set_num_format(m_format, "@");
            format_set_font_color(m_format, kPurple);
            format_set_font_size(m_format, kFontSize);
        }
    }

    ~Writer()
    {
        if (m_book)
            discard();
    }

    bool ready() const { return m_book && m_sheet; }

    void setColumnCount(int columns) { m_longest.assign(size_t(columns), 0); }

    lxw_error writeRow(lxw_row_t row, const QStringList& texts)
    {
        for (int c = 0; c < texts.size(); ++c) {
            const QString& text = texts.at(c);
            if (text.isEmpty())
                continue;
            if (m_layout == XlsxLayout::ListOfData)
                m_longest[size_t(c)] = std::max(m_longest[size_t(c)], measureCellText(text));
            const QByteArray bytes = cellBytes(text);
            if (bytes.isEmpty())
                continue;
            const lxw_error err =
                worksheet_write_string(m_sheet, row, lxw_col_t(c), bytes.constData(), m_format);
            if (err != LXW_NO_ERROR)
                return err;
        }
        return LXW_NO_ERROR;
    }

    // Writes the file. The fitted widths are known only after the last row, so
    // they are set here: the worksheet keeps column settings apart from the
    // rows it has already flushed to its temporary file and writes them when
    // the workbook is closed, so this works in constant-memory mode too (the
    // tests read the widths back). A measuring pass before the rows would walk
    // the data set twice instead.
    lxw_error close()
    {
        if (m_layout == XlsxLayout::ListOfData) {
            for (size_t c = 0; c < m_longest.size(); ++c) {
                const lxw_error err = worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c),
                                                           fittedColumnWidth(m_longest[c]), m_format);
                if (err != LXW_NO_ERROR) {
                    discard();
                    return err;
                }
            }
        }
        const lxw_error err = workbook_close(m_book);
        m_book = nullptr;
        if (err != LXW_NO_ERROR)
            QFile::remove(m_path);
        return err;
    }

    // Gives up: the workbook is closed (which also releases its temporary
    // files) and whatever reached the disk is removed.
    void discard()
    {
        workbook_close(m_book);
        m_book = nullptr;
        QFile::remove(m_path);
    }

private:
    QString m_path;
    XlsxLayout m_layout;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_format = nullptr;
    std::vector<int> m_longest;
};

QString libraryError(lxw_error err)
{
    return QString::fromUtf8(lxw_strerror(err));
}

} // namespace

QString dataSetFieldText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(double(value.toFloat()), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

int measureCellText(const QString& text)
{
    int longest = 0;
    int current = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\n')) {
            longest = std::max(longest, current);
            current = 0;
            continue;
        }
        char32_t code = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, text.at(i + 1));
            ++i;
        }
        if (code == U'\r' || isZeroWidth(code))
            continue;
        ++current;
    }
    return std::max(longest, current);
}

double fittedColumnWidth(int longestText)
{
    if (longestText <= 0)
        return LXW_DEF_COL_WIDTH;
    // One character unit per character plus a little room, as a fit by the
    // spreadsheet program itself comes out for this type size.
    return std::min(kMaxColumnWidth, double(longestText) + 1.0);
}

bool writeDataSetXlsx(QAbstractItemModel* dataSet, const QString& path, const XlsxExportOptions& options,
                      QString* errorText)
{
    const auto fail = [errorText](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    if (errorText)
        errorText->clear();
    if (!dataSet)
        return fail(QStringLiteral("No data set to export"));
    if (path.isEmpty())
        return fail(QStringLiteral("No file name to export to"));

    const QFileInfo existing(path);
    if (!existing.absoluteDir().exists())
        return fail(QStringLiteral("Cannot write %1: the folder does not exist").arg(path));
    if ((existing.exists() || existing.isSymLink()) && !QFile::remove(path))
        return fail(QStringLiteral("Cannot remove the existing file %1").arg(path));

    // Fetch every record first: a sorting proxy over a lazily fetching model
    // places newly fetched rows anywhere, which would break a row-by-row walk.
    // A query model keeps no rows of its own beyond what the driver holds.
    while (dataSet->canFetchMore(QModelIndex()))
        dataSet->fetchMore(QModelIndex());

    const int columns = dataSet->columnCount();
    const qint64 records = dataSet->rowCount();
    if (columns > LXW_COL_MAX)
        return fail(QStringLiteral("The data set has %1 fields; a sheet holds at most %2")
                        .arg(columns)
                        .arg(LXW_COL_MAX));
    if (records > qint64(LXW_ROW_MAX) - 1)
        return fail(QStringLiteral("The data set has %1 records; a sheet holds at most %2")
                        .arg(records)
                        .arg(LXW_ROW_MAX - 1));

    Writer writer(path, options.layout);
    if (!writer.ready())
        return fail(QStringLiteral("Cannot start the workbook %1").arg(path));
    writer.setColumnCount(columns);

    ModelWatch watch(dataSet);
    QStringList texts;
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts << dataSet->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lxw_error err = writer.writeRow(0, texts);
    if (err != LXW_NO_ERROR)
        return fail(libraryError(err));

    for (qint64 r = 0; r < records; ++r) {
        if (options.cancel && options.cancel->load())
            return fail(QStringLiteral("The export was cancelled"));
        texts.clear();
        for (int c = 0; c < columns; ++c)
            texts << dataSetFieldText(dataSet->data(dataSet->index(int(r), c), Qt::DisplayRole));
        err = writer.writeRow(lxw_row_t(r + 1), texts);
        if (err != LXW_NO_ERROR)
            return fail(libraryError(err));
        if (options.progress) {
            options.progress(r + 1);
            if (watch.spoiled())
                return fail(QStringLiteral("The data set changed while it was being exported"));
        }
    }
    if (options.cancel && options.cancel->load())
        return fail(QStringLiteral("The export was cancelled"));

    err = writer.close();
    if (err != LXW_NO_ERROR)
        return fail(QStringLiteral("Cannot write %1: %2").arg(path, libraryError(err)));
    return true;
}

} // namespace zz
