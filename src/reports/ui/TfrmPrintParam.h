#pragma once

#include <PrintLayout.h>

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zz {

// Print parameters of a report builder result: the columns to print, the
// report date and title, portrait or landscape; OK lays the columns out on the
// tabular print and previews it.
class TfrmPrintParam : public QDialog
{
    Q_OBJECT
public:
    // The mode in which the report builder's result is printed.
    static const QString kReportDynamic;

    explicit TfrmPrintParam(QWidget* parent = nullptr);

    // CFType and the builder's result grid whose columns are offered.
    void setSource(const QString& mode, QTableView* resultGrid);
    QString mode() const { return m_mode; }

    // The ticked columns, in list order.
    QList<PrintLayout::Column> tickedColumns() const;
    // btnOK: true when the report was laid out and previewed.
    bool OK();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillColumns();

    QString m_mode;
    QPointer<QTableView> m_grid;
    QListWidget* m_fields = nullptr;
    QListWidget* m_names = nullptr;
    QListWidget* m_widths = nullptr;
    QCheckBox* m_all = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_title = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

} // namespace zz
