#pragma once

#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariantMap>

#include <functional>

class QStandardItemModel;

namespace zz {

// A small table of rows kept whole in memory (gateway rows, message kinds) as a
// grid that is read-only except while one row is being added or edited. The
// commands are the grid's popup menu with their keys: "Add" F5, "Del" F6,
// "Edit" F7, "Save" F8, "Cancel" F9, "Active", "DeActive"; a double-click
// inverts the row's active flag. The table's own rules (numbering, defaults,
// SQL) stay in its store, reached through the callbacks.
class RecordGrid : public QTableView
{
    Q_OBJECT
public:
    struct Column
    {
        QString field; // the column's name in the rows and in the store
        QString title;
        bool editable = true;
    };
    struct Store
    {
        QString keyField; // "id", "code_sms"
        QString readSql;  // constant statement that lists the rows
        QVariantMap defaults;
        std::function<qint64(const QVariantMap&)> insert;
        std::function<void(qint64, const QVariantMap&)> update;
        std::function<void(qint64)> remove;
        std::function<void(qint64, bool)> setActive;
        // A verdict on the values before they are posted: empty when they may
        // be posted, else the text that tells the user why not.
        std::function<QString(const QVariantMap&)> check;
        QString activeQuestion;   // " Actiev SMS  ? "
        QString deactiveQuestion; // " DeActiev SMS  ? "
    };
    enum class State
    {
        Browse,
        Insert,
        Edit,
    };

    RecordGrid(const QString& objectName, const QList<Column>& columns, Store store,
               QWidget* parent = nullptr);

    // Reads the rows again and makes the row with that key current (the first row when 0 or missing).
    void reload(qint64 currentKey = 0);

    State state() const { return m_state; }
    qint64 currentKey() const;
    int rows() const;
    QString cellText(int row, const QString& field) const;

    // The commands (also reached through the menu and the keys).
    void add();
    void del();
    void editRow();
    bool save();
    void cancel();
    void setActiveWithQuestion(bool active);
    void toggleActive();

signals:
    void changed();

private:
    QVariantMap currentValues() const;
    void setEditable(State state);
    void commitOpenEditor();
    int fieldColumn(const QString& field) const;

    QList<Column> m_columns;
    Store m_store;
    QStandardItemModel* m_model = nullptr;
    State m_state = State::Browse;
    qint64 m_keyBeforeAdd = 0;
    int m_editRow = -1; // the row being added or edited
};

} // namespace zz
