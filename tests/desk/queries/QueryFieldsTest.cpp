// The display columns and run-time ranges of a query: the rows the window offers with what is
// stored, what "&OK" writes (all or nothing), and "&Edit Columns" running the query again.
#include "desk/lists/frmSearchIrop.h"
#include "desk/queries/RunUserQuery.h"
#include "desk/queries/frmQueryFields.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/queries/QueryFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

using namespace quiv;
using namespace quiv::desk::queries;
using quiv::desk::lists::frmSearchIrop;

namespace {

// Gives the tests one stored query and helpers that reach its columns by name. A test puts rows in
// the tables, builds a logic with loaded(), changes it through enter(), calls ok() and compares
// stored() with the rows it expects. stored() reads the database and not the logic, so a value
// that was changed but never written does not show up there.
class QueryFields : public test::QueryDb
{
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        // The query starts with no display columns and no ranges. Its key is "mnuQuery" followed
        // by the new id, the same form that setUserQuery(), PassUserQuery and RunUserQuery() are
        // given below.
        query = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Q"));
        key = QStringLiteral("mnuQuery%1").arg(query);
    }

    QueryFieldsLogic loaded()
    {
        // A new logic is built on each call, so it sees the rows stored up to that moment. Tests
        // that add rows afterwards have to call loaded() again. A failed load is reported but does
        // not stop the test here.
        QueryFieldsLogic l(queryServices());
        l.setUserQuery(key);
        EXPECT_TRUE(l.load());
        return l;
    }

    static int indexOf(const QueryFieldsLogic &l, const char *column)
    {
        // The comparison is case-sensitive, so callers give the name as the view spells it. A name
        // that is not found fails the test and yields 0, which lets the remaining checks run on
        // the first row.
        for (int i = 0; i < l.rows().size(); ++i)
            if (l.rows()[i].column == QLatin1String(column))
                return i;
        ADD_FAILURE() << "no row " << column;
        return 0;
    }

    static const FieldsRow &row(const QueryFieldsLogic &l, const char *column)
    {
        // The result refers to a row held by the logic, so the logic has to outlive it.
        return l.rows()[indexOf(l, column)];
    }

    // The clerk's entries in the row of a column, changed as `change` says.
    template<typename Change>
    static void enter(QueryFieldsLogic &l, const char *column, Change change)
    {
        // The row is copied, changed and handed back whole. A change to one member therefore keeps
        // what the others held, and the entry goes in through setEntry() as it would from the
        // window.
        const int i = indexOf(l, column);
        FieldsRow entry = l.rows()[i];
        change(entry);
        l.setEntry(i, entry);
    }

    // The stored display columns and ranges, in their order.
    QStringList stored()
    {
        // Display columns come first as "show City", then ranges as "Zip TEXT <= [44] AND". The
        // brackets make leading and trailing blanks visible in a comparison. Only rows of the
        // kRange kind are read, so conditions of the query would not appear.
        QStringList out;
        for (const QString &f : readDisplayFields(db.data_db(), query))
            out << QStringLiteral("show ") + f;
        for (const QueryRow &r : readRows(db.data_db(), query, kRange))
            out << QStringLiteral("%1 %2 %3 [%4] %5")
                       .arg(r.field, r.fieldType, r.queryOperator, r.value.toString(), r.andOr);
        return out;
    }

    long query = 0;
    QString key;
};

TEST_F(QueryFields, RowsOfferTheViewsColumnsButItsFirstWithWhatIsStored)
{
    QueryFieldsLogic fresh = loaded();
    // The expected number comes from the database, so a column added to the view needs no change
    // here. The name is in lower case because PostgreSQL folds unquoted names, and
    // current_schema() keeps out views of the same name in other schemas.
    const long columns = count(QStringLiteral(
        "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = 'uqrydonors_basic'"));
    // One less than the view has, because its first column is not offered. The first row is
    // therefore DonorRef.
    ASSERT_EQ(fresh.rows().size(), columns - 1);
    EXPECT_EQ(fresh.rows().first().column, QStringLiteral("DonorRef"));
    for (const FieldsRow &r : fresh.rows())
        EXPECT_TRUE(!r.display && r.from.isEmpty() && r.to.isEmpty() && !r.fromDate && !r.toDate)
            << qPrintable(r.column);
    // One or two columns for each kind of control. The kind decides which members of a row matter:
    // the texts, the dates or the list of items.
    const struct
    {
        const char *column;
        FieldsRow::Controls controls;
    } kinds[] = {{"DonorName", FieldsRow::TextBoxes},
                 {"Suspended", FieldsRow::Choice},
                 {"CreatedDate", FieldsRow::DatePickers},
                 {"County Code", FieldsRow::DataLists},
                 {"StopNumber", FieldsRow::TextBoxes}};
    for (const auto &k : kinds)
        EXPECT_EQ(row(fresh, k.column).controls, k.controls) << k.column;
    EXPECT_EQ(row(fresh, "Suspended").items,
              (QStringList{QStringLiteral("True"), QStringLiteral("False")}));

    // Stored in lower case on purpose: the column must still be found, and "&OK" writes it back in
    // the view's spelling, DonorName.
    addField(query, QStringLiteral("donorname"));
    // The blanks around the value belong to it and have to survive both loading and saving.
    addRange(query, QStringLiteral("City"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("  x "));
    // A time with AM or PM is read as well: 1:30:00 PM becomes 13:30 in the To date and is written
    // back as 13:30:00.
    addRange(query, QStringLiteral("LastDonation"), QStringLiteral("DATE"), QStringLiteral("<="),
             QStringLiteral("2024-03-01 1:30:00 PM"));
    // A stored 0 shows as the item "False" and turns into 0 again when written.
    addRange(query, QStringLiteral("Suspended"), QStringLiteral("BOOL"), QStringLiteral("="),
             QStringLiteral("0"));
    // The view has no column of this name, so the range gets no row in the window and is gone
    // after the next "&OK".
    addRange(query, QStringLiteral("Gone"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("a"));
    // The first logic was loaded before these rows were added, so a second one is needed to see
    // them.
    QueryFieldsLogic l = loaded();
    EXPECT_TRUE(row(l, "DonorName").display);
    EXPECT_EQ(row(l, "City").from, QStringLiteral("  x "));
    EXPECT_EQ(row(l, "LastDonation").toDate, QDateTime(QDate(2024, 3, 1), QTime(13, 30)));
    EXPECT_EQ(row(l, "Suspended").from, QStringLiteral("False"));

    // "&OK" without a change writes the same again in the view's order, less what the view no
    // longer has.
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(stored().join(QStringLiteral(" | ")),
              QStringLiteral("show DonorName | LastDonation DATE <= [2024-03-01 13:30:00] AND | "
                             "City TEXT >= [  x ] AND | Suspended BOOL = [0] AND"));
    // This flag tells the caller to run the query again. It is set after a successful "&OK" even
    // though the user changed nothing.
    EXPECT_TRUE(l.PassOKPaintQuery());
}

TEST_F(QueryFields, AStoredRangeComesBackAsItWasAndOkWritesWhatItStoodFor)
{
    // Each case stores one range, loads it, checks both controls and saves without a change. An
    // operator other than "=" fills one end only: ">=" goes to From and "<=" to To.
    const struct
    {
        const char *column;
        const char *type;
        const char *op;
        const char *from;    // the From control after loading
        const char *to;      // the To control after loading
        QStringList afterOk; // the rows "&OK" writes
    } cases[] = {
        // "=" on a range stands for both ends: the same value once written as a range.
        {"DonorName",
         "TEXT",
         "=",
         "ACME",
         "ACME",
         {QStringLiteral("DonorName TEXT >= [ACME] AND"),
          QStringLiteral("DonorName TEXT <= [ACME] AND")}},
        {"DonorName", "TEXT", ">=", "ACME", "", {QStringLiteral("DonorName TEXT >= [ACME] AND")}},
        {"DonorName", "TEXT", "<=", "", "ACME", {QStringLiteral("DonorName TEXT <= [ACME] AND")}},
        {"County Code",
         "TEXT",
         "=",
         "FR",
         "FR",
         {QStringLiteral("County Code TEXT >= [FR] AND"),
          QStringLiteral("County Code TEXT <= [FR] AND")}},
        // A choice has no To position.
        {"Suspended", "TEXT", "=", "maybe", "", {QStringLiteral("Suspended TEXT = [maybe] AND")}},
    };
    for (const auto &c : cases) {
        // Clears the rows the previous case wrote, as stored() would otherwise list them too.
        db.data_db().execute(QStringLiteral("DELETE FROM tblUserQueryDet"));
        // The value to store is taken from whichever control should show it. For "<=" the From
        // text is empty, so the To text "ACME" is used.
        addRange(query, QLatin1String(c.column), QLatin1String(c.type), QLatin1String(c.op),
                 QLatin1String(*c.from ? c.from : c.to));
        QueryFieldsLogic l = loaded();
        const std::string what = std::string(c.column) + " " + c.op;
        EXPECT_EQ(row(l, c.column).from, QLatin1String(c.from)) << what;
        EXPECT_EQ(row(l, c.column).to, QLatin1String(c.to)) << what;
        // Stops at the first case that cannot be saved, since the comparison after it would only
        // show leftovers.
        ASSERT_TRUE(l.ok()) << what;
        EXPECT_EQ(stored(), c.afterOk) << what;
    }

    // Run again after "&OK", the query still lists the one name, not every name from it on.
    addDonor(QStringLiteral("ACME"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    // Both this name and "Zed Foods" sort after "ACME". With the lower end alone the query would
    // list three donors; with both ends, >= ACME and <= ACME, it lists one.
    addDonor(QStringLiteral("ACME Two"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    addDonor(QStringLiteral("Zed Foods"), QStringLiteral("Dayton"), QStringLiteral("OH"));
    // The last case above left a range on Suspended that would filter the donors as well.
    db.data_db().execute(QStringLiteral("DELETE FROM tblUserQueryDet"));
    addRange(query, QStringLiteral("DonorName"), QStringLiteral("TEXT"), QStringLiteral("="),
             QStringLiteral("ACME"));
    // With one display column the value is found at index 1 of the grid, because another column
    // stands before it.
    addField(query, QStringLiteral("DonorName"));
    QueryFieldsLogic l = loaded();
    ASSERT_TRUE(l.ok());
    QPointer<frmSearchIrop> w = RunUserQuery(queryServices(), key);
    ASSERT_TRUE(w);
    // The rows have to be there before they are counted.
    w->gridInterop->waitForLoad();
    ASSERT_EQ(w->gridInterop->rowCount(), 1);
    EXPECT_EQ(w->gridInterop->cellText(0, 1), QStringLiteral("ACME"));
    w->close();
}

TEST_F(QueryFields, OkWritesOneRowPerValueAndNothingWhenItFails)
{
    QueryFieldsLogic l = loaded();
    // A ticked column without a value gives a display row and no range.
    enter(l, "City", [](FieldsRow &r) { r.display = true; });
    enter(l, "DonorName", [](FieldsRow &r) { r.from = QStringLiteral("  x "); });
    // Blanks alone count as no value, so State is missing from the expected rows. The blanks
    // around the x of DonorName are kept.
    enter(l, "State", [](FieldsRow &r) { r.from = QStringLiteral("   "); });
    // A value in To alone gives a single "<=" row; no lower end is made up for it.
    enter(l, "Zip", [](FieldsRow &r) { r.to = QStringLiteral("44"); });
    // Only the exact item text is taken as a truth value. "true" in lower case is written as TEXT
    // with the text itself, while "True" in the next entry becomes BOOL with 1.
    enter(l, "Suspended", [](FieldsRow &r) { r.from = QStringLiteral("true"); });
    enter(l, "SendThankYous", [](FieldsRow &r) { r.from = QStringLiteral("True"); });
    enter(l, "CreatedDate",
          [](FieldsRow &r) { r.fromDate = QDateTime(QDate(2024, 3, 3), QTime(8, 15)); });
    // Display columns first, then the ranges in the order of the view, which need not be the order
    // of the entries above.
    const QStringList expected = {QStringLiteral("show City"),
                                  QStringLiteral("DonorName TEXT >= [  x ] AND"),
                                  QStringLiteral("Zip TEXT <= [44] AND"),
                                  QStringLiteral("Suspended TEXT = [true] AND"),
                                  QStringLiteral("SendThankYous BOOL = [1] AND"),
                                  QStringLiteral("CreatedDate DATE >= [2024-03-03 08:15:00] AND")};
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(stored(), expected);

    // A failure after the deletions leaves the old columns and ranges.
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION quiv_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'disk full'; END $$;"
                       "CREATE TRIGGER fail BEFORE INSERT ON tblUserQueryDet FOR EACH ROW "
                       "EXECUTE FUNCTION quiv_refuse()"));
    // The trigger refuses new range rows but lets deletions through, so the save fails half-way.
    // Loading is not affected and brings back the six rows just written.
    QueryFieldsLogic failing = loaded();
    // Clearing Zip makes the new state differ from the old one. If the deletions stayed in force,
    // the comparison with the expected rows would show it.
    enter(failing, "Zip", [](FieldsRow &r) { r.to = QString(); });
    EXPECT_FALSE(failing.ok());
    // The flag stays false after a failure, so a caller does not run the query again on columns
    // that were not saved.
    EXPECT_FALSE(failing.PassOKPaintQuery());
    EXPECT_EQ(stored(), expected);
    // The user gets one message, and it carries the text of the database error.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("disk full")));
}

TEST_F(QueryFields, TheWindowCopiesFromToToAndKeepsItsSize)
{
    frmQueryFields w(queryServices());
    w.PassUserQuery = key;
    ASSERT_TRUE(w.Form_Load());
    // The rows of the window and those of the logic match by index. The search below relies on
    // this: it finds City in the logic and uses the position in the window.
    ASSERT_EQ(w.rows.size(), w.logic().rows().size());
    const int city = int(std::find_if(w.logic().rows().cbegin(), w.logic().rows().cend(),
                                      [](const FieldsRow &r) { return r.column == "City"; })
                         - w.logic().rows().cbegin());
    const frmQueryFields::Row &r = w.rows[city];
    // To is filled beforehand, to show that leaving From replaces an existing value and not just
    // an empty one.
    r.toText->setText(QStringLiteral("old"));
    r.fromText->setText(QStringLiteral("Col"));
    // The event is sent straight to the control, so the test does not depend on the window really
    // having the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(r.fromText, &out);
    EXPECT_EQ(r.toText->text(), QStringLiteral("Col"));
    // The wheel over a list the user is not in scrolls the rows and leaves the list alone.
    for (const frmQueryFields::Row &row : std::as_const(w.rows)) {
        // Only rows that choose from a list have this control; in the others the pointer is null.
        if (!row.fromList)
            continue;
        // One notch of the wheel downwards. A combo box that took the event would move on to its
        // next item, and the index would no longer be 0.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row.fromList, &wheel);
        EXPECT_EQ(row.fromList->currentIndex(), 0);
    }
    w.resize(700, 420);
    // The second button is "&Cancel". It writes no columns and no ranges, but the size of the
    // window is still kept.
    w.cmdAction[1]->click();
    EXPECT_FALSE(w.PassOKPaintQuery());
    EXPECT_TRUE(stored().isEmpty());
    // The width is stored as 15 units for each pixel: 700 * 15 = 10500.
    EXPECT_EQ(settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                   QStringLiteral("QueryWidth")),
              QStringLiteral("10500"));

    // A second window has to read the size back from the settings and turn it into pixels again.
    frmQueryFields again(queryServices());
    again.PassUserQuery = key;
    ASSERT_TRUE(again.Form_Load());
    EXPECT_EQ(again.size(), QSize(700, 420));
}

TEST_F(QueryFields, EditColumnsRunsTheQueryAgainInPlaceOfItsWindowOnlyAfterOk)
{
    addDonor(QStringLiteral("Alpha Foods"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    addDonor(QStringLiteral("Denver Depot"), QStringLiteral("Denver"), QStringLiteral("CO"));
    const UserQueryServices s = queryServices();
    // A guarded pointer, because the window is deleted later in the test and the pointer must then
    // read as null.
    QPointer<frmSearchIrop> first = RunUserQuery(s, key);
    ASSERT_TRUE(first);

    // "&Cancel": nothing written, nothing run.
    drive = [](QDialog &d) { static_cast<frmQueryFields &>(d).cmdAction[1]->click(); };
    editQueryColumns(s, key, first);
    EXPECT_TRUE(first);
    EXPECT_EQ(desk::lists::activeInteropList(listWindows), first.data());
    EXPECT_TRUE(stored().isEmpty());

    // Runs in place of the dialog's own loop. It ticks City, enters a lower end for State and
    // presses "&OK".
    drive = [](QDialog &d) {
        auto &w = static_cast<frmQueryFields &>(d);
        for (int i = 0; i < w.rows.size(); ++i) {
            const QString column = w.logic().rows()[i].column;
            if (column == QLatin1String("City"))
                w.rows[i].display->setChecked(true);
            // Setting the text does not leave the field, so To stays empty and the range is open
            // upwards. "OH" is not below "O" and passes; "CO" is below it and drops out.
            if (column == QLatin1String("State"))
                w.rows[i].fromText->setText(QStringLiteral("O"));
        }
        w.cmdAction[0]->click();
    };
    editQueryColumns(s, key, first);
    // The old window is deleted through a posted event. No event loop runs here, so the event has
    // to be delivered by hand before the pointer can become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    QPointer<frmSearchIrop> second = desk::lists::activeInteropList(listWindows);
    ASSERT_TRUE(second);
    second->gridInterop->waitForLoad();
    EXPECT_EQ(second->logic().list().PassName, key);
    // City and the one column that stands before the display columns.
    EXPECT_EQ(second->gridInterop->columnCount(), 2);
    EXPECT_EQ(second->gridInterop->rowCount(), 1);
    EXPECT_EQ(second->gridInterop->cellText(0, 1), QStringLiteral("Columbus"));

    // "&OK" with nothing ticked: every column again.
    drive = [](QDialog &d) {
        auto &w = static_cast<frmQueryFields &>(d);
        for (const frmQueryFields::Row &r : w.rows) {
            r.display->setChecked(false);
            // The State entry has to go as well, or the list would still hold only the Columbus
            // donor. Rows with another kind of control have no text box to clear.
            if (r.fromText)
                r.fromText->clear();
        }
        w.cmdAction[0]->click();
    };
    editQueryColumns(s, key, second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    frmSearchIrop *third = desk::lists::activeInteropList(listWindows);
    ASSERT_TRUE(third);
    third->gridInterop->waitForLoad();
    EXPECT_EQ(third->gridInterop->rowCount(), 2);
    // A lower bound is enough to tell all columns from the two of the run before, and it allows
    // for changes to the view.
    EXPECT_GT(third->gridInterop->columnCount(), 30);
    third->close();
}

} // namespace
