#pragma once

#include <QString>

#include <utility>

namespace zz {

// A new widget (or layout, action, any QObject) with its object name: the name
// tests and the window texts find it by.
//
//     auto* ok = named<QPushButton>(QStringLiteral("btnok"), QStringLiteral("OK"), this);
template <typename W, typename... Args> W* named(const QString& objectName, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(objectName);
    return w;
}

} // namespace zz
