#pragma once

#include <HouseholdChanges.h>
#include <QuickPickKeys.h>
#include <QuickSearch.h>

#include <QDialog>
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zz {

class TPerson_FDM;

// The lookup keys (QuickPickKeys) of a read-only box with a hidden box for
// the picked ID: the pick is the quick search of `lookup` (a confirmed row puts
// its name in the box and its ID in the hidden box; a cancelled search leaves
// both as they were), the clear empties both.
QuickPickKeys* lookupKeys(QLineEdit* box, QLineEdit* idBox, const QuickSearchSource& lookup);

// Parts the household windows share.
namespace HouseholdWindowParts {

// The window's common frame: right to left, modal, fixed title.
void setUpWindow(QDialog* window, const QString& objectName, const QString& caption);
// A caption label beside a shown value.
QLabel* captionLabel(QWidget* parent, const QString& objectName, const QString& text);
// A label that shows a value the opener fills.
QLabel* valueLabel(QWidget* parent, const QString& objectName);
// btnok, btncancel and the like; Enter never presses them by default.
QPushButton* button(QWidget* parent, const QString& objectName, const QString& caption);
// The read-only lookup box and its hidden ID box.
QLineEdit* lookupBox(QWidget* parent, const QString& objectName, const QString& hint);
QLineEdit* hiddenIdBox(QWidget* parent, const QString& objectName);

inline const QString kPickHint = QStringLiteral("انتخاب محل خدمت کلیدEnter");
inline const QString kHeadNationalIdCaption = QStringLiteral("کد ملی  سرپرست :");
inline const QString kOk = QStringLiteral("تایید");
inline const QString kCancel = QStringLiteral("انصراف");

} // namespace HouseholdWindowParts

// What sets the workplace window and the company window apart.
struct HouseholdMoveSetup
{
    QString objectName;
    QString caption;
    QString boxName;        // the lookup box
    QString idBoxName;      // its hidden ID box
    QString presentCaption; // the caption before the present value
    QuickSearchSource lookup;
    HouseholdChanges::Result (*change)(const QString& headNationalId, const QString& pickedCode);
};

// A window that moves a household to another row of a code table: it shows
// the present value and the head's national id, lets the user pick the new
// value and, once confirmed, changes the whole household.
class HouseholdMoveWindow : public QDialog
{
    Q_OBJECT
public:
    // lblLocation and lblNationalID.
    void setShownValues(const QString& present, const QString& headNationalId);

protected:
    HouseholdMoveWindow(const HouseholdMoveSetup& setup, TPerson_FDM* dm, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void confirm();
    void emptyInputs();

    HouseholdMoveSetup m_setup;
    TPerson_FDM* m_dm;
    QLabel* lblLocation = nullptr;
    QLabel* lblNationalID = nullptr;
    QLineEdit* m_box = nullptr;
    QLineEdit* m_idBox = nullptr;
    QuickPickKeys* m_keys = nullptr;
    QPushButton* btnok = nullptr;
    QPushButton* btncancel = nullptr;
};

// Moves a household to another workplace (service_location).
class TfrmChngLocation : public HouseholdMoveWindow
{
    Q_OBJECT
public:
    // dm: the person list requeried after the change (may be null).
    explicit TfrmChngLocation(TPerson_FDM* dm, QWidget* parent = nullptr);
};

} // namespace zz
