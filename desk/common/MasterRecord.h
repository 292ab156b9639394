#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace quiv {
class PgConnection;
} // namespace quiv

// What the agency and donor forms do alike with the record they show: read its columns, show
// its masked numbers, load their lists, lock it while it is edited and delete it.
namespace quiv::desk::common {

struct Services;

// What a master-record form does once its logic has run a command: stays, is hidden (the record
// given back), or is unloaded.
enum class RecordAfter { Stay, Hide, Unload };

// The column of the current row; null when the recordset is closed, at its end or lacks it.
Variant fieldOf(const Recordset &r, const char *column);

// A flag column of the current row: set when it holds a value other than 0.
bool flagOf(const Recordset &r, const char *column);
// A date column of the current row, as its picker shows it: none when the column is null.
QDateTime dateOf(const Recordset &r, const char *column);

// Reads the current row of a master record into its form's boxes, a column at a time.
class RowReader
{
public:
    explicit RowReader(const Recordset &row) : m_row(row) {}

    // The row is open and not at its end: there is something to read.
    bool onRow() const { return m_row.isOpen() && !m_row.eof(); }
    // A text column into `box`, cut to `limit` characters when that is more than 0; a null
    // column leaves the box as it is.
    void text(QString &box, const char *column, int limit = 0) const;
    // A key column; none when it is null (the combo keeps what it shows).
    std::optional<QString> key(const char *column) const;
    bool flag(const char *column) const { return flagOf(m_row, column); }
    QDateTime date(const char *column) const { return dateOf(m_row, column); }

private:
    const Recordset &m_row;
};

// The most characters a box of a form's text array takes, for the boxes that have a limit.
struct BoxLength
{
    int box;
    int length;
};

// The limit of `box` in a form's table; 0 (no limit) for a box the table does not list.
int lengthOf(std::span<const BoxLength> table, int box);

// The names of the master-record forms' control arrays, as their field changes, focus
// requests and pick-list write-backs name them.
inline const QString kTxtFields = QStringLiteral("txtFields");
inline const QString kChkFields = QStringLiteral("chkFields");
inline const QString kCmbFields = QStringLiteral("cmbFields");
inline const QString kCmbFields1 = QStringLiteral("cmbFields1");
inline const QString kMskFields = QStringLiteral("mskFields");
inline const QString kDtpFields = QStringLiteral("dtpFields");

// A masked box: its mask ("#" a digit; empty: none) and its text as shown, the mask's characters
// included; empty when no digit is typed.
struct MaskedBox
{
    QString mask;
    QString text;
};

// A code combo of a record form: the key of the chosen row (empty: none), what the combo shows,
// its tag, and whether the user may change it.
struct CodeCombo
{
    QString bound;
    QString text;
    QString tag;
    bool enabled = true;
};

// What the user typed into a masked box, as the box then holds it: a box with no digit typed
// holds nothing, not its empty mask.
void typeIntoMasked(MaskedBox &box, const QString &typed);

// How a stored value may fill a digit place of the mask besides a digit: a blank, or a blank or
// "_".
enum class MaskBlanks { Space, SpaceOrUnderscore };

// A stored value as its masked box shows it: as it is when it fits the mask, else its digits
// poured into the mask when there are as many as it has places; a value the mask cannot show
// is shown as it is, without the mask, so that no save loses it.
MaskedBox maskedForShow(const QString &mask, const QString &stored, MaskBlanks blanks);

// Runs the steps of a load one after another; the first failure is told once, at the end.
struct FirstFailure
{
    QString text;
    void operator()(const std::function<void()> &step);
};

// The control that wants the focus after a step ("txtFields", 0); empty array: none.
struct FocusRequest
{
    QString array;
    int index = 0;
};

// Whether the user may type a record's reference: not when the settings row (tblFoodBank) locks
// the references and its counter column (`beginColumn`, e.g. "AgencyRefBegin") gives them.
bool referenceTypable(const Recordset &settings, const char *beginColumn);

// A check refused inside a save's transaction: the message, and the box that takes the focus.
struct FieldRefusal
{
    QString message;
    QString array;
    int index = 0;
};

// Gives back the user's lock of the record whose key is `id`; nothing for a null key. A lock
// that cannot be given back goes with the user's next sign-in.
void releaseEditLock(const Services &s, const QString &table, const Variant &id);

// Inside a save's unit, before the shown record is written again: refuses (FieldRefusal) when
// another user holds its lock, or when `lockRow` finds it gone ("Agency not on file!"); takes the
// user's lock again, in case it was lost.
void holdForSave(const Services &s, const QString &table, qint64 key, const QString &notOnFile,
                 const std::function<bool(PgConnection &)> &lockRow);
// The user's edit lock of a record the save has just added.
void lockAdded(const Services &s, const QString &table, qint64 key);

// The delete of a master record: the checks that keep it (rows that name it), asked before the
// question and again in the delete's unit under the row's lock, beside the lock of another
// user.
struct RecordDelete
{
    QString table;
    qint64 id = 0;
    QString question; // "Do you want to delete this Agency?"
    // The text of the first row that keeps the record; none when it may go.
    std::function<std::optional<QString>(PgConnection &)> keptBy;
    std::function<void(PgConnection &)> lockRow;
    std::function<void(PgConnection &)> deleteRow;
};

// Refuses, asks and deletes; says what refused it or failed. True when the record is gone (and
// its change announced).
bool deleteRecord(const Services &s, const RecordDelete &d);

} // namespace quiv::desk::common
