#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Small helpers for tests that drive real windows.
namespace zz::test {

// The child widget of that object name; the test stops when there is none.
template <typename T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no child %s", qPrintable(name));
    return c;
}

// Runs `act` on the modal window called `name` as soon as it is shown and is
// the active window (keys and shortcuts reach the focused widget of the active
// window only). The watch ends with `scope`; the returned flag tells whether
// the window came up.
//
// When `act` returns and the window is still open, it is closed: a failed
// check returns from `act` early, and a window left open would keep its
// exec() waiting until the test program is killed. A window that `act` left
// open without a failed check fails the test too.
inline std::shared_ptr<bool> onModal(QObject* scope, const QString& name, std::function<void(QWidget*)> act)
{
    auto seen = std::make_shared<bool>(false);
    auto waited = std::make_shared<int>(0);
    auto* timer = new QTimer(scope);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, scope, [timer, name, act, seen, waited] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w->objectName() != name)
            return;
        // Give the window up to a second to become active before going on.
        if (!w->isActiveWindow() && ++*waited < 200) {
            w->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        *seen = true;
        QPointer<QWidget> window(w);
        act(w);
        if (window && window->isVisible()) {
            const bool checkFailed = QTest::currentTestFailed();
            window->close();
            if (window && window->isVisible())
                window->hide();
            if (!checkFailed)
                QTest::qFail(
                    qPrintable(QStringLiteral("%1 was still open when its test step ended").arg(name)),
                    __FILE__, __LINE__);
        }
    });
    timer->start();
    return seen;
}

// One key event per character, so that Persian text reaches the widget
// (QTest::keyClicks accepts Latin-1 only).
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Whether two icons draw the same picture (a style hands out a new QIcon on
// every call, so comparing the objects says nothing).
inline bool samePicture(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

// A style's arrow as drawn left to right, whatever the reading direction.
inline QIcon arrowIcon(QWidget* w, QStyle::StandardPixmap arrow)
{
    QStyleOption asDrawn;
    asDrawn.direction = Qt::LeftToRight;
    return w->style()->standardIcon(arrow, &asDrawn, w);
}

// The push buttons of a shown window that carry an icon and a text whose
// text is cut: the text and the icon do not fit inside the button.
inline QStringList clippedIconButtons(QWidget* window)
{
    QStringList clipped;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->icon().isNull() || b->text().trimmed().isEmpty())
            continue;
        const int needed = b->fontMetrics().horizontalAdvance(b->text()) + b->iconSize().width();
        if (needed > b->width())
            clipped << QStringLiteral("%1 (%2 > %3)").arg(b->objectName()).arg(needed).arg(b->width());
    }
    return clipped;
}

// Shows the window and makes it the active one (keys reach the active window only).
inline void showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A click on the title of a view's column.
inline void clickTitle(QTableView* view, int column)
{
    QHeaderView* titles = view->horizontalHeader();
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The texts a view shows in one column, top to bottom.
inline QStringList columnTexts(const QTableView* view, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace zz::test
