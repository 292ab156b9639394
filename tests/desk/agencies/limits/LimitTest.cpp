// Distribution limits, their amounts and list, and the agencies' statistics surveys.
#include "dataserver/PgConnection.h"
#include "dataserver/review/LimitRules.h"
#include "desk/agencies/limits/LimitList.h"
#include "desk/agencies/limits/LimitLogic.h"
#include "desk/agencies/limits/StatLogic.h"
#include "desk/agencies/limits/frmAgencyStat.h"
#include "desk/agencies/limits/frmLimit.h"
#include "desk/common/DatePicker.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies::limits;

namespace quiv::test {
namespace {

// Every box of the survey emptied, as the user would.
void clearBoxes(StatLogic &f)
{
    // The loop counts on the box numbers running from kMeals to kComment, the comment box
    // included. Each box is emptied through txtFields_Change, the entry the tests also use for
    // typed text, so nothing from an earlier case is left to be checked by the next save.
    for (int box = StatLogic::kMeals; box <= StatLogic::kComment; ++box)
        f.txtFields_Change(box, QString());
}

// Fixture for the limit and survey tests: three size codes (two pantry, one on-site), three survey
// categories of which one is inactive, a product category and one agency that has both sizes. The
// expected counts below, three amounts and two survey lines, follow from these rows.
class Limits : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        auto &d = db.data_db();
        // Codes of these three types and the group memberships are emptied first, because the
        // tests compare exact row counts and a leftover code would add an amount or a survey line.
        d.execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID IN ('AgPsz', 'AgSsz', "
                                 "'AgStatCat'); DELETE FROM tblStatXGroup"));
        d.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                                 "('AgPsz', 'P1', 'Small pantry'), ('AgPsz', 'P2', 'Big pantry'), "
                                 "('AgSsz', 'S1', 'Soup kitchen'), ('AgStatCat', 'KIDS', "
                                 "'Children'), ('AgStatCat', 'OLD', 'Seniors'), "
                                 "('AgStatCat', 'GONE', 'Retired')"));
        // GONE has a code but is inactive in the group, so a first survey gets two lines and not
        // three. One of the later tests makes it active again.
        d.execute(QStringLiteral("INSERT INTO tblStatXGroup (StatGroup, StatCode, Inactive) "
                                 "VALUES ('Original', 'KIDS', 0), ('Original', 'OLD', 0), "
                                 "('Original', 'GONE', 1)"));
        category = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES "
                                         "('Dry goods') RETURNING ProductCatID"));
        // The agency has sizes P2 and S1. P1 belongs to no agency here, so its amount shows up in
        // a limit's range but not in what Hope receives. No StatGroup is given, and the surveys of
        // this agency come out under 'Original'.
        agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, "
                                       "PantrySizeID, OnSiteSizeID) VALUES ('A1', 'Hope', "
                                       "'P2', 'S1') RETURNING AgencyID"));
    }

    // Gives a form that is loaded but has no limit in it yet; the caller goes on with Pop_frmForm.
    // Passing another user stands for a second workstation working on the same database.
    std::unique_ptr<LimitLogic> limitForm(const QString &user = QStringLiteral("ann"))
    {
        LimitLogic::Services s;
        s.common = services(user);
        auto f = std::make_unique<LimitLogic>(s);
        f->Form_Load();
        return f;
    }

    // Opening is not just reading: Pop_frmForm writes the survey of that date if there is none,
    // and adds lines it lacks. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<StatLogic> survey(const QDate &date)
    {
        auto f = std::make_unique<StatLogic>(StatLogic::Services{services()});
        EXPECT_TRUE(f->Pop_frmForm(agency, date));
        return f;
    }

    qint64 count(const QString &sql) { return dataValue(sql).toLong(); }

    // A new limit is asked for by the text in "selected". A stored one is opened by its list row
    // instead, passed under "PassSelectedRow" with the limit, product and category keys.
    static OpenRequest newLimit()
    {
        OpenRequest r;
        r.selected = Variant(QStringLiteral("NewLimit"));
        return r;
    }

    qint64 category = 0, agency = 0;
};

// A limit deleted on another workstation since the list showed it is not opened, and the lock
// its opening took is given back.
TEST_F(Limits, ALimitNoLongerOnFileLeavesNoLock)
{
    // The key is taken from a row that really existed and is then deleted, so the form is handed
    // what an outdated list would hand it. Product 0 together with a category makes it a category
    // limit.
    const qint64 gone = insert(QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, "
                                              "ProductCatID) VALUES ('Order', 0, $1) "
                                              "RETURNING LimitID"),
                               {category});
    db.data_db().execute(QStringLiteral("DELETE FROM tblLimit"));
    auto f = limitForm();
    OpenRequest r;
    r.pass.insert(QStringLiteral("PassSelectedRow"),
                  QVariantMap{{QStringLiteral("LimitID"), gone},
                              {QStringLiteral("ProductID"), 0},
                              {QStringLiteral("ProductCatID"), category}});
    dialogs.clear();
    EXPECT_FALSE(f->Pop_frmForm(r));
    // The whole list of messages is compared, so a second message would fail the test as well as a
    // missing one. That is why the dialogs are cleared just before the opening.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("This limit is no longer on file.")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

TEST_F(Limits, ACategoryLimitGetsOneAmountPerSizeCodeOnce)
{
    auto f = limitForm();
    ASSERT_TRUE(f->Pop_frmForm(newLimit()));
    // A new limit starts as "Period", the type that needs a product or a category; the refusal
    // below depends on it.
    EXPECT_EQ(f->draft().limitType, QStringLiteral("Period"));
    // Nothing entered: "Add Codes" writes nothing and says what it needs.
    f->cmdAction_Click(6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimit")), 0);
    EXPECT_FALSE(f->draft().amountsBound);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You must select an Item or a Category")});
    dialogs.clear();

    f->categoryChosen(category);
    // The same click that was refused above now does two things: it stores the limit itself, which
    // had no row until now, and then makes an amount for each size code.
    f->cmdAction_Click(6);
    const Recordset h = db.data_db().query(
        QStringLiteral("SELECT ProductID, ProductCatID, CategoryLimitType FROM tblLimit"));
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.Fields("ProductID").toLong(), 0);
    EXPECT_EQ(h.Fields("ProductCatID").toLong(), category);
    EXPECT_EQ(h.Fields("CategoryLimitType").toString(), QStringLiteral("Category"));
    // One amount per code of both size types: S1, P1 and P2. Survey categories are codes too but
    // get none.
    ASSERT_EQ(f->draft().amounts.size(), 3);
    EXPECT_EQ(f->draft().amounts[0].codeName,
              QStringLiteral("Soup kitchen")); // "On Site Size" first
    // Within a size type the codes go by name and not by key: "Big pantry" is P2 and still comes
    // before "Small pantry", P1.
    EXPECT_EQ(f->draft().amounts[1].codeName, QStringLiteral("Big pantry"));

    // An amount that is not a number is refused; a number is written.
    EXPECT_FALSE(f->setAmount(1, QStringLiteral("abc")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The amount must be a number.")});
    // Row 1 is Big pantry, the agency's own pantry size. The soup kitchen amount is left as it was
    // made, so the agency's total at the end of this test is 12.
    EXPECT_TRUE(f->setAmount(1, QStringLiteral("12")));

    // Opened again from the list: no further rows.
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    auto again = limitForm(QStringLiteral("bob"));
    // The first user's window is closed before the second opens the limit, since opening takes a
    // record lock and the opening below has to succeed.
    f->cmdAction_Click(0);
    QVariantMap row{{QStringLiteral("LimitID"), f->limitID()},
                    {QStringLiteral("ProductID"), 0},
                    {QStringLiteral("ProductCatID"), category}};
    OpenRequest r;
    r.pass.insert(QStringLiteral("PassSelectedRow"), row);
    ASSERT_TRUE(again->Pop_frmForm(r));
    again->cmdAction_Click(6);
    // The amounts are counted in the table and not in the draft, so rows added twice would be seen
    // even if the form showed each code once.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimitDet")), 3);
    EXPECT_FALSE(again->draft().typeEnabled);

    // The agency list shows its pantry and on-site amounts and their sum.
    QTemporaryDir config, layouts;
    // Settings are read from and written to a temporary folder, so the list does not depend on
    // what is stored for the person running the tests.
    settings::setConfigRoot(config.path());
    FormRegistry registry;
    desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
    desk::lists::frmSearch *list = ShowLimitList(s, QStringLiteral("AgencyLimits"), long(agency));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Limits for Agency : A1 - Hope"));
    // The grid loads its rows in the background, so the count and the cells can be read only after
    // this wait.
    list->gridSearch->waitForLoad();
    ASSERT_EQ(list->gridSearch->rowCount(), 1);
    EXPECT_EQ(list->gridSearch->cellValue(0, list->gridSearch->columnIndex(QStringLiteral("Total")))
                  .toDouble(),
              12.0);
    // The list is deleted while the registry, the layouts folder and the services it was built on
    // still exist; they go when the test ends.
    delete list;
}

// An open list of limits follows the limit window: a limit saved and closed, its amounts and its
// deletion are shown without the list's button being pressed.
TEST_F(Limits, TheOpenListsFollowTheLimitWindow)
{
    QTemporaryDir config, layouts;
    settings::setConfigRoot(config.path());
    FormRegistry registry;
    desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
    desk::lists::frmSearch *all = ShowLimitList(s, QString(), 0);
    all->gridSearch->waitForLoad();
    ASSERT_EQ(all->gridSearch->rowCount(), 0);
    // Brings the open list up to date and gives its row count. The order counts: flush hands out
    // the gathered record changes, the event loop lets the list react and start its reload, and
    // the wait lets that reload finish. Counting earlier would give the old rows.
    const auto shown = [&] {
        desk::common::RecordChanges::instance().flush();
        QCoreApplication::processEvents();
        all->gridSearch->waitForLoad();
        return all->gridSearch->rowCount();
    };

    auto f = limitForm();
    ASSERT_TRUE(f->Pop_frmForm(newLimit()));
    f->categoryChosen(category);
    // This button saves and asks for the window to be hidden. The limit is stored without any
    // amounts, which the agency's view below relies on.
    EXPECT_EQ(f->cmdAction_Click(0), LimitLogic::After::Hide);
    EXPECT_EQ(shown(), 1);

    // The agency's view lists a limit once it has amounts.
    desk::lists::frmSearch *forAgency =
        ShowLimitList(s, QStringLiteral("AgencyLimits"), long(agency));
    forAgency->gridSearch->waitForLoad();
    // The limit is stored but has no amounts yet, so there is nothing that this agency would
    // receive and the view stays empty, while the list of all limits already shows one row.
    EXPECT_EQ(forAgency->gridSearch->rowCount(), 0);
    auto g = limitForm();
    OpenRequest r;
    r.pass.insert(QStringLiteral("PassSelectedRow"),
                  QVariantMap{{QStringLiteral("LimitID"),
                               dataValue(QStringLiteral("SELECT LimitID FROM tblLimit")).toLong()},
                              {QStringLiteral("ProductID"), 0},
                              {QStringLiteral("ProductCatID"), category}});
    // Nothing is clicked after this: opening the stored limit is enough to make its amounts, and
    // that alone brings it into the agency's view.
    ASSERT_TRUE(g->Pop_frmForm(r));
    // The same three steps as in the lambda above, written out because that one waits for the
    // other list.
    desk::common::RecordChanges::instance().flush();
    QCoreApplication::processEvents();
    forAgency->gridSearch->waitForLoad();
    EXPECT_EQ(forAgency->gridSearch->rowCount(), 1);

    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    dialogs.queueYes();
    EXPECT_EQ(g->cmdAction_Click(desk::common::kDelete), LimitLogic::After::Hide);
    desk::common::RecordChanges::instance().flush();
    QCoreApplication::processEvents();
    forAgency->gridSearch->waitForLoad();
    EXPECT_EQ(forAgency->gridSearch->rowCount(), 0);
    delete forAgency;
}

// An agency receives the amount of its pantry size plus that of its on-site size (the order
// lines add them so); the window says so under the amounts, with the least and the most an
// agency receives.
TEST_F(Limits, TheLimitWindowSaysHowItsAmountsAddUpForAnAgency)
{
    frmLimit w(LimitLogic::Services{services(), {}});
    ASSERT_TRUE(w.Pop_frmForm(newLimit()));
    w.show();
    EXPECT_TRUE(w.lblSum->text().isEmpty()) << "no amounts, nothing to add up";
    // The amounts are set through the logic behind the window, so the window does not see them
    // change; the loop has it read the limit again before the label is checked.
    LimitLogic &l = w.logic();
    l.categoryChosen(category);
    w.cmdAction_Click(6);
    ASSERT_EQ(l.draft().amounts.size(), 3); // Soup kitchen (on site), Big pantry, Small pantry
    const QString prefix = QStringLiteral(
        "An agency receives the amount of its Pantry Size plus the amount of its On Site Size: ");
    const struct
    {
        const char *soupKitchen, *bigPantry, *smallPantry;
        // The least and the most over the pantry sizes, with the on-site amount in both. With 10
        // for the soup kitchen, 10 for the big and 0 for the small pantry that is 10 + 0 = 10 and
        // 10 + 10 = 20. When both ends are equal a single number is shown.
        const char *range;
        long hopeGets; // agency "Hope": Big pantry and Soup kitchen
    } rows[] = {
        {"0", "0", "0", "0", 0},
        {"10", "10", "0", "10 to 20", 20},
        {"10", "10", "10", "20", 20},
        {"0", "4", "6", "4 to 6", 4},
        // Added up to a whole number as the order lines do, halves to even.
        {"0.5", "2", "2", "2", 2},
        {"1.5", "1", "1", "2", 2},
    };
    // The last two rows fix how rounding works. 0.5 + 2 and 1.5 + 1 both make 2.5, which becomes 2
    // to even, where rounding halves up would give 3. In the last row rounding the parts first
    // would also give 3, from 2 + 1, so the sum is rounded and not the amounts.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.range);
        ASSERT_TRUE(l.setAmount(0, QLatin1String(r.soupKitchen)));
        ASSERT_TRUE(l.setAmount(1, QLatin1String(r.bigPantry)));
        ASSERT_TRUE(l.setAmount(2, QLatin1String(r.smallPantry)));
        // Undo can be used to refresh the window because setAmount has already written the
        // amounts: reading the limit again brings back the new values and not the old ones.
        w.cmdAction_Click(3); // UnDo: the limit as stored
        EXPECT_EQ(w.lblSum->text(),
                  prefix + QLatin1String(r.range) + QStringLiteral(" under this limit."));
        // The same limit is asked for with Hope's two size codes through the rules on the data
        // server's side, so the sentence in the window and the computed total cannot drift apart
        // unnoticed. Product 0 asks by category.
        const QList<review::limits::LimitRow> hope = review::limits::distributionLimits(
            db.data_db(), 0, long(category), {QStringLiteral("P2"), QStringLiteral("S1")});
        ASSERT_EQ(hope.size(), 1);
        EXPECT_EQ(hope[0].total(), r.hopeGets);
    }
}

TEST_F(Limits, OneSystemOrderLimitHoweverOftenItIsSaved)
{
    // The second round starts a new limit while the first user's system order limit is already
    // stored. The count of one after both rounds shows that the second save did not add another.
    for (const char *user : {"ann", "bob"}) {
        SCOPED_TRACE(user);
        auto f = limitForm(QString::fromLatin1(user));
        ASSERT_TRUE(f->Pop_frmForm(newLimit()));
        f->cmbFields1_Click(LimitLogic::kSystemOrder);
        EXPECT_FALSE(f->draft().productEnabled);
        EXPECT_TRUE(f->SaveLimit()) << "no product or category asked of it";
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimit")), 1);
        // After the save the form no longer counts as adding, in the second round too, where no
        // row was added.
        EXPECT_FALSE(f->addingNew());
    }
    // Without product or category, any other type is refused.
    auto f = limitForm();
    f->Pop_frmForm(newLimit());
    // The type is still "Period", as a new limit starts. A box is ticked so that the draft holds
    // an entry, yet neither a product nor a category, and the save has to refuse it.
    f->chkFields_Click(1, true);
    EXPECT_FALSE(f->SaveLimit());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You must select an Item or a Category")));
}

TEST_F(Limits, ASurveyIsWrittenWhenItsDateIsOpened)
{
    const QDate day(2026, 3, 2);
    {
        auto f = survey(day);
        ASSERT_EQ(f->survey().details.size(), 2) << "the active categories of the group";
        EXPECT_EQ(f->survey().details[0].category, QStringLiteral("Children"));
        EXPECT_EQ(f->survey().effectiveDate, day);
        // Closed at once: what the opening wrote stays.
        EXPECT_TRUE(f->Form_Unload());
        const Recordset h = db.data_db().query(QStringLiteral(
            "SELECT EffectiveDate, Meals, People, Males, Females FROM tblAgencyStats"));
        ASSERT_EQ(h.RecordCount(), 1);
        EXPECT_EQ(h.Fields("EffectiveDate").toDate().date(), day);
        // An unanswered number is stored as null and not as zero, so "not asked" and "none" stay
        // different.
        for (const char *number : {"Meals", "People", "Males", "Females"})
            EXPECT_TRUE(h.Fields(QLatin1String(number)).isNull()) << number;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl "
                                       "WHERE StatGroup = 'Original' AND Quantity IS NULL")),
                  2);
    }
    // The same date again opens the survey written above instead of starting a second one; the
    // header count after the save is still one.
    auto f = survey(day);
    struct Case
    {
        int box;
        const char *text;
        const char *message;
    };
    // The whole text has to be a number, so "12abc" is not cut down to 12. "9999999999" is all
    // digits but larger than 2147483647, the most a 32-bit integer holds, and gets the same
    // message. The last case shows that the message names the box at fault.
    const Case refused[] = {
        {StatLogic::kMeals, "abc", "Meals must be either left blank or filled in with a number!"},
        {StatLogic::kMeals, "12abc", "Meals must be either left blank or filled in with a number!"},
        {StatLogic::kMeals, "9999999999",
         "Meals must be either left blank or filled in with a "
         "number!"},
        {StatLogic::kPeople, "many",
         "People must be either left blank or filled in with a "
         "number!"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        // Without this the bad text of an earlier case would still be in Meals, and the People
        // case would be answered with the message about Meals.
        clearBoxes(*f);
        f->txtFields_Change(c.box, QString::fromLatin1(c.text));
        EXPECT_FALSE(f->SaveAgencyStat());
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromLatin1(c.message)});
    }
    EXPECT_TRUE(dataValue(QStringLiteral("SELECT Meals FROM tblAgencyStats")).isNull())
        << "a refused save writes nothing";
    // Takes out "many", which the last refused case left in People and which would stop the save
    // below.
    clearBoxes(*f);
    f->txtFields_Change(StatLogic::kMeals, QStringLiteral("40"));
    ASSERT_TRUE(f->setDetail(0, QStringLiteral("Quantity"), QStringLiteral("7")));
    EXPECT_FALSE(f->setDetail(1, QStringLiteral("Quantity"), QStringLiteral("x")));
    ASSERT_TRUE(f->SaveAgencyStat());
    const Recordset h = db.data_db().query(
        QStringLiteral("SELECT Meals, People, EffectiveDate FROM tblAgencyStats"));
    ASSERT_EQ(h.RecordCount(), 1);
    EXPECT_EQ(h.Fields("Meals").toDouble(), 40.0);
    EXPECT_TRUE(h.Fields("People").isNull());
    EXPECT_EQ(h.Fields("EffectiveDate").toDate().date(), day);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl "
                                   "WHERE StatCatID = 'KIDS' AND Quantity = 7")),
              1);
    // Saving changes the two lines made at the opening and adds none.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl")), 2);

    // Lines are written as they are edited; delete takes lines and header.
    ASSERT_TRUE(f->setDetail(1, QStringLiteral("Quantity"), QStringLiteral("3")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl WHERE Quantity = 3")),
              1);
    // Queued ahead of the delete, which asks before it removes anything.
    dialogs.queueYes();
    EXPECT_EQ(f->cmdAction_Click(1), StatLogic::After::Hide);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStats")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl")), 0);
}

// Each step changes the codes or the agency and opens the same survey again: it gains rows only
// for the active categories of the agency's group that it lacks, and keeps every row it has.
TEST_F(Limits, OpeningASurveyAgainAddsOnlyTheRowsOfItsGroupThatItLacks)
{
    auto &d = db.data_db();
    d.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                             "('AgStatCat', 'MEALS', 'Meals served'), ('AgStatCat', 'VETS', "
                             "'Veterans'), ('AgStatGroup', 'Rural', 'Rural'), "
                             "('AgStatGroup', 'Empty', 'Empty')"));
    // OLD is in both groups, which tests a category shared between them. VETS is in Rural alone,
    // and the one category of Empty is inactive, so that group has nothing to offer.
    d.execute(QStringLiteral("INSERT INTO tblStatXGroup (StatGroup, StatCode, Inactive) VALUES "
                             "('Rural', 'OLD', 0), ('Rural', 'VETS', 0), ('Empty', 'KIDS', 1)"));
    struct Step
    {
        const char *why;
        // SQL to run before the survey is opened; an empty text means that the step just opens it.
        const char *change;
        const char *rows; // category:group, by category name
    };
    // The steps build on one another and cannot be reordered: each starts from the survey and the
    // codes that the previous one left. In the step to Rural, for example, Seniors is already
    // there under Original, so Veterans is the one line added.
    const Step steps[] = {
        {"first opening: the group's active categories", "", "Children:Original Seniors:Original"},
        {"a category added to the group since",
         "INSERT INTO tblStatXGroup VALUES "
         "('Original', 'MEALS', 0)",
         "Children:Original Meals served:Original Seniors:Original"},
        {"a category made active again",
         "UPDATE tblStatXGroup SET Inactive = 0 "
         "WHERE StatCode = 'GONE'",
         "Children:Original Meals served:Original Retired:Original Seniors:Original"},
        {"a category made inactive or taken out of the group keeps its row",
         "UPDATE tblStatXGroup SET Inactive = 1 WHERE StatCode = 'KIDS'; DELETE FROM "
         "tblStatXGroup WHERE StatGroup = 'Original' AND StatCode = 'MEALS'",
         "Children:Original Meals served:Original Retired:Original Seniors:Original"},
        {"another group: only its missing category, a shared one keeps the old group",
         "UPDATE tblAgency SET StatGroup = 'Rural'",
         "Children:Original Meals served:Original Retired:Original Seniors:Original "
         "Veterans:Rural"},
        {"a row whose code is gone is kept but not shown",
         "DELETE FROM tblCode WHERE CodeTypeID = 'AgStatCat' AND CodeID = 'MEALS'",
         "Children:Original Retired:Original Seniors:Original Veterans:Rural"},
    };
    const QDate day(2026, 4, 1);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.why);
        if (*s.change)
            d.execute(QLatin1String(s.change));
        // The form lives for one round, so the survey is closed before the next step changes the
        // codes and opens it again.
        auto f = survey(day);
        QStringList rows;
        for (const StatLogic::Detail &detail : f->survey().details)
            rows.append(detail.category + QLatin1Char(':') + detail.statGroup);
        EXPECT_EQ(rows.join(QLatin1Char(' ')), QLatin1String(s.rows));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStats")), 1);
    // Five lines although the last step showed four: the line for MEALS is still stored, but
    // without its code it has no name to be shown by.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl")), 5);

    // A group without active categories gives a survey without rows.
    d.execute(QStringLiteral("UPDATE tblAgency SET StatGroup = 'Empty'"));
    // Another date, so a second header is written; the survey of the first date and its five lines
    // stay as they are.
    auto empty = survey(QDate(2026, 5, 1));
    EXPECT_TRUE(empty->survey().details.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStats")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl")), 5);
}

TEST_F(Limits, TheWindowsShowWhatTheirLogicHolds)
{
    frmLimit limit(LimitLogic::Services{services(), {}});
    ASSERT_TRUE(limit.Pop_frmForm(newLimit()));
    ASSERT_EQ(limit.cmbFields1->count(), 3);
    EXPECT_EQ(limit.cmbFields1->itemText(2), LimitLogic::kSystemOrder);
    EXPECT_EQ(limit.cmbFields1->currentText(), QStringLiteral("Period"));
    // findText gives -1 when the text is missing, so this says that the fixture's category is
    // among the choices.
    EXPECT_NE(limit.cmbFields[1]->findText(QStringLiteral("Dry goods")), -1);
    EXPECT_FALSE(limit.cmdAction(4)->isEnabled()) << "no list to search in";

    frmAgencyStat stat(StatLogic::Services{services()});
    ASSERT_TRUE(stat.Pop_frmForm(agency, QDate(2026, 3, 2)));
    EXPECT_EQ(stat.txtDisplay[0]->text(), QStringLiteral("Hope"));
    EXPECT_EQ(stat.txtDisplay[1]->text(), QStringLiteral("03/02/2026"));
    EXPECT_EQ(stat.gridOpen->model()->rowCount(), 2);
    // Category and group are shown on the button colour and cannot be entered; the quantity can.
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const QModelIndex cell = stat.gridOpen->model()->index(0, column);
        // Columns 0 and 1 are the category and the group, column 2 is the quantity. One flag
        // drives both checks, so a cell that is greyed but can be entered fails, and so does the
        // reverse.
        const bool shownOnly = column < 2;
        EXPECT_EQ(bool(cell.flags() & Qt::ItemIsEnabled), !shownOnly);
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>() == stat.palette().button(),
                  shownOnly);
    }
    // An agency that does not exist is refused, and the window reports it by its return value.
    EXPECT_FALSE(stat.Pop_frmForm(999999, QDate(2026, 3, 2)));
}

// The survey from the keyboard: Enter goes on from box to box as Tab does, and in the grid from
// a row's quantity to its comment and on to the next row's quantity, each written as it is left.
TEST_F(Limits, TheSurveyIsWorkedFromTheKeyboard)
{
    frmAgencyStat w(StatLogic::Services{services()});
    ASSERT_TRUE(w.Pop_frmForm(agency, QDate(2026, 3, 2)));
    w.show();
    w.activateWindow();
    // Keyboard focus exists only in an active window; before this wait focusWidget could be null
    // and the key presses would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct
    {
        QWidget *from;
        const char *typed;
        QWidget *to;
    } boxes[] = {{w.dtpFields0, "", w.txtFields[0]},     {w.txtFields[0], "40", w.txtFields[1]},
                 {w.txtFields[1], "12", w.txtFields[2]}, {w.txtFields[2], "5", w.txtFields[3]},
                 {w.txtFields[3], "7", w.txtComment},    {w.txtComment, "Busy", w.gridOpen}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.typed);
        b.from->setFocus();
        // Keys go to the widget that really holds the focus, which for a box made of several parts
        // may be an inner one and not the box itself. An empty text types nothing, so the date
        // stays as opened.
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(b.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), b.to);
    }
    // Enter in the comment, a box of several lines, moved on without adding a line break to the
    // text.
    EXPECT_EQ(w.txtComment->toPlainText(), QStringLiteral("Busy"));
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // The grid: from a row's quantity in edit, Enter writes it and opens the next cell.
    QAbstractItemModel &m = *w.gridOpen->model();
    // Starts on the first row's quantity and leaves it without typing, so that this quantity stays
    // null; the count at the end looks for exactly that.
    w.gridOpen->setCurrentIndex(m.index(0, 2));
    QTest::keyClick(w.gridOpen, Qt::Key_Return);
    // The path goes across and then down: comment of row 0, quantity of row 1, comment of row 1.
    // Each round first checks that the Enter before it landed on this cell and opened an editor
    // there.
    for (const auto &[row, column, typed] :
         {std::tuple{0, 3, "first"}, {1, 2, "9"}, {1, 3, "last"}}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(w.gridOpen->currentIndex(), m.index(row, column));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(editor && w.gridOpen->isAncestorOf(editor)) << "the cell is in edit";
        QTest::keyClicks(editor, QLatin1String(typed));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // One row for each side of the OR: row 1 with 9 and "last", row 0 with no quantity and
    // "first". No save was pressed, so the lines were written as the cells were left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyStatsDetl WHERE "
                                   "(Quantity = 9 AND Comment = 'last') OR "
                                   "(Quantity IS NULL AND Comment = 'first')")),
              2);
}

// Enter in a check box or a date picker of the limit window moves on as Tab does; in the type
// box it leaves the focus where it is.
TEST_F(Limits, EnterMovesOnFromTheLimitBoxesButNotFromTheType)
{
    frmLimit w(LimitLogic::Services{services(), {}});
    ASSERT_TRUE(w.Pop_frmForm(newLimit()));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const struct
    {
        QWidget *box;
        bool movesOn;
    } boxes[] = {{w.chkFields[0], true}, {w.chkFields[1], true}, {w.chkFields[2], true},
                 {w.dtpFields[0], true}, {w.dtpFields[1], true}, {w.cmbFields1, false}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.box->metaObject()->className());
        b.box->setFocus();
        // The focused widget is remembered instead of the box, since a date picker may pass its
        // focus to a part of itself, and comparing with the box would then look like a move.
        QWidget *from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget() != from, b.movesOn);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The limit window from the keyboard: the pick grid with its type-ahead, Esc and Enter; entering
// the amounts grid of a new limit and going from amount to amount with Enter.
TEST_F(Limits, TheLimitWindowIsWorkedFromTheKeyboard)
{
    // Stores a product in the fixture's category and gives its key. The category is checked later,
    // when choosing the product fills it in.
    auto product = [&](const char *ref) {
        return insert(
            QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                           "ProductCatID) VALUES ($1, $2, $3) RETURNING ProductID"),
            {QString::fromLatin1(ref), QStringLiteral("Name of ") + QLatin1String(ref), category});
    };
    // The products are stored out of alphabetical order, so the searches further down find the
    // right row only if the grid has been sorted.
    product("BEETS");
    const qint64 beans = product("BEANS");
    product("APPLE");
    frmLimit w(LimitLogic::Services{services(), {}});
    ASSERT_TRUE(w.Pop_frmForm(newLimit()));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit *box = w.cmbFields[0]->lineEdit();
    QTableView *pick = w.gridProduct;
    // Replaces the text of the product box and leaves it with Tab. The leaving is what opens the
    // pick grid when the text starts with a question mark.
    auto openPick = [&](const char *typed) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(typed));
        QTest::keyClick(box, Qt::Key_Tab);
    };
    // Reads the reference from the current row whatever column the cursor is in, so it also works
    // while the search runs on the hidden key.
    auto activeRef = [&] {
        return pick->model()
            ->index(pick->currentIndex().row(), frmLimit::kPickRef)
            .data()
            .toString();
    };

    // "?" opens the grid; unsorted, typing searches its first column, the hidden product key.
    openPick("?");
    ASSERT_TRUE(pick->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), pick);
    QTest::keyClicks(pick, QString::number(beans));
    EXPECT_EQ(activeRef(), QStringLiteral("BEANS"));
    // Esc hides it without choosing.
    QTest::keyClick(pick, Qt::Key_Escape);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(w.logic().draft().productID, 0);
    // The typed text stays in the draft after Esc, but it stands for no product: the key is still
    // 0.
    EXPECT_EQ(w.logic().draft().productText, QStringLiteral("?"));

    // Sorted on a column, typing searches that one; Enter chooses the row found.
    openPick("?b");
    ASSERT_TRUE(pick->isVisible());
    QHeaderView *head = pick->horizontalHeader();
    // A real click on the column head, since the sort order decides which column typing searches.
    // The point is in the viewport's coordinates, a little inside the left edge of the section and
    // halfway down.
    QTest::mouseClick(
        head->viewport(), Qt::LeftButton, {},
        QPoint(head->sectionViewportPosition(frmLimit::kPickRef) + 5, head->height() / 2));
    struct Typed
    {
        const char *keys;
        const char *found;
    };
    // Sorted, the references are APPLE, BEANS, BEETS. "B" and "BE" stop at the first match, BEANS,
    // and "BEE" goes on to BEETS. The row with "BE" has to stay last, because the Enter after the
    // loop chooses the row it ends on.
    for (const Typed &t :
         {Typed{"B", "BEANS"}, Typed{"BEE", "BEETS"}, Typed{"A", "APPLE"}, Typed{"BE", "BEANS"}}) {
        // Without a fresh start the keys would be added to the previous search, so "BEE" after "B"
        // would look for "BBEE".
        QTest::keyClick(pick, Qt::Key_Left); // a navigation key starts a new search text
        QTest::keyClicks(pick, QLatin1String(t.keys));
        EXPECT_EQ(activeRef(), QLatin1String(t.found)) << t.keys;
    }
    QTest::keyClick(pick, Qt::Key_Return);
    EXPECT_FALSE(pick->isVisible());
    EXPECT_EQ(w.logic().draft().productID, beans);
    EXPECT_EQ(w.txtFields0->text(), QStringLiteral("Name of BEANS"));
    EXPECT_EQ(w.cmbFields[1]->currentText(), QStringLiteral("Dry goods"));
    // Choosing also moves the focus on to the category, which has been filled from the product.
    EXPECT_EQ(QApplication::focusWidget(), w.cmbFields[1]);

    // Entering the amounts grid saves the new limit, makes its amounts and edits the first.
    w.gridOpen->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimit")), 1);
    ASSERT_EQ(w.gridOpen->model()->rowCount(), 3);
    EXPECT_EQ(w.gridOpen->currentIndex(), w.gridOpen->model()->index(0, frmLimit::kAmount));
    for (const char *amount : {"5", "7"}) {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(editor && w.gridOpen->isAncestorOf(editor)) << "the amount is in edit";
        // The editor opens with the stored amount in it; selecting it makes the typed digit
        // replace that amount instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QLatin1String(amount));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    EXPECT_EQ(w.gridOpen->currentIndex(), w.gridOpen->model()->index(2, frmLimit::kAmount))
        << "Enter goes down from amount to amount";
    ASSERT_EQ(w.logic().draft().amounts.size(), 3);
    EXPECT_EQ(w.logic().draft().amounts[0].amount, 5.0);
    EXPECT_EQ(w.logic().draft().amounts[1].amount, 7.0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimitDet WHERE Amount = 7")), 1);
    // A name cell hands the cursor on to its row's amount.
    w.gridOpen->setCurrentIndex(w.gridOpen->model()->index(1, frmLimit::kCodeName));
    // The event loop runs before the check, so that a move of the cursor put off until after the
    // cell change has taken place.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.gridOpen->currentIndex(), w.gridOpen->model()->index(1, frmLimit::kAmount));

    // A new limit in which nothing is entered: entering the grid writes nothing.
    w.cmdAction_Click(2);
    // The focus is moved off the grid first; setting it on a widget that already has it would not
    // count as entering the grid.
    w.cmbFields[1]->setFocus();
    w.gridOpen->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.gridOpen->model()->rowCount(), 0);
    // The one limit and the three amounts are those of the product chosen earlier in this test;
    // the blank limit added nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimit")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLimitDet")), 3);
}

TEST(LimitRegistration, PutsTheListOnTheMenu)
{
    registerLimitWindows(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintLimits")));
    // The windows are registered by name, so other parts can open them without linking to this
    // code; a changed name would break those callers at run time and not when they are built.
    for (const char *name : {"frmLimit", "ShowLimitList", "ShowAgencyStat"})
        EXPECT_TRUE(test::programContext().forms().has(QLatin1String(name))) << name;
}

} // namespace
} // namespace quiv::test
