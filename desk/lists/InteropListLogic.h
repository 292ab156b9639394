#pragma once

#include "desk/lists/SearchLogic.h"
#include "desk/shell/ContextMenuLogic.h"

#include <QList>

#include <vector>

namespace quiv::desk::lists {

// What the interop list window needs beyond the standard list window's services.
struct InteropServices : SearchServices
{
    // gInteropFilter: the condition of the grid's current filter, for the group e-mail commands.
    std::function<void(const QString &condition)> interopFilter;
    // The main window's InteropMenuStrip with a command key; empty: the strip is greyed.
    std::function<void(const QString &key)> interopMenuStrip;
    // The items of the menu strip over a list (list key, key column), from the main window's
    // menu; empty: the strip offers nothing.
    std::function<std::vector<ContextMenuItem>(const QString &listKey, const QString &keyColumn)>
        stripItems;
    // The party of the follow-up entry form (PassPeople, PassChoice), so that a reminder
    // started from the strip belongs to the row's party.
    std::function<void(long party, const QString &listKey)> followUpParty;
};

// The follow-up entry form's party (its PassPeople and PassChoice) as the last strip command
// of an interop list set it: the row key and the list key.
struct FollowUpParty
{
    long people = 0;
    QString choice;
};
FollowUpParty &followUpParty();

// The interop list window's services in the running client, from its context.
InteropServices interopServices(common::ClientContext &context);
// The interop list's hooks over the list window's services as given.
InteropServices interopServices(const SearchServices &services);

// The row of the interop grid the commands act on, as the grid last reported it.
struct InteropRow
{
    long PassInteropID = 0; // key of the row
    int band = 0;
    int index = -1;
};

// The logic of the interop list window: the list protocol of the standard window, the row the
// grid last reported and its menu-strip commands.
class InteropListLogic : public SearchLogic
{
public:
    explicit InteropListLogic(InteropServices services);

    const InteropServices &interop() const { return m_is; }

    // The layout name of a caption: the standard window's base name, without query index.
    static QString layoutName(const QString &caption) { return Get_LayoutName(caption); }

    // The condition over the rows a list shows, for the group e-mail commands: the key column
    // with the rows' keys, as numbers only. Empty when the list has no key column or shows no
    // row.
    static QString filterCondition(const QString &keyColumn, const QList<long> &keys);

    // The row the grid last reported.
    const InteropRow &reportedRow() const { return m_row; }
    // A row of the grid was double-clicked: remembered as the row the commands act on.
    void rowReported(long key, int index, int band);
    // The row's entry form is open: no row is remembered any more.
    void forgetReportedRow() { m_row.PassInteropID = 0; }
    // The strip opens over the row `rowKey`, the grid's filter condition being `filter`: the
    // filter, the selected record and the follow-up party are set for its commands.
    void stripOpened(long rowKey, const QString &filter);
    // A menu-strip command: as stripOpened, then the main window's command.
    void menuStripClick(const QString &key, long rowKey, const QString &filter);

private:
    InteropServices m_is;
    InteropRow m_row;
};

} // namespace quiv::desk::lists
