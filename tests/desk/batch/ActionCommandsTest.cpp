// The single commands of the Actions menu: sign-in by card, the transaction period, the
// membership-fee orders and the receipt print runs.
#include "dataserver/DataServerError.h"
#include "desk/batch/ActionCommands.h"
#include "desk/common/SaveSettings.h"
#include "tests/desk/batch/BatchFixture.h"

#include <QThread>

#include <limits>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// The expected texts below lean on what the base fixture supplies: a clock standing at 10:00 on 30
// June 2024, the clerk ann, and a warehouse called Main. Commands receive their surroundings
// through a BatchServices value, so a test changes a single hook, such as the permission check or
// the printer, and leaves the rest alone. Dialog answers are queued before a command runs, and the
// texts it showed are read afterwards.
class Actions : public BatchDb
{
protected:
    // Counts sign-ins of every day, not just today's, which is enough here as each test signs in
    // on one day.
    long signIns(long agencyID)
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM tblAgencySignIn WHERE AgencyID = $1"),
                      {Variant(agencyID)});
    }
    // Gives the agency a card in tblAgencyAlt. A card can also be the ID1 of an agency contact,
    // and the sign-in test uses both sources.
    void card(long agencyID, const QString &number)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyAlt (AgencyID, AgencyAltTypeID, "
                                            "AgencyAltID) VALUES ($1, 'CARD', $2)"),
                             {Variant(agencyID), number});
    }
    // Answers every permission key alike, so a test that is not about rights needs no menu groups.
    // With false, whatever is asked is refused.
    BatchServices permitted(bool right = true)
    {
        BatchServices s = batchServices();
        s.checkPermission = [right](const QString &) { return right; };
        return s;
    }
    // Both dates must be set: joining text with a NULL in PostgreSQL makes the whole result NULL.
    QString period()
    {
        return text(QStringLiteral("SELECT to_char(TransCloseDate, 'YYYY-MM-DD') || '|' || "
                                   "to_char(TransEndDate, 'YYYY-MM-DD') FROM tblFoodBank"));
    }
};

TEST_F(Actions, ACardSignsAnAgencyInOnceADayAndSuspendedAgenciesNotAtAll)
{
    // The first card comes from a contact's ID1, with no row in tblAgencyAlt.
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, ID1) "
                                        "VALUES ($1, '777')"),
                         {Variant(agency)});
    dialogs.queueInput(QStringLiteral("777"));
    Agency_SignIn(batchServices());
    // The one text is the prompt for the card itself; a sign-in that succeeds adds no message.
    EXPECT_TRUE(dialogs.texts().size() == 1) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(signIns(agency), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT AgencyAltID || '|' || to_char(SignInDate, 'MM-DD "
                                  "HH24:MI') FROM tblAgencySignIn")),
              QStringLiteral("777|06-30 10:00"));
    dialogs.queueInput(QStringLiteral("777"));
    // Clearing drops the texts already shown but keeps the answer queued on the line before, so
    // the second sign-in still receives its card number.
    dialogs.clear();
    Agency_SignIn(batchServices());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Agency already signed in!"));
    EXPECT_EQ(signIns(agency), 1);
    // Two desks at the very same moment: the index keeps one row.
    EXPECT_THROW(db.data_db().execute(QStringLiteral("INSERT INTO tblAgencySignIn (AgencyID, "
                                                     "AgencyAltID, SignInDate) VALUES ($1, '777', "
                                                     "'2024-06-30 11:00')"),
                                      {Variant(agency)}),
                 DataServerError);

    // By reference: the agency's cards to choose from.
    const long a2 = rows.agency(QStringLiteral("A2"));
    // The three cards appear in the choice list in this order as 1, 2 and 3.
    for (const char *n : {"100", "200", "300"})
        card(a2, QString::fromLatin1(n));
    struct Case
    {
        const char *choice;
        long rows;
    };
    // The answer is a position in the list, not a card number: "4" lies past the end and "0"
    // before the start. The valid "2" comes last because its row stays in the table, and a case
    // after it would find the agency already signed in.
    for (const Case &c : {Case{"4", 0}, Case{"0", 0}, Case{"", 0}, Case{"2", 1}}) {
        SCOPED_TRACE(c.choice);
        dialogs.queueInput(QStringLiteral("A2"));
        dialogs.queueInput(QString::fromLatin1(c.choice));
        dialogs.clear();
        Agency_SignIn(batchServices());
        // Entry 0 is the first prompt, answered with the reference A2; the list of cards is the
        // second dialog.
        EXPECT_EQ(dialogs.shown().at(1).text,
                  QStringLiteral("Select a Card Number:\r\n1) 100\r\n2) 200\r\n3) 300\r\n"));
        EXPECT_EQ(signIns(a2), c.rows);
        if (c.rows == 0) {
            EXPECT_EQ(dialogs.texts().last(),
                      QStringLiteral("Could not find a match on Card Number or the Agency has no "
                                     "Card Numbers assigned!"));
        }
    }
    // Position 2 must be stored as the card it stands for, 200.
    EXPECT_EQ(text(QStringLiteral("SELECT AgencyAltID FROM tblAgencySignIn WHERE AgencyID = $1"),
                   {Variant(a2)}),
              QStringLiteral("200"));

    // A suspended agency with no sign-in today.
    const long a3 = rows.agency(QStringLiteral("A3"));
    // This card is typed at the first prompt and found in tblAgencyAlt, so no list follows and one
    // queued answer is enough.
    card(a3, QStringLiteral("900"));
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET Suspended = 1 WHERE AgencyID = $1"),
                         {Variant(a3)});
    dialogs.queueInput(QStringLiteral("900"));
    dialogs.clear();
    Agency_SignIn(batchServices());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Agency is Suspended or Inactive. Cannot Sign in!"));
    EXPECT_EQ(signIns(a3), 0);
}

TEST_F(Actions, ThePeriodMovesWithItsAuditRowOnlyWhenEveryCheckPasses)
{
    // With the clock at 30 June, last month ended on 31 May. The stored close date of 30 April is
    // older, which is the case where a later date is proposed.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-04-30', "
                                        "TransEndDate = '2024-07-29'"));
    // Runs the command with a yes to its opening question and then the given inputs. Each date is
    // entered twice, so a full run takes four inputs: the close date two times, then the end date
    // two times.
    const auto dates = [this](const QStringList &inputs) {
        dialogs.queueYes();
        for (const QString &i : inputs)
            dialogs.queueInput(i);
        dialogs.clear();
        Set_TransactionDates(permitted());
    };
    // The close date proposed is the end of last month when the stored one is older.
    dates({"6/30/2024", "6/30/2024", "6/30/2024", "6/30/2024"});
    // Entry 0 is the yes/no question, so the first date prompt is entry 1.
    EXPECT_EQ(dialogs.shown().at(1).text, QStringLiteral("Enter the Transaction Close date:"));
    // Both dates were given as 6/30/2024: equality is refused as well, the end date must be later
    // than the close date.
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("The End date cannot be less than or equal to the Close date!"));
    EXPECT_EQ(period(), QStringLiteral("2024-04-30|2024-07-29"));

    // A count in progress anywhere blocks it.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                        "WarehouseID, LocationID, PalletID) "
                                        "VALUES (1, 1, 1, $1, 1, 0)"),
                         {Variant(wh)});
    // Two inputs are enough, because the count in progress stops the run after the close date and
    // before the end date.
    dates({"5/31/2024", "5/31/2024"});
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("There is a Physical Inventory in process at the Main. Please update "
                             "or clear this physical inventory and then set the close date."));
    EXPECT_EQ(period(), QStringLiteral("2024-04-30|2024-07-29"));
    // The count has to go, or it would block the successful run further down as well.
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv"));

    // Without the right nothing is asked.
    dialogs.clear();
    Set_TransactionDates(permitted(false));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // The first run to pass every check: the close date moves from 30 April to 31 May and the end
    // date from 29 July to 29 August.
    dates({"5/31/2024", "5/31/2024", "8/29/2024", "8/29/2024"});
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Orvindale Transaction Close/End dates set "
                                                     "to 5/31/2024 and 8/29/2024 respectively "));
    EXPECT_EQ(period(), QStringLiteral("2024-05-31|2024-08-29"));
    // The audit row keeps the dates as they were before the change, 2024-04-30 and 2024-07-29,
    // while tblFoodBank already holds the new ones. Its comment names the clerk who made the
    // change.
    EXPECT_EQ(text(QStringLiteral("SELECT Comment || '|' || to_char(TransCloseDate, 'YYYY-MM-DD') "
                                  "|| '|' || to_char(TransEndDate, 'YYYY-MM-DD') || '|' || "
                                  "to_char(TransactionDate, 'MM-DD HH24:MI') FROM "
                                  "tblFoodbankAudit")),
              QStringLiteral("The Orvindale Close/End dates before ann set them were:|2024-04-30|"
                             "2024-07-29|06-30 10:00"));
    // The same dates again write nothing.
    dates({"5/31/2024", "5/31/2024", "8/29/2024", "8/29/2024"});
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("The dates are the same. No action taken."));
    // Still the single row of the successful run: neither the refused runs nor the repeated one
    // left an audit entry.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblFoodbankAudit")), 1);
}

TEST_F(Actions, MembershipFeesMakeOneWholeOrderPerAgency)
{
    // The run looks up this charge by its reference and throws without it, as the end of this test
    // shows by deleting it.
    db.data_db().execute(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef) "
                                        "VALUES ('MEMFEE')"));
    const long a2 = rows.agency(QStringLiteral("A2"));
    const long a3 = rows.agency(QStringLiteral("A3"));
    // The return value is the number of orders made, here one for each of the three agencies.
    EXPECT_EQ(Apply_MembershipFee(permitted(), {agency, a2, a3}, 25), 3);
    // Each group reads order reference, balance, line reference, cost, line number, then PickedUp
    // and EntryComplete side by side. "MF1:25.00:MF1:25.00:1:11" is therefore order MF1 over 25.00
    // with one line of the same reference and amount, picked up and complete.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT string_agg(o.OrderRef || ':' || to_char(o.Balance, 'FM990.00') || ':' || "
                  "m.OrderMiscRef || ':' || to_char(m.MiscCost, 'FM990.00') || ':' || m.LineID || "
                  "':' || o.PickedUp || o.EntryComplete, ' ' ORDER BY o.OrderID) FROM tblOrder o "
                  "JOIN tblOrderMisc m ON m.OrderID = o.OrderID JOIN tblMiscCharge c "
                  "ON c.MiscChargeID = m.MiscChargeID AND c.MiscChargeRef = 'MEMFEE'")),
              QStringLiteral("MF1:25.00:MF1:25.00:1:11 MF2:25.00:MF2:25.00:1:11 "
                             "MF3:25.00:MF3:25.00:1:11"));
    // Each order as its own agency's, every step stamped by the clerk, the fee not posted yet
    // and in the agency's balance.
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT string_agg(concat_ws(':', o.AgencyID = a.AgencyID, o.BillToAgencyID = "
                  "o.AgencyID, o.ReviewedBy, o.DeliveredPUBy, o.OrderType, m.PostedMiscCost::int, "
                  "to_char(a.Balance, 'FM990.00')), ' ' ORDER BY o.OrderID) FROM tblOrder o "
                  "JOIN tblOrderMisc m ON m.OrderID = o.OrderID JOIN tblAgency a ON a.AgencyID = "
                  "o.AgencyID")),
              QStringLiteral("t:t:ann:ann:Order:0:25.00 t:t:ann:ann:Order:0:25.00 "
                             "t:t:ann:ann:Order:0:25.00"));

    // References typed by hand: the MF numbers go on from the greatest; the fee is rounded to
    // the cent, and an agency listed twice is charged twice.
    db.data_db().execute(QStringLiteral(
        "UPDATE tblFoodBank SET OrderRefBegin = -1; DELETE FROM tblOrderMisc; DELETE FROM tblOrder; "
        "INSERT INTO tblOrder (OrderRef, AgencyID) VALUES ('MF9', 1), ('MF10', 1), ('MFX', 1)"));
    // The greatest reference is found by number: MF10 beats MF9, though it sorts before it as
    // text, and MFX has no number to count. The next two are MF11 and MF12, and 10.005 is charged
    // as 10.01.
    EXPECT_EQ(Apply_MembershipFee(permitted(), {agency, agency}, 10.005), 2);
    // The contact name keeps the three hand-written orders out of the result.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(OrderRef || ':' || to_char(Balance, "
                                  "'FM990.00'), ' ' ORDER BY OrderRef) FROM tblOrder WHERE "
                                  "ContactName = 'Membership Fee'")),
              QStringLiteral("MF11:10.01 MF12:10.01"));

    // A negative fee is charged as it stands; the reference keeps its "MF" in front whatever
    // the credit-memo suffix setting says.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CRDMAsSuffix = 1"));
    // Numbering goes on after MF12, so this order is MF13, and the sign survives in both the
    // balance and the sum of the charges.
    EXPECT_EQ(Apply_MembershipFee(permitted(), {a2}, -5), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT OrderRef || ':' || to_char(Balance, 'FM990.00') || "
                                  "':' || to_char(SumMiscCost, 'FM990.00') FROM tblOrder WHERE "
                                  "AgencyID = %1 AND ContactName = 'Membership Fee'")
                       .arg(a2)),
              QStringLiteral("MF13:-5.00:-5.00"));

    // Refusals write nothing.
    const long before = number(QStringLiteral("SELECT COUNT(*) FROM tblOrder"));
    // An empty list is no error: the run returns 0, whereas the refusals below throw.
    EXPECT_EQ(Apply_MembershipFee(permitted(), {}, 5), 0);
    // The close date is set to the fixture's own day, which puts an order of today inside the
    // closed period.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-06-30'"));
    EXPECT_THROW(Apply_MembershipFee(permitted(), {agency}, 5), DataServerError);
    // Opened again, so that the refusals that follow come from the fee and not from the period.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = NULL"));
    // A fee that is no number, as a batch or the engine could pass it.
    for (const double fee : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        // Caught by hand because the wording matters too. ADD_FAILURE covers the run that returns
        // normally, which would otherwise pass unnoticed.
        try {
            Apply_MembershipFee(permitted(), {agency}, fee);
            ADD_FAILURE() << fee << " was charged";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.description(),
                      QStringLiteral("Fee must be numeric, Membership Fee Not Applied!"));
        }
    }
    db.data_db().execute(QStringLiteral("DELETE FROM tblMiscCharge"));
    EXPECT_THROW(Apply_MembershipFee(permitted(), {agency}, 5), DataServerError);
    // Compared once at the end, so it covers each refusal since the count was taken.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), before);
}

// The period closed on another workstation while the run draws its order numbers: the run's
// transaction finds the period it was allowed by gone and charges nobody, as a run after the
// close is refused; a change of another setting is none to it.
TEST_F(Actions, APeriodClosedWhileTheMembershipFeeRunsChargesNobody)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef) "
                                        "VALUES ('MEMFEE')"));
    // change is the assignment put into the UPDATE in mid-run; charged says whether the run must
    // still go through.
    struct Case
    {
        const char *change;
        bool charged;
    };
    // The first two change a date of the period and must stop the run. The third touches a setting
    // of the same row that has no bearing on the period, so a check that merely noticed any change
    // to the row would fail here.
    const Case cases[] = {
        {"TransCloseDate = CURRENT_DATE", false},
        {"TransEndDate = CURRENT_DATE - 1", false},
        {"MaxPrice = 12", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Takes back the change of the case before, so that each run starts in an open period and
        // gets past its first check.
        db.data_db().execute(
            QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = NULL, TransEndDate = NULL"));
        const long before = number(QStringLiteral("SELECT COUNT(*) FROM tblOrder"));
        BatchServices s = permitted();
        // The busy pointer serves as the way into the middle of the run: it is switched on after
        // the period was first checked and before the orders are written. The UPDATE happens at
        // busy true; the call with false that ends the wait does nothing.
        s.list.pointer = [&](bool busy) {
            if (busy)
                db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ")
                                     + QString::fromLatin1(c.change));
        };
        if (c.charged) {
            EXPECT_EQ(Apply_MembershipFee(s, {agency}, 5), 1);
        } else {
            try {
                Apply_MembershipFee(s, {agency}, 5);
                ADD_FAILURE() << "charged in the closed period";
            } catch (const DataServerError &e) {
                // This wording sets the late stop apart from the refusal at the start: the
                // settings changed under the run, and the suffix says what was not done.
                EXPECT_EQ(e.description(), desk::common::kSettingsChangedWhileSaving
                                               + QStringLiteral(" Membership Fee Not Applied!"));
            }
        }
        // One order more for the MaxPrice case, none for the two others.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")),
                  before + (c.charged ? 1 : 0));
    }
}

// The run checks the right to charge agencies itself, whatever window asked for it: without it
// nothing is written and the one message says why; with the right in the user's menu group the
// run charges.
TEST_F(Actions, AMembershipFeeNeedsTheRightToChargeAgencies)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef) "
                                        "VALUES ('MEMFEE')"));
    QStringList asked;
    BatchServices s = batchServices();
    // Notes each key it is asked for and refuses it, which allows the check below on what the run
    // asked and how often.
    s.checkPermission = [&asked](const QString &key) {
        asked << key;
        return false;
    };
    try {
        Apply_MembershipFee(s, {agency}, 5);
        ADD_FAILURE() << "charged without the right";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("You do not have permission to access this "
                                                  "function! Membership Fee Not Applied!"));
    }
    // Exactly one question, for the right to charge agencies. A second check or another key would
    // make the list differ.
    EXPECT_EQ(asked, QStringList{QStringLiteral("mnuActionsFinCharges")});
    // The refusal reaches the caller as an exception alone; a dialog from the run itself would
    // tell the user twice.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 0);
    // Through the permission catalogue: the user's group lacks it, then holds it.
    EXPECT_THROW(Apply_MembershipFee(batchServices(), {agency}, 5), DataServerError);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 0);
    addUser(QStringLiteral("cal"), QStringLiteral("BILLING"));
    // Menus and groups live in the system database, not in the data database. The MenuID is looked
    // up by name, so the test does not depend on its number.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT "
                                       "'BILLING', MenuID, 1 FROM tblMenu WHERE MenuName = "
                                       "'mnuActionsFinCharges'"));
    // The services are made for cal, whose group now holds the right, and the real permission
    // check is left in place, so this covers the path through the catalogue.
    EXPECT_EQ(Apply_MembershipFee(batchServices(QStringLiteral("cal")), {agency}, 5), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// A run is one transaction: a write that fails at the third agency leaves no fee order at all,
// and the run made again charges every agency once.
TEST_F(Actions, AMembershipFeeRunThatFailsPartWayChargesNobodyAndARerunChargesEachOnce)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef) "
                                        "VALUES ('MEMFEE')"));
    // The refused agency stands third of four, so there is work for two agencies to undo and one
    // agency still to come when the run fails.
    const QList<long> agencies{agency, rows.agency(QStringLiteral("A2")),
                               rows.agency(QStringLiteral("A3")),
                               rows.agency(QStringLiteral("A4"))};
    // The third agency's order cannot be written, as when its row is refused.
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION pg_temp.refuse_third() RETURNS trigger LANGUAGE plpgsql "
                       "AS $$ BEGIN IF NEW.AgencyID = %1 THEN RAISE EXCEPTION 'refused'; END IF; "
                       "RETURN NEW; END $$; CREATE TRIGGER refuse_third BEFORE INSERT ON tblOrder "
                       "FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse_third()")
            .arg(agencies[2]));
    EXPECT_THROW(Apply_MembershipFee(permitted(), agencies, 20), DataServerError);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrderMisc")), 0);
    // Balances are checked besides the rows, since a fee order also raises its agency's balance.
    // COALESCE turns the NULL that SUM gives without any values into 0.
    EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(Balance), 0) FROM tblAgency")), 0);

    // Without the trigger the same call can succeed; nothing else is reset, so the rerun starts
    // from what the failed run left.
    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse_third ON tblOrder"));
    EXPECT_EQ(Apply_MembershipFee(permitted(), agencies, 20), 4);
    // One count per agency, in order of AgencyID. A remnant of the failed run would show as a 2.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(n::text, ',' ORDER BY a) FROM (SELECT "
                                  "AgencyID AS a, COUNT(*) AS n FROM tblOrder GROUP BY AgencyID) "
                                  "x")),
              QStringLiteral("1,1,1,1"));
    // Four agencies at 20 each.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Balance) FROM tblAgency")), 80);
}

TEST_F(Actions, MembershipFeesOfTwoClerksAtOnceTakeDistinctReferences)
{
    // With OrderRefBegin at -1 the references go on from the greatest one present, and there two
    // runs at once could arrive at the same number.
    db.data_db().execute(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef) VALUES "
                                        "('MEMFEE'); UPDATE tblFoodBank SET OrderRefBegin = -1"));
    // Two clerks, each with a data server and connection of their own.
    ScriptedDialogs quiet;
    // Both workers are given quiet, which is declared before them and so outlives them.
    auto first = data->openWorker(quiet);
    auto second = data->openWorker(quiet);
    BatchServices a = permitted();
    BatchServices b = permitted();
    a.list.data = first.get();
    b.list.data = second.get();
    // Twenty entries of the same agency, each charged separately, keep both runs busy long enough
    // to overlap and have them write to the same agency's balance as well.
    QList<long> agencies(20, agency);
    // An exception must not leave the thread's function, as that would end the whole program. It
    // is kept here and checked on the test's own thread.
    std::exception_ptr failure;
    QThread *t = QThread::create([&] {
        try {
            Apply_MembershipFee(b, agencies, 1);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    t->start();
    // The second clerk runs on the test's thread while the first is at work on the other.
    Apply_MembershipFee(a, agencies, 1);
    // The wait comes before failure is read and before the locals go away, because the thread's
    // lambda holds them by reference.
    t->wait();
    delete t;
    EXPECT_FALSE(failure);
    // Two runs of twenty make 40 orders; a reference used twice would lower the distinct count.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT OrderRef) FROM tblOrder")), 40);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrderMisc")), 40);
}

TEST_F(Actions, APrintRunMarksExactlyTheReceiptsItPrinted)
{
    // The receipt that exists before the run starts, and the one it has to mark.
    const long r1 = rows.receipt(wh, QStringLiteral("N-1"), QStringLiteral("Receipt"), donor);
    BatchServices s = batchServices();
    long late = 0;
    // A receipt written while the report prints is not marked.
    s.printReport = [&](const QString &file, const QString &formula) {
        // This hook takes the place of the fixture's, so it has to record the call itself. File
        // and selection formula are joined by a bar for the comparison below.
        printed.append(file + QLatin1Char('|') + formula);
        late = rows.receipt(wh, QStringLiteral("N-2"), QStringLiteral("Receipt"), donor);
        return true;
    };
    // Two questions are answered: first whether the receivers are out of the program, then the one
    // after printing, on which the marking depends.
    dialogs.queueYes();
    dialogs.queueYes();
    Print_ReceiptDocuments(s, ReceiptDocument::Notice);
    EXPECT_EQ(printed, QStringList{"rptDonorReceiptNotice.rpt|{tblLog.PrintedNotice} = False"});
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("Receipts cannot be made during printing of Notices.  Are all "
                             "receivers out of the receiving program ?"));
    // Both flags are joined into one text: "11" means the notice flag and the general print flag
    // are set, "00" neither.
    const QString flags = QStringLiteral("SELECT PrintedNotice || '' || PrintFlag FROM tblLog "
                                         "WHERE LogID = $1");
    EXPECT_EQ(text(flags, {Variant(r1)}), QStringLiteral("11"));
    // The late receipt also had PrintedNotice unset when the marking took place, so marking by
    // that condition alone would have caught it and it would be missing from the next run.
    EXPECT_EQ(text(flags, {Variant(late)}), QStringLiteral("00"));

    // "No" to the second question marks nothing.
    dialogs.queueYes();
    dialogs.queueNo();
    // Fresh services, so the hook that writes another receipt during printing is not in play here.
    Print_ReceiptDocuments(batchServices(), ReceiptDocument::Notice);
    EXPECT_EQ(text(flags, {Variant(late)}), QStringLiteral("00"));
}

TEST_F(Actions, APrintRunWithNothingToPrintSaysSoAndPrintsNothing)
{
    // Every receipt is printed already for each of the three documents.
    rows.receipt(wh, QStringLiteral("N-1"), QStringLiteral("Receipt"), donor);
    // Each document has a flag of its own. All three are set so that the one receipt counts as
    // done whichever document the loop asks for.
    db.data_db().execute(QStringLiteral(
        "UPDATE tblLog SET PrintedReceipt = 1, PrintedNotice = 1, PrintedSHBlue = 1"));
    const struct
    {
        ReceiptDocument kind;
        const char *said;
    } cases[] = {{ReceiptDocument::DonorReceipt, "There are no Receipts to print."},
                 {ReceiptDocument::Notice, "There are no Notices to print."},
                 {ReceiptDocument::BlueReceipt, "There are no SH Blue Receipts to print."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        dialogs.clear();
        printed.clear();
        Print_ReceiptDocuments(batchServices(), c.kind);
        EXPECT_TRUE(printed.isEmpty());
        // The whole list is compared, so the message must stand alone: no question is asked before
        // or after it, which is why no answers are queued.
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.said)});
    }
}

} // namespace
