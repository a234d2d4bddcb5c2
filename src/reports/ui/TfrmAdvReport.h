#pragma once

#include <DynamicReport.h>
#include <ResultRows.h>

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zz {

class QuickPickKeys;
class ReportListModel;

// The dynamic report builder: a report group and a report chosen from the
// definition tables, its columns ticked, conditions added with their values,
// its sort keys ordered; the result previewed, printed, designed, shown as SQL
// or sent to a spreadsheet. A second page prepares, exports and prints the
// statistics of persons per workplace.
class TfrmAdvReport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAdvReport(QWidget* parent = nullptr);
    ~TfrmAdvReport() override;

    // The group box's pick: fills both boxes and lists the group's reports.
    void setGroup(const QString& id, const QString& name);
    // Loads the report of the list's row (Clear first).
    void selectReport(int row);
    const ReportDefinition& definition() const { return m_def; }

    // Conditions: choose the item of lstFCnt (btnSelect), add its value (btnAdd),
    // give back the chosen item of lstSelectCnt (btnDeSelect), give back all (BitBtn5).
    void chooseCondition(int row);
    bool addCondition();
    void removeCondition(int row);
    void removeAllConditions();
    QList<ConditionPiece> conditionPieces() const;

    void Clear();
    // Builds and runs the report's statement into the result; false when no
    // column is ticked or the statement fails.
    bool RunReport();
    ReportStatement lastStatement() const { return m_lastStatement; }
    ResultRowsModel* result() const { return m_result; }
    QTableView* resultGrid() const { return m_resultGrid; }
    QString titleText() const;

    // Output commands.
    void PrintReport();      // "چاپ گزارش " and "Show-Print"
    void DesignReport();     // "Desgin"
    QString ExportToExcel(); // "ارسال به اکسل"; the file written
    void ShowSQL();          // "showSQL"
    void OpenPrintParam();   // "FrmPrintParam"

    // Statistics page.
    void PrepareStatistics();
    QString ExportStatistics();
    void PrintStatistics();
    void DesignStatistics();

    QMenu* popupMenu() const { return m_popup; }

    static QString templatePath(int rptId);
    static QString statisticsTemplatePath();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Chosen
    {
        ConditionDef def;
        bool added = false;
        ConditionPiece piece;
    };

    void buildWindow();
    QWidget* buildDefinitionPanel();
    QWidget* buildConditionPanel();
    QWidget* buildStatisticsPage();
    void buildPopupMenu();
    void pickGroup();
    void loadCurrentReport();
    void prepareConditionPanel(const ConditionDef& def);
    void pickLookupValue();
    void searchListItem();
    void refreshTitles();
    void moveSortKey(int step);
    bool runStatement(const ReportStatement& statement);
    QStringList tickedColumns(QStringList* captions = nullptr) const;
    void showResult(int mode, const QString& path, const QString& title);
    bool openStatistics();

    ReportListModel* m_reports = nullptr;
    ResultRowsModel* m_result = nullptr;
    ReportDefinition m_def;
    QList<ConditionDef> m_available; // parallel to lstFCnt
    QList<Chosen> m_chosen;          // parallel to lstSelectCnt
    int m_open = -1;                 // the chosen condition the panel edits
    QStringList m_sortKeys;          // parallel to LstFSort
    bool m_showSql = false;
    bool m_lookupMode = false;
    ReportStatement m_lastStatement;

    QLineEdit* m_group = nullptr;
    QLineEdit* m_groupId = nullptr;
    QuickPickKeys* m_groupKeys = nullptr; // the report group box's keys
    QTabWidget* m_pages = nullptr;
    QTableView* m_reportGrid = nullptr;
    QTableView* m_resultGrid = nullptr;
    QListWidget* m_fields = nullptr;
    QCheckBox* m_all = nullptr;
    QListWidget* m_offered = nullptr;
    QListWidget* m_selected = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_panelCaption = nullptr;
    QLineEdit* m_cntName = nullptr;
    QLineEdit* m_cntId = nullptr;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_time = nullptr;
    QCheckBox* m_check = nullptr;
    QFrame* m_listPanel = nullptr;
    QListWidget* m_listNames = nullptr;
    QListWidget* m_listIds = nullptr;
    QPushButton* m_search = nullptr;
    QCheckBox* m_allItems = nullptr;
    QListWidget* m_sort = nullptr;
    QListWidget* m_titles = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLineEdit* m_statFrom = nullptr;
    QLineEdit* m_statTo = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace zz
