#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QAbstractItemModel;

namespace zz {

// One data set offered to a report template: a section of the template that is
// repeated per row, with the fields as tags.
struct ReportDataSet
{
    QString name;              // e.g. "DB_All"
    QStringList fields;        // field names, the tags of the section
    QStringList captions;      // column titles (the bare report's header)
    QVector<bool> numeric;     // per field: amounts that are summed and shown grouped
    QVector<QStringList> rows; // field texts, as the report shows them
};

// What a report is filled with: its data sets and its named text objects.
struct ReportData
{
    QList<ReportDataSet> dataSets;
    QMap<QString, QString> texts; // "Mem_Title", "M_Tarikh", ...

    const ReportDataSet* dataSet(const QString& name) const;
};

// Reads a data set (a model; a QSqlQueryModel or a ResultRowsModel gives its
// field names from its record, any other model from its header texts) into a report data set.
// Numeric fields come out grouped ("1,250,000"), null as empty text. The
// model is fetched to its end; progress, when given, is called every few
// hundred rows with the rows read so far (0 while the model is fetched) and
// may return false to stop.
ReportDataSet ReadReportDataSet(const QString& name, QAbstractItemModel* model,
                                const std::function<bool(int rowsRead)>& progress = {});

} // namespace zz
