#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QSqlTableModel;
class QTableView;

namespace zz {

// The Language page of a clinic window: the texts of the window's text table
// (`<module>_language`) in the session's language, in a grid with five
// buttons. Add appends a row of that language (and the given activity code
// where the table keeps one), Del deletes the current row at once, Edit lets
// the grid be typed in, Save stores the pending rows, Cancel drops them. Enter
// in the grid starts editing the row, or stores it when it is being edited.
class LanguagePage : public QWidget
{
    Q_OBJECT
public:
    // gridName and the buttons' names: "<buttonPrefix>Add" ... ("BB_Add_language" style
    // when suffix is given: prefix "BB_", suffix "_language").
    LanguagePage(const QString& module, const QString& gridName, const QString& buttonPrefix,
                 const QString& buttonSuffix, const QVariant& newRowActivity = {}, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    bool editing() const;
    void add();
    void del();
    void edit();
    void save();
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool on);
    QSqlTableModel* m_texts = nullptr;
    QTableView* m_grid = nullptr;
    QVariant m_activity;
};

} // namespace zz
