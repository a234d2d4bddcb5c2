#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zz {

class TPerson_FDM;

// Gives a head a new national id and moves the whole household to it.
// The window keeps what was typed when it is shown again.
class TfrmchngNationalID : public QDialog
{
    Q_OBJECT
public:
    // dm: the person list requeried after the change (may be null).
    explicit TfrmchngNationalID(TPerson_FDM* dm, QWidget* parent = nullptr);

    // lblNationalID (the head's present number) and lblFullName.
    void setShownValues(const QString& headNationalId, const QString& headName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();

    TPerson_FDM* m_dm;
    QLabel* lblNationalID = nullptr;
    QLabel* lblFullName = nullptr;
    QLineEdit* edtNational = nullptr;
    QPushButton* btnok = nullptr;
    QPushButton* btncancel = nullptr;
};

} // namespace zz
