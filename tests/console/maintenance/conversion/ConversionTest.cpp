/*
 * Runs the conversion steps against a PostgreSQL test database and compares the table contents
 * before and after. Dialog answers are queued first, then a step is called with the fixture's
 * services, then the messages and the affected columns are read back, each column flattened into
 * one string. The tests cover refusal at the question, success, a database error raised halfway by
 * a trigger, and a repeated run. An audit row marks a finished After Conversion run, so several
 * tests depend on whether that row exists and on when it appears.
 */
#include "console/maintenance/conversion/ConversionLogic.h"
#include "platform/ui/BusyCursor.h"
#include "tests/console/maintenance/RunsFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::conversion;
using namespace quiv::test;

namespace {

class Conversion : public RunsDb
{
protected:
    // The name admin matters to the assertions: it is expected in the audit row and in the message
    // that refuses a second run.
    Services services() { return {data.get(), &dialogs, QStringLiteral("admin")}; }

    // The query must return two columns, the sort key first and the value second, because the
    // outer SELECT renames them to k and x by position. NULL is spelled out, so it stays distinct
    // from an empty string: 'AB-' cut to nothing shows as two adjacent bars, a missing reference
    // as the word NULL.
    QString column(const QString &sql)
    {
        return text(QStringLiteral("SELECT string_agg(COALESCE(x::text, 'NULL'), '|' ORDER BY k) "
                                   "FROM (%1) t(k, x)")
                        .arg(sql));
    }
    QString a2h() { return column(QStringLiteral("SELECT LogID, A2HProdCatID FROM tblLogDet")); }
    QString orderRefs() { return column(QStringLiteral("SELECT OrderID, OrderRef FROM tblOrder")); }
    QString receiptRefs() { return column(QStringLiteral("SELECT LogID, LogRef FROM tblLog")); }

    // References as a conversion leaves them, the same on orders and receipts.
    void references()
    {
        // Receipts are copied from the orders with the same keys, so one expected string serves
        // both tables. The rows cover one hyphen, several hyphens, a trailing hyphen, an
        // apostrophe, no hyphen and NULL.
        exec(QStringLiteral(R"(
INSERT INTO tblOrder (OrderID, OrderRef) VALUES
  (1, 'AB-123'), (2, 'A-B-C'), (3, 'AB-'), (4, 'X-O''Neil'), (5, 'NOHYPHEN'), (6, NULL);
INSERT INTO tblLog (LogID, LogRef) SELECT OrderID, OrderRef FROM tblOrder;
)"));
    }
    // What is left once the text up to and including the first hyphen is gone: 'A-B-C' gives 'B-C'
    // and 'AB-' gives an empty string. A reference without a hyphen, or NULL, keeps its value.
    const QString kCut = QStringLiteral("123|B-C||O'Neil|NOHYPHEN|NULL");
    const QString kConverted = QStringLiteral("AB-123|A-B-C|AB-|X-O'Neil|NOHYPHEN|NULL");
};

TEST_F(Conversion, ReceiptLinesTakeTheCategoryOfAProductThatHasOne)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, A2HProdCatID) VALUES (1, 'CAT7', 7), (2, 'NONE', NULL);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, A2HProdCatID) VALUES
  (1, 1, 1, NULL), (2, 1, 1, 3), (3, 2, 1, 5), (4, 2, 1, NULL), (5, 99, 1, 4);
)"));
    const QString before = QStringLiteral("NULL|3|5|NULL|4");

    dialogs.queueNo();
    UpdateA2HProdCats(services());
    EXPECT_EQ(a2h(), before);
    EXPECT_TRUE(informs().isEmpty());

    dialogs.queueYes();
    UpdateA2HProdCats(services());
    EXPECT_EQ(a2h(), QStringLiteral("7|7|5|NULL|4"));
    EXPECT_EQ(informs(),
              QStringList{QStringLiteral("Update A2H Product Categories in LogDet complete!")});
    // The dialogs are not cleared between the two runs, so the first one shown is the question
    // that was answered No.
    EXPECT_EQ(dialogs.shown().first().text,
              QStringLiteral("This Process should only be run once.\r\n\r\nAre you sure you "
                             "want to run it?"));
}

TEST_F(Conversion, AFailingCategoryCopyChangesNoLineAndSaysSo)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, A2HProdCatID) VALUES (1, 'CAT7', 7), (2, 'CAT8', 8);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, A2HProdCatID) VALUES (1, 1, 1, NULL), (2, 2, 1, NULL);
CREATE FUNCTION refuse_eight() RETURNS trigger LANGUAGE plpgsql AS
  $$BEGIN IF NEW.A2HProdCatID = 8 THEN RAISE EXCEPTION 'category 8 refused'; END IF; RETURN NEW; END$$;
CREATE TRIGGER refuse_eight BEFORE UPDATE ON tblLogDet FOR EACH ROW EXECUTE FUNCTION refuse_eight();
)"));
    dialogs.queueYes();
    UpdateA2HProdCats(services());
    EXPECT_EQ(a2h(), QStringLiteral("NULL|NULL"));
    ASSERT_EQ(informs().size(), 1);
    EXPECT_TRUE(informs().first().contains(QStringLiteral("category 8 refused")));
    EXPECT_TRUE(informs().first().endsWith(QStringLiteral("No receipt line was changed.")));
    // The busy cursor has to be gone on the error path too, not just after a success.
    EXPECT_FALSE(ui::hourglassShown());
}

TEST_F(Conversion, AfterConversionCutsReferencesAndSetsDatesVoidsAndDeliveryCodesOnce)
{
    references();
    // Order 1 should take its pickup time as posting date, and order 2, without a pickup, should
    // lose its posting date. Order 3 is void and should become picked up, while order 4 keeps its
    // 1. Of the delivery codes, D and P are spelled out; the full word, the unknown X and NULL
    // stay.
    exec(QStringLiteral(R"(
UPDATE tblOrder SET PickUpDate = '2024-05-06 10:30', PostToGLDate = '2020-01-01' WHERE OrderID = 1;
UPDATE tblOrder SET PickUpDate = NULL, PostToGLDate = '2020-01-01' WHERE OrderID = 2;
UPDATE tblOrder SET Void = 1, PickedUp = 0 WHERE OrderID = 3;
UPDATE tblOrder SET Void = 0, PickedUp = 1 WHERE OrderID = 4;
UPDATE tblLog SET DeliveryStatusID = v.s FROM (VALUES (1, 'D'), (2, 'P'), (3, 'Delivery'),
  (4, 'X'), (5, NULL)) v(k, s) WHERE LogID = v.k;
)"));
    const auto unchanged = [&] {
        EXPECT_EQ(orderRefs(), kConverted);
        EXPECT_EQ(receiptRefs(), kConverted);
    };

    dialogs.queueNo();
    AfterConversion(services());
    unchanged();
    EXPECT_TRUE(informs().isEmpty());

    dialogs.queueYes();
    AfterConversion(services());
    EXPECT_EQ(informs(), QStringList{QStringLiteral("After Conversion Complete!")});
    EXPECT_EQ(orderRefs(), kCut);
    EXPECT_EQ(receiptRefs(), kCut);
    EXPECT_EQ(column(QStringLiteral("SELECT OrderID, PostToGLDate FROM tblOrder WHERE OrderID < 3")),
              QStringLiteral("2024-05-06 10:30:00|NULL"));
    EXPECT_EQ(column(QStringLiteral("SELECT OrderID, PickedUp FROM tblOrder")),
              QStringLiteral("0|0|1|1|0|0"));
    EXPECT_EQ(column(QStringLiteral("SELECT LogID, DeliveryStatusID FROM tblLog")),
              QStringLiteral("Delivery|Pickup|Delivery|X|NULL|NULL"));
    EXPECT_EQ(text(QStringLiteral("SELECT UserName FROM tblFoodbankAudit WHERE Comment = "
                                  "'After Conversion Process'")),
              QStringLiteral("admin"));

    // A second run would cut "B-C" to "C": refused before its question.
    dialogs.clear();
    // No answer is queued here. The single dialog counted below is the refusal, which shows that
    // the question was never put.
    AfterConversion(services());
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(informs().first().startsWith(
        QStringLiteral("The After Conversion Process was already run on ")));
    EXPECT_TRUE(informs().first().contains(QStringLiteral(" by admin.")));
    EXPECT_EQ(orderRefs(), kCut);
    EXPECT_EQ(receiptRefs(), kCut);
}

// Another administrator's run ends while this one's question is open.
class MarkedWhileAsking : public ScriptedDialogs
{
public:
    // Set by the test and run once per question, before the scripted answer is returned. It must
    // not be empty, since calling an empty std::function throws.
    std::function<void()> meanwhile;
    bool askYesNo(const QString &text, const QString &title) override
    {
        meanwhile();
        return ScriptedDialogs::askYesNo(text, title);
    }
};

TEST_F(Conversion, ARunThatFindsTheMarkUnderItsLockChangesNothing)
{
    references();
    const auto other = otherSession();
    MarkedWhileAsking asking;
    asking.meanwhile = [&] {
        // The mark appears after the question has been raised and before the Yes arrives, so a
        // check made ahead of the question cannot see it. The run has to look again once it holds
        // its lock.
        other->execute(QStringLiteral("INSERT INTO tblFoodbankAudit (TransactionDate, Comment, "
                                      "UserName) VALUES (LOCALTIMESTAMP, 'After Conversion "
                                      "Process', 'jdoe')"));
    };
    asking.queueYes();
    AfterConversion({data.get(), &asking, QStringLiteral("admin")});
    // Two texts are the question and then the refusal naming the other user.
    ASSERT_EQ(asking.texts().size(), 2);
    EXPECT_TRUE(asking.texts().last().contains(QStringLiteral(" by jdoe.")));
    EXPECT_EQ(orderRefs(), kConverted);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 1);
}

TEST_F(Conversion, AFailureInTheWholeTableStepLeavesEveryReferenceAsBefore)
{
    references();
    // Changing a reference passes this trigger while receipt 1 still holds 'P'; the exception
    // comes when 'Pickup' is written. References on both tables must then be back at their uncut
    // values, and no audit row may remain, or the retry below would be refused.
    exec(QStringLiteral(R"(
UPDATE tblLog SET DeliveryStatusID = 'P' WHERE LogID = 1;
CREATE FUNCTION refuse_pickup() RETURNS trigger LANGUAGE plpgsql AS
  $$BEGIN IF NEW.DeliveryStatusID = 'Pickup' THEN RAISE EXCEPTION 'no pickups'; END IF; RETURN NEW; END$$;
CREATE TRIGGER refuse_pickup BEFORE UPDATE ON tblLog FOR EACH ROW EXECUTE FUNCTION refuse_pickup();
)"));
    dialogs.queueYes();
    AfterConversion(services());
    EXPECT_EQ(orderRefs(), kConverted);
    EXPECT_EQ(receiptRefs(), kConverted);
    ASSERT_EQ(informs().size(), 1);
    EXPECT_TRUE(informs().first().contains(QStringLiteral("no pickups")));
    EXPECT_TRUE(informs().first().contains(QStringLiteral("rolled back")));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblFoodbankAudit")), 0);

    // Mended, the run goes through: the failed one left no mark.
    exec(QStringLiteral("DROP TRIGGER refuse_pickup ON tblLog"));
    dialogs.clear();
    dialogs.queueYes();
    AfterConversion(services());
    EXPECT_EQ(informs(), QStringList{QStringLiteral("After Conversion Complete!")});
    EXPECT_EQ(orderRefs(), kCut);
}

} // namespace
