#pragma once

#include <QList>
#include <QString>
#include <QVector>

namespace zz {

// The tabular print of chosen columns: the width rule and where each column
// goes. Positions are in the report's screen units, measured from the left
// edge of the page; columns run right to left from the row number.
namespace PrintLayout {

inline constexpr int kSlots = 25;
inline constexpr int kPortraitWidth = 1400;
inline constexpr int kLandscapeWidth = 2100;
inline constexpr int kGap = 2;
inline constexpr int kResetWidth = 20;

inline const QString kPaperTooShort = QStringLiteral("طول کاغذ جهت چاپ کافي نمي باشد");
inline const QString kTooManyColumns = QStringLiteral("حداکثر 25 ستون قابل چاپ است");

struct Column
{
    QString caption;
    QString field;
    int width = 0;
};

struct Slot
{
    bool printed = false;
    int left = 0;
    int width = kResetWidth;
    QString caption;
    QString field;
    bool leftBorder = false;
};

// Left edges of the page header's items and of the row number.
struct Places
{
    int firstHeader = 0;
    int secondHeader = 0;
    int pageNumber = 0;
    int pageLabel = 0;
    int titleLabel = 0;
    int title = 0;
    int rowNoLabel = 0;
    int rowNo = 0;
};

struct Layout
{
    bool landscape = false;
    Places places;
    QVector<Slot> columnSlots = QVector<Slot>(kSlots);
};

Places placesFor(bool landscape);

// Empty when the ticked columns can be printed; otherwise the message to show
// (too wide for the paper, or more columns than the report has columnSlots).
QString check(const QList<Column>& ticked, bool landscape);

// The layout of the ticked columns (at most kSlots are placed).
Layout layOut(const QList<Column>& ticked, bool landscape);

} // namespace PrintLayout

} // namespace zz
