#pragma once

#include <QDialog>

class QComboBox;
class QDataWidgetMapper;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zz {

class MainSettings;

// Asked on closing the window while action rows hold changes not written yet.
QString UnsavedActionsQuestion();

// "Main_Setting": the organisation's settings and the action lists, edited on
// the main window's own data module. Modal, for administrators (the opener
// checks IsAdmin). Saving the settings ends the program; closing the window
// lists every action row of the session's language. An action row's changes
// are posted when the grid leaves the row; closing with changes not posted asks.
class TMain_Setting_F : public QDialog
{
    Q_OBJECT
public:
    explicit TMain_Setting_F(MainSettings& settings, QWidget* parent = nullptr);

    // The handlers of the window's buttons (also called by tests).
    void EditClick();           // BB_Edit
    void SaveClick();           // BB_Save
    void AddLanguageClick();    // BB_Add_language
    void DelLanguageClick();    // BB_Del_language
    void EditLanguageClick();   // BB_Edit_language
    void SaveLanguageClick();   // BB_Save_language
    void CancelLanguageClick(); // BB_Cancel_language
    void SearchClick();         // BB_Search_1
    void NewUserClick();        // BitBtn1 "New User"
    void GridDoubleClick(const QModelIndex& index);

    void done(int result) override;

private:
    QWidget* buildSettingPage();
    QWidget* buildLanguagePage();
    void showSettingRow();
    void arrangeGrid();
    void selectListedRow(int row, const QString& field = QString());
    void chooseCode(QComboBox* box, int code);
    void commitGridEditor();
    void currentActionRowChanged(const QModelIndex& current, const QModelIndex& previous);

    MainSettings& m_settings;
    QTabWidget* m_pages = nullptr;
    QDataWidgetMapper* m_mapper = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_tel = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_website = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_calendar = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_searchPerson = nullptr;
    QLineEdit* m_searchLan = nullptr;
    QLineEdit* m_copyPerson = nullptr;
};

} // namespace zz
