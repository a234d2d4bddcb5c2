#pragma once

#include <QHash>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;

namespace zz {

class EnterChain;
class TPerson_FDM;
class PersonListModel;

// The person window: the list of persons with its searches, the detail page
// of the current person and, for administrators, the access and text pages.
// It works on its own person data module, created and freed with it.
class TPerson_F : public QWidget
{
    Q_OBJECT

public:
    explicit TPerson_F(QWidget* parent = nullptr);
    ~TPerson_F() override;

    TPerson_FDM& dataModule() { return *m_dm; }
    QTableView* personGrid() const { return DBG_person; }

    // The list commands.
    void ShowStandardList();
    void ShowAllPersons();
    void ShowActivePersons(bool active);
    void SearchAllFields(const QString& text);
    void SearchByCode(const QString& text);
    void ExportPersonList();
    void ExportActivePersons();
    void ExportMobileContacts();
    // The person exchange file (PersonExchangeFile): the whole list out to
    // Export/Person/QZ.mdb, or the persons of Import/Person/QZ.mdb in.
    void ExportPersonsToAccess();
    void ImportPersonsFromAccess();
    // The send dialog with the current person as its recipient.
    void SendSms();
    void RecordAttendanceOfTyped();
    void ActivateListed();
    void DeactivateListed();

    // The household commands: the current person must be a head.
    void ChangeHouseholdLocation();
    void ChangeHouseholdCompany();
    void ChangeHeadNationalId();
    void DeactivateHousehold();
    void ActivateHousehold();
    void DeleteHousehold();

    // The detail commands.
    void AddPerson();
    void EditPerson();
    void DeletePerson();
    void SavePerson();
    void CancelPerson();

    // The grid sorts by this column on a title click: ascending, or descending
    // when it already sorts ascending by it.
    void SortByColumn(int gridColumn);

    // The family of the current person, and its head, in the pop-up grid.
    void ShowFamilyList();
    void ShowHeadPerson();
    // The group window; its chosen pair goes into the person being edited.
    void ChooseGroup();
    // Stores a JPEG file chosen by the user as the person's picture.
    void ChoosePicture();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildListPage(QWidget* page);
    void buildDetailPage(QWidget* page, QHBoxLayout* buttons);
    void buildTablesPage(QWidget* page);
    void buildAdminPages();
    void setupListColumns();
    QWidget* placed();
    void afterListChange();
    void selectDataSetRow(int row);
    void moveCurrentRow(int move);
    void showAudit();
    bool currentIsHead(const QString& message);
    void showCurrentInGrid();
    void showCurrent();
    void showNobody();
    void currentRowChanged();
    void searchTextChanged(const QString& text);
    void focusField(int focus);
    void setEditable(bool editable);
    void headSearchChanged();
    void showPersonsGrid(int width);
    void pickHead();
    void locationSearchChanged();
    void pickLocation();

    TPerson_FDM* m_dm = nullptr;
    PersonListModel* m_list = nullptr;
    QList<QLineEdit*> m_auditBoxes; // added by, added at, changed by, changed at
    EnterChain* m_chain = nullptr;
    bool m_loading = false;
    bool m_placingSaved = false; // a save puts the saved person's row current itself
    bool m_savedLayout = false;
    bool m_placed = false;

    QTabWidget* PC_person = nullptr;
    QWidget* TS_List = nullptr;
    QWidget* TS_Detail = nullptr;
    QWidget* TS_Tables = nullptr;
    QWidget* TS_Setting = nullptr;
    QWidget* TS_Access = nullptr;
    QWidget* TS_Language = nullptr;

    QLineEdit* E_Search_Code_Person = nullptr;
    QLineEdit* E_Search_Person = nullptr;
    QCheckBox* CB_Search_On_Change = nullptr;
    QCheckBox* CB_Add_Record_To_Attndance = nullptr;
    QLabel* L_Add_Record_To_Attndance = nullptr;
    QCheckBox* chbAll = nullptr;
    QLabel* lblTitr = nullptr;
    QLabel* lblRecCount = nullptr;
    QTableView* DBG_person = nullptr;
    QPlainTextEdit* DBM_description_2 = nullptr;

    // Detail page: line edits and lists by the column they show.
    QHash<QString, QLineEdit*> m_edits;
    struct ListBox
    {
        QComboBox* box;
        QString column;
    };
    QList<ListBox> m_lists;
    QPlainTextEdit* DBM_description = nullptr;
    QCheckBox* DBCB_Active = nullptr;
    QLineEdit* DBE_up_INs_num = nullptr;
    QLineEdit* E_Search_St_Person = nullptr;
    QTableView* DBG_PS = nullptr;
    QLineEdit* E_Search_Name_Location = nullptr;
    QTableView* DBG_S_Name_Location = nullptr;
    QLabel* person_image = nullptr;
    QFrame* m_imageFrame = nullptr;
    qint64 m_imageOf = -1; // the person whose picture is shown
};

} // namespace zz
