#pragma once

#include <QWidget>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace zz {

class EnterChain;
class LanguagePage;
class PagedQueryModel;
class SortedListProxy;

// The attendance window: the newest attendance rows, a row added or
// corrected by hand (a person chosen through the name search, the date and
// the time), deleted after a question; the person search results exported to
// a spreadsheet. Every row it writes names a person; a person's second row at
// the same minute is refused.
class TAttendance_F : public QWidget
{
    Q_OBJECT
public:
    explicit TAttendance_F(QWidget* parent = nullptr);

    enum class EditState
    {
        Browse,
        Insert,
        Edit,
    };
    EditState state() const { return m_state; }
    qint64 pendingPerson() const { return m_person; }

    void BB_AddClick();
    void BB_DelClick();
    void BB_EditClick();
    void BB_SaveClick();
    void BB_CancelClick();
    void btnExeclClick();
    void DeleteGridLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildListPage(QWidget* page);
    void setState(EditState state);
    void showCurrent();
    qint64 currentId() const;
    void searchPersons();
    void pickPerson();
    QWidget* placed();

    QTabWidget* PC_Attendance = nullptr;
    QTableView* DBG_attendance = nullptr;
    QLineEdit* DBE_sdate = nullptr;
    QLineEdit* DBE_stime = nullptr;
    QLineEdit* E_Search_Name_Person = nullptr;
    QTableView* DBG_Search_Person = nullptr;
    PagedQueryModel* m_list = nullptr;
    SortedListProxy* m_titled = nullptr;
    PagedQueryModel* m_persons = nullptr;
    LanguagePage* m_language = nullptr;
    EnterChain* m_chain = nullptr;
    EditState m_state = EditState::Browse;
    qint64 m_person = 0;
    bool m_placed = false;
    bool m_layoutDeleted = false;
};

// Registers TAttendance_F (a child window) with the module registry.
void RegisterAttendanceWindow();

} // namespace zz
