#pragma once

#include "dataserver/DataServerError.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What every label writer shares: the two printer languages, the text form of row values, the
// standard tag layout and the error that stops a writer.
namespace quiv::labels {

// PrinterLingo of a queue.
constexpr short IPL = 1;
constexpr short ZPL = 2;
inline bool knownLingo(short lingo) { return lingo == IPL || lingo == ZPL; }

// Language 1 control characters travel as bracketed text; the printer path turns them into codes.
inline const QString STX = QStringLiteral("<STX>");
inline const QString ETX = QStringLiteral("<ETX>");
inline const QString ESC = QStringLiteral("<ESC>");
inline const QString CAN = QStringLiteral("<CAN>");
inline const QString ETB = QStringLiteral("<ETB>");
inline const QString CR = QStringLiteral("<CR>");
inline const QString FF = QStringLiteral("<FF>");

// "<STX>" body "<ETX>": one language 1 command.
inline QString packet(const QString &body) { return STX + body + ETX; }
// Text from the label rows as language 1 data: control characters become blanks, and a
// bracketed control mnemonic loses its brackets ("<ETX>" prints as "ETX"), since the print
// path turns the mnemonics into codes.
QString iplText(const QString &text);
// "<STX>" item "<CR><ETX>": one language 1 data item.
inline QString item(const QString &text) { return STX + iplText(text) + CR + ETX; }
// The same without the line end, for the items that a layout sends without it.
inline QString lastItem(const QString &text) { return STX + iplText(text) + ETX; }
// The set-up packet of the pallet family (pallet, outbound, truck and storage tags).
extern const QString kPalletFamilySetup;
// The packets that open a pallet family job, before its format's fields.
QString palletFamilyOpen();
// The packets that start each label of the pallet family.
inline QString palletFamilyLabelStart()
{
    return packet(ESC + QStringLiteral("E1,1;")) + packet(CAN);
}
// Start of every language 2 label; the location tag turns its fields upside down.
QString zplStart(bool inverted = false);
// Language 2 text with "^CI28" after the set-up of each label whose data holds a character
// beyond ASCII, so that the printer reads it as UTF-8, as the spool file writes it ("José");
// every other label stays exactly as its layout gives it. runWriter applies it to every writer.
QString zplMarkedUtf8(const QString &text);
// One language 2 field: `command` (which ends with "^FD"), the data and "^FS". Data holding the
// command characters "^" or "~" (or control characters) is written as hexadecimal escapes after
// "^FH", so that it prints as text and never ends the field or the label.
QString zplField(const QString &command, const QString &data);
inline QString zplField(const char *command, const QString &data)
{
    return zplField(QLatin1String(command), data);
}

// A row value as label text: null gives nothing, numbers use a point whatever the locale,
// dates the general form (month/day/year, then the time of day unless it is midnight).
QString valueText(const Variant &value);
// The named column of the current row as label text; a missing column raises.
QString field(const Recordset &rows, const QString &column);
// The column's value, raising "Invalid use of Null" where the text is needed as such.
QString requiredText(const Recordset &rows, const QString &column);
// A flag column: null counts as clear.
bool flag(const Recordset &rows, const QString &column);
// The first n characters.
inline QString leftOf(const QString &text, int n) { return text.left(n); }

// The 2-D setting read as a Boolean: "True" or "False". Anything else stops the writer.
bool twoDAsBoolean(const QString &setting);

// The eleven positions of the product, agency, donor and mixed-product case tags.
constexpr int kStandardPositions = 11;
// Language 1: the format definition of format 6 (without the end of job).
QString standardFormatIPL();
// Language 1: one label's data; language 2: one label.
QString standardLabelIPL(const QStringList &positions);
QString standardLabelZPL(const QStringList &positions);

// An error that stopped a writer; the text built up to it stays with the caller.
struct WriterFailure
{
    DataServerError error;
    QString member;  // the writer's member name, e.g. "Label_PalletTag"
    QString tagType; // e.g. "PalletTag"

    // "number - description", a line end and the member name.
    QString message() const;
    QString title() const { return QStringLiteral("Print Label ") + tagType; }
};

struct WriterResult
{
    QString text;
    std::optional<WriterFailure> failure;
    bool ok() const { return !failure; }
};

// Runs a writer body that appends to its text and raises on error; a language other than 1 and
// 2 gives empty text without running it.
WriterResult runWriter(const char *member, const char *tagType, short lingo,
                       const std::function<void(QString &out)> &body);

// Detail text wrapped into lines of at most 70 characters, at most `limit` of them, followed by
// the address lines when given.
QStringList wrapDetail(QString text, int limit, const QStringList &address = {});

} // namespace quiv::labels
