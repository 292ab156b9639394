// "Agency Maintenance" driven through its logic (and once through its window) on a real schema.
#include "dataserver/PgConnection.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyLogic.h"
#include "desk/agencies/frmAgency.h"
#include "desk/agencies/limits/StatLogic.h"
#include "desk/common/CodeWatch.h"
#include "desk/common/RecordChanges.h"
#include "desk/shell/ContextCommands.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridLayout.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"
#include "tests/desk/common/SeenWidgets.h"
#include "tests/fixtures/TypedNumbers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::agencies;

namespace {

// Both texts are compared whole by several tests, so a change of wording in the form has to be
// made here too.
const QString kBlank = QStringLiteral("Agency No cannot be blank!");
const QString kInUse = QStringLiteral("This Agency No is already in use. Please select another!");

// Fixture for the form without its window: SetUp leaves a small, known set of codes, fees and
// warehouses, and the helpers build an AgencyLogic whose calls to other windows end up in opened
// and picked. The usual path is form(), then Pop_frmForm(request(key)), an edit, SaveAgency(), and
// a look at the tables and at the scripted dialogs.
class AgencyForm : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
        // The right to the form belongs to the group, so both users have it. The rights to single
        // detail tabs are separate and are given by grant() in the tests that need them. An INSERT
        // from a SELECT adds nothing and reports nothing if the menu name does not exist.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
            "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintAgency'"));
        auto &d = db.data_db();
        // Codes that come with the schema are removed, so the lists offer the codes inserted below
        // and the defaults can be foretold.
        d.execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID IN ('AgSiz', 'AgPsz', "
                                 "'AgSsz', 'AgTyp', 'AgCounty', 'AgGrp', 'AgStatGroup')"));
        // The first by name is not the smallest key.
        d.execute(QStringLiteral(
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
            "('AgSiz', 'S1', 'Small'), ('AgSiz', 'S9', 'Large'), ('AgPsz', 'P1', 'Pantry'), "
            "('AgSsz', 'O1', 'On site'), ('AgTyp', 'T1', 'Church'), ('AgCounty', 'C1', 'Kent'), "
            "('AgGrp', 'G7', 'Group Seven With A Long Name'), ('AgStatGroup', 'Original', "
            "'Original')"));
        d.execute(QStringLiteral("DELETE FROM tblServiceFee; DELETE FROM tblMarkup"));
        fee = insert(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeName) VALUES ('Std') "
                                    "RETURNING ServiceFeeID"));
        markup = insert(QStringLiteral("INSERT INTO tblMarkup (MarkupName) VALUES ('None') "
                                       "RETURNING MarkupID"));
        // This warehouse becomes the one of the workstation in agencyServices(); the second one
        // exists so that a pickup warehouse can differ from the default.
        warehouse = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES "
                                          "('Main') RETURNING WarehouseID"));
        pickup = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES "
                                       "('North Dock') RETURNING WarehouseID"));
        // AgencyRefBegin 100 with the counter at 0 makes this a site that numbers its agencies,
        // the first being 101. DaysBetweenStats is above 0, since 0 brings a warning when
        // statistics are switched on.
        d.execute(QStringLiteral("UPDATE tblFoodBank SET AgencyRef = 0, AgencyRefBegin = 100, "
                                 "LockReferences = 0, DaysBetweenStats = 30, "
                                 "CustomerType = 'STD'"));
    }

    AgencyLogic::Services agencyServices(const QString &user = QStringLiteral("ann"))
    {
        AgencyLogic::Services s;
        s.common = services(user);
        s.common.warehouseID = warehouse;
        // The request is only noted, as the form's name and the selected key, and reported as
        // opened. The lambda holds the fixture, so the form must not outlive the test.
        s.openForm = [this](const QString &name, const OpenRequest &r) {
            opened.append({name, r.selected.toString()});
            return true;
        };
        // Only frmInquiry counts as present. A test whose command needs another window replaces
        // this function before it builds the form.
        s.hasForm = [](const QString &name) { return name == QLatin1String("frmInquiry"); };
        s.pickList = [this](const QString &name, const QString &) { picked.append(name); };
        return s;
    }

    std::unique_ptr<AgencyLogic> form(const QString &user = QStringLiteral("ann"))
    {
        // Form_Load has to run before the first Pop_frmForm; each call gives an independent form,
        // as if on another workstation when the user differs.
        auto f = std::make_unique<AgencyLogic>(agencyServices(user));
        f->Form_Load();
        return f;
    }

    static OpenRequest request(const Variant &selected, const QVariantMap &row = {})
    {
        OpenRequest r;
        r.selected = selected;
        // An empty map adds no key at all, so the form sees a request without a row and not a row
        // without columns.
        if (!row.isEmpty())
            r.pass.insert(QStringLiteral("PassSelectedRow"), row);
        return r;
    }

    // An agency that passes every check.
    qint64 agency(const QString &ref, const QString &name = QStringLiteral("Hope Pantry"),
                  const QString &extraColumns = {}, const QString &extraValues = {})
    {
        // The extra columns and values are pasted in as SQL text: each begins with its own comma
        // and quotes its own literals, with an apostrophe doubled. The two-argument arg() replaces
        // both places in one pass, so a percent sign in them is not expanded again. The other
        // values are bound.
        return insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, AgencySizeID, "
                                     "PantrySizeID, OnSiteSizeID, AgencyTypeID, CountyID, "
                                     "ServiceFeeID, MarkupID, DefaultWarehouseID, "
                                     "MonthlyCreditLimit, MonthlyWeightLimit, Latitude, "
                                     "Longitude%1) VALUES ($1, $2, 'S1', 'P1', 'O1', 'T1', 'C1', "
                                     "$3, $4, $5, 0, 0, 0, 0%2) RETURNING AgencyID")
                          .arg(extraColumns, extraValues),
                      {ref, name, fee, markup, warehouse});
    }

    Variant column(qint64 id, const char *name)
    {
        // The name is pasted into the SQL, so a cast such as CreditLimit::float8 can be given to
        // get a number whose text has no trailing zeros.
        return dataValue(
            QStringLiteral("SELECT %1 FROM tblAgency WHERE AgencyID = $1").arg(QLatin1String(name)),
            {id});
    }

    qint64 count(const QString &sql, const QList<Variant> &params = {})
    {
        // Reads any single number, not only a COUNT; the tests also use it for the reference
        // counter.
        return dataValue(sql, params).toLong();
    }

    // Meant for the failure text of an assertion: it tells which message stopped a save.
    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 fee = 0, markup = 0, warehouse = 0, pickup = 0;
    QList<QPair<QString, QString>> opened;
    QStringList picked;
};

TEST_F(AgencyForm, NewAgencyStartsWithItsDefaultsAndTakesNoReferenceBeforeItsSave)
{
    // 100 is a site that numbers its agencies and -1 one that does not. In both the number box
    // starts empty and the counter is untouched, because a number drawn at the opening would be
    // lost if the user gave up.
    for (const int begin : {100, -1}) {
        SCOPED_TRACE(begin);
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET AgencyRef = 0, "
                                            "AgencyRefBegin = $1"),
                             {begin});
        auto f = form();
        // The text "NewAgency" in place of a key asks for a new record.
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(QStringLiteral("NewAgency")))));
        EXPECT_EQ(f->record().txtFields[0], QString());
        EXPECT_EQ(count(QStringLiteral("SELECT AgencyRef FROM tblFoodBank")), 0);
        EXPECT_EQ(f->record().dtpFields[4], QDateTime(QDate::currentDate(), QTime(0, 0)));
        // The default is the workstation's warehouse from the services. The bound value is the key
        // and the text is what the list shows, so both are checked.
        EXPECT_EQ(f->record().cmbFields[14].bound, QString::number(warehouse));
        EXPECT_EQ(f->record().cmbFields[14].text, QStringLiteral("Main"));
        for (int box : {18, 19, 31, 34, 35})
            EXPECT_EQ(f->record().txtFields[box], QStringLiteral("0.00")) << box;
        EXPECT_EQ(f->record().txtFields[32], QStringLiteral("0"));
        EXPECT_EQ(f->record().cmbFields[21].bound, QStringLiteral("Original"));
        EXPECT_EQ(f->record().cmbFields[4].bound, QStringLiteral("S9")); // "Large" sorts first
        EXPECT_EQ(f->record().cmbFields[7].bound, QString::number(fee));
        EXPECT_EQ(f->record().cmbFields2[0], QStringLiteral("NONE"));
        EXPECT_EQ(f->record().mskFields[0].mask, AgencyLogic::kPhoneMask);
        EXPECT_TRUE(f->record().cmbFields[13].enabled);
        // The tag keeps the parent as it was loaded; "0" stands for none.
        EXPECT_EQ(f->record().cmbFields[13].tag, QStringLiteral("0"));
        // Filling in defaults is no edit, so closing an untouched new agency has nothing to ask
        // about.
        EXPECT_FALSE(f->isChanged());
        // A record that is not stored yet has no key to lock; its lock comes with the save.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
    }
}

TEST_F(AgencyForm, AnOrderRowOpensTheOrderAndAStaleRowNeverRedirects)
{
    const qint64 a = agency(QStringLiteral("A1"));
    const qint64 b = agency(QStringLiteral("B1"), QStringLiteral("Second"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));

    struct Case
    {
        QVariantMap row;
        bool agencyOpens;
    };
    // A row with an order number leads to the order window, even though the request also selects
    // agency B. An empty order number counts as none, whatever the letter case of its column.
    const Case cases[] = {
        {{{QStringLiteral("OrderID"), 55}, {QStringLiteral("AgencyID"), b}}, false},
        {{{QStringLiteral("ORDERID"), QString()}}, true},
        {{{QStringLiteral("AgencyID"), b}}, true},
        {{}, true}, // no row given after one with an order: the old row is not read again
    };
    // The order row first; every later opening of B must show B.
    for (const Case &c : cases) {
        opened.clear();
        const bool shown = f->Pop_frmForm(request(Variant(b), c.row));
        // Pop_frmForm returns false when it opened the order instead, which tells the caller not
        // to show this form.
        EXPECT_EQ(shown, c.agencyOpens);
        if (c.agencyOpens) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(f->record().txtFields[0], QStringLiteral("B1"));
        } else {
            // The order window gets the 55 of the row, not the agency key of the request.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened[0].first, QStringLiteral("frmOrder"));
            EXPECT_EQ(opened[0].second, QStringLiteral("55"));
            // The agency shown and its lock stay.
            EXPECT_EQ(f->record().txtFields[0], QStringLiteral("A1"));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE "
                                           "KeyField1 = $1"),
                            {QString::number(a)}),
                      1);
        }
        // Again with the row left out: the row of the order opening does not come back.
        opened.clear();
        EXPECT_TRUE(f->Pop_frmForm(request(Variant(b))));
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(AgencyForm, ParentIsDisabledForAnAgencyWithProgramsAndLocksFollowTheAgencyShown)
{
    const qint64 parent = agency(QStringLiteral("P1"), QStringLiteral("Parent Org"));
    const qint64 child = agency(QStringLiteral("C1"), QStringLiteral("Child"));
    // The link is written directly to the table: P1 becomes the parent and C1 the program under
    // it.
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE "
                                        "AgencyID = $2"),
                         {parent, child});
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(parent))));
    // P1 has a program under it, so its own parent cannot be chosen; the child opened next can
    // have one.
    EXPECT_FALSE(f->record().cmbFields[13].enabled);
    EXPECT_EQ(f->record().cmbFields[13].tag, QStringLiteral("0"));

    ASSERT_TRUE(f->Pop_frmForm(request(Variant(child))));
    EXPECT_TRUE(f->record().cmbFields[13].enabled);
    EXPECT_EQ(f->record().cmbFields[13].bound, QString::number(parent));
    EXPECT_EQ(f->record().cmbFields[13].text, QStringLiteral("Parent Org"));
    EXPECT_EQ(f->record().cmbFields[13].tag, QString::number(parent));
    // One user, one form: opening the child gave back the lock on the parent, so only the child's
    // key is left.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(KeyField1, ',') FROM tblRecordLocks "
                                       "WHERE UserName = 'ann'"))
                  .toString(),
              QString::number(child));

    // Another user cannot open what ann holds; the refusal names her.
    auto other = form(QStringLiteral("bob"));
    EXPECT_FALSE(other->Pop_frmForm(request(Variant(child))));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by ann.")));
}

// An agency deleted on another workstation since the list showed it is not opened, and its lock
// is given back.
TEST_F(AgencyForm, AnAgencyNoLongerOnFileIsNotOpenedAndLeavesNoLock)
{
    const qint64 gone = agency(QStringLiteral("G1"), QStringLiteral("Gone"));
    // The key stays valid in form but has no row any more, as with a list that has not been
    // refreshed.
    db.data_db().execute(QStringLiteral("DELETE FROM tblAgency WHERE AgencyID = $1"), {gone});
    auto f = form();
    dialogs.clear();
    EXPECT_FALSE(f->Pop_frmForm(request(Variant(gone))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Agency not on file!")});
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblRecordLocks")).toLong(), 0);
}

TEST_F(AgencyForm, EveryBoxIsResetBetweenAgencies)
{
    // Sets boxes of several kinds, texts, a masked phone number, check, dates, day and combos, so
    // that a box the form forgets to clear shows up when the bare agency follows.
    const qint64 full = agency(
        QStringLiteral("F1"), QStringLiteral("Full"),
        QStringLiteral(", Addr1, State, Phone, EIN, ROOffsetDays, PickUpDay, Suspended, "
                       "DateSuspended, LastSold, DefPUWarehouseID, WEBPassword, OrderComments"),
        QStringLiteral(", '1 Main St', 'NY', '(555)123-4567', '12-3456789', 3, 7, 1, "
                       "'2024-03-05 08:30', '2024-01-01', %1, 'secret', 'call first'")
            .arg(pickup));
    // Inserted without the helper, so the columns other than the reference keep what the table
    // gives them, NULL included.
    const qint64 bare = insert(
        QStringLiteral("INSERT INTO tblAgency (AgencyRef) VALUES ('E1') RETURNING AgencyID"));
    // How a form that never showed another agency shows the bare one.
    auto fresh = form();
    ASSERT_TRUE(fresh->Pop_frmForm(request(Variant(bare))));
    // Closed before the second form opens the same agency, so the two do not hold its record at
    // the same time.
    ASSERT_TRUE(fresh->Form_Unload());

    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(full))));
    EXPECT_EQ(f->record().cmbFields1, QStringLiteral("NY"));
    // Day 7 is shown as Saturday; the week is counted from Sunday as 1.
    EXPECT_EQ(f->record().cmbFields2[0], QStringLiteral("Saturday"));
    EXPECT_EQ(f->record().cmbFields2[1], QStringLiteral("3"));
    EXPECT_EQ(f->record().mskFields[0].text, QStringLiteral("(555)123-4567"));
    EXPECT_EQ(f->record().dtpFields[8], QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    EXPECT_EQ(f->record().cmbFields[15].text, QStringLiteral("North Dock"));
    // The password is never in the form: only that there is one.
    EXPECT_FALSE(f->record().txtFields[28].isEmpty());
    // The box holds something in place of the password, so the user can see that one is set
    // without the client having it.
    EXPECT_NE(f->record().txtFields[28], QStringLiteral("secret"));

    ASSERT_TRUE(f->Pop_frmForm(request(Variant(bare))));
    // The bare agency is compared box by box with a form that showed nothing before it. A value
    // left from the full agency makes the two differ, and the index in the message names the box.
    for (int i = 0; i < AgencyLogic::kTxt; ++i)
        EXPECT_EQ(f->record().txtFields[i], fresh->record().txtFields[i]) << "txtFields " << i;
    for (int i = 0; i < AgencyLogic::kChk; ++i)
        EXPECT_EQ(f->record().chkFields[i].value, fresh->record().chkFields[i].value)
            << "chkFields " << i;
    // Key and text are joined, so a combo that clears one and keeps the other still fails.
    for (int i = 0; i < AgencyLogic::kCmb; ++i)
        EXPECT_EQ(f->record().cmbFields[i].bound + f->record().cmbFields[i].text,
                  fresh->record().cmbFields[i].bound + fresh->record().cmbFields[i].text)
            << "cmbFields " << i;
    for (int i = 0; i < AgencyLogic::kMsk; ++i)
        EXPECT_EQ(f->record().mskFields[i].text, fresh->record().mskFields[i].text)
            << "mskFields " << i;
    // Checked against "no date" and not against the other form, as the bare agency has no date to
    // show.
    for (int i = 0; i < AgencyLogic::kDtp; ++i)
        EXPECT_FALSE(f->record().dtpFields[i].isValid()) << "dtpFields " << i;
    EXPECT_TRUE(f->record().cmbFields1.isEmpty());
    EXPECT_EQ(f->record().cmbFields2[0], QStringLiteral("NONE"));
    EXPECT_TRUE(f->record().cmbFields2[1].isEmpty());
    EXPECT_TRUE(f->record().txtFields[28].isEmpty());
    // The tag is the state as loaded. The full agency was suspended, so a stale tag would make the
    // save see a change of status that did not happen.
    EXPECT_EQ(f->record().chkFields[0].tag, QStringLiteral("UnChecked"));
}

TEST_F(AgencyForm, ChecksStopAtTheFirstRefusal)
{
    const qint64 a = agency(QStringLiteral("A1"));
    // Stored in capitals; a case below types it in small letters and must still meet it.
    agency(QStringLiteral("XB7"), QStringLiteral("Other"));
    using Edit = std::function<void(AgencyLogic &)>;
    // An edit leads to exactly one message. The optional last function looks at the box
    // afterwards; an empty std::function tests as false and is skipped.
    struct Case
    {
        const char *name;
        Edit edit;
        QString message;
        std::function<void(AgencyLogic &)> after;
    };
    // The first case breaks two rules at once, and only the blank number is reported, which shows
    // that the checks stop there. In several cases the refused box also falls back: the number to
    // A1, the credit limit to 0.00, the weight limit to 0, the parent to empty.
    const Case cases[] = {
        {"blank number and markup",
         [](AgencyLogic &f) {
             f.txtFields_Change(0, {});
             f.cmbFields_Click(8, {});
         },
         kBlank,
         {}},
        {"another agency's number in another case",
         [](AgencyLogic &f) { f.txtFields_Change(0, QStringLiteral("xb7")); }, kInUse,
         [](AgencyLogic &f) { EXPECT_EQ(f.record().txtFields[0], QStringLiteral("A1")); }},
        {"empty monthly credit limit", [](AgencyLogic &f) { f.txtFields_Change(31, {}); },
         QStringLiteral("Credit Limit Must Be a Number!"),
         [](AgencyLogic &f) { EXPECT_EQ(f.record().txtFields[31], QStringLiteral("0.00")); }},
        {"weight limit not a number",
         [](AgencyLogic &f) { f.txtFields_Change(32, QStringLiteral("lots")); },
         QStringLiteral("Weight Limit Must Be a Number!"),
         [](AgencyLogic &f) { EXPECT_EQ(f.record().txtFields[32], QStringLiteral("0")); }},
        {"password without a warehouse",
         [](AgencyLogic &f) {
             f.txtFields_Change(28, QStringLiteral("pw"));
             f.cmbFields_Click(14, {});
         },
         QStringLiteral("Since the On Line Password has been set, the Default Warehouse must be "
                        "set also!"),
         {}},
        {"itself as parent", [a](AgencyLogic &f) { f.cmbFields_Click(13, QString::number(a)); },
         QStringLiteral("Parent Agency cannot be the same as this Agency!"),
         [](AgencyLogic &f) { EXPECT_TRUE(f.record().cmbFields[13].bound.isEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(a)))) << shown();
        dialogs.clear();
        c.edit(*f);
        EXPECT_FALSE(f->SaveAgency());
        // The list is compared whole, so a second message after the first refusal would fail too.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        if (c.after)
            c.after(*f);
        // The refused save leaves the form changed, so the user's other edits are still there to
        // be saved.
        EXPECT_TRUE(f->isChanged());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyAudit")), 0);
        // Answers the question that closing a changed form brings; No drops the edits and lets it
        // close, which frees the agency for the next case.
        dialogs.queueNo();
        EXPECT_TRUE(f->Form_Unload());
    }
    // The index refuses a second "xb7" whatever the case, whoever writes it.
    EXPECT_THROW(agency(QStringLiteral("xb7")), DataServerError);
}

TEST_F(AgencyForm, SavedValuesFollowTheFormsConversions)
{
    // Gives the agency a parent to lose in the "no parent" case; it is linked below, before the
    // first case runs.
    const qint64 parent = agency(QStringLiteral("P1"), QStringLiteral("Parent"));
    const qint64 a = agency(QStringLiteral("A1"));
    using Edit = std::function<void(AgencyLogic &)>;
    struct Case
    {
        const char *name;
        Edit edit;
        const char *column;
        Variant stored;
    };
    // Half values round to the even number, so 2.5 becomes 2 and 3.5 becomes 4. No parent is
    // stored as 0. A reference is stored in capitals, and grouping commas are taken out of an
    // amount. The cases run one after another on the same agency, so each must set what it checks.
    const Case cases[] = {
        {"weight 2.5", [](AgencyLogic &f) { f.txtFields_Change(32, QStringLiteral("2.5")); },
         "MonthlyWeightLimit", Variant(2)},
        {"weight 3.5", [](AgencyLogic &f) { f.txtFields_Change(32, QStringLiteral("3.5")); },
         "MonthlyWeightLimit", Variant(4)},
        {"Saturday", [](AgencyLogic &f) { f.cmbFields2_Click(0, QStringLiteral("Saturday")); },
         "PickUpDay", Variant(7)},
        {"no parent", [](AgencyLogic &f) { f.cmbFields_Click(13, {}); }, "ParentAgencyID",
         Variant(0)},
        {"lower-case number", [](AgencyLogic &f) { f.txtFields_Change(0, QStringLiteral("ab-9")); },
         "AgencyRef", Variant(QStringLiteral("AB-9"))},
        {"apostrophes",
         [](AgencyLogic &f) { f.txtFields_Change(1, QStringLiteral("O'Brien's Pantry")); },
         "AgencyName", Variant(QStringLiteral("O'Brien's Pantry"))},
        {"credit limit with grouping",
         [](AgencyLogic &f) { f.txtFields_Change(18, QStringLiteral("1,234.50")); },
         "CreditLimit::float8", Variant(1234.5)},
    };
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE "
                                        "AgencyID = $2"),
                         {parent, a});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
        c.edit(*f);
        ASSERT_TRUE(f->SaveAgency()) << shown();
        // Compared as text, so an integer from the table and the Variant of the case need not have
        // the same type.
        EXPECT_EQ(column(a, c.column).toString(), c.stored.toString());
        // A save takes the values as the new starting point; otherwise closing the form would ask
        // again.
        EXPECT_FALSE(f->isChanged());
        f->Form_Unload();
    }
}

TEST_F(AgencyForm, NumberBoxesRefuseWhatIsNotTheirNumberAndStoreWhatWasTyped)
{
    const qint64 a = agency(QStringLiteral("A1"));
    const QString credit = QStringLiteral("Credit Limit Must Be a Number!");
    const QString weight = QStringLiteral("Weight Limit Must Be a Number!");
    const QString deliveries =
        QStringLiteral("Allocations Max Deliveries per Period Must Be a Number!");
    // Each entry gives the box, the typed text, and either the column with its stored value or the
    // message. Boxes 18 and 31 are credit limits, 32 the weight limit, 37 the deliveries, 34 and
    // 35 the longitude and latitude. Only those last two take a negative number. Commas must group
    // by thousands, so "12,34" is refused and "1,000.25" is taken.
    const std::vector<test::TypedNumber> cases = test::joined({
        test::neverNumbers(18, credit),
        test::neverNumbers(31, credit),
        test::neverNumbers(32, weight),
        test::neverNumbers(37, deliveries),
        test::neverNumbers(34, QStringLiteral("Longitude Must Be a Number!")),
        {
            {18, "12,34", "", "", credit},
            {18, "123456789012345678", "", "", credit},
            {18, "-3", "", "", QStringLiteral("Credit Limit cannot be negative!")},
            {18, "", "CreditLimit::float8", "0", {}},
            {18, "1,000.25", "CreditLimit::float8", "1000.25", {}},
            {18, " 0.5 ", "CreditLimit::float8", "0.5", {}},
            {31, "-3", "", "", QStringLiteral("Monthly Credit Limit cannot be negative!")},
            {31, "$2,500.00", "MonthlyCreditLimit::float8", "2500", {}},
            {32, "99999999999", "", "", weight},
            {32, "-3", "", "", QStringLiteral("Monthly Weight Limit cannot be negative!")},
            {32, "1,500", "MonthlyWeightLimit", "1500", {}},
            {37, "2.5", "", "", deliveries},
            {37, "-1", "", "",
             QStringLiteral("Allocations Max Deliveries per Period cannot be negative!")},
            {37, "", "DeliveriesPerPeriod", "0", {}},
            {37, "12", "DeliveriesPerPeriod", "12", {}},
            {35, "1e1", "", "", QStringLiteral("Latitude Must Be a Number!")},
            {34, "-73.25", "Longitude", "-73.25", {}},
            {35, "-41.5", "Latitude", "-41.5", {}},
        },
    });
    for (const test::TypedNumber &c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " \"" + c.typed + "\"");
        // 7 is a value that no case stores, so any column written by a refused save stands out.
        // The reset also keeps one case from leaning on the one before.
        db.data_db().execute(QStringLiteral("UPDATE tblAgency SET CreditLimit = 7, "
                                            "MonthlyCreditLimit = 7, MonthlyWeightLimit = 7, "
                                            "DeliveriesPerPeriod = 7, Latitude = 7, "
                                            "Longitude = 7 WHERE AgencyID = $1"),
                             {a});
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
        dialogs.clear();
        f->txtFields_Change(c.box, QLatin1String(c.typed));
        // An empty message marks a case that must save; a filled one names the only message
        // allowed.
        if (c.message.isEmpty()) {
            ASSERT_TRUE(f->SaveAgency()) << shown();
            EXPECT_EQ(column(a, c.column).toString(), QLatin1String(c.stored));
        } else {
            EXPECT_FALSE(f->SaveAgency());
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            // Nothing of the refused save was stored.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency WHERE CreditLimit = 7 "
                                           "AND MonthlyCreditLimit = 7 AND MonthlyWeightLimit = 7 "
                                           "AND DeliveriesPerPeriod = 7 AND Latitude = 7 AND "
                                           "Longitude = 7")),
                      1);
            // Closing still finds the refused text in the box and asks whether to save it. After a
            // successful save there is no question, so no answer is queued there.
            dialogs.queueNo();
        }
        f->Form_Unload();
    }
}

TEST_F(AgencyForm, EachSaveWritesOneAuditRowOfTheStoredAgencyWithoutItsPassword)
{
    // Apostrophes in the reference, the name and the city check that the audit copies values and
    // does not paste them into SQL.
    const qint64 a = agency(QStringLiteral("O'B1"), QStringLiteral("O'Brien's Pantry"),
                            QStringLiteral(", WEBPassword, AgencyGroupID, City"),
                            QStringLiteral(", 'secret', 'G7', 'St. Mary''s'"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
    // Unchanged: nothing is written.
    ASSERT_TRUE(f->SaveAgency()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyAudit")), 0);

    // An audit row holds the agency as it was before the save, so this new name must not be found
    // in the first row but in the second.
    f->txtFields_Change(1, QStringLiteral("Hope Kitchen"));
    ASSERT_TRUE(f->SaveAgency()) << shown();
    f->txtFields_Change(4, QStringLiteral("Springfield"));
    ASSERT_TRUE(f->SaveAgency()) << shown();

    // The audit rows are read in physical order, which is the order of insertion in a table where
    // nothing was updated or deleted.
    const Recordset audit = db.data_db().query(
        QStringLiteral("SELECT UserName, EditMode, AgencyID, AgencyRef, AgencyName, City, "
                       "WEBPassword, AgencyGroupID, AuditDate FROM tblAgencyAudit "
                       "ORDER BY ctid"));
    ASSERT_EQ(audit.RecordCount(), 2);
    EXPECT_EQ(audit.value(0, 0).toString(), QStringLiteral("ann"));
    EXPECT_EQ(audit.value(0, 1).toString(), QStringLiteral("Update"));
    EXPECT_EQ(audit.value(0, 2).toLong(), a);
    EXPECT_EQ(audit.value(0, 3).toString(), QStringLiteral("O'B1"));
    EXPECT_EQ(audit.value(0, 4).toString(), QStringLiteral("O'Brien's Pantry"));
    EXPECT_EQ(audit.value(0, 5).toString(), QStringLiteral("St. Mary's"));
    // The password column is written as asterisks, so the row tells that there was one without
    // keeping it.
    EXPECT_EQ(audit.value(0, 6).toString(), QStringLiteral("********"));
    // The audit takes the group's name and not its code G7, so it stays readable when the code is
    // changed or removed.
    EXPECT_EQ(audit.value(0, 7).toString(), QStringLiteral("Group Seven With A Long Name"));
    EXPECT_FALSE(audit.value(0, 8).isNull());
    // The second save's before-image is the first save's result.
    EXPECT_EQ(audit.value(1, 4).toString(), QStringLiteral("Hope Kitchen"));
    // The city was changed by this second save, so its row still shows the old one.
    EXPECT_EQ(audit.value(1, 5).toString(), QStringLiteral("St. Mary's"));
    // The password was not typed, so it stays as stored.
    EXPECT_EQ(column(a, "WEBPassword").toString(), QStringLiteral("secret"));
    EXPECT_EQ(column(a, "AgencyName").toString(), QStringLiteral("Hope Kitchen"));

    // A typed password is written as typed (the portal reads it so) and still never audited.
    f->txtFields_Change(28, QStringLiteral("n3w-pass"));
    ASSERT_TRUE(f->SaveAgency()) << shown();
    EXPECT_EQ(column(a, "WEBPassword").toString(), QStringLiteral("n3w-pass"));
    // After the save the box goes back to showing only that there is a password, so the typed text
    // does not stay in the form.
    EXPECT_NE(f->record().txtFields[28], QStringLiteral("n3w-pass"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyAudit WHERE WEBPassword "
                                   "<> '********'")),
              0);
}

TEST_F(AgencyForm, NewAgencyWithAParentLocksLinksGroupsAndRecomputesTheParent)
{
    const qint64 parent = agency(QStringLiteral("P1"), QStringLiteral("Parent"));
    auto &d = db.data_db();
    // Only the picked-up order counts towards the parent's balance: 40 is expected below, not 139.
    d.execute(QStringLiteral("INSERT INTO tblOrder (AgencyID, OrderType, PickedUp, Balance) "
                             "VALUES ($1, 'Order', 1, 40), ($1, 'Order', 0, 99)"),
              {parent});
    // Two groups add themselves to agencies; one does not; one is for donors only.
    const QString group = QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName, AutoAdd) "
                                         "VALUES ($1, $2) RETURNING UserDefinedGroupID");
    const qint64 g1 = insert(group, {QStringLiteral("g1"), 1});
    const qint64 g2 = insert(group, {QStringLiteral("g2"), 1});
    const qint64 g3 = insert(group, {QStringLiteral("g3"), 0});
    const qint64 g4 = insert(group, {QStringLiteral("g4"), 1});
    // Group g1 has two fields and must still be added once. g3 does not add itself, and g4 adds
    // itself but belongs to donors, so the new agency ends up with g1 and g2.
    d.execute(QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, UserDefinedGroupID) "
                             "VALUES ('UserDefAgency', $1), ('UserDefAgency', $1), "
                             "('UserDefAgency', $2), ('UserDefAgency', $3), ('UserDefDonor', $4)"),
              {g1, g2, g3, g4});

    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(QStringLiteral("NewAgency")))));
    f->txtFields_Change(1, QStringLiteral("New Kitchen"));
    // Choosing the parent is what makes the save touch a second agency, whose balance is worked
    // out again below.
    f->cmbFields_Click(13, QString::number(parent));
    ASSERT_TRUE(f->SaveAgency()) << shown();
    const qint64 id = f->agencyID();
    ASSERT_GT(id, 0);
    // The selection moves from "NewAgency" to the new key. With the mode now Update, a second save
    // changes this row and does not insert another.
    EXPECT_EQ(f->selected().toLong(), id);
    EXPECT_EQ(f->mode(), desk::common::EditMode::Update);
    // The save itself takes the lock for the new key, so the open form holds the agency like one
    // that was opened from the list.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE TableName = "
                                   "'tblAgency' AND KeyField1 = $1 AND UserName = 'ann'"),
                    {QString::number(id)}),
              1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(UserDefinedGroupID::text, ',' ORDER "
                                       "BY UserDefinedGroupID) FROM tblEntityXUserDefinedGroup "
                                       "WHERE EntityID = $1 AND UserDefinedType = "
                                       "'UserDefAgency'"),
                        {id})
                  .toString(),
              QStringLiteral("%1,%2").arg(g1).arg(g2));
    EXPECT_DOUBLE_EQ(column(parent, "Balance").toDouble(), 40.0);
    EXPECT_EQ(column(id, "ParentAgencyID").toLong(), parent);
    // An insert has no earlier state to keep, so it writes no audit row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyAudit")), 0);
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("This agency's suspended status has changed. Do "
                                                 "you want to send them an email "
                                                 "notification?")));
}

// A numbering site draws the reference at the save: refused saves take none, the saved agency
// the next one, and a reference typed by the user is kept. A site that does not number asks for
// one.
TEST_F(AgencyForm, TheReferenceIsDrawnWhenTheAgencySavesAndARefusedSaveTakesNone)
{
    // On a numbering site an empty box gives 101, one above the 100 the numbers begin after. A
    // typed reference wins over the numbering and is stored in capitals.
    const struct
    {
        int begin;
        const char *typed;
        const char *stored; // empty: refused as blank
    } cases[] = {
        {100, "", "101"},
        {100, "own7", "OWN7"},
        {-1, "", ""},
        {-1, "own8", "OWN8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.begin) + " " + c.typed);
        auto &d = db.data_db();
        // Each case starts with an empty table and the counter at 0, so that references from the
        // case before cannot collide.
        d.execute(QStringLiteral("DELETE FROM tblAgency"));
        d.execute(QStringLiteral("UPDATE tblFoodBank SET AgencyRef = 0, AgencyRefBegin = $1"),
                  {c.begin});
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(QStringLiteral("NewAgency")))));
        f->txtFields_Change(1, QStringLiteral("New Kitchen"));
        f->txtFields_Change(0, QLatin1String(c.typed));
        // Refused for a missing code first: no number goes.
        const QString county = f->record().cmbFields[10].bound;
        // An empty county makes the save fail in its checks; the old code is put back afterwards,
        // so the second save meets only the question of the number.
        f->cmbFields_Click(10, QString());
        dialogs.clear();
        EXPECT_FALSE(f->SaveAgency());
        // Still 0: the number is taken only once the checks have passed, so refused saves leave no
        // gaps.
        EXPECT_EQ(count(QStringLiteral("SELECT AgencyRef FROM tblFoodBank")), 0);
        f->cmbFields_Click(10, county);
        dialogs.clear();
        if (QLatin1String(c.stored).isEmpty()) {
            EXPECT_FALSE(f->SaveAgency());
            EXPECT_EQ(dialogs.texts(), QStringList{kBlank});
            // The site does not number and nothing was typed, so there is nothing to store and the
            // case ends here.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency")), 0);
            continue;
        }
        ASSERT_TRUE(f->SaveAgency()) << shown();
        EXPECT_EQ(column(f->agencyID(), "AgencyRef").toString(), QLatin1String(c.stored));
        EXPECT_EQ(f->record().txtFields[0], QLatin1String(c.stored));
        // The counter holds the last number drawn. It moves to 101 when the box was left empty and
        // stays at 0 when the user gave a reference.
        EXPECT_EQ(count(QStringLiteral("SELECT AgencyRef FROM tblFoodBank")),
                  QLatin1String(c.typed).isEmpty() ? 101 : 0);
    }
}

// A lock left by a killed client no longer refuses a save: it is cleared, and the user told
// whose it was once the save is in. A holder still connected keeps the agency.
TEST_F(AgencyForm, ASaveClearsTheLockOfAKilledClientOnly)
{
    // The flag says whether the other client's connection is gone. Only then does the save go
    // through, and the one message differs: a note about the cleared lock, or the refusal.
    const struct
    {
        bool killed;
        const char *shown;
        const char *name; // stored afterwards
        const char *holder;
    } cases[] = {
        {true,
         "The lock of bob on this record was cleared: that workstation is no longer "
         "connected.",
         "Renamed", "ann"},
        {false, "Record locked by bob.", "Hope Pantry", "bob"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.killed ? "killed" : "connected");
        // Each case has its own agency, as the first one is left renamed and locked.
        const qint64 a = agency(c.killed ? QStringLiteral("K1") : QStringLiteral("K2"));
        const QString key = QString::number(a);
        auto f = form();
        ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
        // ann's lock went meanwhile, and bob took the agency.
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        // Puts the lock of the other user on the agency while the form is already open, so the
        // save and not the opening has to deal with it.
        lockElsewhere(QStringLiteral("tblAgency"), a, QStringLiteral("bob"), c.killed);
        dialogs.clear();
        f->txtFields_Change(1, QStringLiteral("Renamed"));
        // The expected result is the flag itself: true with a dead holder, false with a live one.
        EXPECT_EQ(f->SaveAgency(), c.killed);
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.shown)});
        EXPECT_EQ(column(a, "AgencyName").toString(), QLatin1String(c.name));
        // A cleared lock is replaced by one for ann, so the agency is not left unprotected while
        // her form stays open.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(UserName, ',') FROM tblRecordLocks "
                                           "WHERE KeyField1 = $1"),
                            {key})
                      .toString(),
                  QLatin1String(c.holder));
    }
}

TEST_F(AgencyForm, AParentChainNeverClosesALoop)
{
    const qint64 a = agency(QStringLiteral("A1"));
    const qint64 b = agency(QStringLiteral("B1"), QStringLiteral("B"));
    const qint64 c = agency(QStringLiteral("C1"), QStringLiteral("C"));
    auto f = form();
    // The form is opened before the links below exist, so the check cannot rely on what was
    // loaded; it has to follow the stored chain at the save.
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
    // Meanwhile another user makes A the grandparent of C.
    const QString setParent =
        QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID = $2");
    db.data_db().execute(setParent, {a, b});
    db.data_db().execute(setParent, {b, c});
    // C has parent B and B has parent A, so giving A the parent C would close the ring A, C, B, A.
    // Comparing A only with its direct parent would not find it.
    f->cmbFields_Click(13, QString::number(c));
    EXPECT_FALSE(f->SaveAgency());
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The stored parent is still none, so nothing of the refused save was kept.
    EXPECT_EQ(column(a, "ParentAgencyID").toLong(), 0);
    EXPECT_TRUE(f->isChanged());
}

TEST_F(AgencyForm, ARetryAfterAFailureInsertsOneAgency)
{
    auto &d = db.data_db();
    // The trigger refuses any new lock row, and goes on doing so until it is dropped below. The
    // save then fails at its lock, in the middle of its work and after its checks.
    d.execute(
        QStringLiteral("CREATE FUNCTION fail_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RAISE EXCEPTION 'lock table full'; END $$; "
                       "CREATE TRIGGER fail_once BEFORE INSERT ON tblRecordLocks "
                       "FOR EACH ROW EXECUTE FUNCTION fail_once()"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(QStringLiteral("NewAgency")))));
    f->txtFields_Change(1, QStringLiteral("Retry Pantry"));
    EXPECT_FALSE(f->SaveAgency());
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The form must still be adding. Had it already switched to Update, the retry would change a
    // row that was rolled back.
    EXPECT_EQ(f->mode(), desk::common::EditMode::AddNew);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency")), 0);
    d.execute(QStringLiteral("DROP TRIGGER fail_once ON tblRecordLocks"));
    ASSERT_TRUE(f->SaveAgency()) << shown();
    // The second save checks that the first one moved the form to Update: it must not insert the
    // agency again.
    ASSERT_TRUE(f->SaveAgency()) << shown();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency WHERE AgencyName = "
                                   "'Retry Pantry'")),
              1);
}

TEST_F(AgencyForm, DeleteRefusesOrdersProgramsAndAnotherUsersLockElseRemovesEveryRow)
{
    auto &d = db.data_db();
    const qint64 withOrder = agency(QStringLiteral("W1"));
    // The order is a void credit memo, so neither its type nor being void lets the agency be
    // deleted.
    d.execute(QStringLiteral("INSERT INTO tblOrder (AgencyID, OrderType, Void) VALUES ($1, "
                             "'CreditMemo', 1)"),
              {withOrder});
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(withOrder))));
    // Action 1 is the delete. Its result tells the window whether to stay open or to hide because
    // the record is gone.
    EXPECT_EQ(f->cmdAction_Click(1), AgencyLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Agency cannot be deleted because there are Orders on "
                                         "file!")});

    const qint64 a = agency(QStringLiteral("D1"));
    // One row in each side table; the extra column fills a key the table needs.
    const QList<QPair<QString, QString>> sides = {{"tblAgencyAddr", {}},
                                                  {"tblAgencyContact", {}},
                                                  {"tblAgencyMemo", {}},
                                                  {"tblAgencyXUser", "CodeID"},
                                                  {"tblAgencyXProdCat", "ProductCatID"},
                                                  {"tblAgencyAlt", {}},
                                                  {"tblAgencySignIn", {}},
                                                  {"tblAgencyStats", "StatDate"}};
    QStringList sideTables;
    // Puts one row into each side table, so that a table the delete forgets is found by name
    // below. StatDate needs a time; the other extra keys take 1.
    for (const auto &[table, extra] : sides) {
        sideTables << table;
        if (extra.isEmpty())
            d.execute(QStringLiteral("INSERT INTO %1 (AgencyID) VALUES ($1)").arg(table), {a});
        else
            d.execute(
                QStringLiteral("INSERT INTO %1 (AgencyID, %2) VALUES ($1, $2)").arg(table, extra),
                {a, extra == QLatin1String("StatDate") ? Variant(QDateTime::currentDateTime())
                                                       : Variant(1)});
    }
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
    // Another user holds the lock now (ann's was taken from her).
    d.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'bob' WHERE KeyField1 = $1"),
              {QString::number(a)});
    // The form still believes it holds the agency, so this checks that the delete looks at the
    // stored lock again and does not trust the opening.
    dialogs.clear();
    EXPECT_EQ(f->cmdAction_Click(1), AgencyLogic::After::Stay);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    d.execute(QStringLiteral("UPDATE tblRecordLocks SET UserName = 'ann'"));

    dialogs.clear();
    // No answers the question before the delete, and the agency must still be there. The next
    // click gets a Yes.
    dialogs.queueNo();
    EXPECT_EQ(f->cmdAction_Click(1), AgencyLogic::After::Stay);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency WHERE AgencyID = $1"), {a}), 1);
    dialogs.queueYes();
    // Hide shows that the form no longer has a record to stand on.
    EXPECT_EQ(f->cmdAction_Click(1), AgencyLogic::After::Hide);
    for (const QString &t : sideTables + QStringList{QStringLiteral("tblAgency")})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE AgencyID = $1").arg(t), {a}),
                  0)
            << t.toStdString();
    // The lock goes with the agency; a row left here would point to a key that no longer exists.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE KeyField1 = $1"),
                    {QString::number(a)}),
              0);
}

TEST_F(AgencyForm, ScheduleOpensTheScheduleWindowModallyForTheSavedAgency)
{
    const qint64 a = agency(QStringLiteral("S1"));
    AgencyLogic::Services s = agencyServices();
    QList<OpenRequest> modal;
    // The command is only available when its window exists, so the default services, which know
    // just frmInquiry, would switch it off.
    s.hasForm = [](const QString &name) { return name == QLatin1String("frmOrderSchedNew"); };
    // The modal request is kept for the checks below and reported as shown. It goes through
    // openModal, so the opened list of the fixture must stay empty.
    s.openModal = [&](const QString &name, const OpenRequest &r) {
        EXPECT_EQ(name, QStringLiteral("frmOrderSchedNew"));
        modal.append(r);
        return true;
    };
    AgencyLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(a))));
    EXPECT_TRUE(f.commandAvailable(11));
    EXPECT_EQ(f.cmdAction_Click(11), AgencyLogic::After::Stay);
    ASSERT_EQ(modal.size(), 1);
    // The window gets its agency through named values: the stored key, no order (0), and tomorrow
    // as the suggested day.
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassAgencyID")).toLongLong(), a);
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassOrderID")).toLongLong(), 0);
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassSchedDate")).toDateTime().date(),
              QDate::currentDate().addDays(1));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AgencyForm, FieldRulesAndPickListAnswers)
{
    const qint64 a = agency(QStringLiteral("A1"));
    const qint64 parent = agency(QStringLiteral("P1"), QStringLiteral("Parent"));
    auto f = form();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(a))));
    // Checking Suspended fills in the date of the suspension and unchecking takes it away, so the
    // two cannot contradict each other.
    f->chkFields_Click(0, true);
    EXPECT_TRUE(f->record().dtpFields[8].isValid());
    f->chkFields_Click(0, false);
    EXPECT_FALSE(f->record().dtpFields[8].isValid());

    // Shift+"/" opens the combo's list; a combo without one opens nothing.
    EXPECT_TRUE(f->openPickList(8));
    // Only a combo with a pick list answers true, and only that one adds a name to picked.
    EXPECT_FALSE(f->openPickList(1));
    EXPECT_EQ(picked, QStringList{QStringLiteral("Markup")});
    // The held answers: the parent's key, the pickup warehouse's name.
    EXPECT_TRUE(f->pickListWrite(QStringLiteral("cmbFields"), 13, true, QString::number(parent)));
    // The name is matched without regard to case, and the combo then holds the key of the
    // warehouse.
    EXPECT_TRUE(
        f->pickListWrite(QStringLiteral("cmbFields"), 15, true, QStringLiteral("north dock")));
    // A name that is not in the list is refused and changes nothing: the combo still holds the
    // warehouse from the line before.
    EXPECT_FALSE(
        f->pickListWrite(QStringLiteral("cmbFields"), 15, true, QStringLiteral("Nowhere")));
    EXPECT_EQ(f->record().cmbFields[13].text, QStringLiteral("Parent"));
    EXPECT_EQ(f->record().cmbFields[13].tag, QString()); // the parent as loaded: none
    EXPECT_EQ(f->record().cmbFields[15].bound, QString::number(pickup));
    // Suspending asks, No preselected, whether to tell the agency; No sends nothing.
    f->chkFields_Click(0, true);
    dialogs.clear();
    dialogs.queueNo();
    ASSERT_TRUE(f->SaveAgency()) << shown();
    ASSERT_EQ(dialogs.shown().size(), 1);
    // The kind records that No was the preselected button, so pressing Enter by mistake sends no
    // message to the agency.
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::YesNoDefaultNo);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Suspended Status Has Changed"));
    EXPECT_EQ(column(a, "Suspended").toLong(), 1);
    EXPECT_EQ(column(a, "ParentAgencyID").toLong(), parent);
    EXPECT_EQ(column(a, "DefPUWarehouseID").toLong(), pickup);

    // Statistics required while the settings have no days between surveys.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET DaysBetweenStats = 0"));
    // A second user and a new record, so this part needs no lock that the first form holds.
    auto g = form(QStringLiteral("bob"));
    ASSERT_TRUE(g->Pop_frmForm(request(Variant(QStringLiteral("NewAgency")))));
    dialogs.clear();
    g->chkFields_Click(24, true);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "You Must Enter Number of Days Between Surveys in FoodBank "
                                   "Setup to Use Statistics!")});
    // The message is only a warning; the box stays checked.
    EXPECT_TRUE(g->record().chkFields[24].value);
}

TEST_F(AgencyForm, TheWindowShowsTheAgencyAndMasksThePassword)
{
    const qint64 a = agency(QStringLiteral("A1"), QStringLiteral("Hope Pantry"),
                            QStringLiteral(", WEBPassword"), QStringLiteral(", 'secret'"));
    frmAgency w(agencyServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(a))));
    // The text boxes are held as plain widgets, since not each of them need be a line edit, so the
    // type is checked before use.
    auto *name = qobject_cast<QLineEdit *>(w.txtFields[1]);
    auto *password = qobject_cast<QLineEdit *>(w.txtFields[28]);
    ASSERT_TRUE(name && password);
    EXPECT_EQ(name->text(), QStringLiteral("Hope Pantry"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Masking alone would still leave the text in the widget. This checks that the window does not
    // have the password at all.
    EXPECT_FALSE(password->text().contains(QStringLiteral("secret")));
    EXPECT_EQ(w.cmbFields[4]->currentText(), QStringLiteral("Small"));

    name->clear();
    // Key clicks pass through the widget's own event handling, so this also covers the way from
    // the box to the form's logic.
    QTest::keyClicks(name, QStringLiteral("Hope Kitchen"));
    EXPECT_TRUE(w.logic().isChanged());
    // Action 0 saves and closes, which is why no lock is left at the end.
    w.cmdAction_Click(0);
    EXPECT_EQ(column(a, "AgencyName").toString(), QStringLiteral("Hope Kitchen"));
    // The password box was not touched, so what it shows in place of the password must not be
    // written back.
    EXPECT_EQ(column(a, "WEBPassword").toString(), QStringLiteral("secret"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

// Each row of the site's layout changes the widgets it names and no other, against an opening
// of the same agency without any. A label is the one beside its field.
TEST_F(AgencyForm, EachFieldRowChangesOnlyTheWidgetsItNames)
{
    const qint64 a = agency(QStringLiteral("A1"));
    // Builds a new window on each call, because the layout rows have to be there when the form
    // loads. It unloads the form before returning, so that the next window can open the same
    // agency.
    const auto seen = [&] {
        frmAgency w(agencyServices());
        w.Form_Load();
        EXPECT_TRUE(w.Pop_frmForm(request(Variant(a)))) << shown();
        w.show();
        const QList<test::SeenWidget> widgets = test::seenWidgets(&w);
        w.logic().Form_Unload();
        return widgets;
    };
    // Taken before the rows are added; calling it later would compare the changed layout with
    // itself.
    const QList<test::SeenWidget> before = seen();
    // In each row the third value shows or hides the label, the fourth is its new caption, and
    // then come the control, its index and whether that control is shown. The strings beside a row
    // are the differences it must cause; together they form the expected list.
    const QStringList expected = test::addFieldRows(
        db.data_db(), QStringLiteral("frmAgency"),
        {
            // A tab hidden, whatever its caption would be, and a tab renamed.
            {"'Label1', 0, 1, 'Never', 'ssTab1', 6, 0", {QStringLiteral("tab '&Memo ' hidden")}},
            {"'Label1', 0, 1, 'Opening Hours', 'ssTab1', 3, 1",
             {QStringLiteral("tab '&Hours ' reads 'Opening Hours'")}},
            // A check box carries its own caption.
            {"'Label1', 0, 1, 'Open All Day', 'chkFields', 19, 1",
             {QStringLiteral("chkFields_19 reads 'Open All Day'")}},
            // A hidden field with its label.
            {"'Label1', 0, 0, '', 'txtFields', 7, 0",
             {QStringLiteral("label 'Contact' hidden"), QStringLiteral("txtFields_7 hidden")}},
            {"'Label1', 0, 0, '', 'cmbFields', 8, 0",
             {QStringLiteral("cmbFields_8 hidden"), QStringLiteral("label 'Markup' hidden")}},
            // A row without a label hides its field and leaves the label as it stands.
            {"'NONE', 0, 1, 'Never', 'txtFields', 5, 0", {QStringLiteral("txtFields_5 hidden")}},
            // A masked box is never hidden this way; its label is.
            {"'Label1', 0, 0, '', 'mskFields', 1, 0", {QStringLiteral("label 'Fax #' hidden")}},
        });
    // The whole list is compared, so a change to a widget that no row names fails as well as one
    // that is missing.
    const QStringList changes = test::seenChanges(before, seen());
    EXPECT_EQ(changes, expected) << changes.join(u'|').toStdString();
}

// ---------------------------------------------------------------------------- detail tabs

class AgencyDetail : public AgencyForm
{
protected:
    // A new product category linked to the agency.
    qint64 linkedCategory(qint64 agencyID, const char *name)
    {
        // Returns the key of the category, which is also what the menu of such a row carries, and
        // not a key of the link.
        const qint64 cat = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) "
                                                 "VALUES ($1) RETURNING ProductCatID"),
                                  {QString::fromLatin1(name)});
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, "
                                            "ProductCatID) VALUES ($1, $2)"),
                             {agencyID, cat});
        return cat;
    }

    // Gives the group the right to the named tabs. It can be called while a form is open.
    void grant(std::initializer_list<const char *> keys)
    {
        for (const char *key : keys)
            db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                               "SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
                                               "WHERE MenuName = $1"),
                                {QString::fromLatin1(key)});
    }

    // Opens the agency and drops the messages so far, so that a test sees only its own. In this
    // class the name hides the list of opened forms of the base fixture.
    std::unique_ptr<AgencyLogic> opened(qint64 id)
    {
        auto f = form();
        EXPECT_TRUE(f->Pop_frmForm(request(Variant(id))));
        dialogs.clear();
        return f;
    }
};

TEST_F(AgencyDetail, ATabWithoutItsRightGivesWayToThePreviousOne)
{
    grant({"tabAgencyAddresses"});
    const qint64 id = agency(QStringLiteral("A1"));
    auto f = opened(id);
    // Tab 5 is the one granted; it is the tab to fall back to when the next click is refused.
    f->SSTab1_Click(5);
    EXPECT_EQ(f->tabs().tab(), 5);
    f->SSTab1_Click(4);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    // The form has to go back in both places: the current tab of the record and the tab bound to
    // the grid.
    EXPECT_EQ(f->record().currentTab, 5);
    EXPECT_EQ(f->tabs().tab(), 5) << "the previous tab's grid is bound again";
    // A read-only tab lists the agency's recurring-order batches once and takes no rows.
    grant({"tabAgencyRO"});
    const qint64 ro = insert(QStringLiteral("INSERT INTO tblRO (RORef, WarehouseID) VALUES "
                                            "('RO-1', $1) RETURNING ROID"),
                             {warehouse});
    // Two products on one recurring order, so the agency has two lines there but must be listed
    // once.
    db.data_db().execute(QStringLiteral("INSERT INTO tblRODet (ROID, AgencyID, ProductID) "
                                        "VALUES ($1, $2, 1), ($1, $2, 2)"),
                         {ro, id});
    dialogs.clear();
    // The right was given after the form was opened, and the tab opens now, so rights are looked
    // up at the click.
    f->SSTab1_Click(14);
    ASSERT_EQ(f->tabs().tab(), 14);
    EXPECT_EQ(f->tabs().grid().topRowCount(), 1);
    EXPECT_FALSE(f->tabs().canAddRows());
    EXPECT_FALSE(f->tabs().deleteRows());
    f->SSTab1_Click(5);

    // From a field tab the refusal lands on that field tab, with no grid.
    dialogs.clear();
    // Tab 0 holds fields and no grid. Coming from there, the refusal must leave the grid unbound
    // and not bring back the one of tab 5.
    f->SSTab1_Click(0);
    f->SSTab1_Click(4);
    EXPECT_EQ(f->record().currentTab, 0);
    EXPECT_FALSE(f->tabs().isBound());
}

TEST_F(AgencyDetail, ContactEditsAreAuditedAndPortalNamesStayUnique)
{
    grant({"tabAgencyContacts"});
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 other = agency(QStringLiteral("B1"));
    // The old phone number and the right are what the before-image must show later; the login name
    // is the one that gets changed.
    const qint64 contact = insert(
        QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, RecordType, Name, Phone, "
                       "OnlineName, OnlinePassword, Authorized) VALUES ($1, 'MAIN', 'Pat O''Neil', "
                       "'(555) 111-2222', 'hope', 'old-secret', 1) RETURNING ContactID"),
        {id});
    insert(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, OnlineName) "
                          "VALUES ($1, 'Gail', 'Grace') RETURNING ContactID"),
           {other});
    auto f = opened(id);
    f->SSTab1_Click(4);
    grid::EditableTreeModel &g = f->tabs().grid();
    ASSERT_EQ(g.topRowCount(), 1);
    EXPECT_LT(g.columnIndex(0, QStringLiteral("OnlinePassword")), 0)
        << "the portal password never reaches the client";
    const QModelIndex row = g.topRow(0);
    // Making a row active starts a new before-image, so this must come before the edits.
    g.setActiveRow(row);

    // Another agency's login in other letter case is refused; the old one stays.
    EXPECT_FALSE(g.editValue(row, QStringLiteral("OnlineName"), Variant(QStringLiteral("GRACE"))));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This OnlineName is used, Please enter another!")});
    EXPECT_EQ(g.value(row, QStringLiteral("OnlineName")).toString(), QStringLiteral("hope"));
    // An empty login name is taken: a contact need not have access to the portal, and the check
    // for uniqueness leaves blanks alone.
    EXPECT_TRUE(g.editValue(row, QStringLiteral("OnlineName"), Variant(QString())));

    // Plain digits are brought into the form of the stored numbers by the edit itself, before
    // anything is written.
    g.editValue(row, QStringLiteral("Phone"), Variant(QStringLiteral("5553334444")));
    EXPECT_EQ(g.value(row, QStringLiteral("Phone")).toString(), QStringLiteral("(555) 333-4444"));
    ASSERT_TRUE(f->tabs().writeRow(row));
    // A second write while the same row stays active. It adds no further audit row, since the
    // first one already shows the contact as it was.
    g.editValue(row, QStringLiteral("Title"), Variant(QStringLiteral("Chair")));
    ASSERT_TRUE(f->tabs().writeRow(row));
    const Recordset audit = db.data_db().query(QStringLiteral(
        "SELECT Phone, Name, EditMode, Authorized, ContactID FROM tblAgencyContactAudit"));
    ASSERT_EQ(audit.RecordCount(), 1) << "one before-image per activation of the row";
    EXPECT_EQ(audit.Fields("Phone").toString(), QStringLiteral("(555) 111-2222"));
    EXPECT_EQ(audit.Fields("Name").toString(), QStringLiteral("Pat O'Neil"));
    EXPECT_EQ(audit.Fields("EditMode").toString(), QStringLiteral("Update"));
    EXPECT_EQ(audit.Fields("Authorized").toLong(), 1);
    EXPECT_EQ(audit.Fields("ContactID").toLong(), contact);

    // A name taken by another workstation between the check and the write: the index refuses
    // it, the user is told, and the tab is read again with the contact as stored.
    ASSERT_TRUE(g.editValue(row, QStringLiteral("OnlineName"), Variant(QStringLiteral("joy"))));
    // The other agency's entry differs in letter case only, and the write below still collides
    // with it, so the index compares without case as the check does.
    insert(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, OnlineName) "
                          "VALUES ($1, 'Kim', 'JOY') RETURNING ContactID"),
           {other});
    dialogs.clear();
    EXPECT_FALSE(f->tabs().writeRow(row));
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The rows were read again, so the index taken before may no longer be valid; from here the
    // row is asked for anew.
    ASSERT_EQ(g.topRowCount(), 1);
    EXPECT_FALSE(g.isPending(g.topRow(0)));
    EXPECT_NE(g.value(g.topRow(0), QStringLiteral("OnlineName")).toString(), QStringLiteral("joy"));
    g.setActiveRow(g.topRow(0));

    // The password is only ever set.
    EXPECT_TRUE(f->tabs().setContactPassword(QStringLiteral("n3w")));
    // Read from the table, as the grid has no column for it.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT OnlinePassword FROM tblAgencyContact "
                                       "WHERE ContactID = $1"),
                        {contact})
                  .toString(),
              QStringLiteral("n3w"));

    // A new contact starts without rights and writes no before-image.
    f->tabs().addRow();
    const QModelIndex added = g.activeRow();
    ASSERT_TRUE(g.isNewRow(added));
    // Someone has to grant the portal rights on purpose; a new contact does not get them by
    // default.
    EXPECT_EQ(g.value(added, QStringLiteral("Authorized")).toLong(), 0);
    g.editValue(added, QStringLiteral("Name"), Variant(QStringLiteral("Lee")));
    ASSERT_TRUE(f->tabs().writeRow(added));
    // Still the one row from the first edit. Neither the new contact nor the password set after a
    // fresh activation has added a before-image.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyContactAudit")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyContact WHERE AgencyID = $1 "
                                   "AND Name = 'Lee'"),
                    {id}),
              1);
}

TEST_F(AgencyDetail, CategoriesOnOpenOrdersStayAndAllAddsOnlyWhatIsMissing)
{
    grant({"tabAgencyProdCat"});
    const qint64 id = agency(QStringLiteral("A1"));
    // The categories that come with the schema are removed, so "all" means exactly the three made
    // below.
    db.data_db().execute(QStringLiteral("DELETE FROM tblProductCat"));
    auto cat = [&](const char *name) {
        return insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES ($1) "
                                     "RETURNING ProductCatID"),
                      {QString::fromLatin1(name)});
    };
    const qint64 dry = cat("Dry"), frozen = cat("Frozen");
    // This category is not linked, so it is the only one that "all" has to add.
    cat("Produce");
    for (qint64 c : {dry, frozen})
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES ($1, $2)"),
            {id, c});
    // Reviewed and not picked complete: the category is in use. A picked-complete order is not.
    const qint64 open = insert(QStringLiteral("INSERT INTO tblOrder (AgencyID, ReviewedDate) "
                                              "VALUES ($1, LOCALTIMESTAMP) RETURNING OrderID"),
                               {id});
    const qint64 done = insert(QStringLiteral("INSERT INTO tblOrder (AgencyID, ReviewedDate, "
                                              "PickedCompleteDate) VALUES ($1, LOCALTIMESTAMP, "
                                              "LOCALTIMESTAMP) RETURNING OrderID"),
                               {id});
    // Frozen is on the open order and Dry on the one picked complete, so only Frozen is in the
    // way.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductCatID) "
                                        "VALUES ($1, $2), ($3, $4)"),
                         {open, frozen, done, dry});
    auto f = opened(id);
    f->SSTab1_Click(7);
    grid::EditableTreeModel &g = f->tabs().grid();
    ASSERT_EQ(g.topRowCount(), 2);
    g.setActiveRow(g.topRow(0));
    // Both rows are selected although one of them could go. The refusal covers the whole
    // selection: both links are still there afterwards.
    g.setSelectedRows({g.topRow(0), g.topRow(1)});
    EXPECT_FALSE(f->tabs().deleteRows());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("There are orders for this agency with product category "
                                         "Frozen on them. Remove the products from the affected "
                                         "orders and then try the delete again")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyXProdCat")), 2);

    // The first round adds the missing category and makes three; the second finds nothing to add
    // and must not fail on links that exist.
    for (const char *typed : {"all", "ALL"}) {
        SCOPED_TRACE(typed);
        dialogs.queueYes();
        f->tabs().addRow();
        // The edit is refused because the word is a command and not a category. The row it was
        // typed into is gone too, as the count of three shows.
        EXPECT_FALSE(g.editValue(g.activeRow(), QStringLiteral("ProductCatID"),
                                 Variant(QString::fromLatin1(typed))));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgencyXProdCat WHERE "
                                       "AgencyID = $1"),
                        {id}),
                  3);
        EXPECT_EQ(g.topRowCount(), 3);
    }
}

// A row the table refuses: the user is told once, the change is dropped and the tab is read
// again from the database, so the grid shows what is stored and no row holds the user.
TEST_F(AgencyDetail, ARowThatCannotBeSavedIsDroppedAndTheTabReadAgain)
{
    grant({"tabAgencyContacts", "tabAgencyProdCat"});
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 other = agency(QStringLiteral("B1"));
    const qint64 dry = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) "
                                             "VALUES ('Dry') RETURNING ProductCatID"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                        "VALUES ($1, $2)"),
                         {id, dry});
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, "
                                        "OnlineName) VALUES ($1, 'Pat', 'hope')"),
                         {id});
    // The field meanwhile is an empty string when no other write is needed, while shown is a null
    // pointer when there is no value to look at; the loop tests each in its own way.
    struct Case
    {
        int tab;
        const char *title;
        bool newRow; // typed into a new row, else into the stored one
        const char *column;
        QString typed;
        const char *meanwhile; // another workstation's write between the check and the save
        const char *shown;     // the column's value once the tab is read again
    };
    // The contact fails because the same login name arrives from elsewhere after the check. The
    // category fails because it is already linked, which shows only when the new row is written.
    const Case cases[] = {
        {4, "Agency Contacts ", false, "OnlineName", QStringLiteral("joy"),
         "INSERT INTO tblAgencyContact (AgencyID, Name, OnlineName) VALUES (%1, 'Kim', 'JOY')",
         "hope"},
        {7, "Agency Product Category ", true, "ProductCatID", QString::number(dry), "", nullptr},
    };
    auto f = opened(id);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        f->SSTab1_Click(c.tab);
        grid::EditableTreeModel &g = f->tabs().grid();
        ASSERT_EQ(g.topRowCount(), 1);
        QModelIndex row = g.topRow(0);
        if (c.newRow) {
            f->tabs().addRow();
            row = g.activeRow();
        }
        g.setActiveRow(row);
        // The edit itself must be accepted; otherwise the row would never reach the table and the
        // test would show nothing.
        ASSERT_TRUE(g.editValue(row, QLatin1String(c.column), Variant(c.typed)));
        // The statement has a place for the other agency's key, so the colliding contact belongs
        // to a different agency.
        if (*c.meanwhile)
            db.data_db().execute(QString::fromLatin1(c.meanwhile).arg(other));
        dialogs.clear();
        EXPECT_FALSE(f->tabs().writeRow(row));
        // Exactly one message, with the tab's own title including its trailing blank.
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text,
                  QStringLiteral("There was an error saving your data probably because this is "
                                 "a duplicate entry. Orvindale will attempt to recover. Please "
                                 "check your data!"));
        EXPECT_EQ(dialogs.shown()[0].title, QLatin1String(c.title));
        EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical);
        // Read again: the stored rows only, none pending, the tab still shown.
        EXPECT_EQ(f->tabs().tab(), c.tab);
        // One stored row again: the typed new row is gone, and the contact shows its old name.
        ASSERT_EQ(g.topRowCount(), 1);
        EXPECT_FALSE(g.isPending(g.topRow(0)));
        if (c.shown) {
            EXPECT_EQ(g.value(g.topRow(0), QLatin1String(c.column)).toString(),
                      QLatin1String(c.shown));
        }
        // Nothing is left to fail again when the user goes to another tab.
        dialogs.clear();
        // Leaving a tab writes what is pending, so a refused row kept in the grid would bring the
        // message again here.
        f->SSTab1_Click(0);
        EXPECT_TRUE(dialogs.shown().isEmpty()) << shown();
    }
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblAgencyXProdCat WHERE AgencyID = $1"), {id}),
        1);
}

// The statistics tab's frame: the agency's stat group is chosen there, and a survey added
// after it carries the categories of the new group.
TEST_F(AgencyDetail, TheStatGroupIsSetOnTheStatisticsTabAndANewSurveyTakesItsCategories)
{
    grant({"tabAgencyStatistics"});
    auto &d = db.data_db();
    // Only the groups and categories of this test remain, so the survey's lines can be listed in
    // full.
    d.execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID = 'AgStatCat'; "
                             "DELETE FROM tblStatXGroup"));
    d.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                             "('AgStatGroup', 'RURAL', 'Rural'), ('AgStatCat', 'KIDS', "
                             "'Children'), ('AgStatCat', 'FARM', 'Farm workers'), "
                             "('AgStatCat', 'OLD', 'Seniors')"));
    // RURAL has two active categories and one inactive. KIDS is active in Original, so it would
    // show up if the survey took the old group or ignored the inactive mark.
    d.execute(QStringLiteral("INSERT INTO tblStatXGroup (StatGroup, StatCode, Inactive) VALUES "
                             "('Original', 'KIDS', 0), ('RURAL', 'FARM', 0), "
                             "('RURAL', 'OLD', 0), ('RURAL', 'KIDS', 1)"));
    const qint64 id = agency(QStringLiteral("A1"));
    AgencyLogic::Services s = agencyServices();
    s.hasForm = [](const QString &name) { return name == QLatin1String("ShowAgencyStat"); };
    QList<QDate> surveys;
    // Stands in for the survey window: it reads the agency and the date from the request and lets
    // the survey logic prepare the data. The date is kept, so the test can count the openings.
    s.openModal = [&](const QString &name, const OpenRequest &r) {
        // The survey window's opening, without its window.
        limits::StatLogic survey({services()});
        const QDate date = r.pass.value(QStringLiteral("PassStatsDate")).toDate();
        surveys.append(date);
        return name == QLatin1String("ShowAgencyStat")
               && survey.Pop_frmForm(r.pass.value(QStringLiteral("PassAgencyID")).toLongLong(),
                                     date);
    };
    frmAgency w(s);
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
    w.show();
    // Changes the tab in the widget, so the way from the window to the logic is covered too.
    w.SSTab1->setCurrentIndex(tabs::AgencyTabs::kStatistics);
    ASSERT_EQ(w.logic().tabs().tab(), tabs::AgencyTabs::kStatistics);
    // An agency without statistics: an empty grid with the frame below it.
    EXPECT_EQ(w.logic().tabs().grid().topRowCount(), 0);
    QComboBox *group = w.cmbFields[kStatGroup];
    ASSERT_TRUE(w.Frame1->isVisible());
    ASSERT_TRUE(group->isVisible());
    ASSERT_TRUE(w.cmdAddStat->isVisible());
    EXPECT_EQ(w.cmdAddStat->text(), QStringLiteral("&Add Statistic"));
    EXPECT_EQ(w.labels.value(QStringLiteral("cmbFields:21"))->text(), QStringLiteral("Stat Group"));
    EXPECT_EQ(group->currentText(), QStringLiteral("Original"));
    EXPECT_EQ(group->findText(QString()), -1) << "no agency is without a stat group";

    // The user picks "Rural" with the keyboard and adds a survey for a date.
    group->setFocus();
    // Original comes before Rural in the list, so one step down is enough.
    QTest::keyClick(group, Qt::Key_Down);
    EXPECT_EQ(group->currentText(), QStringLiteral("Rural"));
    EXPECT_TRUE(w.logic().isChanged());
    w.dtpStatDate->setDate(QDate(2026, 2, 1));
    // The click has to save the agency first, because the survey takes its categories from the
    // stored group.
    QTest::mouseClick(w.cmdAddStat, Qt::LeftButton);
    EXPECT_EQ(surveys, QList<QDate>{QDate(2026, 2, 1)});
    EXPECT_EQ(column(id, "StatGroup").toString(), QStringLiteral("RURAL"))
        << "the agency is saved before the survey opens";
    const Recordset rows = d.query(QStringLiteral("SELECT StatCatID, StatGroup FROM "
                                                  "tblAgencyStatsDetl WHERE AgencyID = $1 "
                                                  "ORDER BY StatCatID"),
                                   {id});
    QStringList got;
    // The recordset is const and MoveNext moves its position, so the loop works on a copy.
    for (Recordset r = rows; !r.eof(); r.MoveNext())
        got.append(r.Fields(0).toString() + QLatin1Char(':') + r.Fields(1).toString());
    // KIDS is missing, as it is inactive in the new group.
    EXPECT_EQ(got, (QStringList{QStringLiteral("FARM:RURAL"), QStringLiteral("OLD:RURAL")}));
    // The tab lists the new survey.
    EXPECT_EQ(w.logic().tabs().grid().topRowCount(), 1);

    // A save the checks refuse opens no survey.
    w.logic().txtFields_Change(0, QString());
    w.logic().edited();
    dialogs.clear();
    QTest::mouseClick(w.cmdAddStat, Qt::LeftButton);
    // Still the one survey from before: the refused save stops the button before the window opens.
    EXPECT_EQ(surveys.size(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{kBlank});
}

TEST_F(AgencyDetail, UserDefinedGroupsChangeOnlyThroughTheEditor)
{
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 group = insert(QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName) "
                                               "VALUES ('Hours') RETURNING UserDefinedGroupID"));
    // The same key is linked once as an agency and once as a donor. The keys of the two kinds can
    // coincide, so the list has to look at the type as well.
    db.data_db().execute(QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, "
                                        "UserDefinedGroupID, UserDefinedType) VALUES "
                                        "($1, $2, 'UserDefAgency'), ($1, $2, 'UserDefDonor')"),
                         {id, group});
    AgencyLogic::Services s = agencyServices();
    QStringList shown;
    s.openModal = [&](const QString &name, const OpenRequest &) {
        shown.append(name);
        return true;
    };
    // The editor must count as present, as it is the only way to change these rows.
    s.hasForm = [](const QString &name) { return name == QLatin1String("frmUserDefined"); };
    AgencyLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(id))));
    f.SSTab1_Click(16);
    grid::EditableTreeModel &g = f.tabs().grid();
    ASSERT_EQ(g.topRowCount(), 1) << "the agency's own link only";
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("GroupName")).toString(),
              QStringLiteral("Hours"));
    dialogs.clear();
    // The cell refuses the edit, for the group's name belongs to the group and not to this
    // agency's link to it.
    EXPECT_FALSE(
        g.editValue(g.topRow(0), QStringLiteral("GroupName"), Variant(QStringLiteral("x"))));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "refused without a word";
    ASSERT_TRUE(f.tabs().canAddRows());
    // Adding is allowed here, but it opens the editor window and makes no row in the grid.
    f.tabs().addRow(0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmUserDefined")});
}

// The inventory tab is editable: a report's and a line's typed values are taken as they are and
// written back; rows are never deleted there.
TEST_F(AgencyDetail, InventoryReportsAndLinesTakeWhatIsTypedInTheTab)
{
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 product = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName) "
                                                 "VALUES ('P1', 'Beans') RETURNING ProductID"));
    const qint64 report = insert(QStringLiteral("INSERT INTO tblAgencyInv (AgencyID, ReportDate, "
                                                "Comment) VALUES ($1, '2024-03-01', 'first') "
                                                "RETURNING AgencyInvID"),
                                 {id});
    // The line hangs below the report, so the grid shows it as a child row in a second band.
    const qint64 line =
        insert(QStringLiteral("INSERT INTO tblAgencyInvDet (AgencyInvID, ProductID, "
                              "EndingCaseCount) VALUES ($1, $2, 3) "
                              "RETURNING AgencyInvDetID"),
               {report, product});
    auto f = opened(id);
    f->SSTab1_Click(17);
    ASSERT_EQ(f->tabs().tab(), 17);
    grid::EditableTreeModel &g = f->tabs().grid();
    ASSERT_EQ(g.topRowCount(), 1);
    const QModelIndex reportRow = g.topRow(0);
    ASSERT_EQ(g.childRowCount(reportRow), 1);
    const QModelIndex lineRow = g.childRow(reportRow, 0);
    // One edit in each band. The negative count checks that a typed number is stored as it is.
    const struct
    {
        QModelIndex row;
        const char *column;
        Variant typed;
        const char *stored; // read back from the table
    } edits[] = {
        {reportRow, "Comment", Variant(QStringLiteral("counted twice")),
         "SELECT Comment FROM tblAgencyInv WHERE AgencyInvID = $1"},
        {lineRow, "EndingCaseCount", Variant(-2),
         "SELECT EndingCaseCount::text FROM tblAgencyInvDet WHERE AgencyInvDetID = $1"},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.column);
        g.setActiveRow(e.row);
        const int band = g.bandOf(e.row);
        // The view's columns are the visible ones in their own order, so the model's column number
        // has to be looked up there before the flags of the cell are read.
        const int at = int(g.visibleColumns(band).indexOf(g.columnIndex(band, e.column)));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(g.flags(e.row.siblingAtColumn(at)).testFlag(Qt::ItemIsEditable));
        ASSERT_TRUE(g.editValue(e.row, QLatin1String(e.column), e.typed));
        ASSERT_TRUE(f->tabs().writeRow(e.row));
        // Each statement looks for its own table's key, so the key has to match the band that was
        // edited.
        const qint64 key = e.row == reportRow ? report : line;
        EXPECT_EQ(dataValue(QString::fromLatin1(e.stored), {key}).toString(), e.typed.toString());
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
    g.setActiveRow(reportRow);
    // The report is active, so the refusal is not for want of a row.
    EXPECT_FALSE(f->tabs().deleteRows());
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT count(*) FROM tblAgencyInv WHERE AgencyID = $1"), {id})
            .toLong(),
        1);
}

TEST_F(AgencyDetail, AContactsWebPasswordIsAskedTwiceMaskedThroughTheDialogs)
{
    grant({"tabAgencyContacts"});
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 contact = insert(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, "
                                                 "OnlinePassword) VALUES ($1, 'Pat', 'old') "
                                                 "RETURNING ContactID"),
                                  {id});
    // Read from the table each time, since the grid does not show the password.
    const auto stored = [&] {
        return dataValue(QStringLiteral("SELECT OnlinePassword FROM tblAgencyContact WHERE "
                                        "ContactID = $1"),
                         {contact})
            .toString();
    };
    frmAgency w(agencyServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
    w.show();
    w.SSTab1->setCurrentIndex(4);
    ASSERT_TRUE(w.passwordButton->isVisible());
    grid::EditableTreeModel &g = w.logic().tabs().grid();

    const QString first = QStringLiteral("New web password of the contact:");
    const QString again = QStringLiteral("The same web password again:");
    // The case that changes the password stands last; the ones before it expect the old one. A
    // null answer stands for a cancelled question.
    const struct
    {
        const char *what;
        bool onContact;
        QStringList answers;
        QStringList texts; // what the user was asked and told
        const char *stored;
    } rows[] = {
        {"no contact chosen", false, {}, {QStringLiteral("Choose a saved contact first.")}, "old"},
        {"cancelled", true, {QString()}, {first}, "old"},
        {"the second entry differs",
         true,
         {QStringLiteral("s3cret"), QStringLiteral("s3cre7")},
         {first, again, QStringLiteral("The two passwords differ; the web password is unchanged.")},
         "old"},
        {"both entries agree",
         true,
         {QStringLiteral("s3cret"), QStringLiteral("s3cret")},
         {first, again, QStringLiteral("The web password of Pat is set.")},
         "s3cret"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // An invalid index takes the active row away, so the button has no contact to act on.
        g.setActiveRow(r.onContact ? g.topRow(0) : QModelIndex());
        dialogs.clear();
        for (const QString &a : r.answers)
            dialogs.queueInput(a);
        QTest::mouseClick(w.passwordButton, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), r.texts);
        // No queued answer may be left, so the second question really was asked where it is
        // expected.
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ(stored(), QString::fromLatin1(r.stored));
    }
}

// Keys as the window system hands them over: to whichever widget has the focus at the time.
void typeAtWindow(QWidget *window, const QString &text)
{
    // Sent to the window and not to a widget, so a letter reaches whatever has the focus, a button
    // included. Only Latin-1 characters can be typed this way.
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// A contact typed cell after cell, in letters that are the form's buttons' too, and the next
// one typed at once after the last cell: Enter keeps the keys in the grid, Tab takes them to the
// form's next box, and neither lands on a button that a blank would press.
TEST_F(AgencyDetail, TypingContactsPastTheLastCellFiresNoButton)
{
    grant({"tabAgencyContacts"});
    const struct
    {
        const char *what;
        Qt::Key key; // from cell to cell
        bool staysInGrid;
    } cases[] = {{"Enter", Qt::Key_Return, true}, {"Tab", Qt::Key_Tab, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = agency(QString::fromLatin1(c.what));
        const qint64 agencies = count(QStringLiteral("SELECT count(*) FROM tblAgency"));
        frmAgency w(agencyServices());
        w.Form_Load();
        ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
        w.show();
        // Qt reports a focus widget only for the active window, so without this the check for the
        // grid below would find nothing.
        QApplication::setActiveWindow(&w);
        w.SSTab1->setCurrentIndex(4);
        QApplication::processEvents();
        grid::EditableTreeModel &g = w.logic().tabs().grid();
        // The focus may be on the view itself or on the editor inside it, so both count as in the
        // grid.
        const auto inGrid = [&w] {
            const QWidget *f = QApplication::focusWidget();
            return f == w.gridOpen || (f && w.gridOpen->isAncestorOf(f));
        };
        dialogs.clear();
        QTest::mouseClick(w.addButton, Qt::LeftButton);
        ASSERT_TRUE(w.gridOpen->isEditing());
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab); // from the record type to the name
        // The letters of New Agency, Save and Close, Delete, UnDo, Search Grid and Hard Copy.
        typeAtWindow(&w, QStringLiteral("Nan Dupsg"));
        const QModelIndex row = g.activeRow();
        // Goes past the last cell: at most two steps more than there are columns, and it stops as
        // soon as the focus leaves the grid.
        for (int cell = 0; cell < g.columnCount() + 2 && inGrid(); ++cell)
            QTest::keyClick(w.windowHandle(), c.key);
        // The text typed is still whole, so none of its letters was taken as a shortcut on the
        // way.
        EXPECT_EQ(g.value(row, QStringLiteral("Name")).toString(), QStringLiteral("Nan Dupsg"));
        // Contains a blank on purpose, as the space bar presses a button that has the focus.
        typeAtWindow(&w, QStringLiteral("Pat Smith"));
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(inGrid(), c.staysInGrid);
        // The cast gives null when the focus is on something other than a button, and also when
        // nothing has it.
        EXPECT_EQ(qobject_cast<QAbstractButton *>(QApplication::focusWidget()), nullptr);
        EXPECT_EQ(w.logic().agencyID(), id);
        EXPECT_EQ(qobject_cast<QLineEdit *>(w.txtFields[1])->text(), QStringLiteral("Hope Pantry"));
        // No new agency was made, and the form still shows the same one with its name unchanged.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblAgency")), agencies);
        EXPECT_EQ(dialogs.texts(), QStringList());
        // Drops the contact that is still being typed, so that it is neither written nor asked
        // about when the window goes.
        w.logic().dropEdits();
    }
}

TEST_F(AgencyForm, CodesSetUpWhileTheFormIsOpenAreOfferedAtOnce)
{
    const qint64 a = agency(QStringLiteral("A1"));
    common::CodeWatch codes;
    codes.setConnection([this] { return &data->connection(); });
    // The first look only notes how the codes stand now; the second one can then tell that
    // something changed.
    codes.look();
    frmAgency w(agencyServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(a))));
    w.show();
    QComboBox *pantry = w.cmbFields[5];
    const QString shownBefore = pantry->currentText();
    ASSERT_EQ(pantry->findText(QStringLiteral("Family of six")), -1);
    auto *name = qobject_cast<QLineEdit *>(w.txtFields[1]);
    // Leaves an unsaved edit in the form, which the renewed list must not wipe out.
    QTest::keyClicks(name, QStringLiteral(" (new)"));

    // The administration program adds a pantry size; the user comes back to the client.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('AgPsz', 'P6', 'Family of six')"));
    ASSERT_TRUE(codes.look());
    // Lets the change be passed on; the flush after it delivers the notices that are still being
    // held back, so that the test need not wait.
    QCoreApplication::processEvents();
    common::RecordChanges::instance().flush();
    EXPECT_GE(pantry->findText(QStringLiteral("Family of six")), 0);
    // What the form showed and what was typed stay.
    EXPECT_EQ(pantry->currentText(), shownBefore);
    EXPECT_TRUE(name->text().endsWith(QStringLiteral(" (new)")));
    EXPECT_TRUE(w.logic().isChanged());
}

} // namespace

// The menu of a detail row acts on the agency the form shows, whatever record another window
// pointed at last, and on the row under the pointer.
TEST_F(AgencyDetail, ARowsMenuActsOnTheAgencyTheFormShows)
{
    grant({"tabAgencyContacts", "tabAgencyProdCat"});
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 contact = insert(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name) "
                                                 "VALUES ($1, 'Pat Smith') RETURNING ContactID"),
                                  {id});
    const qint64 dry = linkedCategory(id, "Dry");
    QStringList menus;
    long selected = 0, selectedDetail = 0; // the program's choice
    // The handler reads the two choices at the moment the menu opens, so it records what the
    // menu's commands would act on.
    setContextMenuHandler([&](const QString &context) {
        menus << QStringLiteral("%1:%2:%3").arg(context).arg(selected).arg(selectedDetail);
    });
    // The handler is global and refers to variables of this test. The guard takes it away on any
    // way out, also when an ASSERT returns early.
    const auto unhook = qScopeGuard([] { setContextMenuHandler({}); });
    AgencyLogic::Services s = agencyServices();
    // The form writes its choice through these pointers into the same variables that the handler
    // reads.
    s.common.selection = &selected;
    s.common.selectionDetail = &selectedDetail;
    frmAgency w(s);
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
    // One tab with a contact as detail and one with a category, each with the name of its menu.
    for (const auto &[tab, context, detail] :
         {std::tuple{4, "AAgeContact", contact}, {7, "AAgeXProdCat", dry}}) {
        SCOPED_TRACE(context);
        // A key that is not this agency's. If the form did not set the choice before it opened the
        // menu, this number would show up in the text.
        selected = long(id) + 1000; // the row another list pointed at last
        w.logic().SSTab1_Click(tab);
        grid::EditableTreeModel &g = w.logic().tabs().grid();
        ASSERT_EQ(g.topRowCount(), 1);
        g.setActiveRow(g.topRow(0));
        g.setSelectedRows({g.topRow(0)});
        menus.clear();
        w.logic().tabs().rightClick();
        EXPECT_EQ(menus, QStringList{QStringLiteral("%1:%2:%3")
                                         .arg(QLatin1String(context))
                                         .arg(id)
                                         .arg(detail)});
    }
}

TEST_F(AgencyDetail, TheRightButtonOpensTheRowsMenuAndCtrlFFindsRowsAndTheirLines)
{
    grant({"tabAgencyContacts", "tabAgencyMemo", "tabAgencyProdCat", "tabAgencyStatistics"});
    const qint64 id = agency(QStringLiteral("A1"));
    // The first contact has a NULL title, which matters for the search for "null" further down.
    // Rows are found in the order in which they are written here.
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, Title) "
                                        "VALUES ($1, 'Pat Smith', NULL), ($1, 'Kim Jones', "
                                        "'Chair'), ($1, 'Lee Smithers', 'Cook')"),
                         {id});
    const qint64 dry = linkedCategory(id, "Dry");
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyStats (AgencyID, StatDate) "
                                        "VALUES ($1, '2026-01-05')"),
                         {id});
    // The number occurs only in this line below the survey, so a hit proves that the search went
    // into the second band.
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyStatsDetl (AgencyID, StatDate, "
                                        "StatCatID, Quantity) VALUES ($1, '2026-01-05', 'FAM', "
                                        "4217)"),
                         {id});
    AgencyLogic::Services s = agencyServices();
    QStringList menus;
    // With this service set, the menu's data comes as arguments: the context, the agency and the
    // key of the detail row.
    s.popUpMenu = [&menus, id](const QString &context, long agency, long detail) {
        EXPECT_EQ(agency, id);
        menus.append(context + QLatin1Char(':') + QString::number(detail));
    };
    AgencyLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(id))));
    grid::EditableTreeModel &g = f.tabs().grid();

    // Only an active row that is also selected has a menu, with its own key.
    f.SSTab1_Click(4);
    ASSERT_EQ(g.topRowCount(), 3);
    g.setActiveRow(g.topRow(0));
    // The first row is active but not selected, so the click must do nothing.
    g.setSelectedRows({});
    f.tabs().rightClick();
    EXPECT_TRUE(menus.isEmpty());
    g.setSelectedRows({g.topRow(0)});
    f.tabs().rightClick();
    EXPECT_EQ(menus, QStringList{QStringLiteral("AAgeContact:%1")
                                     .arg(g.storedValue(g.topRow(0), QStringLiteral("ContactID"))
                                              .toLong())});

    // Ctrl+F: part of a word in any case; the same text again goes on after the active row.
    auto name = [&] { return g.value(g.activeRow(), QStringLiteral("Name")).toString(); };
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("SMI"));
    ASSERT_TRUE(f.tabs().find(QStringLiteral("Agency Maintenance")));
    EXPECT_EQ(name(), QStringLiteral("Pat Smith"));
    // The hit is both the active and the marked row, so the user can see where the search stopped.
    EXPECT_EQ(g.markedRow(), g.activeRow());
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Find What?"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Agency Maintenance"));
    // Going on after the first contact skips the second, whose cells do not contain the text, and
    // ends at the third.
    dialogs.queueInput(QStringLiteral("SMI"));
    ASSERT_TRUE(f.tabs().find({}));
    EXPECT_EQ(name(), QStringLiteral("Lee Smithers"));
    // A new text starts at the first row; past the last row it offers to start from the top.
    dialogs.queueInput(QStringLiteral("chair"));
    ASSERT_TRUE(f.tabs().find({}));
    EXPECT_EQ(name(), QStringLiteral("Kim Jones"));
    // Makes the last row active, so the same text has nothing left below it and the question about
    // the top comes up. With Yes it finds the second row again.
    g.setActiveRow(g.topRow(2));
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("chair"));
    dialogs.queueYes();
    ASSERT_TRUE(f.tabs().find({}));
    EXPECT_EQ(name(), QStringLiteral("Kim Jones"));
    EXPECT_EQ(dialogs.shown().last().text, QStringLiteral("Do you want to start from the top? "));
    // A Null cell never matches, and No ends the find where it was.
    dialogs.queueInput(QStringLiteral("null"));
    // No hit down to the end leads to the same question; No ends the search.
    dialogs.queueAnswer(Dialogs::Answer::No);
    EXPECT_FALSE(f.tabs().find({}));
    EXPECT_EQ(name(), QStringLiteral("Kim Jones"));

    // Memo rows have no menu; a category row's menu carries the category.
    menus.clear();
    f.SSTab1_Click(6);
    // Adds nothing to menus, so the list checked below holds only the entry of the category row.
    f.tabs().rightClick();
    f.SSTab1_Click(7);
    ASSERT_EQ(g.topRowCount(), 1);
    g.setActiveRow(g.topRow(0));
    g.setSelectedRows({g.topRow(0)});
    f.tabs().rightClick();
    EXPECT_EQ(menus, QStringList{QStringLiteral("AAgeXProdCat:%1").arg(dry)});

    // The find reaches the lines under a survey.
    f.SSTab1_Click(11);
    ASSERT_EQ(g.topRowCount(), 1);
    dialogs.queueInput(QStringLiteral("4217"));
    ASSERT_TRUE(f.tabs().find({}));
    // Band 1 holds the lines, band 0 the surveys.
    EXPECT_EQ(g.bandOf(g.activeRow()), 1);

    // A new contact is typed from its first cell, whichever cell was active before.
    f.SSTab1_Click(4);
    g.setActiveRow(g.topRow(1));
    // Leaves the active cell in a later column, so the check that typing starts in the first one
    // means something.
    g.setActiveColumn(QStringLiteral("Title"));
    f.tabs().addRow();
    ASSERT_TRUE(g.isNewRow(g.activeRow()));
    EXPECT_EQ(g.activeColumn(), g.columnKey(0, g.visibleColumns(0).first()));
}

TEST_F(AgencyDetail, AColumnDraggedInTheHeaderKeepsItsPlaceInTheTabsLayout)
{
    grant({"tabAgencyContacts"});
    QTemporaryDir home;
    // Layout files go below the user's data directory, which on Linux follows this variable. It
    // points to a temporary directory, so the test neither reads nor changes a real layout. It has
    // to be set before the window is made.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const qint64 id = agency(QStringLiteral("A1"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name, Title) "
                                        "VALUES ($1, 'Pat Smith', 'Chair')"),
                         {id});
    frmAgency w(agencyServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
    // The shared menu's audit and reminder commands read the agency from the form.
    EXPECT_EQ(w.property("PassSelected").toLongLong(), id);
    w.SSTab1->setCurrentIndex(4);
    ASSERT_EQ(w.logic().tabs().tab(), 4);
    grid::EditableTreeModel &g = w.logic().tabs().grid();
    QTreeView *view = w.gridOpen;
    QHeaderView *head = view->header();
    const QList<int> &shown = g.visibleColumns(0);
    const int title = int(shown.indexOf(g.columnIndex(0, QStringLiteral("Title"))));
    // The column must not be first already, or the move would change nothing.
    ASSERT_GT(title, 0);
    // moveSection works with places on the screen and not with column numbers, so the place is
    // looked up first.
    head->moveSection(head->visualIndex(title), 0);
    EXPECT_EQ(g.columnKey(0, g.visibleColumns(0).first()), QStringLiteral("Title"));

    // The layout file keeps the order, and the next visit of the tab reads it.
    const grid::GridLayout saved = grid::GridLayout::load(w.logic().tabs().layoutFile(4));
    ASSERT_FALSE(saved.bands.isEmpty());
    ASSERT_FALSE(saved.bands[0].columns.isEmpty());
    EXPECT_EQ(saved.bands[0].columns.first().key, QStringLiteral("Title"));
    // Leaving the tab and coming back binds it anew, so the order now comes from the file and not
    // from what the header still has.
    w.SSTab1->setCurrentIndex(5);
    w.SSTab1->setCurrentIndex(4);
    EXPECT_EQ(g.columnKey(0, g.visibleColumns(0).first()), QStringLiteral("Title"));

    // Ctrl+F in the grid asks for the text; Ctrl+Shift+F does nothing.
    dialogs.clear();
    // With Shift pressed the same key must not start the search, so no answer is queued for it.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    dialogs.queueInput(QStringLiteral("chair"));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Find What?"));
    EXPECT_EQ(g.activeRow(), g.topRow(0));
}

TEST_F(AgencyDetail, DocumentsAreUploadedListedNewestFirstShownAndNeverDeleted)
{
    const qint64 id = agency(QStringLiteral("A1"));
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Site visit.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("visit notes");
    // Closing writes the text out, so the upload reads the complete file.
    f.close();
    reports::ReportComponent component;
    // Takes the place of the file dialog and returns the prepared path.
    component.chooseDocument = [&file] { return file; };
    test::RecordingDesktop desktop;
    AgencyLogic::Services s = agencyServices();
    s.common.report = &component;
    s.common.desktop = &desktop;
    // The document part opens connections of its own through these two functions, so they must
    // lead to the test's databases.
    s.common.connectData = db.dataConnect();
    s.common.connectSys = db.sysConnect();
    // The second document belongs to a donor with the same key; it must not be listed, but it is
    // counted at the end. The date of the first lies well before the upload.
    db.data_db().execute(QStringLiteral("INSERT INTO tblWebDocument (EntityType, EntityID, "
                                        "FileName, UploadDate) VALUES ('Agency', $1, 'Old.pdf', "
                                        "'2020-01-01'), ('Donor', $1, 'Other.pdf', '2020-01-01')"),
                         {id});
    AgencyLogic form(s);
    form.Form_Load();
    ASSERT_TRUE(form.Pop_frmForm(request(Variant(id))));
    EXPECT_TRUE(AgencyLogic::isShownTab(18));
    form.SSTab1_Click(18);
    grid::EditableTreeModel &g = form.tabs().grid();
    ASSERT_EQ(g.topRowCount(), 1) << "the agency's own documents only";
    EXPECT_EQ(form.tabs().addCaption(), QStringLiteral("Document"));
    ASSERT_TRUE(form.tabs().canAddRows());

    // The add button uploads, and the list shows the new document first; no grid row is made.
    form.tabs().addRow();
    ASSERT_EQ(g.topRowCount(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("FileName")).toString(),
              QStringLiteral("Site visit.txt"));
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("Document Type")).toString(),
              QStringLiteral("Uploaded File"));
    EXPECT_FALSE(g.isNewRow(g.topRow(0)));

    // A double click shows the stored file; a delete is refused.
    form.gridDoubleClick(g.topRow(0));
    // The desktop only notes the path it is asked to open; the file keeps its own name there.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].endsWith(QStringLiteral("/Site visit.txt")));
    g.setActiveRow(g.topRow(1));
    g.setSelectedRows({g.topRow(1)});
    EXPECT_FALSE(form.tabs().deleteRows());
    // The old document, the uploaded one and the donor's, which has the same key.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblWebDocument WHERE EntityID = $1"),
                    {id}),
              3);
}

TEST_F(AgencyDetail, ActionsListFollowUpsWithTheirCorrespondenceAndOpenTheirForms)
{
    const qint64 id = agency(QStringLiteral("A1"));
    const qint64 other = agency(QStringLiteral("B1"));
    auto &d = db.data_db();
    d.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                             "('FollowUpAction', 'CALL', 'Call') ON CONFLICT DO NOTHING"));
    const qint64 followUp = insert(
        QStringLiteral("INSERT INTO tblFollowUp (AgencyID, TransDate, ActionID, Synopsis) VALUES "
                       "($1, '2024-05-06 09:30', 'CALL', 'Ring') RETURNING FollowUpID"),
        {id});
    // A follow-up of another agency, to show that the list does not take it in.
    d.execute(QStringLiteral("INSERT INTO tblFollowUp (AgencyID, ActionID) VALUES ($1, 'CALL')"),
              {other});
    // This letter belongs to the follow-up and appears below it; the one after it belongs to
    // nothing and has a band of its own.
    const qint64 answer =
        insert(QStringLiteral("INSERT INTO tblCorrespondence (AgencyID, TransactionTypeID, "
                              "TransactionID, SentOn) VALUES ($1, 'FollowUp', $2, '2024-05-07') "
                              "RETURNING CorrespondenceID"),
               {id, followUp});
    const qint64 letter =
        insert(QStringLiteral("INSERT INTO tblCorrespondence (AgencyID, TransactionTypeID, "
                              "SentOn) VALUES ($1, '', '2024-01-01') RETURNING CorrespondenceID"),
               {id});
    QStringList calls;
    AgencyLogic::Services s = agencyServices();
    s.hasForm = [](const QString &) { return true; };
    s.showFollowUp = [&calls](long agency, const QDateTime &, long f) {
        calls.append(QStringLiteral("followup:%1:%2").arg(agency).arg(f));
    };
    s.showCorrespondence = [&calls](long agency, long c) {
        calls.append(QStringLiteral("correspondence:%1:%2").arg(agency).arg(c));
    };
    s.popUpMenu = [&calls](const QString &context, long agency, long detail) {
        calls.append(QStringLiteral("menu:%1:%2:%3").arg(context).arg(agency).arg(detail));
    };
    AgencyLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(id))));
    EXPECT_TRUE(AgencyLogic::isShownTab(15));
    f.SSTab1_Click(15);
    ASSERT_TRUE(f.tabs().actionsShown());
    EXPECT_FALSE(f.tabs().canAddRows());
    EXPECT_FALSE(f.tabs().deleteRows());
    // This tab uses a tree of its own in place of the editable grid: the agency on top, follow-ups
    // in band 1 with their letters below, and single letters in the last band.
    grid::BandTreeModel &a = f.tabs().actions();
    ASSERT_EQ(a.topRowCount(), 1);
    const QModelIndex top = a.topRow(0);
    ASSERT_EQ(a.childRowCount(top, 1), 1) << "the agency's own follow-ups only";
    const QModelIndex reminder = a.childRow(top, 0, 1);
    EXPECT_EQ(a.text(reminder, a.columnIndex(1, QStringLiteral("FollowUpOn"))),
              QStringLiteral("05/06/2024"));

    dialogs.clear();
    // The top row is the agency itself, which has no form to open, so there is a message and no
    // call.
    f.tabs().openAction(top);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This row does not activate any forms!")});
    // The three openings show where each row leads: the follow-up to its own form, both kinds of
    // letter to the correspondence form.
    f.tabs().openAction(reminder);
    f.tabs().openAction(a.childRow(reminder, 0));
    f.tabs().openAction(a.childRow(top, 0, a.bandCount() - 1));
    f.tabs().rightClick();
    // The order of the calls is part of the check. The menu here is that of the agency, with 0
    // because no detail row goes with it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("followup:%1:%2").arg(id).arg(followUp),
                                  QStringLiteral("correspondence:%1:%2").arg(id).arg(answer),
                                  QStringLiteral("correspondence:%1:%2").arg(id).arg(letter),
                                  QStringLiteral("menu:Agency:%1:0").arg(id)}));

    // Back on an editable tab the grid is the rows' again.
    f.SSTab1_Click(19);
    EXPECT_FALSE(f.tabs().actionsShown());
}

TEST_F(AgencyDetail, AnotherAgencyOpensOnTheTabLastUsedWithItsOwnRows)
{
    grant({"tabAgencyContacts"});
    const qint64 a = agency(QStringLiteral("A1"));
    const qint64 b = agency(QStringLiteral("B1"));
    // The two agencies have different numbers of contacts, so rows left over from the first would
    // show in the count.
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, Name) VALUES "
                                        "($1, 'Of A'), ($2, 'Of B'), ($2, 'Also of B')"),
                         {a, b});
    auto f = opened(a);
    f->SSTab1_Click(4);
    ASSERT_EQ(f->tabs().grid().topRowCount(), 1);
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(b))));
    // Nobody clicked a tab for the second agency; the form keeps the one that was open.
    EXPECT_EQ(f->record().currentTab, 4);
    grid::EditableTreeModel &g = f->tabs().grid();
    ASSERT_EQ(g.topRowCount(), 2);
    // The key in the row shows that the rows were read for the new agency and not just counted.
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("AgencyID")).toLong(), b);
}

namespace {

// A tab the user may not open is refused before its page shows: the message stands over the
// page left, and nothing of the refused tab is drawn.
TEST_F(AgencyDetail, ARefusedTabNeverShowsItsPage)
{
    const qint64 id = agency(QStringLiteral("A1"));
    frmAgency w(agencyServices());
    w.Form_Load();
    ASSERT_TRUE(w.Pop_frmForm(request(Variant(id))));
    w.show();
    QApplication::processEvents();
    dialogs.clear();
    // The starting values would fail the checks below, so the test cannot pass if no message
    // appears and the function is not run.
    int shownTab = -1;
    bool pageVisible = true;
    // Runs while the message is up, which is the only moment at which a page drawn too early could
    // be seen. Afterwards the window is back on its old tab either way.
    dialogs.onShown([&](const ScriptedDialogs::Shown &) {
        shownTab = w.SSTab1->currentIndex();
        pageVisible = w.SSTab1->widget(2)->isVisible();
    });
    w.SSTab1->setCurrentIndex(2); // "Status &3 "
    QApplication::processEvents();
    // The function refers to variables of this test, so it is taken off before they go.
    dialogs.onShown({});
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    // The tab bar still stood on the first page when the message came.
    EXPECT_EQ(shownTab, 0);
    EXPECT_FALSE(pageVisible);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
}

} // namespace
