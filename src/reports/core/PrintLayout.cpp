/*
 * Decides whether the chosen columns fit a page and computes where they stand. check is meant to
 * run before layOut, which does not test widths itself and ignores columns beyond kSlots.
 */
#include "PrintLayout.h"

namespace zz::PrintLayout {

Places placesFor(bool landscape)
{
    if (landscape)
        return {420, 496, 995, 1016, 992, 339, 1037, 1037};
    return {255, 328, 680, 701, 661, 8, 708, 708};
}

QString check(const QList<Column>& ticked, bool landscape)
{
    long long total = 0;
    for (const Column& c : ticked)
        total += c.width;
    // Width is tested first, so its message wins when both limits are exceeded.
    if (total > (landscape ? kLandscapeWidth : kPortraitWidth))
        return kPaperTooShort;
    if (ticked.size() > kSlots)
        return kTooManyColumns;
    return {};
}

Layout layOut(const QList<Column>& ticked, bool landscape)
{
    Layout layout;
    layout.landscape = landscape;
    layout.places = placesFor(landscape);
    int x = layout.places.rowNo;
    int placed = 0;
    for (const Column& c : ticked) {
        if (placed == kSlots)
            break;
        Slot& s = layout.columnSlots[placed++];
        s.printed = true;
        s.caption = c.caption;
        s.width = c.width;
        // In portrait the row number stands at 708, so widths 100 and 50 give left edges 606 and
        // 554.
        x = x - c.width - kGap;
        s.left = x;
        s.field = c.field;
    }
    // The last column placed is the leftmost.
    if (placed > 0)
        layout.columnSlots[placed - 1].leftBorder = true;
    return layout;
}

} // namespace zz::PrintLayout
