/*
 * Presents the lines of a VoucherDraft, which the model points to and never copies, as an editable
 * Qt table. Reads go to the draft at the moment a view asks, and edits come back through setData,
 * which parses the text, writes the line, marks line and draft as changed and then signals.
 * Refused input changes nothing and is reported through the refused signal. Account names come
 * from two maps that stay empty until readAccountNames has run. Code that changes the draft by
 * another way has to call reload before views look again.
 */
#include "VoucherLinesModel.h"

#include <Database.h>
#include <PersianInput.h>
#include <PersonNames.h>
#include <WholeNumber.h>

#include <QSqlQuery>

#include <limits>

namespace zz {

VoucherLinesModel::VoucherLinesModel(VoucherDraft* draft, QObject* parent)
    : QAbstractTableModel(parent), m_draft(draft)
{
}

void VoucherLinesModel::readAccountNames()
{
    // Emptied first, so that an account deleted since the last read loses its name here too. No
    // signal goes out, so cells already painted keep their old names until the view asks again.
    m_totals.clear();
    m_moeins.clear();
    QSqlQuery t = Db::exec(QStringLiteral("SELECT code_total, name_total FROM acc_total"));
    while (t.next())
        m_totals.insert(t.value(0).toInt(), t.value(1).toString());
    QSqlQuery m = Db::exec(QStringLiteral("SELECT code_moein, name_moein FROM acc_moein"));
    while (m.next())
        m_moeins.insert(m.value(0).toInt(), m.value(1).toString());
}

void VoucherLinesModel::setEditable(bool editable)
{
    // Both flags() and setData() look at this, so a change works from the next edit on; an editor
    // already open is refused when it hands in its text.
    m_editable = editable;
}

void VoucherLinesModel::reload()
{
    // The draft has already changed by now; the reset only makes views drop their indexes and
    // selection and read everything again.
    beginResetModel();
    endResetModel();
}

int VoucherLinesModel::rowCount(const QModelIndex& parent) const
{
    // Qt asks for the children of a cell with a valid parent; a flat table has none.
    return parent.isValid() ? 0 : int(m_draft->lines.size());
}

int VoucherLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VoucherLinesModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the draft as it is now, since an index can outlive lines taken
    // out of it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const VoucherLine& line = m_draft->lines.at(index.row());
    if (role == Qt::TextAlignmentRole && (index.column() == Debtor || index.column() == Creditor))
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool edit = role == Qt::EditRole;
    // Code 0 stands for no code and shows as an empty cell; setData turns an empty text back into
    // 0, so the two agree.
    auto code = [](qint64 c) { return c == 0 ? QVariant() : QVariant(c); };
    switch (index.column()) {
    case CodeTotal:
        return code(line.codeTotal);
    case NameTotal:
        // A code that is not in the map gives an empty name, not an error.
        return m_totals.value(line.codeTotal);
    case CodeMoein:
        return code(line.codeMoein);
    case NameMoein:
        return m_moeins.value(line.codeMoein);
    case CodePerson:
        return code(line.codePerson);
    case NamePerson:
        return line.codePerson == 0 ? QString() : PersonNames::name(line.codePerson);
    case Description:
        return line.description;
    case Debtor:
        return edit ? line.debtor.toString() : line.debtor.format();
    case Creditor:
        return edit ? line.creditor.toString() : line.creditor.format();
    case RowId:
        return line.rowId;
    }
    return {};
}

QVariant VoucherLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by column number, so the order must follow the Column enum and a new column needs
    // its title at the same place.
    static const char* const titles[] = {"code_total",  "name_total",  "code_moein",  "name_moein",
                                         "code_person", "name_person", "description", "debtor",
                                         "creditor",    "row_id"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QLatin1String(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags VoucherLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int c = index.column();
    // The three name columns are looked up from the code beside them, so there is nothing of their
    // own to type into.
    if (m_editable && c != NameTotal && c != NameMoein && c != NamePerson)
        f |= Qt::ItemIsEditable;
    return f;
}

bool VoucherLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    VoucherLine& line = m_draft->lines[index.row()];
    const QString typed = value.toString().trimmed();
    // Writes the result only on success: empty gives 0, "12" gives 12. The upper bound of
    // 2147483647 is what lets the int(n) casts below keep the full value.
    auto code = [&](qint64* out) {
        if (typed.isEmpty()) {
            *out = 0;
            return true;
        }
        const auto n = parseWholeNumber(typed, 0, std::numeric_limits<qint32>::max());
        if (!n) {
            emit refused(QStringLiteral("کد «%1» درست نیست").arg(typed));
            return false;
        }
        *out = *n;
        return true;
    };
    // Empty counts as a zero amount. A negative one is refused, and the line's field keeps its old
    // value because it is written only after the checks.
    auto amount = [&](Money* out) {
        const auto m = typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
        if (!m || m->isNegative()) {
            emit refused(QStringLiteral("مبلغ «%1» درست نیست").arg(typed));
            return false;
        }
        *out = *m;
        return true;
    };
    qint64 n = 0;
    switch (index.column()) {
    case CodeTotal:
        if (!code(&n))
            return false;
        line.codeTotal = int(n);
        break;
    case CodeMoein:
        if (!code(&n))
            return false;
        line.codeMoein = int(n);
        break;
    case CodePerson:
        if (!code(&n))
            return false;
        line.codePerson = n;
        break;
    case Description:
        // Takes the value as typed, not the trimmed text, so spaces at the ends are still there
        // when letters() gets it.
        line.description = PersianInput::letters(value.toString());
        break;
    case Debtor:
        if (!amount(&line.debtor))
            return false;
        break;
    case Creditor:
        if (!amount(&line.creditor))
            return false;
        break;
    case RowId:
        if (!code(&n))
            return false;
        // An empty row number is stored as null, apart from a typed 0, which the codes above do
        // not distinguish.
        line.rowId = typed.isEmpty() ? QVariant() : QVariant(int(n));
        break;
    default:
        return false;
    }
    // Reached only by an accepted value; every refusal has returned before this, so a bad entry
    // never makes the draft dirty.
    line.changed = true;
    m_draft->dirty = true;
    // The whole row is announced because a new code also changes the name next to it: typing in
    // CodeTotal alters NameTotal.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit linesChanged();
    return true;
}

} // namespace zz
