#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The menu and permission catalogue of the system database (tblMenu).
namespace quiv::schema::menu {

struct Row
{
    QString id;          // MenuID
    QString name;        // MenuName
    QString description; // caption
};

// The rows a new catalogue starts with.
const QList<Row> &baseRows();
// The rows the upgrade adds, as they are inserted, under their final numbers.
const QList<Row> &insertedRows();
Row inserted(const QString &id);
// The captions set once on an older catalogue, in the order they are set.
const QList<QPair<QString, QString>> &onceCaptions();

} // namespace quiv::schema::menu
