/*
 * Shows one picture centred behind the work area's windows and steps through a folder's JPEG files
 * on a timer. setRotationFolder builds the file list and starts or stops the timer; each timeout
 * runs showNextPicture, which hands the next path to loadPicture. That stores the pixmap and asks
 * for the repaint in which paintEvent draws it.
 */
#include "WallpaperArea.h"

#include <QDir>
#include <QPainter>
#include <SlotGuard.h>

namespace zz {

WallpaperArea::WallpaperArea(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("MainForm_Image"));
    setBackground(QColor(0x3b, 0x2f, 0x4a));
    m_timer.setObjectName(QStringLiteral("Timer_Wallpaper"));
    m_timer.setInterval(kRotationMs);
    connect(&m_timer, &QTimer::timeout, this, guarded(this, &WallpaperArea::showNextPicture));
}

bool WallpaperArea::loadPicture(const QString& path)
{
    // Loading into a local pixmap keeps the shown picture and m_current as they were when the file
    // can't be read.
    QPixmap picture;
    if (!picture.load(path))
        return false;
    m_picture = picture;
    m_current = path;
    viewport()->update();
    return true;
}

void WallpaperArea::setRotationFolder(const QString& folder)
{
    QDir dir(folder);
    m_files.clear();
    // From -1 the next step lands on index 0. The picture on screen stays until that step, since
    // nothing is loaded here.
    m_selected = -1;
    const QStringList names = dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        m_files << dir.filePath(name);
    if (m_files.size() > 1)
        m_timer.start();
    else
        m_timer.stop();
}

void WallpaperArea::showNextPicture()
{
    // An empty list would make the modulo below divide by zero.
    if (m_files.isEmpty())
        return;
    // After the last file the first one comes again.
    m_selected = (m_selected + 1) % int(m_files.size());
    loadPicture(m_files.at(m_selected));
}

void WallpaperArea::paintEvent(QPaintEvent* event)
{
    QMdiArea::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    const QSize area = viewport()->size();
    QPixmap shown = m_picture;
    // Pictures are only ever shrunk: 2000x1000 in an area of 1000x800 becomes 1000x500 and is
    // drawn at (0, 150).
    if (shown.width() > area.width() || shown.height() > area.height())
        shown = shown.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2, shown);
}

} // namespace zz
