/*
 * Builds a small fixed-size window with a caption and a busy bar, and shows it in the middle of a
 * screen. Its look is set once in the constructor; showCentred does the placing and the first
 * painting.
 */
#include "WaitWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace zz {

WaitWindow::WaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_label(new QLabel(QStringLiteral("منتظر بمانید"), this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("WaitWindow"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromBgr(kBackground));
    setPalette(pal);

    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setAlignment(Qt::AlignCenter);
    QPalette labelPal = m_label->palette();
    labelPal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPal);

    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 0); // no known end: a running bar
    m_bar->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_label, 0, Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(m_bar, 0, Qt::AlignBottom);
}

void WaitWindow::showCentred()
{
    // The parent's screen is preferred, so the window appears where the user is working. With no
    // screen at all it is shown without being moved.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // On a 1920 x 1080 screen at the origin this gives x = 885 and y = 510. Adding the area's
        // own x and y keeps it right on a second monitor.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    show();
    // Paint now: the job that follows keeps the event loop busy.
    QCoreApplication::processEvents();
}

QColor WaitWindow::colorFromBgr(int bgr)
{
    // Red sits in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace zz
