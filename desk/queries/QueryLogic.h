#pragma once

#include "dataserver/Recordset.h"
#include "desk/queries/UserQueryServices.h"

#include <QString>

#include <functional>

namespace quiv::desk::queries {

// The setup window of a query group without its widgets: the group's queries (the user's own
// and every shared one, the shipped ones left out), the conditions of one, and the commands that
// create, rename, delete and rebuild the group's menu. A failing command is told and changes
// nothing; the window stays usable.
class QueryLogic
{
public:
    explicit QueryLogic(UserQueryServices services);

    // The query group the window sets up (PassGroup).
    void setGroup(const QString &group) { m_group = group; }

    const UserQueryServices &services() const { return m_s; }

    Recordset queries() const;
    Recordset conditions(long userQueryID) const;
    Recordset templates() const;

    // New Query with the dialog's result: nothing without a name or a template ("0" or
    // empty). The new query's key, 0 when none was made.
    long addQuery(const QString &name, const QString &templateID, const QString &isPrivate);
    // Rename and privacy; an empty `isPrivate` (Cancel) changes nothing. The menu keeps the old
    // caption until it is next built.
    bool changeQuery(long userQueryID, const QString &name, const QString &isPrivate);
    // Asks first; the query goes with its conditions, display columns and ranges.
    bool deleteQuery(long userQueryID);
    // Asks first.
    bool deleteCondition(long userQueryID, long sectionID);
    // The group's menu lists its queries again.
    void BuildQueryMenu() const;

private:
    // Runs a command's work; a failure is told under `title` and gives false.
    bool attempt(const QString &title, const std::function<void()> &work) const;

    UserQueryServices m_s;
    QString m_group;
};

} // namespace quiv::desk::queries
