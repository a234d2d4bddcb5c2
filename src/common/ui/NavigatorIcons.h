#pragma once

#include <QIcon>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace zz {

enum class NavigatorStep
{
    First,
    Prior,
    Next,
    Last
};

// The arrow of a record navigator's button. The rows run the way the window
// reads: in a right-to-left window "first" and "prior" point right and "next"
// and "last" point left. The style is asked for the arrows as drawn left to
// right, so that it never mirrors them a second time.
inline QIcon navigatorIcon(const QWidget* button, NavigatorStep step)
{
    const bool towardsStart = step == NavigatorStep::First || step == NavigatorStep::Prior;
    const bool pointsLeft = towardsStart != button->isRightToLeft();
    const bool toEnd = step == NavigatorStep::First || step == NavigatorStep::Last;
    QStyle::StandardPixmap pixmap;
    if (toEnd)
        pixmap = pointsLeft ? QStyle::SP_MediaSkipBackward : QStyle::SP_MediaSkipForward;
    else
        pixmap = pointsLeft ? QStyle::SP_MediaSeekBackward : QStyle::SP_MediaSeekForward;
    QStyleOption asDrawn;
    asDrawn.direction = Qt::LeftToRight;
    return button->style()->standardIcon(pixmap, &asDrawn, button);
}

} // namespace zz
