/*
 * Lets the user open a workbook, pick a sheet and either add its rows as persons or store a list
 * of national ids and then activate or deactivate households. Both commands take the same path:
 * haveSheet() checks the input, startProgress() sets m_busy and returns the callback given to
 * PersonImport, and stopProgress() frees the buttons. The callback runs the event loop, so a click
 * on cancel or close arrives during an import; it sets m_cancelRequested, which the callback
 * reports back. A completed command empties the sheet lists, so the next one needs the file read
 * again.
 */
#include "TFrmImportExcell.h"

#include <DbError.h>
#include <FileDialogs.h>
#include <NamedWidget.h>
#include <Prompt.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <SlotGuard.h>

namespace zz {

const QString TFrmImportExcell::kCaption = QStringLiteral(" انتقال اطلاعات از اکسل به  بانک اطلاعاتی اشخاص");
const QString TFrmImportExcell::kNoSheet =
    QStringLiteral("هیچ فایل اکسلی با فرمت تعیین شده انتخاب نگردیده است");

namespace {

const QString kAskActivate = QStringLiteral(" ایا  از  فعال کردن کدهای وارد شده اطمینان دارید ؟");
const QString kAskDeactivate = QStringLiteral(" ایا  از غیر فعال کردن کدهای وارد شده اطمینان دارید ؟");
const QString kActivated = QStringLiteral("وضعیت  سرپرست و افراد تحت پوشش وی  فعال گردید");
const QString kCancelled =
    QStringLiteral("The transfer was cancelled; the rows stored before the cancel stay stored.");
const QString kListCancelled = QStringLiteral("The list was cancelled; nothing of it is stored.");

QLabel* makeHeading(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TFrmImportExcell::TFrmImportExcell(std::function<void(QWidget*)> openPackageDeactivation, QWidget* parent)
    : QDialog(parent), m_openPackageDeactivation(std::move(openPackageDeactivation))
{
    setObjectName(QStringLiteral("TFrmImportExcell"));
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);

    m_read = named<QPushButton>(QStringLiteral("btnreadExl"), QStringLiteral("خواندن فایل اکسل"), this);
    m_read->setToolTip(QStringLiteral("فایل انتخابی  بایستی مطابق فرمت استاندارد باشد"));
    m_help = new QLabel(QStringLiteral("راهنمای ترتیب ستونهای فایل "), this);
    m_help->setObjectName(QStringLiteral("Label2"));
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setStyleSheet(QStringLiteral("color: #1a4d99; text-decoration: underline;"));
    // A QLabel has no clicked signal, so its mouse events are caught in eventFilter().
    m_help->installEventFilter(this);

    m_sheets = named<QListWidget>(QStringLiteral("List_ExcelTable"), this);
    m_fields = named<QListWidget>(QStringLiteral("List_ExcelField"), this);
    m_duplicates = named<QListWidget>(QStringLiteral("lstNaNODuplicate"), this);
    m_duplicates->setWordWrap(true);

    m_send = named<QPushButton>(QStringLiteral("btnSendToDB"),
                                QStringLiteral("انتقال از اکسل به بانک اطلاعاتی"), this);
    m_sendToo = named<QPushButton>(QStringLiteral("BitBtn1"), QStringLiteral("کدهای ملی  تکراری"), this);
    m_active = named<QPushButton>(QStringLiteral("btnActive"), QStringLiteral(" فعال نمودن دسته جمعی"), this);
    m_deactive =
        named<QPushButton>(QStringLiteral("btnDeactive"), QStringLiteral(" غیر فعال نمودن دسته جمعی"), this);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB_Transfer"));
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("L_Transfer"));
    m_cancel = named<QPushButton>(QStringLiteral("BB_CancelTransfer"), QStringLiteral("انصراف"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_read);
    top->addWidget(m_help);
    top->addStretch(1);

    // Each list says what it holds.
    auto* lists = new QGridLayout;
    lists->addWidget(makeHeading(this, "L_ExcelTable", QStringLiteral("برگه های فایل"), m_sheets), 0, 0);
    lists->addWidget(makeHeading(this, "L_ExcelField", QStringLiteral("ستونهای برگه انتخابی"), m_fields), 0,
                     1);
    lists->addWidget(
        makeHeading(this, "L_NaNODuplicate", QStringLiteral("کدهای ملی تکراری (وارد نشده)"), m_duplicates), 0,
        2);
    lists->addWidget(m_sheets, 1, 0);
    lists->addWidget(m_fields, 1, 1);
    lists->addWidget(m_duplicates, 1, 2);
    lists->setRowStretch(1, 1);

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {m_send, m_sendToo, m_active, m_deactive})
        commands->addWidget(b);

    auto* progress = new QHBoxLayout;
    progress->addWidget(m_bar, 1);
    progress->addWidget(m_progressText);
    progress->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(commands);
    layout->addLayout(progress);
    resize(760, 420);
    // Sets the idle state, with the buttons enabled and the progress row hidden; the widgets it
    // touches must exist by now.
    stopProgress();

    connect(m_read, &QPushButton::clicked, this, guarded(this, &TFrmImportExcell::btnreadExlClick));
    connect(m_sheets, &QListWidget::itemClicked, this, guarded(this, &TFrmImportExcell::showSheetHeaders));
    // Moving by keyboard sends just this signal, and clicking the row that is already current
    // sends just itemClicked, so both are needed.
    connect(m_sheets, &QListWidget::currentRowChanged, this,
            guarded(this, &TFrmImportExcell::showSheetHeaders));
    connect(m_duplicates, &QListWidget::itemClicked, this,
            guarded(this, &TFrmImportExcell::showSheetHeaders));
    connect(m_send, &QPushButton::clicked, this, guarded(this, &TFrmImportExcell::transferClick));
    connect(m_sendToo, &QPushButton::clicked, this, guarded(this, &TFrmImportExcell::transferClick));
    connect(m_active, &QPushButton::clicked, this, guarded([this] { listClick(true); }));
    connect(m_deactive, &QPushButton::clicked, this, guarded([this] { listClick(false); }));
    // The import blocks this thread, so during a command the click is delivered by processEvents()
    // in the progress callback.
    connect(m_cancel, &QPushButton::clicked, this, guarded([this] { m_cancelRequested = true; }));
}

bool TFrmImportExcell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_help && event->type() == QEvent::MouseButtonRelease) {
        showHelp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and the title bar's close button both end up here. The dialog has to outlive a running
// command, because the progress callback holds this object and writes to its widgets.
void TFrmImportExcell::reject()
{
    // Closing while a command runs asks it to stop; the window closes after.
    if (m_busy) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void TFrmImportExcell::btnreadExlClick()
{
    m_duplicates->clear();
    const QString path = FileDialogs::openFile(
        this, QStringLiteral("انتخاب فایل اکسل"),
        QStringLiteral("Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls);;All files (*)"));
    // A cancelled file choice keeps the workbook and sheets read before; the duplicates are
    // already cleared.
    if (path.isEmpty())
        return;
    m_sheets->clear();
    m_fields->clear();
    // After a failed open the sheet list stays empty, so haveSheet() refuses the commands.
    if (!m_reader.open(path)) {
        Prompt::error(m_reader.errorText());
        return;
    }
    m_sheets->addItems(m_reader.sheetNames());
}

// Without a chosen row the first sheet is taken, so a command works straight after reading a file.
// List rows serve as the reader's sheet numbers.
int TFrmImportExcell::selectedSheet() const
{
    const int row = m_sheets->currentRow();
    return row >= 0 ? row : 0;
}

void TFrmImportExcell::showSheetHeaders()
{
    // The sheet list stays enabled during a command, and the import reads through the same
    // m_reader; opening a sheet here would move it in the middle of that work. Clearing the list
    // also comes here, with row -1.
    if (m_busy || m_sheets->currentRow() < 0 || !m_reader.isOpen())
        return;
    m_fields->clear();
    if (!m_reader.openSheet(m_sheets->currentRow())) {
        Prompt::error(m_reader.errorText());
        return;
    }
    XlsxRow row;
    while (m_reader.readRow(row)) {
        // Trims blank cells at both ends but keeps those between. For the cells "", "Code", "",
        // "Name", "" first becomes 1 and last 3, so three items are shown, the middle one blank. A
        // row without cells starts with last = -1 and is skipped.
        qsizetype first = 0;
        qsizetype last = row.cells.size() - 1;
        while (first <= last && row.cells.at(first).trimmed().isEmpty())
            ++first;
        while (last >= first && row.cells.at(last).trimmed().isEmpty())
            --last;
        if (first > last)
            continue; // no text: not yet the header
        for (qsizetype c = first; c <= last; ++c)
            m_fields->addItem(row.cells.at(c));
        return;
    }
    // readRow() returns false at the end of the sheet as well as on a failure; the error text
    // tells them apart. A sheet without text leaves the list empty and shows no message.
    if (!m_reader.errorText().isEmpty())
        Prompt::error(m_reader.errorText());
}

// The list is tested as well as the reader, because clearSheetLists() empties the list and leaves
// the reader open. That is what stops the same workbook from being run twice without being read
// again.
bool TFrmImportExcell::haveSheet()
{
    if (m_sheets->count() > 0 && m_reader.isOpen())
        return true;
    Prompt::info(kNoSheet);
    return false;
}

void TFrmImportExcell::clearSheetLists()
{
    m_fields->clear();
    m_sheets->clear();
}

PersonImportProgressFn TFrmImportExcell::startProgress()
{
    // Set before processEvents() below, so that a click waiting in the queue cannot start a second
    // command.
    m_busy = true;
    m_cancelRequested = false;
    for (QPushButton* b : {m_read, m_send, m_sendToo, m_active, m_deactive})
        b->setEnabled(false);
    m_bar->setVisible(true);
    m_progressText->setVisible(true);
    m_cancel->setVisible(true);
    // An empty range shows a moving busy bar until the callback learns the number of rows.
    m_bar->setRange(0, 0);
    m_progressText->clear();
    // Paints the progress row before the command takes over the thread.
    QCoreApplication::processEvents();
    return [this](const PersonImportProgress& p) {
        if (p.sheetRows > 0) {
            m_bar->setRange(0, 1000);
            // Progress is counted in thousandths: row 250 of 2000 gives 125. The limit of 1000
            // keeps the bar in range if the row number passes the expected total.
            m_bar->setValue(int(std::min<qint64>(1000, p.sheetRow * 1000 / p.sheetRows)));
        }
        m_progressText->setText(QStringLiteral("ردیف %1 از %2   وارد شده: %3   تکراری: %4")
                                    .arg(p.sheetRow)
                                    .arg(p.sheetRows > 0 ? QString::number(p.sheetRows) : QStringLiteral("?"))
                                    .arg(p.added)
                                    .arg(p.duplicates));
        QCoreApplication::processEvents();
        // False asks the import to stop.
        return !m_cancelRequested;
    };
}

void TFrmImportExcell::stopProgress()
{
    m_busy = false;
    for (QPushButton* b : {m_read, m_send, m_sendToo, m_active, m_deactive})
        b->setEnabled(true);
    m_bar->setVisible(false);
    m_progressText->setVisible(false);
    m_cancel->setVisible(false);
}

void TFrmImportExcell::transferClick()
{
    if (m_busy || !haveSheet())
        return;
    const PersonImportResult result = PersonImport::transfer(m_reader, selectedSheet(), startProgress());
    stopProgress();
    // The sheet lists are left filled on this path, and no counts are shown.
    if (result.faultCount > 0) {
        // Nothing was stored: the user mends the cells and reads the file again.
        Prompt::error(result.error);
        return;
    }
    if (!result.error.isEmpty())
        Prompt::error(result.error);
    else if (result.cancelled)
        Prompt::info(kCancelled);
    // Also reached after an error or a cancel, so the user sees how far the transfer got.
    Prompt::info(
        PersonImport::countMessage(result.requested, result.added, result.duplicates, result.padded));
    // One refused number per line.
    m_duplicates->clear();
    m_duplicates->addItems(result.duplicateIds);
    clearSheetLists();
}

// Works in two steps: the national ids are stored first, then the user is asked whether to act on
// them. A refusal at the question changes no household's status here.
void TFrmImportExcell::listClick(bool active)
{
    if (m_busy || !haveSheet())
        return;
    const PersonImportResult result =
        PersonImport::storeNationalList(m_reader, selectedSheet(), active, startProgress());
    stopProgress();
    if (!result.error.isEmpty() || result.cancelled) {
        // A cancel takes precedence over an error text when the result carries both.
        Prompt::error(result.cancelled ? kListCancelled : result.error);
        clearSheetLists();
        return;
    }
    Prompt::info(PersonImport::countMessage(result.requested, result.added, 0));
    // The workbook is not needed beyond this point, as the remaining steps do not use the reader.
    clearSheetLists();
    if (!Prompt::ask(active ? kAskActivate : kAskDeactivate))
        return;
    if (!active) {
        // The callback defaults to an empty function, and calling an empty std::function throws.
        if (m_openPackageDeactivation)
            m_openPackageDeactivation(this);
        return;
    }
    // A database error is shown here and ends the command, so that the success message below is
    // not reached.
    try {
        PersonImport::activateListedHouseholds();
    } catch (const DbError& e) {
        Prompt::error(e.text());
        return;
    }
    Prompt::info(kActivated);
}

void TFrmImportExcell::showHelp()
{
    Prompt::info(PersonImport::columnOrderHelp());
}

} // namespace zz
