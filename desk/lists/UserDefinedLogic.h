#pragma once

#include "desk/common/Services.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quiv::desk::lists {

// Dates of date and time fields are stored as 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'
// (text::isoDateTime); values written by older clients in a regional form
// ("3/14/2024 2:05:00 PM") still read. An invalid QDateTime for an empty or unreadable text.
QDateTime readFieldDate(const QString &text);

// One field row of an entry in the editor.
struct UserDefinedRow
{
    enum class Kind { Box, Date, TrueFalse };
    QString codeID;
    QString codeName;
    QString dataType; // "TIME", "DATE", "INTEGER", "DOUBLE", "MONEY", "TRUE FALSE", "TEXT"
    QString priority;
    long userDefinedID = 0;
    Kind kind = Kind::Box;
    // The value as its control holds it.
    QString text;   // value box
    QDateTime date; // date picker; invalid: empty
    bool truth = false;
    QString comment;
    long valueKey = 0;   // the value row; 0: none yet ("AddNew")
    long commentKey = 0; // the value row of the comment box; 0: "AddNew"
};

// What the editor is opened for, set by the entity form: the entity, the mode, and the cells of
// its grid rows the editor reads (GroupName, UserDefinedGroupID, UserDefinedHDRID).
struct UserDefinedOpening
{
    QString PassSelected; // "UserDefDonor", "UserDefAgency", "UserDefGrant", "UserDefProduct"
    long PassSelectedID = 0;
    QString PassHdrOrDet; // "Header" or "Detail"
    QString PassEditMode; // "AddNew" or "Update"
    // Cells of the caller's rows: the group row (or the double-clicked group row) and the
    // double-clicked value row.
    QString groupName;
    long groupID = 0;
    long hdrID = 0;
};

// One dated entry of a group as the editor shows it (detail mode).
struct UserDefinedEntry
{
    QList<UserDefinedRow> rows;
    QDateTime entryDate;
    int focusRow = -1; // the row the number check refused; -1: none
};

// The user-defined field editor's logic: the group link of an entity (header mode) and one dated
// entry of a group with its values (detail mode).
class UserDefinedLogic
{
public:
    explicit UserDefinedLogic(common::Services services);

    // The opening properties.
    void open(UserDefinedOpening opening) { m_open = std::move(opening); }
    const UserDefinedOpening &opening() const { return m_open; }

    bool headerMode() const { return m_open.PassHdrOrDet == QLatin1String("Header"); }
    bool addNew() const { return m_open.PassEditMode == QLatin1String("AddNew"); }
    const common::Services &services() const { return m_s; }

    struct Group
    {
        long id;
        QString name;
    };
    // Header mode: the groups that have a field of the entity type.
    QList<Group> groups() const;

    // Detail mode: builds the rows (an existing entry first gets an empty value row for every
    // field it lacks) and the entry date.
    void loadDetail();
    const QList<UserDefinedRow> &rows() const { return m_entry.rows; }
    const QDateTime &entryDate() const { return m_entry.entryDate; }
    int focusRow() const { return m_entry.focusRow; }
    // What the controls of a row hold now: its text, date, truth and comment are taken from
    // `entered`, the rest of the row stays.
    void enterRow(int row, const UserDefinedRow &entered);
    void setEntryDate(const QDateTime &date) { m_entry.entryDate = date; }

    // Rounds an "INTEGER" box and fills an empty number box with 0; false after "Please enter a
    // number!" (focusRow names the row then). An integer out of range raises the error box.
    bool checkNumbers();

    enum class Outcome { Close, Stay };
    // The window's commands (cmdAction).
    enum Command : int { kSave = 0, kCancel = 1, kInactive = 2 };
    // "&Save": header mode links the chosen group (nullopt: none chosen); detail mode writes
    // the entry. Errors are shown and keep the window open.
    Outcome save(std::optional<long> chosenGroup = std::nullopt);
    // "&Inactive": header mode with an existing link only.
    Outcome makeInactive();
    // A click on True (true) or False of a True/False row.
    void clickTruth(int row, bool trueBox, bool nowChecked);

    // Whether a new entry may be opened for a group that holds only one: the entity forms ask
    // this before opening the editor ("You can only have one entry for this group!").
    static bool mayAddEntry(const common::Services &services, bool moreThanOneEntry,
                            bool groupHasEntry);

private:
    Outcome saveHeader(std::optional<long> chosenGroup);
    Outcome saveNewEntry();
    Outcome saveEntryValues();
    template<typename F>
    Outcome guardedAction(F &&action);

    common::Services m_s;
    UserDefinedOpening m_open;
    UserDefinedEntry m_entry;
    long m_writtenEntry = 0; // a new entry once saved is not written again
};

} // namespace quiv::desk::lists
