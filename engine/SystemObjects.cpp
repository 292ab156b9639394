// The members of _clsReportServer and _clsSYSServer.
#include "dataserver/ConnectionString.h"
#include "dataserver/clsSYSServer.h"
#include "engine/Call.h"
#include "engine/ServerObjects.h"

namespace quiv::engine {
namespace {

// Built on first use; C++ lets one thread do so while others wait, which matters because each
// server is made on its own thread. ServerOf keeps only a reference, so the table has to outlive
// the servers.
const Members<clsReportServer> &reportMembers()
{
    static const Members<clsReportServer> table{
        {QStringLiteral("Set_SysID"), setSysIDMember<clsReportServer>()},
        {QStringLiteral("Check_SysID"), [](Call &, clsReportServer &rs) { rs.Check_SysID(); }},
        {QStringLiteral("OpenCon_Rpt"),
         [](Call &c, clsReportServer &rs) { c.outBool(rs.OpenCon_Rpt()); }},
        {QStringLiteral("Connect_Reports"),
         [](Call &c, clsReportServer &rs) { c.outText(rs.Connect_Reports()); }},
        {QStringLiteral("Reports_Path"),
         [](Call &c, clsReportServer &rs) { c.outText(rs.Reports_Path()); }},
        {QStringLiteral("Custom_Reports_Path"),
         [](Call &c, clsReportServer &rs) { c.outText(rs.Custom_Reports_Path()); }},
    };
    return table;
}

// The system server's two recordset members: a query, and the recordset by reference.
std::function<void(Call &, clsSYSServer &)>
recordsetMember(bool (clsSYSServer::*get)(const QString &, Recordset &))
{
    // The out arguments must follow the order in the XML: the result, then the recordset. The
    // recordset is sent even when the query returns false, holding whatever the query left in it.
    return [get](Call &c, clsSYSServer &ss) {
        Recordset rows;
        c.outBool((ss.*get)(c.text(0), rows)).outRecordset(rows);
    };
}

// The keys must match the method names in the interface's XML. For a method declared there but
// absent here, invoke returns false and process answers with an error.
const Members<clsSYSServer> &sysMembers()
{
    static const Members<clsSYSServer> table{
        {QStringLiteral("Set_SysID"), setSysIDMember<clsSYSServer>()},
        {QStringLiteral("Connect_String"),
         [](Call &c, clsSYSServer &ss) { c.outText(ss.Connect_String()); }},
        {QStringLiteral("OpenCon_SYS"),
         [](Call &c, clsSYSServer &ss) { c.outBool(ss.OpenCon_SYS()); }},
        {QStringLiteral("PutRst"), putRstMember<clsSYSServer>()},
        {QStringLiteral("GetRst_Edit"), recordsetMember(&clsSYSServer::GetRst_Edit)},
        {QStringLiteral("GetRst_SYS"), recordsetMember(&clsSYSServer::GetRst_SYS)},
        {QStringLiteral("Execute_SQL"),
         [](Call &c, clsSYSServer &ss) { c.outBool(ss.Execute_SQL(c.text(0))); }},
    };
    return table;
}

// Derives from ConnectedServerOf so that a running statement can be cancelled while the connection
// is open.
class SysServerObject final : public ConnectedServerOf<clsSYSServer>
{
public:
    SysServerObject() : ConnectedServerOf(sysMembers()) {}

    // Worked out from the current connection string on each request, so it follows the object's
    // state when the error is reported.
    QStringList secrets() const override { return passwordsOf({m_object.Connect_String()}); }
};

// Keeps the default canceller, which is empty, so cancelRunning has no effect on a report server's
// call.
class ReportServerObject final : public ServerOf<clsReportServer>
{
public:
    ReportServerObject() : ServerOf(reportMembers()) {}
};

} // namespace

std::unique_ptr<Server> makeReportServer() { return std::make_unique<ReportServerObject>(); }

std::unique_ptr<Server> makeSysServer() { return std::make_unique<SysServerObject>(); }

// The names come from a hash, in no fixed order, so compare them as a set.
QStringList reportServerMembers() { return reportMembers().keys(); }

QStringList sysServerMembers() { return sysMembers().keys(); }

QStringList passwordsOf(const QStringList &connectionStrings)
{
    QStringList out;
    for (const QString &text : connectionStrings) {
        const ConnectionString cs(text);
        // Both spellings of the key are looked up, and one that is absent or empty adds nothing.
        // With Password=abc the list holds "abc", which scrubbed then replaces in error texts; a
        // repeated value does no harm there.
        for (const char *key : {"Password", "PWD"}) {
            const QString value = cs.value(QLatin1String(key));
            if (!value.isEmpty())
                out << value;
        }
    }
    return out;
}

} // namespace quiv::engine
