#pragma once

#include "desk/common/Services.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quiv::desk::lists {

// Dates of date and time fields are stored as 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss'; values
// written by older clients in a regional form ("3/14/2024 2:05:00 PM") still read.
QString storeFieldDate(const QDateTime &value);
// An invalid QDateTime for an empty or unreadable text.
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

// The user-defined field editor's logic: the group link of an entity (header mode) and one dated
// entry of a group with its values (detail mode). The opening properties are set by the entity
// form, with the cells of its grid rows the editor reads (GroupName, UserDefinedGroupID,
// UserDefinedHDRID).
class UserDefinedLogic
{
public:
    explicit UserDefinedLogic(common::Services services);

    // Opening properties.
    QString PassSelected; // "UserDefDonor", "UserDefAgency", "UserDefGrant", "UserDefProduct"
    long PassSelectedID = 0;
    QString PassHdrOrDet; // "Header" or "Detail"
    QString PassEditMode; // "AddNew" or "Update"
    // Cells of the caller's rows: the group row (or the double-clicked group row) and the
    // double-clicked value row.
    QString groupName;
    long groupID = 0;
    long hdrID = 0;

    bool headerMode() const { return PassHdrOrDet == QLatin1String("Header"); }
    bool addNew() const { return PassEditMode == QLatin1String("AddNew"); }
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
    QList<UserDefinedRow> rows;
    QDateTime entryDate;

    // Rounds an "INTEGER" box and fills an empty number box with 0; false after "Please enter a
    // number!" (focusRow names the row then). An integer out of range raises the error box.
    bool checkNumbers();
    int focusRow = -1;

    enum class Outcome { Close, Stay };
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
    long m_writtenEntry = 0; // a new entry once saved is not written again
};

} // namespace quiv::desk::lists
