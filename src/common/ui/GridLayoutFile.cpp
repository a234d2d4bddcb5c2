/*
 * Stores the column order, widths, visibility and titles of a grid as text and applies them again
 * later. save and load turn a module name into a path with pathFor and leave the work to saveTo
 * and loadFrom. Both sides identify a column by fieldName rather than by its number, which is what
 * lets a layout be matched to a changed grid. Reading is strict: readFile checks the whole text
 * before loadFrom touches the grid.
 */
#include "GridLayoutFile.h"

#include <AppPaths.h>
#include <Prompt.h>

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <algorithm>
#include <stdexcept>

namespace zz::GridLayoutFile {

namespace {

constexpr QLatin1String kFirstLine("ZZGridLayout 1");
// Checked before reading, so a huge file under this name is not loaded into memory.
constexpr qint64 kMaxFileSize = 1024 * 1024;
constexpr int kMaxWidth = 100000;

struct ColumnEntry
{
    QString name;
    int visual = 0;
    int width = 0;
    bool hidden = false;
    QString title;
};

// Keeps a title on one line and within one tab-separated field. A carriage return is dropped, so
// CR LF in a title is written as \n alone.
QString escapeTitle(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            continue;
        else
            out += c;
    }
    return out;
}

// Undoes escapeTitle in a single pass, taking each backslash together with the character after it.
// Two backslashes followed by n thus give a backslash and the letter n, where successive
// replacements could make a line break of them. A lone backslash at the end or an unknown escape
// gives nullopt, and readFile then rejects the file.
std::optional<QString> unescapeTitle(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        const QChar e = text.at(i);
        if (e == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else
            return std::nullopt;
    }
    return out;
}

std::optional<int> parseInt(const QString& text, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// The entries of a layout file, or nullopt when the file is missing or damaged.
std::optional<QList<ColumnEntry>> readFile(const QString& filePath)
{
    QFile file(filePath);
    if (!file.exists() || file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // Invalid bytes are decoded to replacement characters, which encode to other bytes, so the
    // round trip shows the damage.
    if (text.toUtf8() != bytes) // not UTF-8
        return std::nullopt;
    // Lets a file saved with CR LF line ends by a text editor pass the comparison with the first
    // line.
    text.remove(QLatin1Char('\r'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != kFirstLine)
        return std::nullopt;

    QList<ColumnEntry> entries;
    QSet<QString> names;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // The line break that ends the last entry leaves an empty string after the split.
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // The name is the key for matching columns, so an empty or repeated one makes the file
        // ambiguous and it is refused.
        if (f.size() != 5 || f.at(0).isEmpty() || names.contains(f.at(0)))
            return std::nullopt;
        const auto visual = parseInt(f.at(1), 0, 100000);
        const auto width = parseInt(f.at(2), 0, kMaxWidth);
        const auto title = unescapeTitle(f.at(4));
        if (!visual || !width || !title || (f.at(3) != QLatin1String("0") && f.at(3) != QLatin1String("1")))
            return std::nullopt;
        names.insert(f.at(0));
        entries.append({f.at(0), *visual, *width, f.at(3) == QLatin1String("1"), *title});
    }
    return entries;
}

// The name becomes both a folder and a file name, so slashes and dots are refused to keep the path
// inside the DBGrid folder. It must start with a letter and have at most 64 characters.
void checkModuleName(const QString& module)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    if (!plain.match(module).hasMatch())
        throw std::invalid_argument(QStringLiteral("Not a module name: '%1'").arg(module).toStdString());
}

} // namespace

QString pathFor(const QString& module)
{
    checkModuleName(module);
    return AppPaths::inAppFolder(QStringLiteral("DBGrid/%1/%1.txt").arg(module));
}

QString fieldName(const QAbstractItemModel* model, int column)
{
    const QAbstractItemModel* m = model;
    int c = column;
    // Goes down through stacked proxies to the model that holds the data, translating the column
    // at each level, since a proxy may show its columns in another order.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m)) {
        if (proxy->sourceModel() == nullptr)
            break;
        // Mapping needs a valid index, which takes at least one row; without rows the column
        // number is carried down unchanged.
        if (proxy->rowCount() > 0) {
            const QModelIndex source = proxy->mapToSource(proxy->index(0, c));
            if (source.isValid())
                c = source.column();
        }
        m = proxy->sourceModel();
    }
    if (const auto* sql = qobject_cast<const QSqlQueryModel*>(m)) {
        const QString name = sql->record().fieldName(c);
        if (!name.isEmpty())
            return name;
    }
    // Asks the outermost model with the original column, not the source model with the translated
    // one.
    const QVariant role = model->headerData(column, Qt::Horizontal, Qt::UserRole);
    if (role.isValid() && !role.toString().isEmpty())
        return role.toString();
    return QStringLiteral("#%1").arg(column);
}

bool saveTo(const QTableView* grid, const QString& filePath)
{
    const QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    if (model == nullptr)
        return false;
    if (!AppPaths::ensureFolder(QFileInfo(filePath).absolutePath()))
        return false;

    QString text = kFirstLine + QLatin1Char('\n');
    for (int logical = 0; logical < header->count(); ++logical) {
        const bool hidden = header->isSectionHidden(logical);
        QString name = fieldName(model, logical);
        name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A visible column Name shown third, 120 pixels wide and titled Full name, is written as
        // Name, 2, 120, 0, Full name, with tabs between. Lines follow the logical order; the
        // visual index carries the order on screen.
        text += name + QLatin1Char('\t') + QString::number(header->visualIndex(logical)) + QLatin1Char('\t') +
                QString::number(hidden ? 0 : header->sectionSize(logical)) + QLatin1Char('\t') +
                QLatin1Char(hidden ? '1' : '0') + QLatin1Char('\t') +
                escapeTitle(model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString()) +
                QLatin1Char('\n');
    }

    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failed
    // save keeps the previous layout. commit also returns false when the write before it failed.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool save(const QTableView* grid, const QString& module)
{
    return saveTo(grid, pathFor(module));
}

bool loadFrom(QTableView* grid, const QString& filePath)
{
    const auto entries = readFile(filePath);
    QAbstractItemModel* model = grid->model();
    // All checks that can fail come before the first change to the header, so returning false
    // means nothing was altered.
    if (!entries || model == nullptr)
        return false;
    QHeaderView* header = grid->horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return false;

    QHash<QString, int> logicalOf;
    for (int logical = 0; logical < count; ++logical)
        logicalOf.insert(fieldName(model, logical), logical);

    struct Match
    {
        int logical;
        ColumnEntry entry;
    };
    QList<Match> matches;
    for (const ColumnEntry& e : *entries) {
        const auto it = logicalOf.constFind(e.name);
        if (it != logicalOf.constEnd())
            matches.append({*it, e});
    }
    // Placing the columns by increasing target position leaves the ones already
    // placed where they are.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.entry.visual < b.entry.visual; });
    // With A, B, C on screen and C, A, B in the file, C moves from 2 to 0, which gives C, A, B; A
    // and B are then already in place. In another order, a later move could shift a column placed
    // earlier.
    for (const Match& m : matches) {
        // The file may come from a grid with more columns: position 11 in a grid of 8 becomes 7,
        // the last one.
        const int target = std::min(m.entry.visual, count - 1);
        const int from = header->visualIndex(m.logical);
        if (from != target)
            header->moveSection(from, target);
    }
    for (const Match& m : matches) {
        // Resizing a column that is hidden just now only records the width, and showing it in the
        // next step brings it back at that size. A column to be hidden keeps its present width for
        // when it is shown again.
        if (!m.entry.hidden && m.entry.width > 0)
            header->resizeSection(m.logical, m.entry.width);
        header->setSectionHidden(m.logical, m.entry.hidden);
        model->setHeaderData(m.logical, Qt::Horizontal, m.entry.title, Qt::DisplayRole);
    }
    return true;
}

bool load(QTableView* grid, const QString& module)
{
    return loadFrom(grid, pathFor(module));
}

// False covers both a missing file and one that could not be deleted.
bool remove(const QString& module)
{
    const QString path = pathFor(module);
    return QFile::exists(path) && QFile::remove(path);
}

QString deletedMessage(const QString& filePath, Restart restart)
{
    const QLatin1String crlf2("\r\n\r\n");
    return QLatin1String(" File  ") + crlf2 + QDir::toNativeSeparators(filePath) + crlf2 +
           QLatin1String("   Deleted.") + crlf2 +
           (restart == Restart::Form ? QLatin1String(" Restart Form") : QLatin1String(" Restart Program"));
}

bool deleteWithMessage(const QString& module, Restart restart)
{
    const QString path = pathFor(module);
    if (!remove(module))
        return false;
    // Reached only after the file is really gone, so the message is never shown for a failed
    // deletion.
    Prompt::info(deletedMessage(path, restart));
    return true;
}

} // namespace zz::GridLayoutFile
