/*
 * Dialog with one button per table for filling in registration dates. Each click goes through
 * fill, which runs the repair for that table under a progress display and announces the end unless
 * the run was stopped.
 */
#include "TmastdataWindow.h"

#include <ToolProgress.h>

#include <NamedWidget.h>
#include <Prompt.h>
#include <SlotGuard.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zz {

TmastdataWindow::TmastdataWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tmastdata"));
    setWindowTitle(QStringLiteral("convert"));
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("تبدیل تاریخ میلادی به شمسی"), this));
    auto* persons = named<QPushButton>(QStringLiteral("start_RegDate_person"),
                                       QStringLiteral("start_RegDate_person"), this);
    auto* items =
        named<QPushButton>(QStringLiteral("Start_RegDate_Itm"), QStringLiteral("Start_RegDate_Itm"), this);
    items->setVisible(false);
    layout->addWidget(persons);
    layout->addWidget(items);
    connect(persons, &QPushButton::clicked, this, guarded(this, &TmastdataWindow::start_RegDate_personClick));
    connect(items, &QPushButton::clicked, this, guarded(this, &TmastdataWindow::Start_RegDate_ItmClick));
}

void TmastdataWindow::start_RegDate_personClick()
{
    fill(MaintenanceRepairs::RegDateTable::Person, QStringLiteral("start_RegDate_person"));
}

void TmastdataWindow::Start_RegDate_ItmClick()
{
    fill(MaintenanceRepairs::RegDateTable::ClaimRows, QStringLiteral("Start_RegDate_Itm"));
}

void TmastdataWindow::fill(MaintenanceRepairs::RegDateTable table, const QString& caption)
{
    bool stopped = false;
    {
        // The block closes the progress display before the final message appears.
        ToolProgress progress(this, caption);
        MaintenanceRepairs::FillRegDates(table, [&](qint64 done, qint64 total) {
            // step returns false when the run is to stop, and the callback passes that on to
            // FillRegDates. The flag keeps the answer of the last call for the check below; a run
            // that never calls back leaves it false and counts as finished.
            stopped = !progress.step(done, total);
            return !stopped;
        });
    }
    if (!stopped)
        Prompt::info(QStringLiteral("خوشحال  باش   تموم شد"));
}

} // namespace zz
