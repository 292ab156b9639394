/*
 * Reads the ledger's accounts, grants and projects for choosing from in the program. Both
 * functions first make sure that the ledger is in use and exists, and otherwise answer false or an
 * empty list without touching its tables.
 */
#include "dataserver/gl/GLLookups.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/gl/GLStaging.h"
#include "dataserver/gl/Ledger.h"

namespace quiv::gl {

// One grant and one project still give false, as there is nothing to choose between; two of either
// give true.
bool Use_GLGrantsProjects(PgConnection &c)
{
    if (!ledgerInUse(c) || !ledgerExists(c))
        return false;
    return c
        .query(inLedger(c, QStringLiteral("SELECT (SELECT count(*) FROM %1.tblGrant) > 1 "
                                          "OR (SELECT count(*) FROM %1.tblProject) > 1")))
        .Fields(0)
        .toBool();
}

ValueList ledgerValueList(PgConnection &c, QString &listName)
{
    // Written back through the reference, so the caller sees which list an empty name stood for.
    if (listName.isEmpty())
        listName = QStringLiteral("GLAccts");
    ValueList out;
    if (!ledgerInUse(c) || !ledgerExists(c))
        return out;
    Recordset r;
    // Only accounts are narrowed to the site's company; grants and projects come from the whole
    // ledger. Names must match exactly, and an unknown one gives an empty list.
    if (listName == QLatin1String("GLAccts"))
        r = c.query(inLedger(c, QStringLiteral("SELECT a.AcctNo, a.MaskedAcct || ' : ' || "
                                               "a.AcctDesc FROM %1.tblGLAcct a JOIN "
                                               "%1.tblGLComp co ON co.CoID = a.CoID "
                                               "WHERE co.CoRef = $1 ORDER BY a.MaskedAcct")),
                    {companyRef(c)});
    else if (listName == QLatin1String("GLGrants"))
        r = c.query(inLedger(c, QStringLiteral("SELECT gr.GrantID, gr.GrantName || ' : ' || "
                                               "gr.GrantRef FROM %1.tblGrant gr JOIN "
                                               "%1.tblGrantor o ON o.GrantorID = gr.GrantorID "
                                               "ORDER BY gr.GrantName")));
    else if (listName == QLatin1String("GLProjects"))
        r = c.query(inLedger(c, QStringLiteral("SELECT ProjectID, ProjectName || ' : ' || "
                                               "ProjectRef FROM %1.tblProject ORDER BY "
                                               "ProjectName")));
    else
        return out;
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0), r.Fields(1).toString()});
    return out;
}

} // namespace quiv::gl
