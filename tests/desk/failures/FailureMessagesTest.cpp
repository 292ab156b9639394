// What the entry forms' error handlers tell when the database refuses a save or a delete: the
// error number, the joiner of that handler and the description.
#include "desk/agencies/limits/LimitLogic.h"
#include "desk/agencies/limits/StatLogic.h"
#include "desk/common/RecordCommands.h"
#include "desk/products/recall/RecallFields.h"
#include "desk/products/recall/RecallLogic.h"
#include "tests/desk/common/CommonFixture.h"

#include <functional>
#include <memory>

namespace quiv::test {
namespace {

using desk::agencies::limits::LimitLogic;
using desk::agencies::limits::StatLogic;
using desk::products::recall::RecallLogic;
namespace rc = desk::products::recall;

// A fixed day for the survey and the recalls' production date, so no case depends on the day the
// tests run.
const QDate kDay{2026, 3, 1};

// Makes the server itself refuse a write, by a trigger, and offers one helper per form that brings
// it to the point where the user gives the command.
class FailureMessages : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        category = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES "
                                         "('Dry goods') RETURNING ProductCatID"));
        agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                       "('A1', 'Hope') RETURNING AgencyID"));
    }

    // The next write of `table` of the given kind is refused by the server.
    void refuse(const QString &table, const QString &event)
    {
        // The trigger fires per row, so a DELETE that matches nothing would pass without an error;
        // delete cases need a stored row. The event is pasted in as text, which lets a case name
        // "INSERT OR UPDATE". The function outlives allow(), hence OR REPLACE.
        db.data_db().execute(
            QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE "
                           "plpgsql AS $$ BEGIN RAISE EXCEPTION 'disk full'; END $$; "
                           "CREATE TRIGGER refuse_write BEFORE %1 ON %2 FOR EACH ROW "
                           "EXECUTE FUNCTION refuse_write()")
                .arg(event, table));
        refused = table;
    }
    // Drops the trigger from the table last refused, so each refuse() needs its own allow() before
    // the next. tblLimit is used by two cases, and a trigger left there would make the second
    // CREATE TRIGGER fail.
    void allow()
    {
        db.data_db().execute(QStringLiteral("DROP TRIGGER refuse_write ON ") + refused);
    }

    std::shared_ptr<LimitLogic> limit(bool written)
    {
        auto f = std::make_shared<LimitLogic>(LimitLogic::Services{services(), {}});
        f->Form_Load();
        desk::OpenRequest r;
        r.selected = Variant(QStringLiteral("NewLimit"));
        EXPECT_TRUE(f->Pop_frmForm(r));
        f->categoryChosen(category);
        // Saves while no trigger is in place, giving the delete case a row to remove.
        if (written) {
            EXPECT_TRUE(f->SaveLimit());
        }
        return f;
    }
    std::shared_ptr<StatLogic> survey()
    {
        auto f = std::make_shared<StatLogic>(StatLogic::Services{services()});
        EXPECT_TRUE(f->Pop_frmForm(agency, kDay));
        // Enters a value as the user would, so there is a change for the command to deal with.
        f->txtFields_Change(StatLogic::kMeals, QStringLiteral("40"));
        return f;
    }
    std::shared_ptr<RecallLogic> recall(bool written)
    {
        RecallLogic::Services s;
        s.common = services();
        auto f = std::make_shared<RecallLogic>(s);
        if (written) {
            // A stored recall is inserted by SQL and opened by its id, so it comes up without
            // pending edits and without depending on Save_Recall().
            f->setSelected(Variant(
                insert(QStringLiteral("INSERT INTO tblRecallList (UPCCode, ManufacturerName, "
                                      "ManufacturerPhone, ManufacturerEmail, ProductDescription, "
                                      "ProductionDate, Inactive) VALUES ('100', 'Acme', '', '', "
                                      "'Stored', $1, 0) RETURNING RecallListID"),
                       {kDay})));
            EXPECT_TRUE(f->Pop_frmForm());
            return f;
        }
        // The new-record word takes the place of an id; the fields are then filled by hand and
        // edited() reports the change.
        f->setSelected(Variant(RecallLogic::kNewVerb));
        EXPECT_TRUE(f->Pop_frmForm());
        f->setText(rc::kUPC, QStringLiteral("200"));
        f->setText(rc::kDescription, QStringLiteral("Peanut butter"));
        f->setDate(rc::kProductionDate, kDay);
        f->edited();
        return f;
    }

    qint64 category = 0, agency = 0;
    QString refused;
};

TEST_F(FailureMessages, ASaveOrDeleteRefusedByTheServerShowsTheNumberAndDescription)
{
    // The two texts differ only in the joiner: a save puts an apostrophe between spaces after the
    // number, a delete a comma and a space.
    const QString save = QStringLiteral("-2147217900 ' disk full");
    const QString removal = QStringLiteral("-2147217900, disk full");
    const struct
    {
        const char *what;
        const char *table;
        const char *event;
        // Opens the form as the user leaves it before the command and gives the command.
        std::function<std::function<void()>()> prepare;
        // Refers to one of the two strings above rather than copying it, so they must stay
        // declared before the table and live as long.
        const QString &shown;
    } cases[] = {
        {"limit save", "tblLimit", "INSERT",
         [&] {
             auto f = limit(false);
             // The command holds the form by shared pointer, because the local f is gone once
             // prepare returns.
             return std::function<void()>([f] { EXPECT_FALSE(f->SaveLimit()); });
         },
         save},
        {"limit delete", "tblLimit", "DELETE",
         [&] {
             auto f = limit(true);
             return std::function<void()>([this, f] {
                 // The Yes is queued inside the command, right before the click that asks, and so
                 // after the loop's dialogs.clear().
                 dialogs.queueYes();
                 f->cmdAction_Click(desk::common::kDelete);
             });
         },
         removal},
        {"survey save", "tblAgencyStats", "INSERT OR UPDATE",
         [&] {
             auto f = survey();
             return std::function<void()>([f] { EXPECT_FALSE(f->SaveAgencyStat()); });
         },
         save},
        {"survey delete", "tblAgencyStats", "DELETE",
         [&] {
             auto f = survey();
             return std::function<void()>([this, f] {
                 dialogs.queueYes();
                 // A refused delete must also leave the window open, which Stay reports.
                 EXPECT_EQ(f->cmdAction_Click(desk::common::kDelete), StatLogic::After::Stay);
             });
         },
         removal},
        {"recall save", "tblRecallList", "INSERT",
         [&] {
             auto f = recall(false);
             return std::function<void()>([f] { EXPECT_FALSE(f->Save_Recall()); });
         },
         save},
        {"recall delete", "tblRecallList", "DELETE",
         [&] {
             auto f = recall(true);
             return std::function<void()>([this, f] {
                 dialogs.queueYes();
                 f->cmdAction_Click(desk::common::kDelete);
             });
         },
         removal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Preparation comes before refuse() because it may write to the same table: limit(true)
        // saves a limit and recall(true) inserts a recall. Set earlier, an INSERT trigger would
        // hit the preparation instead of the command.
        const std::function<void()> command = c.prepare();
        refuse(QString::fromLatin1(c.table), QString::fromLatin1(c.event));
        // Drops anything shown during preparation, so the texts checked below come from the
        // command.
        dialogs.clear();
        command();
        // The trigger goes before the checks, since a failing ASSERT leaves the test at once and
        // would skip the clean-up.
        allow();
        // Must be fatal: last() on an empty list is invalid.
        ASSERT_FALSE(dialogs.texts().isEmpty());
        // Deletes ask for confirmation first, so the error is looked for in the last text, not the
        // first.
        EXPECT_EQ(dialogs.texts().last(), c.shown);
    }
}

} // namespace
} // namespace quiv::test
