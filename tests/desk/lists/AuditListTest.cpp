// Audit-trail lists over the test's business schema.
#include "dataserver/PgConnection.h"
#include "desk/lists/AuditLists.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Windows opened in these tests report through a callback that captures this fixture, so each test
// holds its windows in a local unique_ptr, which is destroyed before the fixture's members are.
class AuditList : public test::CommonDb
{
protected:
    // Starts from the shared test services and replaces only the status callback, so messages
    // meant for a status line collect in the status list, newest last.
    SearchServices listServices()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.status = [this](const QString &text) { status.append(text); };
        return s;
    }

    QString cell(frmSearch &w, int row, const char *key)
    {
        const int c = w.gridSearch->columnIndex(QString::fromLatin1(key));
        return c < 0 ? QStringLiteral("<none>") : w.gridSearch->cellText(row, c);
    }

    QTemporaryDir layouts;
    QStringList status;
    FormRegistry registry;
};

TEST_F(AuditList, AgencyRowsShowWhatTheRecordNoLongerHoldsButNeverAPassword)
{
    // The parent goes in first because the agency row needs its ID. It also serves as the other
    // agency whose audit row must stay out of the list.
    const qint64 parent = insert(
        QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('P-1', 'Parent Org') "
                       "RETURNING AgencyID"));
    // The comment is 300 x's. Ann's audit row holds the same 300 plus a final y, so the first
    // difference is at character 301, beyond the 255 compared. Bob's holds "short comment", which
    // differs from the first character.
    const qint64 id =
        insert(QStringLiteral(
                   "INSERT INTO tblAgency (AgencyRef, AgencyName, City, WEBPassword, CreditLimit, "
                   "OrderComments, ParentAgencyID) VALUES ('A-7', 'Hope Pantry', 'Springfield', "
                   "'new-secret', 500, $1, $2) RETURNING AgencyID"),
               {QString(300, QLatin1Char('x')), parent});
    // Oldest first: another name, password, limit and parent; a comment that differs only
    // after 255 characters; then an audit row equal to the record; then another agency's.
    db.data_db().execute(
        QStringLiteral(
            "INSERT INTO tblAgencyAudit (UserName, AuditDate, EditMode, AgencyID, AgencyRef, "
            "AgencyName, City, WEBPassword, CreditLimit, OrderComments, ParentAgencyID) VALUES "
            "('ann', '2024-01-02 10:00', 'Edit', $1, 'A-7', 'Old Name', 'Springfield', "
            " 'old-secret', 250, $2, NULL), "
            "('bob', '2024-02-03 11:00', 'Edit', $1, 'A-7', 'Hope Pantry', NULL, 'new-secret', "
            " 500, $3, $4), "
            "('cy', '2024-02-04 11:00', 'Edit', $4, 'P-1', 'Elsewhere', NULL, 'x', 1, 'c', NULL)"),
        {id, QString(300, QLatin1Char('x')) + QStringLiteral("y"), QStringLiteral("short comment"),
         parent});

    std::unique_ptr<frmSearch> w(
        Show_Audits(listServices(), QStringLiteral("AuditAgency"), long(id), {long(id)}));
    // The unique_ptr owns the window. With delete-on-close left set, closing it would free the
    // object and the pointer would then free it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // The caption, status, row count and cells are read only once loading has finished.
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agency Audits For Hope Pantry"));
    // Three audit rows were inserted, but cy's belongs to the parent, which leaves two.
    EXPECT_EQ(status.last(), QStringLiteral("2 Records"));
    ASSERT_EQ(w->gridSearch->rowCount(), 2);
    // Fixes the row numbers used below: ann's January entry becomes row 0 and bob's February entry
    // row 1.
    w->gridSearch->sortByColumn(w->gridSearch->columnIndex(QStringLiteral("AuditDate")),
                                Qt::AscendingOrder);

    EXPECT_EQ(cell(*w, 0, "UserName"), QStringLiteral("ann"));
    EXPECT_EQ(cell(*w, 0, "AgencyName"), QStringLiteral("Old Name"));
    // The audit row has old-secret and the record new-secret, so the cell reports that the
    // password changed without giving either value.
    EXPECT_EQ(cell(*w, 0, "WEBPassword"), QString::fromLatin1(kPasswordChanged));
    // The audited limit of 250 differs from the current 500, so the old value appears, with four
    // decimals.
    EXPECT_EQ(cell(*w, 0, "CreditLimit"), QStringLiteral("250.0000"));
    EXPECT_EQ(cell(*w, 0, "City"), QString());          // unchanged
    EXPECT_EQ(cell(*w, 0, "ParentAgency"), QString());  // from NULL: not shown
    EXPECT_EQ(cell(*w, 0, "OrderComments"), QString()); // past 255 characters
    EXPECT_EQ(cell(*w, 1, "UserName"), QStringLiteral("bob"));
    // Name, password and limit equal the record, and City is NULL in the audit row while the
    // record says Springfield. Both situations give a blank cell.
    for (const char *key : {"AgencyName", "WEBPassword", "CreditLimit", "City"})
        EXPECT_EQ(cell(*w, 1, key), QString()) << key;
    EXPECT_FALSE(cell(*w, 1, "OrderComments").isEmpty());
    // Both passwords contain "secret", so one substring search over all the cells catches either
    // of them in whatever column it turns up.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < w->gridSearch->columnCount(); ++c)
            EXPECT_FALSE(w->gridSearch->cellText(r, c).contains(QLatin1String("secret")));

    // Read-only: no buttons, and a row opens nothing and says nothing.
    for (QPushButton *b : w->cmdAction)
        EXPECT_TRUE(b->isHidden());
    // Return acts on the active row, so one has to be set before the key press for the check to
    // mean anything.
    w->gridSearch->setActiveRow(0);
    QTest::keyClick(w->gridSearch, Qt::Key_Return);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(AuditList, DetailListsFilterOnTheDetailRowAndUnknownKeysShowNothing)
{
    const qint64 agency = insert(QStringLiteral(
        "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A-1', 'Hope') RETURNING AgencyID"));
    const qint64 kept = insert(
        QStringLiteral(
            "INSERT INTO tblAgencyContact (AgencyID, Name, Phone) VALUES ($1, 'Dee', '555-2') "
            "RETURNING ContactID"),
        {agency});
    // This contact shares the agency but has its own audit row. A list filtered by agency alone
    // would show two rows instead of one.
    const qint64 other = insert(
        QStringLiteral(
            "INSERT INTO tblAgencyContact (AgencyID, Name, Phone) VALUES ($1, 'Eve', '555-3') "
            "RETURNING ContactID"),
        {agency});
    db.data_db().execute(
        QStringLiteral(
            "INSERT INTO tblAgencyContactAudit (UserName, AuditDate, EditMode, ContactID, Name, "
            "Phone) VALUES ('ann', '2024-01-01', 'Edit', $1, 'Dee', '555-1'), "
            "('ann', '2024-01-01', 'Edit', $2, 'Eva', '555-3'), "
            "('ann', '2024-01-01', 'Edit', 9999, 'Gone', '0')"),
        {kept, other});

    // The agency ID leads to the name in the caption, while the second ID in the list picks the
    // contact whose history is shown.
    std::unique_ptr<frmSearch> w(Show_Audits(listServices(), QStringLiteral("AuditAgencyCont"),
                                             long(agency), {long(agency), long(kept)}));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agency Contact Audits For Hope"));
    ASSERT_EQ(w->gridSearch->rowCount(), 1);
    // The audited phone 555-1 differs from the current 555-2 and is shown; the name Dee is the
    // same in both, so its cell is blank.
    EXPECT_EQ(cell(*w, 0, "Phone"), QStringLiteral("555-1"));
    EXPECT_EQ(cell(*w, 0, "Name"), QString());

    // An unknown key still returns a usable window, with a bare caption and no rows, rather than
    // null.
    std::unique_ptr<frmSearch> none(
        Show_Audits(listServices(), QStringLiteral("AuditNothing"), 1, {1}));
    none->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(none->windowTitle(), QStringLiteral("Audits"));
    EXPECT_EQ(none->gridSearch->rowCount(), 0);
}

} // namespace

namespace {

TEST_F(AuditList, EveryKeysStatementRunsAndCodesOfAnotherTypeDropARow)
{
    PgConnection &c = db.data_db();
    for (const char *key :
         {"AuditDonor",          "AuditProduct",    "AuditDonorCont",       "AuditDonorAddr",
          "AuditDonorXCat",      "AuditDonorXType", "AuditAgency",          "AuditAgencyAddr",
          "AuditAgencyXProdCat", "AuditAgencyCont", "AuditProductXServFee", "AuditOrder",
          "AuditOrderMisc",      "AuditLog",        "AuditLogDet",          "AuditLogXSFee",
          "AuditLogMarkup",      "AuditGrant",      "AuditGrantProdCat",    "AuditGrantAgency",
          "AuditGrantExclude"}) {
        // Every key gets the same three values, the last one text. They end up inside the
        // statement, since it is run below without parameters.
        const QString sql = auditQuery(c, QString::fromLatin1(key), {1, 2, QStringLiteral("X")});
        // Stops at the first key without a statement, as there would be nothing to run.
        ASSERT_FALSE(sql.isEmpty()) << key;
        EXPECT_NO_THROW(c.query(sql)) << key << "\n" << sql.toStdString();
        EXPECT_FALSE(auditCaptionPrefix(QString::fromLatin1(key)).isEmpty()) << key;
    }

    // The customer type names the product list's type column and adds two donor columns.
    const struct
    {
        // A null pointer here is written to the database as SQL NULL, the case of no customer type
        // being set.
        const char *customer;
        const char *typeColumn;
        bool donorColumns;
    } customers[] = {{nullptr, "FA Type", false},
                     {"KELM", "Sub-Category", false},
                     {"WLB", "Product Type", false},
                     {"FBA", "FA Type", true}};
    for (const auto &k : customers) {
        // The type has to be stored before auditQuery is called, because the statement's columns
        // depend on it when it is built.
        c.execute(QStringLiteral("UPDATE tblFoodBank SET CustomerType = $1"),
                  {k.customer ? Variant(QString::fromLatin1(k.customer)) : Variant::null()});
        const QString product = auditQuery(c, QStringLiteral("AuditProduct"), {1});
        EXPECT_TRUE(product.contains(QStringLiteral("AS \"%1\"").arg(QLatin1String(k.typeColumn))))
            << k.typeColumn;
        const QString donor = auditQuery(c, QStringLiteral("AuditDonor"), {1});
        // Compares in both directions: the column must be present for FBA and absent for the other
        // three.
        EXPECT_EQ(donor.contains(QLatin1String("SendtoSecHarv")), k.donorColumns);
        EXPECT_NO_THROW(c.query(product));
        EXPECT_NO_THROW(c.query(donor));
    }

    const qint64 log = insert(QStringLiteral(
        "INSERT INTO tblLog (LogRef, LogType, DeliveryMethodID) VALUES ('R-9', 'Receipt', "
        "'TRUCK') RETURNING LogID"));
    // TVAN is a code of type RecDel, TSLED exists only under another type, and NOCODE is not added
    // under any type.
    c.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                             "('RecDel', 'TVAN', 'Van'), ('OtherType', 'TSLED', 'Sled')"));
    c.execute(
        QStringLiteral("INSERT INTO tblLogAudit (UserName, AuditDate, EditMode, LogID, LogRef, "
                       "DeliveryMethodID) VALUES ('ann', '2024-01-01', 'Edit', $1, 'R-8', 'TVAN'), "
                       "('bob', '2024-01-02', 'Edit', $1, 'R-9', 'TSLED'), "
                       "('cy', '2024-01-03', 'Edit', $1, 'R-9', 'NOCODE')"),
        {log});
    // Sorting is appended to the text, so the built statement must end where an ORDER BY can
    // follow. The 2 refers to the second output column.
    Recordset rs = c.query(auditQuery(c, QStringLiteral("AuditLog"), {long(log)})
                           + QStringLiteral(" ORDER BY 2"));
    QStringList seen;
    for (; !rs.eof(); rs.MoveNext())
        seen << rs.Fields(QStringLiteral("UserName")).toString() + QLatin1Char('=')
                    + rs.Fields(QStringLiteral("LogRef")).toString() + QLatin1Char('/')
                    + rs.Fields(QStringLiteral("DeliveryMethod")).toString();
    // Ann's old reference R-8 and her method's name appear. Bob's row is gone because TSLED
    // belongs to another type. Cy's stays, with the unknown code blank and R-9 blank because it
    // matches the record.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ann=R-8/Van"), QStringLiteral("cy=/")}));
}

} // namespace
