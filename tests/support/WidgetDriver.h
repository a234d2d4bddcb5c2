#pragma once

#include <QApplication>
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

// Runs `act` on the modal window called `name` as soon as it is shown. The
// watch ends with `scope`; the returned flag tells whether the window came up.
inline std::shared_ptr<bool> onModal(QObject* scope, const QString& name, std::function<void(QWidget*)> act)
{
    auto seen = std::make_shared<bool>(false);
    auto* timer = new QTimer(scope);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, scope, [timer, name, act, seen] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || w->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        act(w);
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

} // namespace zz::test
