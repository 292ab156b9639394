// What the upgrade brings to the stock and order tables of a site: the count's key with its
// food-box order, the indexes an order's save and its grants read by, and the reasons the stock
// operations write as codes of the list.
#include "dataserver/DataServerError.h"
#include "dataserver/gl/Ledger.h"
#include "dataserver/stock/AdjReasons.h"
#include "tests/database/schema/SchemaTestSupport.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;

namespace {

class StockUpgrade : public BusinessUpgradeTest
{
protected:
    QString keyColumns()
    {
        return get(QStringLiteral("SELECT pg_get_constraintdef(c.oid) FROM pg_constraint c WHERE "
                                  "c.conname = 'pk_tbllogphyinv_1' AND c.connamespace = "
                                  "current_schema()::regnamespace"))
            .toString();
    }
};

} // namespace

// A site counted with the key of an earlier version keeps its count rows; the key takes the
// food-box order, so the boxes of two orders at one place are two rows.
TEST_F(StockUpgrade, TheCountKeyTakesTheFoodBoxOrderAndKeepsTheRows)
{
    expectCompleted(upgrade());
    EXPECT_EQ(keyColumns(), QStringLiteral("PRIMARY KEY (logid, productid, productcatid, "
                                           "warehouseid, locationid, palletid, logdetdetid, "
                                           "fboid)"));
    conn().execute(QStringLiteral(
        "ALTER TABLE tblLogPhyInv DROP CONSTRAINT pk_tbllogphyinv_1;"
        "ALTER TABLE tblLogPhyInv ADD CONSTRAINT pk_tbllogphyinv_1 PRIMARY KEY (LogID, ProductID, "
        "ProductCatID, WarehouseID, LocationID, PalletID, LogDetDetID);"
        "INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
        "PalletID, PhysicalCount, FBOID) VALUES (0, 5, 9, 1, 2, 0, 4, 11), (3, 6, 9, 1, 2, 0, 1, "
        "0)"));

    const schema::UpgradeReport report = upgrade();
    expectCompleted(report);
    EXPECT_TRUE(report.conversions.contains(
        QStringLiteral("physical count key with the food-box order")))
        << report.conversions.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(keyColumns(), QStringLiteral("PRIMARY KEY (logid, productid, productcatid, "
                                           "warehouseid, locationid, palletid, logdetdetid, "
                                           "fboid)"));
    EXPECT_EQ(get(QStringLiteral("SELECT string_agg(FBOID || ':' || PhysicalCount, ',' ORDER BY "
                                 "FBOID) FROM tblLogPhyInv"))
                  .toString(),
              QStringLiteral("0:1,11:4"));
    // A second order's boxes at the same place are a row of their own; the same order's twice
    // still are not.
    conn().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                  "WarehouseID, LocationID, PalletID, FBOID) VALUES (0, 5, 9, 1, "
                                  "2, 0, 12)"));
    try {
        conn().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                      "WarehouseID, LocationID, PalletID, FBOID) VALUES (0, 5, 9, "
                                      "1, 2, 0, 12)"));
        FAIL() << "one order's boxes at one place were added twice";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
    }
    // Done once: the next run finds the key as it should be.
    const schema::UpgradeReport again = upgrade();
    expectCompleted(again);
    EXPECT_FALSE(again.conversions.contains(
        QStringLiteral("physical count key with the food-box order")));
}

// A site upgraded before the order reference and the agency's allotments had their indexes gets
// them from the next upgrade.
TEST_F(StockUpgrade, TheOrderReferenceAndAnAgencysAllotmentsGetTheirIndexes)
{
    expectCompleted(upgrade());
    const QString indexes = QStringLiteral(
        "SELECT string_agg(indexname || ':' || regexp_replace(indexdef, '^.* USING ', ''), ',' "
        "ORDER BY indexname) FROM pg_indexes WHERE schemaname = current_schema() AND indexname "
        "IN ('ix_tblorder_orderref', 'ix_tblgrantxagency_agencyid')");
    const QString both = QStringLiteral("ix_tblgrantxagency_agencyid:btree (agencyid),"
                                        "ix_tblorder_orderref:btree (orderref)");
    EXPECT_EQ(get(indexes).toString(), both);
    conn().execute(QStringLiteral("DROP INDEX ix_tblorder_orderref; DROP INDEX "
                                  "ix_tblgrantxagency_agencyid; INSERT INTO tblOrder (OrderRef) "
                                  "VALUES ('5001'), ('5001')"));
    expectCompleted(upgrade());
    EXPECT_EQ(get(indexes).toString(), both);
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderRef = '5001'")).toLong(),
              2)
        << "the index does not make references unique";
}

// A site upgraded before a new number and a posting run found their rows by index gets the
// indexes from the next upgrade, its repeated legacy values untouched; so does the ledger beside
// it, whose entry headers a posting looks up.
TEST_F(StockUpgrade, NumbersAndPostingsFindTheirRowsByIndex)
{
    struct Case
    {
        const char *index, *columns, *repeat, *count;
    };
    const Case cases[] = {
        {"ix_tbllog_logref", "(logref)", "INSERT INTO tblLog (LogRef) VALUES ('77'), ('77')",
         "SELECT count(*) FROM tblLog WHERE LogRef = '77'"},
        {"ix_tbllogtransfer_transferref", "(transferref)",
         "INSERT INTO tblLogTransfer (TransferRef) VALUES ('T1'), ('t1')",
         "SELECT count(*) FROM tblLogTransfer WHERE TransferRef = 'T1'"},
        {"ix_tblglinterface_entry", "(refno, trandate, gldate, trancode, comment)",
         "INSERT INTO tblGLInterface (RefNo, TranDate, GLDate, TranCode, Comment) VALUES "
         "('9', '2024-01-31', '2024-01-31', 'AR', 'c'), ('9', '2024-01-31', '2024-01-31', 'AR', "
         "'c')",
         "SELECT count(*) FROM tblGLInterface WHERE RefNo = '9'"},
        {"ix_tblglinterfacesrc_entry", "(refno, trandate, gldate, trancode, comment)",
         "INSERT INTO tblGLInterfaceSrc (RefNo, TranDate, GLDate, TranCode, Comment, SrcKind, "
         "SrcID, Amount) VALUES ('9', '2024-01-31', '2024-01-31', 'AR', 'c', 1, 1, 1), ('9', "
         "'2024-01-31', '2024-01-31', 'AR', 'c', 1, 1, 1)",
         "SELECT count(*) FROM tblGLInterfaceSrc WHERE RefNo = '9'"},
        {"ix_tblgldaily_entry", "(coid, refno, trandate, gldate, trancode, comment)",
         "INSERT INTO %1.tblGLDaily (CoID, RefNo) VALUES (1, '9'), (1, '9')",
         "SELECT count(*) FROM %1.tblGLDaily WHERE RefNo = '9'"},
    };
    expectCompleted(upgrade());
    gl::createLedgerSchema(conn());
    const QString g = gl::ledger(conn());
    const QString schemas = QStringLiteral("(current_schema(), '%1')").arg(gl::ledgerSchemaName(conn().schema()));
    auto definition = [&](const char *index) {
        return get(QStringLiteral("SELECT regexp_replace(indexdef, '^.* USING btree ', '') FROM "
                                  "pg_indexes WHERE schemaname IN %1 AND indexname = $1")
                       .arg(schemas),
                   {QString::fromLatin1(index)})
            .toString();
    };
    for (const Case &c : cases) {
        EXPECT_EQ(definition(c.index), QLatin1String(c.columns)) << c.index;
        conn().execute(QStringLiteral("DROP INDEX %1.%2")
                           .arg(get(QStringLiteral("SELECT schemaname FROM pg_indexes WHERE "
                                                   "indexname = $1 AND schemaname IN %1")
                                        .arg(schemas),
                                    {QString::fromLatin1(c.index)})
                                    .toString(),
                                QLatin1String(c.index)));
        conn().execute(QString::fromLatin1(c.repeat).arg(g));
    }
    // The rows a posting run has still to post, each kind by its own partial index.
    const char *const unposted[] = {
        "ix_tblorder_arunposted",        "ix_tblorderdet_unposted",
        "ix_tblordermisc_unposted",      "ix_tblorderdetgrant_unposted",
        "ix_tblordermiscgrant_unposted", "ix_tblorderdetgrant_undated",
        "ix_tblordermiscgrant_undated",  "ix_tblorderpayments_creditunposted",
        "ix_tbllogdet_glunposted"};
    auto predicate = [&](const char *index) {
        return get(QStringLiteral("SELECT pg_get_expr(x.indpred, x.indrelid) FROM pg_index x "
                                  "JOIN pg_class i ON i.oid = x.indexrelid WHERE i.relname = $1 "
                                  "AND i.relnamespace = current_schema()::regnamespace"),
                   {QString::fromLatin1(index)})
            .toString();
    };
    QStringList predicates;
    for (const char *index : unposted) {
        predicates << predicate(index);
        EXPECT_FALSE(predicates.last().isEmpty()) << index << " is missing or not partial";
        conn().execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    }
    expectCompleted(upgrade());
    for (const Case &c : cases) {
        EXPECT_EQ(definition(c.index), QLatin1String(c.columns)) << c.index;
        EXPECT_EQ(get(QString::fromLatin1(c.count).arg(g)).toLong(), 2)
            << c.index << ": the index does not make the values unique";
    }
    for (qsizetype i = 0; i < qsizetype(std::size(unposted)); ++i)
        EXPECT_EQ(predicate(unposted[i]), predicates[i]) << unposted[i];
}

// Every reason the stock operations write is a code of the list after the upgrade; a site's own
// name of such a code stands, and a code is never there twice, whatever its letter case.
TEST_F(StockUpgrade, TheReasonsTheSystemWritesAreCodesOfTheList)
{
    conn().execute(QStringLiteral("CREATE TABLE tblCode (CodeTypeID citext NOT NULL, CodeID "
                                  "citext NOT NULL, CodeName citext, CONSTRAINT PK_tblCode "
                                  "PRIMARY KEY (CodeTypeID, CodeID)); INSERT INTO tblCode VALUES "
                                  "('AdjReason', '00', 'Write Off'), ('AdjReason', '**move**', "
                                  "'Moved')"));
    expectCompleted(upgrade());
    namespace r = adjreason;
    for (const QString &code :
         {r::kReceivedQty, r::kAddedByAssign, r::kWriteOff, r::kReconcile, r::kAdjustOnCommit,
          r::kMove, r::kLocationMove, r::kCombinePallets, r::kAdjustBeforePrint, r::kTransferOut,
          r::kTransferIn, r::kDebitMemo, r::kCreditMemo, r::kRemovedFromConfirmed,
          r::kTransformOut, r::kTransformIn, r::kFoodBox, r::kReplenishmentMove}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = "
                                     "'AdjReason' AND CodeID = $1::citext"),
                      {code})
                      .toLong(),
                  1);
    }
    EXPECT_EQ(get(QStringLiteral("SELECT CodeName FROM tblCode WHERE CodeID = '00'")).toString(),
              QStringLiteral("Write Off"));
    EXPECT_EQ(
        get(QStringLiteral("SELECT CodeName FROM tblCode WHERE CodeID = '**MOVE**'")).toString(),
        QStringLiteral("Moved"));
    const qint64 codes = get(QStringLiteral("SELECT count(*) FROM tblCode")).toLong();
    expectCompleted(upgrade());
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblCode")).toLong(), codes);
}
