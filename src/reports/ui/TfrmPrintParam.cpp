/*
 * Asks which columns to print, with the date, title and page orientation, and passes the answers
 * to the shared print window. setSource must come before the dialog is shown, because showing it
 * fills the column list from the grid's model. OK turns the ticked rows into columns, has
 * PrintLayout check and place them, and opens the preview. Three lists run in parallel, row i of
 * each standing for model column i.
 */
#include "TfrmPrintParam.h"

#include "TfrmPrint.h"

#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <ResultRows.h>

namespace zz {

// The one mode in which columns are listed and the grid's model becomes the print's data set.
const QString TfrmPrintParam::kReportDynamic = QStringLiteral("ReportDYNAMIC");

TfrmPrintParam::TfrmPrintParam(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmPrintParam"));
    setWindowTitle(QStringLiteral("تعيين پارامترهاي چاپ گزارش "));
    setLayoutDirection(Qt::RightToLeft);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("clbFieldName"));
    // This hidden list and the next hold the field name and grid width of the caption in the same
    // row of m_fields; sorting or removing rows in one alone would pair captions with the wrong
    // data.
    m_names = new QListWidget(this);
    m_names->setObjectName(QStringLiteral("lstField"));
    m_names->hide();
    m_widths = new QListWidget(this);
    m_widths->setObjectName(QStringLiteral("lstWidth"));
    m_widths->hide();
    m_all = new QCheckBox(QStringLiteral("تمامي فيلدها"), this);
    m_all->setObjectName(QStringLiteral("chbAll"));
    // Works one way: ticking or clearing a single field does not change this box.
    connect(m_all, &QCheckBox::toggled, this, guarded([this](bool on) {
                for (int i = 0; i < m_fields->count(); ++i)
                    m_fields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }));

    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("medtDate"));
    // Four free year digits: a fixed "13" would not hold the dates of this century.
    m_date->setInputMask(QStringLiteral("9999/99/99"));
    // The dialog runs right to left, but the masked date is typed year first from the left.
    m_date->setLayoutDirection(Qt::LeftToRight);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("edtTitle"));

    auto* kind = new QGroupBox(QStringLiteral("نوع چاپ"), this);
    // Both buttons share the group box as parent, which makes them exclusive: checking one clears
    // the other.
    m_portrait = new QRadioButton(QStringLiteral("چاپ بصورت صفحه عادي"), kind);
    m_portrait->setObjectName(QStringLiteral("rbtPortiate"));
    m_landscape = new QRadioButton(QStringLiteral("چاپ بصورت صفحه افقی"), kind);
    m_landscape->setObjectName(QStringLiteral("rbtLandScape"));
    auto* kl = new QVBoxLayout(kind);
    kl->addWidget(m_portrait);
    kl->addWidget(m_landscape);

    auto* ok = new QPushButton(QStringLiteral("تاييد"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
    cancel->setObjectName(QStringLiteral("btnCancel1"));
    connect(ok, &QPushButton::clicked, this, guarded(this, &TfrmPrintParam::OK));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only the input fields are watched; the two push buttons keep their normal keys.
    for (QWidget* w :
         {static_cast<QWidget*>(m_fields), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_title),
          static_cast<QWidget*>(m_portrait), static_cast<QWidget*>(m_landscape)})
        w->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("تاريخ گزارش"), m_date);
    form->addRow(QStringLiteral("عنوان گزارش"), m_title);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("فيلدهاي قابل نمايش"), this));
    layout->addWidget(m_fields, 1);
    layout->addWidget(m_all);
    layout->addLayout(form);
    layout->addWidget(kind);
    layout->addLayout(buttons);
    resize(420, 520);
}

void TfrmPrintParam::setSource(const QString& mode, QTableView* resultGrid)
{
    m_mode = mode;
    m_grid = resultGrid;
}

void TfrmPrintParam::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; refilling then would lose the user's ticks and date.
    if (event->spontaneous())
        return;
    m_date->setText(session().TodayDate);
    fillColumns();
    m_portrait->setChecked(true);
    m_fields->setFocus();
}

void TfrmPrintParam::fillColumns()
{
    m_fields->clear();
    m_names->clear();
    m_widths->clear();
    // The lists are already empty here, so another mode or a missing model shows no fields instead
    // of those of the previous showing.
    if (m_mode != kReportDynamic || !m_grid || !m_grid->model())
        return;
    QAbstractItemModel* model = m_grid->model();
    const QSqlRecord record = ModelRecord(model);
    for (int c = 0; c < model->columnCount(); ++c) {
        auto* item = new QListWidgetItem(model->headerData(c, Qt::Horizontal).toString(), m_fields);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Columns beyond the record's fields take their caption as name, which the print finds
        // again through the model's header.
        m_names->addItem(c < record.count() ? record.fieldName(c)
                                            : model->headerData(c, Qt::Horizontal).toString());
        m_widths->addItem(QString::number(m_grid->columnWidth(c)));
    }
}

// Keeps the model's order: of three fields with the first and third ticked, the result holds rows
// 0 and 2, each with its caption, name and width.
QList<PrintLayout::Column> TfrmPrintParam::tickedColumns() const
{
    QList<PrintLayout::Column> columns;
    for (int i = 0; i < m_fields->count(); ++i) {
        if (m_fields->item(i)->checkState() != Qt::Checked)
            continue;
        columns << PrintLayout::Column{m_fields->item(i)->text(), m_names->item(i)->text(),
                                       m_widths->item(i)->text().toInt()};
    }
    return columns;
}

// An empty refusal text means the columns are accepted. Otherwise the message is shown, the dialog
// stays open and nothing reaches the print window, which keeps its earlier settings.
bool TfrmPrintParam::OK()
{
    const QList<PrintLayout::Column> columns = tickedColumns();
    const bool landscape = m_landscape->isChecked();
    const QString refusal = PrintLayout::check(columns, landscape);
    if (!refusal.isEmpty()) {
        Prompt::info(refusal);
        m_fields->setFocus();
        return false;
    }
    TfrmPrint& report = PrintReportWindow();
    // In another mode the data set given to the print window earlier stays in place.
    if (m_mode == kReportDynamic && m_grid)
        report.setDataSet(m_grid->model());
    report.setLayout(PrintLayout::layOut(columns, landscape));
    report.setDate(m_date->text());
    report.setTitle(m_title->text());
    // The preview dialog blocks, so this dialog closes only after the user has left the preview.
    report.preview(this);
    accept();
    return true;
}

// Enter walks from the fields to the date, the title and the portrait button; on either
// orientation button it runs OK.
bool TfrmPrintParam::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_fields)
                m_date->setFocus();
            else if (watched == m_date)
                m_title->setFocus();
            else if (watched == m_title)
                m_portrait->setFocus();
            else
                OK();
            // Consuming the key keeps QDialog from also pressing its default button on the same
            // Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zz
