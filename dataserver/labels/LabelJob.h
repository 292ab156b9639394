#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The label job: chooses the printer queue for a user, warehouse and tag type, finds the queue's
// printer language, writes the label rows' printer text to a spool file in the temporary folder
// and hands that file to the print command.
namespace quiv::labels {

// The printer flag column of tblServerPrinter that serves a tag type; empty for any other text.
QString fieldName(const QString &tagType);

// The queue for the tag type: the user's own choice for the warehouse, else the first flagged
// printer of the warehouse, else empty (with a notice when `messageBox` is set).
QString bcPrinter(PgConnection &db, Dialogs &dialogs, long warehouseID, const QString &userName,
                  const QString &tagType, bool messageBox);

// The 2-D flag `column` (PalletLabel2D, PickingLabel2D, OrderPalletLabel2D, SchedLocatLabel2D)
// of the queue the user would get, as "True" or "False"; empty when the warehouse has no
// printer for the tag type. Raises when the user's own queue is no such printer.
QString twoDFlag(PgConnection &db, const QString &column, long warehouseID, const QString &userName,
                 const QString &tagType);

struct LabelJob
{
    QString userName;
    QString tagType;
    QString select;       // the query of the label rows; every one has a WarehouseID column
    QList<Variant> values; // of select's $1, $2, ...
    long warehouseID = 0; // 0: the WarehouseID of the first row
    long qty = 0;         // copies, for mixed-product and product information tags
    QString queueName;    // empty: the printer choice above
    QString source;       // "RECEIPT" or "TRANSFORM", for mixed-product tags
};

// Runs one job; true when the print command took the labels. `twoDSetting` is the data server's
// 2-D setting, which pallet, location and outbound jobs set.
bool printLabel(DataServerCore &ds, const LabelJob &job, QString &twoDSetting);

// The print command: a setting (application "QUIVDataServer", section "Settings", key
// "LabelPrintCommand") in which <queue> and <file> stand for the queue and the spool file. It is
// split into a program and its arguments; no shell ever reads it.
inline const QString kPrintCommandKey = QStringLiteral("LabelPrintCommand");
inline const QString kDefaultPrintCommand = QStringLiteral("lp -d <queue> -o raw <file>");

struct PrintCommand
{
    QString program;
    QStringList arguments;
};
PrintCommand printCommand(const QString &spoolFile, const QString &queue);

} // namespace quiv::labels
