#pragma once

#include "console/maintenance/weborders/ExchangeFolder.h"
#include "platform/dialogs/Dialogs.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::console::weborders {

// An order file's bytes as text: UTF-8 when they are valid UTF-8 (a byte-order mark dropped),
// else Windows-1252, the code page of the workstations that wrote the portal's files.
QString orderFileText(const QByteArray &content);

// The text with every character removed but the blank, "/" and the codes from "0" to "z" (the
// digits, the letters and the signs between them, ":" and "=" among them).
QString CleanOrderText(const QString &text);

// An order file of the portal as read: line 1 the agency reference, optionally "PickupDate"
// and the pickup date; then one line per product ("ProductID=101 Quantity=5") up to the first
// empty line or the end of the file. Read by orderFileText; a line ends with CR LF, CR or LF.
struct OrderFile
{
    struct Line
    {
        int number = 0; // line of the file
        qint64 product = 0;
        qint64 quantity = 0;
    };
    QString agencyRef;
    QDateTime pickUp; // invalid when the header names none
    QList<Line> lines;
};

// Why a file is refused (the text names the file and the line) and how it is shown.
struct Refusal
{
    QString text;
    Dialogs::Icon icon = Dialogs::Icon::Warning;
};

// Reads an order file's content; false with the refusal for a file that cannot be imported.
bool parseOrderFile(const QByteArray &content, const QString &path, OrderFile &order,
                    Refusal &refusal);

struct ImportOutcome
{
    enum class Kind { Imported, AlreadyImported, Refused };
    Kind kind = Kind::Imported;
    long orderID = 0; // the order the file made (Imported, AlreadyImported)
    Refusal refusal;  // Refused
};

// One order file into one agency order ("OOL ORDER", not picked up, no review stamp): header,
// lines and the record of the file (name and SHA-256) in one transaction, so a file is imported
// whole or not at all, and once only. A file recorded before gives AlreadyImported and writes
// nothing. Asks nothing and shows nothing: a refusal comes back for the caller to show once the
// transaction has ended. Raises what fails otherwise (a file that cannot be read, the database).
ImportOutcome ImportOrderFile(clsDataServer &data, const QString &path, const QDate &today);

struct OrderRun
{
    bool done = true; // false: a file was refused and stays in the folder
    int imported = 0;
    int moved = 0; // recorded earlier, only moved now
    Refusal refusal;
};

// Every "OOLO*.txt" of the exchange folder, in name order and listed afresh after each, imported
// and then moved into "Processed" (made when missing; a file of the same name there is
// replaced). Stops at the first refused file, which stays, and leaves later ones untouched.
OrderRun ProcessOrderFiles(clsDataServer &data, const QDate &today);
OrderRun ProcessOrderFiles(clsDataServer &data, const QString &folder, const QDate &today);

} // namespace quiv::console::weborders
