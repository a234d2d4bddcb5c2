/*
 * Takes a first and a last document number and a date, and hands the three texts to
 * FinaliseDocumentRange of the data module. Enter moves from the first number to the second and
 * from there clicks btnOK, which calls run through runGuarded. After a run that returns, the
 * numbers are empty and the first has the focus, ready for another range.
 */
#include "TfrmGroupSetFinal.h"

#include "ClaimSlotGuard.h"

#include <ClaimEntryState.h>
#include <NamedWidget.h>
#include <TSup_Ins_DMF.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zz {

TfrmGroupSetFinal::TfrmGroupSetFinal(TSup_Ins_DMF* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TfrmGroupSetFinal"));
    setWindowTitle(QStringLiteral("ثبت نهایی دسته ای"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtFNum = named<QLineEdit>(QStringLiteral("edtFNum"), this);
    edtTNum = named<QLineEdit>(QStringLiteral("edtTNum"), this);
    // Digits only (Persian digits too); letters are ignored as they are typed.
    for (QLineEdit* e : {edtFNum, edtTNum}) {
        // Up to nine digits fit, so the largest entry, 999999999, stays within a 32-bit int. The
        // pattern also accepts an empty text, so run can pass one on.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9۰-۹]{0,9}")), e));
        e->installEventFilter(this);
    }
    medtDate = named<QLineEdit>(QStringLiteral("medtDate"), this);
    // text() drops the blanks of the mask but keeps the slashes, so an empty date reads as "//"
    // and not as an empty string.
    medtDate->setInputMask(QStringLiteral("9999/99/99;_"));
    medtDate->setLayoutDirection(Qt::LeftToRight);
    form->addRow(QStringLiteral("از شماره سند:"), edtFNum);
    form->addRow(QStringLiteral("تا شماره سند:"), edtTNum);
    form->addRow(QStringLiteral(" تاریخ:"), medtDate);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnOK = named<QPushButton>(QStringLiteral("btnOK"), QStringLiteral("تایید"), this);
    btnCancel = named<QPushButton>(QStringLiteral("btnCancel"), QStringLiteral("انصراف"), this);
    // Without this, QDialog would make a button the default and Enter in the date field would
    // press it.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { runGuarded([this] { run(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGroupSetFinal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtFNum->clear();
    edtTNum->clear();
    // The date is reset only when the dialog is shown; run leaves it, so one date serves several
    // ranges.
    medtDate->setText(ClaimsToday());
    edtFNum->setFocus();
}

void TfrmGroupSetFinal::run()
{
    m_dm->FinaliseDocumentRange(edtFNum->text(), edtTNum->text(), medtDate->text());
    // Reached only when the call above returns: if it throws, the typed numbers stay in place.
    edtFNum->clear();
    edtTNum->clear();
    edtFNum->setFocus();
}

bool TfrmGroupSetFinal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == edtFNum)
                edtTNum->setFocus();
            else if (watched == edtTNum)
                btnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zz
