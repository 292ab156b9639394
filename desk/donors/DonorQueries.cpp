#include "desk/donors/DonorQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/ActionsTab.h"
#include "desk/common/AnyRow.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/TabAudits.h"
#include "desk/common/TabStatements.h"

namespace quiv::desk::donors::queries {
namespace {

// The columns of tblDonorAudit after UserName, AuditDate and EditMode, and what each takes from
// the stored row `d`: text as '' when empty, flags and dates as they are.
const char *const kAuditTexts[] = {
    "DonorRef", "ParentDonorRef", "ASHDonorID", "DonorName",    "Addr1",   "Addr2", "City", "State",
    "Zip",      "Phone",          "FaxNumber",  "CarrierRoute", "Contact", "EMail"};

QString auditSelect()
{
    QStringList columns{QStringLiteral("UserName"), QStringLiteral("AuditDate"),
                        QStringLiteral("EditMode"), QStringLiteral("DonorID")};
    QStringList values{QStringLiteral("$2::text"), QStringLiteral("LOCALTIMESTAMP"),
                       QStringLiteral("'Update'"), QStringLiteral("d.DonorID")};
    auto text = [&](const char *column) {
        columns << QLatin1String(column);
        values << QStringLiteral("COALESCE(d.%1, '')").arg(QLatin1String(column));
    };
    auto plain = [&](const char *column) {
        columns << QLatin1String(column);
        values << QStringLiteral("d.") + QLatin1String(column);
    };
    for (const char *c : kAuditTexts)
        text(c);
    plain("Suspended");
    plain("AnonymousDonations");
    text("Comments");
    text("SolicitorsNote");
    plain("SendThankYous");
    plain("SendParentThankYous");
    plain("SendtoSecHarv");
    text("DonorCOT_Code");
    plain("ReceiptTypeID");
    plain("OFR");
    text("CountyID");
    plain("LastDonation");
    plain("NextDonation");
    plain("LastVisit");
    return QStringLiteral("INSERT INTO tblDonorAudit (%1) SELECT %2 FROM tblDonor d "
                          "WHERE d.DonorID = $1")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

const QList<common::TabAudit> &rowAudits()
{
    static const QList<common::TabAudit> audits = {
        {2,
         "tblDonorContactAudit",
         {"DonorID", "ContactID", "RecordType", "Name", "Title", "Phone", "PhoneExt", "Fax",
          "FaxExt", "EMail"}},
        {3,
         "tblDonorAddrAudit",
         {"DonorID", "AddrID", "RecordType", "Name", "Addr1", "Addr2", "City", "State", "Zip",
          "CarrierRoute", "Country"}},
        {4, "tblDonorXCatAudit", {"DonorID", "CodeID", "Comment"}},
        {5, "tblDonorXTypeAudit", {"DonorID", "CodeID", "Comment"}},
    };
    return audits;
}

} // namespace

QList<ListRow> donorNames(PgConnection &conn)
{
    return common::listRows(conn.query(
        QStringLiteral("SELECT DonorName, DonorID FROM tblDonor ORDER BY DonorName, DonorID")));
}

QList<ListRow> receiptTypes(PgConnection &conn)
{
    return common::listRows(
        conn.query(QStringLiteral("SELECT ReceiptTypeName, ReceiptTypeID "
                                  "FROM tblReceiptType WHERE ReceiptTypeName > '*z' "
                                  "ORDER BY ReceiptTypeName, ReceiptTypeID")));
}

QList<ListRow> codeList(PgConnection &conn, const QString &codeType, bool withSystemCodes)
{
    return common::listRows(
        conn.query(QStringLiteral("SELECT CodeName, CodeID FROM tblCode "
                                  "WHERE CodeTypeID = $1 %1ORDER BY CodeName, CodeID")
                       .arg(withSystemCodes ? QString()
                                            : QStringLiteral("AND CodeID NOT LIKE "
                                                             "'**%' ")),
                   {codeType}));
}

QList<ListRow> gridCodes(PgConnection &conn, const QString &codeType)
{
    return common::listRows(conn.query(
        QStringLiteral("SELECT CodeName, CodeID FROM tblCode WHERE CodeTypeID = $1"), {codeType}));
}

Recordset donor(PgConnection &conn, qint64 donorID)
{
    return conn.query(QStringLiteral("SELECT * FROM tblDonor WHERE DonorID = $1"), {donorID});
}

std::optional<qint64> donorNamed(PgConnection &conn, const QString &name)
{
    const Recordset r = conn.query(QStringLiteral("SELECT DonorID FROM tblDonor WHERE DonorName "
                                                  "= $1::citext ORDER BY DonorID LIMIT 1"),
                                   {name});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toLong();
}

bool referenceInUse(PgConnection &conn, const QString &reference, qint64 donorID)
{
    return !conn.query(QStringLiteral("SELECT DonorRef FROM tblDonor WHERE DonorRef = $1::citext "
                                      "AND DonorID <> $2 LIMIT 1"),
                       {reference, donorID})
                .eof();
}

std::optional<QString> faDonorName(PgConnection &conn, const QString &faDonorRef)
{
    const Recordset r = conn.query(QStringLiteral("SELECT FADonorName FROM tblFADonor "
                                                  "WHERE FADonorRef = $1 ORDER BY FADonorID "
                                                  "LIMIT 1"),
                                   {faDonorRef});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toString();
}

void addFADonor(PgConnection &conn, const QString &faDonorRef, const QString &name)
{
    // Adds of one number wait for each other, so the second finds the first's row.
    conn.execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblFADonor.' || "
                                "lower($1)))"),
                 {faDonorRef});
    conn.execute(QStringLiteral("INSERT INTO tblFADonor (FADonorRef, FADonorName, EffectiveDate) "
                                "SELECT $1, $2, LOCALTIMESTAMP(0) WHERE NOT EXISTS "
                                "(SELECT 1 FROM tblFADonor WHERE FADonorRef = $1::citext)"),
                 {faDonorRef, name});
}

bool lockRow(PgConnection &conn, qint64 donorID)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM tblDonor WHERE DonorID = $1 FOR UPDATE"),
                       {donorID})
                .eof();
}

void writeAudit(PgConnection &conn, qint64 donorID, const QString &userName)
{
    static const QString statement = auditSelect();
    conn.execute(statement, {donorID, userName});
}

bool hasReceipts(PgConnection &conn, qint64 donorID)
{
    return common::anyRow(
        conn, QStringLiteral("SELECT LogRef FROM tblLog WHERE DonorID = $1 LIMIT 1"), {donorID});
}

void deleteDonor(PgConnection &conn, qint64 donorID)
{
    const QList<Variant> key{donorID};
    conn.execute(QStringLiteral("DELETE FROM tblRecordLocks WHERE TableName = 'tblDonor' "
                                "AND KeyField1 = $1::text"),
                 key);
    // The donor's own tables only: its audit rows, user-defined entries and links, agency
    // pickup links, correspondence and follow-ups stay.
    for (const char *table : {"tblDonorAddr", "tblDonorContact", "tblDonorXCat", "tblDonorXType",
                              "tblDonorMemo", "tblDonorXUser", "tblDonor"})
        conn.execute(QStringLiteral("DELETE FROM %1 WHERE DonorID = $1").arg(QLatin1String(table)),
                     key);
}

QString tabStatement(int tab, qint64 donorID)
{
    static constexpr common::TabTable kTables[] = {
        {2, "tblDonorContact"},
        {3, "tblDonorAddr"},
        {4, "tblDonorXCat"},
        {5, "tblDonorXType"},
        {6, "tblDonorMemo", "MemoDate DESC"},
        {7, "tblDonorXUser"},
    };
    if (tab == 8)
        return common::actionsStatement({"tblDonor", "DonorID", "DonorName", "Donor"}, donorID);
    return common::tabTableStatement(kTables, tab, "DonorID", donorID);
}

QStringList auditColumns(int tab) { return common::tabAuditColumns(rowAudits(), tab); }

void writeRowAudit(PgConnection &conn, int tab, const QString &userName, const QString &editMode,
                   const QList<Variant> &values)
{
    common::writeTabAudit(conn, rowAudits(), tab, userName, editMode, values);
}

} // namespace quiv::desk::donors::queries
