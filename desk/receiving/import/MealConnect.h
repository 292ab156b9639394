#pragma once

#include "desk/receiving/common/ReceiptServices.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace quiv::desk::receiving {

// One element of a MealConnect order file that the import reads, in file order.
struct MealConnectEvent
{
    enum Kind { AgencyNo, DonorNo, ItemNo, Quantity, PostingDate, OrderEnd };
    Kind kind = OrderEnd;
    QString value; // the element's text as it stands (blanks included)
    int line = 0;  // 1-based line of the file
};

// The text of a MealConnect order file: in the encoding its byte-order mark or its XML
// declaration names (UTF-8 when it names none); a file whose bytes do not fit that encoding is
// read as Windows text (Latin-1 with the Windows additions), as the network's programs write it.
QString mealConnectText(const QByteArray &content);

// Reads a MealConnect order file with an XML parser: the AgencyNo, DonorNo, ItemNo, Quantity and
// PostingDate elements wherever they stand, and the end of each Order element. False, with the
// reason and line in `error`, for a file that is not well-formed XML (a truncated or damaged
// file); nothing else is refused here.
bool parseMealConnect(const QByteArray &content, QList<MealConnectEvent> &events, QString &error);

struct MealConnectServices
{
    ReceiptServices receipt;
    // The open-file dialog: the chosen file, empty when cancelled. Empty hook: nothing chosen.
    std::function<QString(const QString &startFolder)> chooseFile;
    // Where imported files go; empty: "FAOMProcessed" in the stored program path.
    QString processedFolder;
    // The error file; empty: "FAOMErrors.txt" in the user's folder.
    QString errorFile;
    // Pickups committed together (whole orders of the file); 0: the import's own number.
    int pickupsPerStep = 0;
    // Every pickup made one by one through the receipt writers and receipt-to-order, as the
    // pickups a step cannot write at once are made.
    bool oneByOne = false;
    // Runs inside each step's transaction, on the import's own connection, once its pickups
    // are written.
    std::function<void(clsDataServer &worker)> duringStep;
};

// "FA MealConnect": imports one MealConnect file the user chooses. Every agency, donor, product,
// quantity and posting date is checked first; one error refuses the whole file (the errors go
// to the error file, which is opened, and the file stays where it is). A good file becomes, per
// order, one agency-pickup pre-receipt and through receipt-to-order one confirmed order,
// committed in steps of whole orders; a file is known by its content, so one imported before
// (under any name) is refused and one that stopped part-way goes on after its last step. The
// file moves to the processed folder once all of it is in. True when the import completed.
bool ImportMealConnect(const MealConnectServices &s);

// The processed-files name of an import at `when`: "processed" + yyyyMMddhhmmss + ".xml".
QString processedName(const QDateTime &when);

} // namespace quiv::desk::receiving
