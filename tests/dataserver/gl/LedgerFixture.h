/*
 * Gives the ledger tests a database ready to post from and the helpers to run a posting and read
 * its result. SetUp builds the ledger schema, its companies, codes and accounts, and a warehouse
 * and agency whose ids the helpers reuse. A test adds its rows, calls run(), which queues the
 * dialog answers and posts with a fixed user, machine and clock, and then reads the ledger back
 * through ledgerLines or ledgerSum. Derived fixtures must call this SetUp before they use g or the
 * ids.
 */
#pragma once

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/ARToGL.h"
#include "dataserver/gl/Ledger.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

namespace quiv::test {

// A business database whose ledger holds company "001" with the codes AR, GA and CR and the
// accounts 1100 (receivables), 1000 (cash), 4000 (sales) and 4100 (misc); one warehouse with
// its receivables and cash accounts. Orders are added by the tests in a line each.
class LedgerFixture : public DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();
        // The schema has to exist before anything is inserted through g, the prefix that the SQL
        // here puts before each ledger table.
        gl::createLedgerSchema(db.data_db());
        g = gl::ledger(db.data_db());
        // The settings row is inserted only if there is none, so the UPDATE has a row to work on
        // and no second one appears.
        exec("INSERT INTO tblFoodbank (TransCloseDate) SELECT NULL WHERE NOT EXISTS "
             "(SELECT 1 FROM tblFoodbank); UPDATE tblFoodbank SET ZARNGLInUse = 1, "
             "ZARNGLCoRef = '001', ARToGLInProcess = 0");
        // The codes are entered for CoID 1, which relies on '001' being inserted first and getting
        // that id. Company '002' has no codes or accounts here; it lets tests check that companies
        // are kept apart.
        exec(QStringLiteral("INSERT INTO %1.tblGLComp (CoRef) VALUES ('001'), ('002');"
                            "INSERT INTO %1.tblGLCode (CoID, TranCode) VALUES (1, 'AR'), "
                            "(1, 'GA'), (1, 'CR');")
                 .arg(g));
        for (const char *acct : {"1100", "1000", "4000", "4100"})
            account(QString::fromLatin1(acct));
        warehouse = key("INSERT INTO tblWarehouse (WarehouseName, GLARAcct, GLCashAcct) VALUES "
                        "('Main', '1100', '1000') RETURNING WarehouseID");
        agency = key("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A1', 'Pantry') "
                     "RETURNING AgencyID");
    }

    // Enters an account for a company, by default the site's own. Number 1100 becomes masked
    // account "01-1100" with the description "Account 1100".
    void account(const QString &acctNo, int coID = 1)
    {
        exec(QStringLiteral("INSERT INTO %1.tblGLAcct (CoID, AcctNo, MaskedAcct, AcctDesc) "
                            "VALUES (%2, '%3', '01-%3', 'Account %3')")
                 .arg(g)
                 .arg(coID)
                 .arg(acctNo));
    }
    // A picked-up order with one misc charge on `acct`.
    long orderWithMisc(const QString &ref, double amount, const QString &acct = "4100")
    {
        // The two-argument arg() replaces both places in one pass, so a % in the reference would
        // not be taken for a placeholder.
        const long charge = key(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef, "
                                               "GLAcctID) VALUES ('%1', '%2') RETURNING "
                                               "MiscChargeID")
                                    .arg(ref, acct));
        // The pick-up on 10 March lies before both the run date of 20 March and the cut-off of 31
        // March that run() enters.
        const long o = key(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, "
                                          "WarehouseID, PickedUp, PickUpDate, OrderType) VALUES "
                                          "('%1', %2, %3, 1, '2026-03-10 14:00', 'Order') "
                                          "RETURNING OrderID")
                               .arg(ref)
                               .arg(agency)
                               .arg(warehouse));
        // Nothing is posted yet, so the full amount is open.
        exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, MiscChargeID, MiscCost, "
                            "PostedMiscCost) VALUES (%1, %2, %3, 0)")
                 .arg(o)
                 .arg(charge)
                 .arg(amount));
        return o;
    }

    // A run of `user` on `machine` through `data`, on 20 March 2026 at 9:00.
    static gl::ARToGLContext contextOf(clsDataServer &data, ScriptedDialogs &dialogs,
                                       const QString &user, const QString &machine, QString *mode)
    {
        // The values are matched to the members by position, so their order must follow the
        // declaration of ARToGLContext.
        return gl::ARToGLContext{data,
                                 dialogs,
                                 user,
                                 machine,
                                 QDate(2026, 3, 20),
                                 QDateTime(QDate(2026, 3, 20), QTime(9, 0)),
                                 {},
                                 {},
                                 mode,
                                 {}};
    }
    gl::ARToGLContext context()
    {
        // The context points to reportMode of the fixture, where a test can read it after the run.
        return contextOf(ds, shown, QStringLiteral("ann"), QStringLiteral("ws-1"), &reportMode);
    }
    // One run that answers Yes, cut-off 31 March, no register.
    bool run()
    {
        // Both answers must be queued before the posting starts, since it asks for them while it
        // runs.
        shown.queueYes();
        shown.queueInput(QStringLiteral("03/31/2026"));
        gl::ARToGLContext ctx = context();
        return gl::PostARToGL(ctx);
    }
    // "account:debit:credit" of every ledger line of a reference, in writing order.
    QStringList ledgerLines(const QString &ref)
    {
        QStringList out;
        // g is part of a table name and cannot be a bound parameter, so it is formatted in, while
        // the reference is bound as $1. The cast to two decimals gives amounts one fixed form: 25
        // reads "25.00".
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT a.AcctNo || ':' || d.Debit::numeric(19,2) || ':' || "
                                "d.Credit::numeric(19,2) FROM %1.tblGLDailyDet d JOIN "
                                "%1.tblGLDaily h USING (EntryID) JOIN %1.tblGLAcct a ON "
                                "a.AcctID = d.AcctID WHERE h.RefNo = $1 ORDER BY d.ItemID")
                     .arg(g),
                 {ref});
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
    double ledgerSum(const char *side)
    {
        // Sums the column over the whole ledger, not one reference; COALESCE turns the null sum of
        // an empty table into 0.
        return number(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2.tblGLDailyDet")
                          .arg(QLatin1String(side), g));
    }

    // Name of the ledger schema, as gl::ledger returns it.
    QString g;
    QString reportMode;
    long warehouse = 0, agency = 0;
};

} // namespace quiv::test
