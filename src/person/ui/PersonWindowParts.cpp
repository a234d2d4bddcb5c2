/*
 * Checks the rights of the session's user for the person window and fills drop-down lists from
 * query models, with the name as item text and the key as item data.
 */
#include "PersonWindowParts.h"

#include <Rights.h>
#include <SessionState.h>

#include <QComboBox>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace zz::person_window {

bool hasAdminRight()
{
    return session().IsAdmin ||
           HasRight(QStringLiteral("ab_admin"), QStringLiteral("person_access"), session().UserCode);
}

bool hasRight(const char* right)
{
    return HasRight(QLatin1String(right), QStringLiteral("person_access"), session().UserCode);
}

void fillList(QComboBox* box, QSqlQueryModel& model, const QString& keyColumn, const QString& nameColumn)
{
    box->clear();
    // A query model may load its rows in batches, and rowCount() counts just the loaded ones.
    while (model.canFetchMore())
        model.fetchMore();
    const QSqlRecord rec = model.record();
    const int key = rec.indexOf(keyColumn);
    const int name = rec.indexOf(nameColumn);
    if (key < 0 || name < 0)
        return;
    for (int r = 0; r < model.rowCount(); ++r)
        box->addItem(model.index(r, name).data().toString(), model.index(r, key).data());
}

} // namespace zz::person_window
