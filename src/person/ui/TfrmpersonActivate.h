#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zz {

class QuickPickKeys;
class TPerson_FDM;

// Deactivates households with a reason and a date. In the mode "SINGLE" it
// deactivates the household of the person list's current head (btnok); in the
// mode "PACHAGE" every household listed in Person_National_temp with Active = 0
// (btnAllDeActive). The mode, the reason and the date are kept for the whole
// run: a window opened later starts with what the last one held.
class TfrmpersonActivate : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kSingle = QStringLiteral("SINGLE");
    static inline const QString kPackage = QStringLiteral("PACHAGE");

    // dm: the person list whose current person is deactivated and which is
    // requeried after it (needed in the mode "SINGLE"; may be null otherwise).
    explicit TfrmpersonActivate(TPerson_FDM* dm, QWidget* parent = nullptr);

    // The mode the window applies when it is shown; set by the opener.
    static void setMode(const QString& mode);
    static QString mode();

    // lblNationalID.
    void setHeadNationalId(const QString& headNationalId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyMode();
    void keepInputs();
    void deactivateCurrent();
    void deactivateListed();

    TPerson_FDM* m_dm;
    QLabel* lblNationalIDCaption = nullptr;
    QLabel* lblNationalID = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLineEdit* edtLoccationID = nullptr;
    QLineEdit* medtDate = nullptr;
    QuickPickKeys* m_keys = nullptr;
    QPushButton* btnok = nullptr;
    QPushButton* btncancel = nullptr;
    QPushButton* btnAllDeActive = nullptr;
};

} // namespace zz
