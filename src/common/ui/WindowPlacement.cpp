/*
 * Applies and saves a window's geometry for the logged-in user, leaving the table access and the
 * rules for usable values to ModuleTables.
 */
#include "WindowPlacement.h"

#include <SessionState.h>

#include <QWidget>

namespace zz::WindowPlacement {

bool restore(QWidget* window, const QString& module, ModuleTables::MissingRow missing)
{
    const int user = session().UserCode;
    const auto row = ModuleTables::readPlacement(module, user);
    if (!row) {
        if (missing == ModuleTables::MissingRow::Append)
            ModuleTables::addPlacementRow(module, user);
        return false;
    }

    // Starts from the window's present geometry, so each value that is null or does not count
    // keeps its own default. With a stored height of 150 and width of 900, a 640 x 480 window
    // becomes 900 x 480.
    QSize size = window->size();
    if (row->height && ModuleTables::sizeCounts(*row->height))
        size.setHeight(*row->height);
    if (row->width && ModuleTables::sizeCounts(*row->width))
        size.setWidth(*row->width);
    QPoint pos = window->pos();
    if (row->top && ModuleTables::positionCounts(*row->top))
        pos.setY(*row->top);
    if (row->left && ModuleTables::positionCounts(*row->left))
        pos.setX(*row->left);

    if (size != window->size())
        window->resize(size);
    if (pos != window->pos())
        window->move(pos);
    return true;
}

bool store(const QWidget* window, const QString& module, ModuleTables::MissingRow missing)
{
    // The order is height, width, top, left, so y comes before x. All four are plain ints, and a
    // swapped pair would still compile.
    return ModuleTables::storePlacement(module, session().UserCode, window->height(), window->width(),
                                        window->y(), window->x(), missing);
}

} // namespace zz::WindowPlacement
