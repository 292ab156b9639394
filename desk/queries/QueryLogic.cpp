#include "desk/queries/QueryLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/queries/UserQueryQueries.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::queries {

QueryLogic::QueryLogic(UserQueryServices services) : m_s(std::move(services)) {}

Recordset QueryLogic::queries() const { return listQueries(m_s.conn(), m_group, m_s.userName); }

Recordset QueryLogic::conditions(long userQueryID) const
{
    return listConditions(m_s.conn(), userQueryID);
}

Recordset QueryLogic::templates() const { return listTemplates(m_s.conn(), m_group); }

bool QueryLogic::attempt(const QString &title, const std::function<void()> &work) const
{
    try {
        work();
        return true;
    } catch (const DataServerError &e) {
        showError(m_s.dlg(), e, Dialogs::Icon::Critical, title);
        return false;
    }
}

long QueryLogic::addQuery(const QString &name, const QString &templateID, const QString &isPrivate)
{
    bool numeric = false;
    const long id = templateID.toLong(&numeric);
    if (name.isEmpty() || !numeric || id == 0)
        return 0;
    long created = 0;
    attempt(QStringLiteral("New Query"), [&] {
        created =
            queries::addQuery(m_s.conn(), m_s.userName, id, name, isPrivate == QLatin1String("1"));
    });
    if (created != 0)
        BuildQueryMenu();
    return created;
}

bool QueryLogic::changeQuery(long userQueryID, const QString &name, const QString &isPrivate)
{
    if (isPrivate.isEmpty())
        return false;
    return attempt(QStringLiteral("Change Query"), [&] {
        queries::changeQuery(m_s.conn(), userQueryID, name, isPrivate == QLatin1String("1"));
    });
}

bool QueryLogic::deleteQuery(long userQueryID)
{
    if (!m_s.dlg().askYesNoDefaultNo(QStringLiteral("Are your sure you want to delete this query?"),
                                     QStringLiteral("Delete Query")))
        return false;
    if (!attempt(QStringLiteral("Delete Query"),
                 [&] { queries::deleteQuery(m_s.conn(), userQueryID); }))
        return false;
    BuildQueryMenu();
    return true;
}

bool QueryLogic::deleteCondition(long userQueryID, long sectionID)
{
    if (!m_s.dlg().askYesNoDefaultNo(
            QStringLiteral("Are your sure you want to delete this query condition?"),
            QStringLiteral("Delete Query Condition")))
        return false;
    return attempt(QStringLiteral("Delete Query Condition"),
                   [&] { queries::deleteCondition(m_s.conn(), userQueryID, sectionID); });
}

void QueryLogic::BuildQueryMenu() const
{
    if (m_s.refreshQueryMenu)
        m_s.refreshQueryMenu(m_group);
}

} // namespace quiv::desk::queries
