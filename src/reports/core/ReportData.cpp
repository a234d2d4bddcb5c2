/*
 * Copies a table model into plain texts that a report template can be filled with.
 * ReadReportDataSet first settles the fields, then fetches the model to its end and formats the
 * cells row by row. Fields, captions, numeric flags and the texts of a row share one column index.
 */
#include "ReportData.h"

#include "ResultRows.h"

#include <Money.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

namespace zz {

// The pointer refers into dataSets, so it must not be kept once that list changes. With equal
// names the first set is returned.
const ReportDataSet* ReportData::dataSet(const QString& name) const
{
    for (const ReportDataSet& set : dataSets)
        if (set.name == name)
            return &set;
    return nullptr;
}

namespace {

// Floating-point columns alone count as amounts; integers such as codes are shown without
// grouping.
bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString fieldText(const QVariant& value, bool numeric)
{
    if (value.isNull())
        return {};
    // A value that Money cannot read falls through to the formatting by type below.
    if (numeric) {
        if (const auto m = Money::fromVariant(value))
            return m->format();
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace

ReportDataSet ReadReportDataSet(const QString& name, QAbstractItemModel* model,
                                const std::function<bool(int rowsRead)>& progress)
{
    ReportDataSet set;
    set.name = name;
    if (model == nullptr)
        return set;
    const int columns = model->columnCount();
    const QSqlRecord record = ModelRecord(model);
    for (int c = 0; c < columns; ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The record may have fewer fields than the model has columns; the rest use their caption
        // as field name and are not numeric.
        const bool fromRecord = c < record.count();
        set.fields << (fromRecord ? record.fieldName(c) : caption);
        set.captions << caption;
        set.numeric << (fromRecord && isNumericType(record.field(c).metaType().id()));
    }
    // Models may load rows in portions, so rowCount is complete only after this loop. Stopping
    // here returns the fields without rows.
    while (model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
        if (progress && !progress(0))
            return set;
    }
    const int rows = model->rowCount();
    set.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c)
            texts << fieldText(model->data(model->index(r, c), Qt::EditRole), set.numeric.at(c));
        set.rows << texts;
        // With 1200 rows, progress is called at 500 and 1000; a stop keeps the rows read so far.
        if (progress && (r + 1) % 500 == 0 && !progress(r + 1))
            break;
    }
    return set;
}

} // namespace zz
