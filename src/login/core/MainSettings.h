#pragma once

#include <QObject>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace zz {

class MainLanguageTable;
class MainLanguageList;

// The main settings data module: the organisation's settings row
// (`Q_main_setting`: main_setting rows whose code_person is not 0, the first
// one in use), the active calendars and languages, and the action lists
// (`Q_main_language`: main_language rows). The main window owns one and shows
// its action list; the main-settings window edits the same data module, so
// that a posted action row is what the main window's drop-down offers.
class MainSettings : public QObject
{
    Q_OBJECT
public:
    explicit MainSettings(QObject* parent = nullptr);
    ~MainSettings() override;

    // ---- the settings row ---------------------------------------------------------

    // (Re)reads the settings rows; pending changes are dropped.
    void openSettings();
    // The settings rows (null before openSettings).
    QSqlTableModel* settingModel() { return m_setting; }
    bool hasSettingRow() const { return m_setting && m_setting->rowCount() > 0; }
    // A column of the row in use (null when there is none).
    QVariant settingValue(const QString& field) const;
    // The model column of a settings field (-1 when there is none).
    int settingColumn(const QString& field) const;

    QString title() const { return settingValue(QStringLiteral("title")).toString(); }
    QString tel() const { return settingValue(QStringLiteral("tel")).toString(); }
    QString address() const { return settingValue(QStringLiteral("address")).toString(); }
    QString website() const { return settingValue(QStringLiteral("website")).toString(); }
    int codePerson() const { return settingValue(QStringLiteral("code_person")).toInt(); }
    int codeLanguage() const { return settingValue(QStringLiteral("code_language")).toInt(); }
    int codeCalendar() const { return settingValue(QStringLiteral("code_calendar")).toInt(); }
    bool complexityPassword() const
    {
        return settingValue(QStringLiteral("complexity_password")).toInt() != 0;
    }

    // The looked-up names of the row: the person, the active calendar and
    // language of its codes (empty when there is none).
    QString namePerson() const;
    QString nameCalendar() const;
    QString nameLanguage() const;

    // The action last chosen in the main window's drop-down. It is kept in
    // memory only: saving the settings never writes it.
    int codeAction() const { return m_codeAction; }
    void setCodeAction(int codeAction) { m_codeAction = codeAction; }
    // name_action of the first listed action row with codeAction().
    QString nameAction() const;

    // Puts the row in edit (BB_Edit). Without a row, a new one is added for the
    // logged-in user in the session's language and calendar, so that the program
    // finds it at the next start.
    void editSetting();
    // Changes a field of the row in use; this puts the row in edit.
    void setSettingValue(const QString& field, const QVariant& value);
    // In edit: put in edit by editSetting or holding a changed field.
    bool settingEditing() const;
    // BB_Save: when the row is in edit, posts it and then ends the program, so
    // that every setting is read afresh at the next start; returns true then.
    // Not in edit: nothing happens. A refused post throws DbError and the row
    // stays in edit.
    bool saveSetting();
    // Drops the changes of the row and leaves edit.
    void cancelSetting();

    // What ending the program does; by default the application's event loops
    // are left once control returns to them (QCoreApplication::quit, queued).
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    // ---- calendars and languages ----------------------------------------------------

    // Reads the active rows, in code order: code_calendar, name_calendar and
    // code_language, name_language.
    void openCalendarsAndLanguages();
    QSqlQueryModel* calendars() { return &m_calendars; }
    QSqlQueryModel* languages() { return &m_languages; }

    // ---- the action lists ----------------------------------------------------------

    // Which main_language rows are listed. Empty optionals select every value.
    struct ActionFilter
    {
        std::optional<int> codeLan;
        std::optional<int> codePerson;
        bool activeOnly = false;
    };

    // The listed rows in row_id order (every column of main_language). Rows
    // added, posted or changed since the list was last loaded stay listed until
    // the next load, whatever the filter says.
    QSortFilterProxyModel* actionList();
    int actionCount() const;
    // The column of a main_language field in actionList() (-1 when there is none).
    int actionColumn(const QString& field) const;
    QVariant actionValue(int row, const QString& field) const;
    bool setActionValue(int row, const QString& field, const QVariant& value);
    ActionFilter actionFilter() const { return m_filter; }

    // Re-reads main_language and lists the rows of the filter; returns the count.
    // Pending changes are dropped.
    int loadActions(const ActionFilter& filter);

    // The main window's list after login: the user's active actions of the
    // language. With no row, shows "Table main_language is empty  for code_lan=" + code.
    int loadUserActions(int codeLan, int codePerson);

    // BB_Search_1: lists every row, or those of the person code and/or language
    // code typed (trimmed). A code that is not a whole number shows "Please Set
    // Code_Lan and Code_Person " and leaves the list as it is (returns -1).
    int searchActions(const QString& codePersonText, const QString& codeLanText);

    // On closing the main-settings window: lists every row of the session's
    // language (all users, active or not). With no row, shows the empty message.
    int reloadLanguageActions();

    // BB_Add_language: appends a row with code_lan = LanguageCode, active = 1 and
    // row_id = the number of listed rows + 1; returns its listed row. The row is
    // written by postActions.
    int appendAction();
    // BB_Del_language: deletes the listed row at once (a row not yet posted is
    // just dropped). Pending changes of other rows stay pending, unwritten.
    void deleteAction(int row);
    // Listed rows with changes not yet written (added, edited).
    bool actionsEditing() const;
    // The listed row has changes not yet written.
    bool actionRowEditing(int row) const;
    // BB_Save_language: writes the pending changes. A refused row throws DbError
    // and the changes stay pending.
    void postActions();
    // BB_Cancel_language: drops the pending changes.
    void cancelActions();
    // Double-click on a cell of the grid: the active column flips the row's
    // flag; any column then posts the pending changes.
    void toggleAndPost(int row, int column);

    enum class CopyResult
    {
        InvalidCode, // not a whole number: "Please Set Code_Lan and Code_Person " shown
        Declined,    // the question was answered No
        Copied,
    };
    // "New User": copies every listed row (posted first) to the person code
    // typed: through main_language_copy_past, under a lock so that two
    // administrators cannot mix their copies. Shows " Copy Finished ;" and lists
    // the new rows. The number of rows copied goes to *copied.
    CopyResult copyActionsToUser(const QString& codePersonText, int* copied = nullptr);

    // The texts of this data module.
    static QString emptyActionListText(int codeLan);
    static const QString kSetCodesText;
    static const QString kCopyFinishedText;
    static QString newUserQuestion(const QString& code);

private:
    int sourceRow(int row) const;
    void ensureActionTable();

    QSqlTableModel* m_setting = nullptr;
    bool m_settingEditing = false;
    int m_codeAction = 0;
    std::function<void()> m_endProgram;

    QSqlQueryModel m_calendars;
    QSqlQueryModel m_languages;

    MainLanguageTable* m_table = nullptr;
    MainLanguageList* m_list = nullptr;
    ActionFilter m_filter;
};

} // namespace zz
