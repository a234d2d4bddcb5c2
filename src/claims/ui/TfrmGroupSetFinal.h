#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zz {

class TSup_Ins_DMF;

// Group finalisation "ثبت نهایی دسته ای": every claim document numbered from
// edtFNum to edtTNum is finalised with the date of medtDate. The dialog stays
// open after each run (both numbers emptied, edtFNum focused); btnCancel closes it.
class TfrmGroupSetFinal : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGroupSetFinal(TSup_Ins_DMF* dm, QWidget* parent = nullptr);

    void run();

    QLineEdit* edtFNum = nullptr;
    QLineEdit* edtTNum = nullptr;
    QLineEdit* medtDate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSup_Ins_DMF* m_dm;
};

} // namespace zz
