// Band trees read from shape commands: nesting, sibling chapters, relation pairs, bad texts.
#include "grid/ShapeCommand.h"

#include "dataserver/DataServerError.h"

#include <gtest/gtest.h>

using quiv::grid::ShapeCommand;

namespace {

// A band as "name<parent:parentColumn=childColumn,...>sql".
QString describe(const ShapeCommand &c)
{
    QStringList out;
    for (const ShapeCommand::Band &b : c.bands) {
        QStringList pairs;
        // A band without a relation, such as the outermost one, gets an empty pair list and prints
        // as "CodeType<-1:>...", where -1 says that it has no parent.
        for (const auto &[p, ch] : b.relation)
            pairs.append(p + u'=' + ch);
        // The pairs and the SQL go in through one arg call, which fills both places in a single
        // pass, so a percent mark inside the pairs is not taken for the place of the SQL.
        out.append(
            QStringLiteral("%1<%2:%3>%4").arg(b.name).arg(b.parent).arg(pairs.join(u','), b.sql));
    }
    // No bands give an empty string, which is how the table below writes an invalid command.
    return out.join(QStringLiteral(" | "));
}

// Six bands, numbered in the order they are read: Order 0, OrderDet 1, OrderDetGrant 2, OrderMisc
// 3, OrderMiscGrant 4, OrderPay 5. The quoted '}{' in the second select must not end it, and the
// square brackets in the last select belong to the SQL. Two tests share this text, so a band added
// or moved here changes the numbers both expect.
const char *const kOrderInquiry =
    "SHAPE {SELECT OrderID, OrderRef FROM tblOrder WHERE OrderID = 7} AS Order "
    "APPEND ((SHAPE {SELECT OrderDetID, OrderID FROM tblOrderDet WHERE Note <> '}{'} AS OrderDet "
    "APPEND ({SELECT tblGrant.GrantName, tblOrderDetGrant.OrderDetID "
    "FROM tblGrant, tblOrderDetGrant WHERE tblGrant.GrantID = tblOrderDetGrant.GrantID} AS "
    "OrderDetGrant "
    "RELATE 'OrderDetID' TO 'OrderDetID') as OrderDetGrant) as OrderDet "
    "RELATE 'OrderID' TO 'OrderID') as OrderDet "
    ",  ((SHAPE {SELECT OrderMiscID, OrderID FROM tblOrderMisc} AS OrderMisc "
    "APPEND ({SELECT GrantName, OrderMiscID FROM tblOrderMiscGrant} AS OrderMiscGrant "
    "RELATE 'OrderMiscID' TO 'OrderMiscID') as OrderMiscGrant) as OrderMisc "
    "RELATE 'OrderID' TO 'OrderID') as OrderMisc "
    ", ({SELECT OrderID, Amount AS [GL Account] FROM tblOrderPayments} AS OrderPay "
    "RELATE 'OrderID' TO 'OrderID') as OrderPay ";

// A parent is given as its position in the same flat list, so the order of the bands matters as
// much as their names: OrderMiscGrant prints 3 because OrderMisc comes fourth, after OrderDet and
// that band's own child.
TEST(ShapeCommandTree, ReadsBandsDepthFirstWithTheirParentsAndRelations)
{
    struct Case
    {
        const char *text;
        const char *bands; // empty: an invalid command
    };
    const Case cases[] = {
        // Two levels, as the setup windows have them.
        {"SHAPE {SELECT a, b FROM t1} AS CodeType APPEND ({SELECT a, b, c FROM t2} AS Codes "
         "RELATE 'a' TO 'a', 'b' TO 'b') AS Codes ",
         "CodeType<-1:>SELECT a, b FROM t1 | Codes<0:a=a,b=b>SELECT a, b, c FROM t2"},
        // Names are optional and keywords of any letter case.
        {"shape {SELECT w FROM s} append ({SELECT w, p FROM l} AS Loc relate 'WarehouseID' to "
         "'WarehouseID', 'ProductID' TO 'ProductID')",
         "<-1:>SELECT w FROM s | Loc<0:WarehouseID=WarehouseID,ProductID=ProductID>SELECT w, p "
         "FROM l"},
        // Nested three levels.
        {"SHAPE {SELECT 1 AS a} AS A APPEND ((SHAPE {SELECT 1 AS a, 2 AS b} AS B APPEND "
         "({SELECT 2 AS b} AS C RELATE 'b' TO 'b') AS C) AS B RELATE 'a' TO 'a') AS B",
         "A<-1:>SELECT 1 AS a | B<0:a=a>SELECT 1 AS a, 2 AS b | C<1:b=b>SELECT 2 AS b"},
        // Sibling chapters grouped in one pair of brackets.
        {"SHAPE {SELECT k} AS P APPEND (({SELECT k} AS X RELATE 'k' TO 'k') AS X, "
         "({SELECT k} AS Y RELATE 'k' TO 'k') AS Y)",
         "P<-1:>SELECT k | X<0:k=k>SELECT k | Y<0:k=k>SELECT k"},
        {kOrderInquiry,
         "Order<-1:>SELECT OrderID, OrderRef FROM tblOrder WHERE OrderID = 7"
         " | OrderDet<0:OrderID=OrderID>SELECT OrderDetID, OrderID FROM tblOrderDet WHERE Note "
         "<> '}{'"
         " | OrderDetGrant<1:OrderDetID=OrderDetID>SELECT tblGrant.GrantName, "
         "tblOrderDetGrant.OrderDetID FROM tblGrant, tblOrderDetGrant WHERE tblGrant.GrantID = "
         "tblOrderDetGrant.GrantID"
         " | OrderMisc<0:OrderID=OrderID>SELECT OrderMiscID, OrderID FROM tblOrderMisc"
         " | OrderMiscGrant<3:OrderMiscID=OrderMiscID>SELECT GrantName, OrderMiscID FROM "
         "tblOrderMiscGrant"
         " | OrderPay<0:OrderID=OrderID>SELECT OrderID, Amount AS [GL Account] FROM "
         "tblOrderPayments"},
        // Texts that are no command.
        {"SHAPE {SELECT 1} AS x", ""},
        {"SHAPE {SELECT 1 APPEND ({SELECT 2} RELATE 'a' TO 'a')", ""},
        {"SHAPE {SELECT 1} APPEND ({SELECT 2} AS x) AS x", ""},
        {"SHAPE {SELECT 1} APPEND ({SELECT 2} RELATE 'a' TO 'a'", ""},
        {"SHAPE {SELECT 1} APPEND ({SELECT 2} RELATE 'a' TO 'a') junk", ""},
        {"SHAPE {} APPEND ({SELECT 2} RELATE 'a' TO 'a')", ""},
        {"SHAPE {SELECT 1} APPEND ({SELECT 2} RELATE 'a TO 'a')", ""},
        {"DELETE FROM tblOrder", ""},
    };
    for (const Case &c : cases) {
        const ShapeCommand command = ShapeCommand::parse(QString::fromUtf8(c.text));
        // An invalid command must come back with no bands at all, not with those read before the
        // error: the text ending in "junk" holds two complete bands and still has to describe as
        // "".
        EXPECT_EQ(describe(command), QString::fromUtf8(c.bands)) << c.text;
    }
}

TEST(ShapeCommandTree, KeepsTheTwoLevelMembersAndTellsDeeperShapesApart)
{
    const ShapeCommand order = ShapeCommand::parse(QString::fromUtf8(kOrderInquiry));
    EXPECT_FALSE(order.isTwoLevel());
    // Direct children only: bands 2 and 4 hang below 1 and 3. The parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(order.childBands(0), (QList<int>{1, 3, 5}));
    EXPECT_EQ(order.childBands(3), QList<int>{4});
    // An assert, because the next line reads the first pair.
    ASSERT_EQ(order.relation.size(), 1); // band 1's
    EXPECT_EQ(order.relation[0].first, QStringLiteral("OrderID"));

    const ShapeCommand two = ShapeCommand::parse(
        QStringLiteral("SHAPE {SELECT a} AS P APPEND ({SELECT a} AS C RELATE 'a' TO 'a') AS C"));
    EXPECT_TRUE(two.isTwoLevel());
    // A plain select has no chapter and still counts as two-level, so a true answer does not
    // promise a child band.
    EXPECT_TRUE(ShapeCommand::parse(QStringLiteral("SELECT 1")).isTwoLevel());
}

// Before a grid runs its source: a text that is no list, or no connection, is the data server's
// error from the grid, naming the text; a select on an open connection runs.
TEST(ShapeCommandTree, ABadSourceOrAMissingConnectionIsRefusedBeforeItRuns)
{
    struct Case
    {
        const char *text;
        bool connected;
        long number; // 0: runs
        const char *description;
    };
    // The second row has both faults at once: the text is judged before the connection, so its
    // error is the same whether or not a connection is open.
    const Case cases[] = {
        {"DELETE FROM tblOrder", true, quiv::err::StatementFailed,
         "The record source is neither a select nor a shape command: DELETE FROM tblOrder"},
        {"DELETE FROM tblOrder", false, quiv::err::StatementFailed,
         "The record source is neither a select nor a shape command: DELETE FROM tblOrder"},
        {"SELECT 1", false, quiv::err::ConnectionFailed, "The connection is not open."},
        {"SELECT 1", true, 0, ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        try {
            // Parsing a bad text does not throw, it only leaves the command without bands; the
            // refusal comes from requireRunnable. The third argument returns as the error's
            // source, the fourth as the opening words when the text is at fault.
            ShapeCommand::parse(text).requireRunnable(text, c.connected,
                                                      QStringLiteral("EditableGrid"),
                                                      QStringLiteral("The record source"));
            // Reached only when nothing was thrown, so a row that expects an error fails here; a
            // row that expects none fails in the handler, where its 0 is compared with the number
            // caught.
            EXPECT_EQ(c.number, 0) << c.text;
        } catch (const quiv::DataServerError &e) {
            EXPECT_EQ(e.number(), c.number) << c.text;
            EXPECT_EQ(e.source(), QStringLiteral("EditableGrid")) << c.text;
            EXPECT_EQ(e.description(), QString::fromUtf8(c.description)) << c.text;
        }
    }
}

} // namespace
