// The condition editor: numbers of new conditions (two users at once too), what Save writes
// from each tab, the tab a column proposes, changes that round-trip and changes it refuses.
#include "dataserver/PgConnection.h"
#include "desk/queries/frmQueryDet.h"
#include "tests/desk/queries/QueryFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>

#include <thread>

using namespace quiv;
using namespace quiv::desk::queries;

namespace {

// Gives each test a donors query of its own and helpers that open the editor, pick a column and
// read a stored condition back as one string, so that a test can compare a whole row at once.
class QueryCondition : public test::QueryDb
{
protected:
    // The base set-up has to run first, since addQuery writes to the database it prepares.
    void SetUp() override
    {
        QueryDb::SetUp();
        query = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Q"));
    }

    // The editor of a new condition (section 0) or of a stored one, loaded.
    std::unique_ptr<frmQueryDet> editor(long section = 0)
    {
        auto w = std::make_unique<frmQueryDet>(queryServices());
        std::optional<ConditionCells> selected;
        if (section != 0) {
            // The column order matters: the values are passed by position into ConditionCells, so
            // changing the SELECT means changing the list below as well.
            const Recordset r = db.data_db().query(
                QStringLiteral("SELECT OpenParen, CloseParen, QueryFieldName, AndOr, FieldType, "
                               "QueryOperator, DataSelectedText FROM tblUserQueryDet "
                               "WHERE UserQueryID = $1 AND SectionID = $2"),
                {qint64(query), qint64(section)});
            selected = ConditionCells{r.value(0, 0).toString(), r.value(0, 1).toString(),
                                      r.value(0, 2).toString(), r.value(0, 3).toString(),
                                      r.value(0, 4).toString(), r.value(0, 5).toString(),
                                      r.value(0, 6).toString()};
        }
        // The logic must know the query and section before Form_Load, which fills the widgets from
        // them.
        w->logic().open(query, section, selected);
        w->Form_Load();
        return w;
    }

    // Setting the index in code does not emit the combo box's activated signal, so the click
    // handler is called by hand. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    static void chooseColumn(frmQueryDet &w, const QString &column)
    {
        const int i = w.cmbFields1[2]->findText(column);
        ASSERT_GE(i, 0) << qPrintable(column);
        w.cmbFields1[2]->setCurrentIndex(i);
        w.cmbFields1_Click(i);
    }

    // The stored condition: kind, brackets, operator, value, join word and record type.
    QString stored(long section)
    {
        // An empty bracket shows as nothing between two bars, as in "TEXT|(||Like|%food%|OR|1",
        // where the closing one is empty. concat_ws skips NULLs, so a NULL column would shorten
        // the string and fail the comparison.
        return dataValue(QStringLiteral("SELECT concat_ws('|', FieldType, OpenParen, CloseParen, "
                                        "QueryOperator, DataSelectedText, AndOr, RecordType) "
                                        "FROM tblUserQueryDet WHERE UserQueryID = $1 "
                                        "AND SectionID = $2"),
                         {qint64(query), qint64(section)})
            .toString();
    }

    // A valid row whose content does not matter; the numbering tests look at the section number it
    // is given.
    QueryRow textRow() const
    {
        QueryRow r;
        r.field = QStringLiteral("City");
        r.fieldType = QStringLiteral("TEXT");
        r.queryOperator = QStringLiteral("=");
        r.value = QStringLiteral("x");
        r.andOr = QStringLiteral("AND");
        return r;
    }

    long query = 0;
};

// Calls the namespace function by its full name, because the fixture has an addCondition of its
// own, used here to place rows with chosen numbers.
TEST_F(QueryCondition, ANewConditionTakesTheNextNumberAlsoWhenTwoUsersAddAtOnce)
{
    // The gap at 3 and 4 is deliberate: the next number is 6, one past the highest, and gaps are
    // not filled. The range row added next does not change that.
    for (int section : {1, 2, 5})
        addCondition(query, section, QStringLiteral("City"), QStringLiteral("TEXT"),
                     QStringLiteral("="), QStringLiteral("x"));
    addRange(query, QStringLiteral("State"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("A"));
    EXPECT_EQ(desk::queries::addCondition(db.data_db(), query, textRow()), 6);
    const long empty = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("E"));
    EXPECT_EQ(desk::queries::addCondition(db.data_db(), empty, textRow()), 1);

    // The first clerk's insert is not committed yet when the second one's runs.
    const long shared = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("S"));
    // A connection of its own with an open transaction, so that its insert stays uncommitted while
    // the other thread works.
    PgConnection first;
    first.open(db.dataConnect());
    Transaction held(first);
    EXPECT_EQ(desk::queries::addCondition(first, shared, textRow()), 1);
    long second = 0;
    // The thread opens its own connection too, since two threads must not use one PostgreSQL
    // connection at the same time.
    std::thread other([&] {
        PgConnection conn;
        conn.open(db.dataConnect());
        second = desk::queries::addCondition(conn, shared, textRow());
    });
    // The second insert waits for the first clerk's number, then takes the next one.
    bool waited = false;
    // Polls for up to 200 × 20 ms, about 4 seconds, until the server reports a session waiting on
    // a lock. Without this the commit could come before the second insert had started, and nothing
    // would have overlapped.
    for (int i = 0; i < 200 && !waited; ++i) {
        waited = count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND wait_event_type = 'Lock'"))
                 > 0;
        if (!waited)
            QThread::msleep(20);
    }
    // The commit has to come before the join: the second insert waits for this transaction, so
    // joining first would block for good. The result is read after the join, when the thread has
    // finished writing it.
    held.commit();
    other.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT SectionID) FROM tblUserQueryDet "
                                   "WHERE UserQueryID = $1"),
                    {qint64(shared)}),
              2);
}

TEST_F(QueryCondition, TheTextTabWritesWhatWasChosenAndLikeShowsItsHint)
{
    auto w = editor();
    EXPECT_EQ(w->SSTab1->currentIndex(), QueryDetLogic::TextTab);
    EXPECT_TRUE(w->cmbFields1[2]->isEnabled());
    // The view's first column is never offered.
    EXPECT_EQ(w->cmbFields1[2]->findText(QStringLiteral("DonorID")), -1);
    chooseColumn(*w, QStringLiteral("City"));
    w->cmbFields1[0]->setCurrentText(QStringLiteral("("));
    w->cmbFields2[0]->setCurrentText(QStringLiteral("Like"));
    // The hint belongs to the Like operator, so it has to appear, vanish with "=" and come back
    // when the operator is switched again.
    EXPECT_FALSE(w->Label4->isHidden());
    EXPECT_TRUE(w->Label4->text().startsWith(QStringLiteral("Use wild card charater % ")));
    w->cmbFields2[0]->setCurrentText(QStringLiteral("="));
    EXPECT_TRUE(w->Label4->isHidden());
    w->cmbFields2[0]->setCurrentText(QStringLiteral("Like"));
    w->txtFields1[0]->setText(QStringLiteral("%food%"));
    w->optFields1[2]->setChecked(true);
    w->cmdAction[0]->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->logic().sectionID(), 1);
    // Reads as kind TEXT, an opening bracket, no closing one, Like, the pattern unchanged, and OR
    // from the option button.
    EXPECT_EQ(stored(1), QStringLiteral("TEXT|(||Like|%food%|OR|1"));

    auto apostrophe = editor();
    chooseColumn(*apostrophe, QStringLiteral("DonorName"));
    apostrophe->cmbFields2[0]->setCurrentText(QStringLiteral("="));
    // The apostrophe, the double space and the trailing space must all be stored as typed, with no
    // trimming or escaping left in the value. With no option chosen, the join word is AND.
    apostrophe->txtFields1[0]->setText(QStringLiteral("Joe's  Diner "));
    apostrophe->cmdAction[0]->click();
    EXPECT_EQ(stored(2), QStringLiteral("TEXT|||=|Joe's  Diner |AND|1"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Works mostly on the logic without a window, comparing the proposed tab, whether the list is
// fixed, and its items.
TEST_F(QueryCondition, AColumnProposesTheTabOfItsTypeOrItsPickList)
{
    // "LIST" entries hold their items in the text, split at the bar, so 'LIST Yes|No' gives two.
    // The third entry is a statement that reads a password column, which must not reach the list.
    // The county codes are inserted in reverse, so the expected order shows the list is sorted.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblQueryTemplateDet (QueryTemplateID, QueryFieldName, ComboValue) VALUES "
        "(1, 'Zip', 'LIST Pickup'), (1, 'Suspended', 'LIST Yes|No'), "
        "(1, 'Phone', 'SELECT WEBPassword AS ListField FROM tblAgency');"
        "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('AgCounty', 'FR', "
        "'Franklin'), ('AgCounty', 'CU', 'Cuyahoga')"));
    QueryDetLogic l(queryServices());
    l.open(query);
    // The columns have to be loaded before one can be chosen.
    ASSERT_TRUE(l.load());
    const struct
    {
        const char *column;
        QueryDetLogic::Tab tab;
        bool fixed;
        QStringList items;
    } cases[] = {
        {"CreatedDate", QueryDetLogic::DateTab, false, {}},
        {"SendThankYous", QueryDetLogic::BoolTab, false, {}},
        {"StopNumber", QueryDetLogic::TextTab, false, {}},
        {"DonorName", QueryDetLogic::TextTab, false, {}},
        {"Zip", QueryDetLogic::ListTab, true, {"Pickup"}},
        {"Suspended", QueryDetLogic::ListTab, true, {"Yes", "No"}},
        // A statement list reads under the query role: the codes, never a password.
        {"County Code", QueryDetLogic::ListTab, false, {"Cuyahoga", "Franklin"}},
        {"Phone", QueryDetLogic::ListTab, false, {}},
    };
    for (const auto &c : cases) {
        const auto choice = l.chooseColumn(QLatin1String(c.column));
        ASSERT_TRUE(choice) << c.column;
        EXPECT_EQ(choice->tab, c.tab) << c.column;
        EXPECT_EQ(choice->fixedList, c.fixed) << c.column;
        EXPECT_EQ(choice->items, c.items) << c.column;
    }
    // One message for the whole loop: the unreadable list still proposes its tab, with no items,
    // and the other columns stay silent.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts()[0].startsWith(QStringLiteral("The list of \"Phone\" cannot be read")));

    // The receipts template's fixed list in the window.
    const long receipts = addQuery(QStringLiteral("ann"), 4, QStringLiteral("R"));
    frmQueryDet w(queryServices());
    w.logic().open(receipts);
    w.Form_Load();
    chooseColumn(w, QStringLiteral("Delivery/ Pickup"));
    EXPECT_EQ(w.SSTab1->currentIndex(), QueryDetLogic::ListTab);
    EXPECT_TRUE(w.cmbFields3[0]->isHidden());
    QStringList offered;
    for (int i = 0; i < w.cmbFields4[0]->count(); ++i)
        offered << w.cmbFields4[0]->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Delivery"), QStringLiteral("Pickup")}));
}

// Saves conditions again, first untouched and then from another tab, and compares the full stored
// row after each save.
TEST_F(QueryCondition, AChangeOpensAsStoredAndKeepsItsKind)
{
    addCondition(query, 1, QStringLiteral("Suspended"), QStringLiteral("BOOL"), QStringLiteral("="),
                 QStringLiteral("1"), QStringLiteral("OR"), QStringLiteral("(("));
    auto truth = editor(1);
    EXPECT_EQ(truth->SSTab1->currentIndex(), QueryDetLogic::BoolTab);
    EXPECT_TRUE(truth->optFields[0]->isChecked());
    EXPECT_TRUE(truth->optFields1[2]->isChecked());
    // The column of a stored condition cannot be swapped for another one while it is being
    // changed.
    EXPECT_FALSE(truth->cmbFields1[2]->isEnabled());
    truth->cmdAction[0]->click();
    EXPECT_EQ(stored(1), QStringLiteral("BOOL|((||=|1|OR|1"));

    auto dated = editor();
    chooseColumn(*dated, QStringLiteral("LastDonation"));
    EXPECT_EQ(dated->SSTab1->currentIndex(), QueryDetLogic::DateTab);
    dated->cmbFields2[1]->setCurrentText(QStringLiteral(">="));
    dated->dtpFields[0]->setDate(QDate(2024, 3, 3));
    dated->cmdAction[0]->click();
    // Dates are stored as year-month-day text, which the reopened editor turns back into the same
    // date.
    EXPECT_EQ(stored(2), QStringLiteral("DATE|||>=|2024-03-03|AND|1"));
    auto again = editor(2);
    EXPECT_EQ(again->dtpFields[0]->date(), QDate(2024, 3, 3));
    EXPECT_EQ(again->cmbFields2[1]->currentText(), QStringLiteral(">="));

    // Saved from the Text tab, the date condition keeps its kind.
    again->SSTab1->setCurrentIndex(QueryDetLogic::TextTab);
    again->cmbFields2[0]->setCurrentText(QStringLiteral("="));
    again->txtFields1[0]->setText(QStringLiteral("2025-01-01"));
    again->cmdAction[0]->click();
    EXPECT_EQ(stored(2), QStringLiteral("DATE|||=|2025-01-01|AND|1"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Two ways of leaving the editor without writing: a save that is refused, and a new condition that
// is abandoned.
TEST_F(QueryCondition, AChangeOfAColumnTheViewLostIsRefusedAndClosingWritesNothing)
{
    addCondition(query, 1, QStringLiteral("Gone Column"), QStringLiteral("TEXT"),
                 QStringLiteral("="), QStringLiteral("kept"), QStringLiteral("AND"),
                 QStringLiteral("("));
    // Taken before the editor opens, so the comparison after the refused save covers the brackets
    // and join word as well as the value.
    const QString before = stored(1);
    auto w = editor(1);
    EXPECT_TRUE(w->cmbFields1[2]->isEnabled());
    // The lost column cannot be selected, so the box stays without a choice instead of settling on
    // some other column that a save would then write.
    EXPECT_EQ(w->cmbFields1[2]->currentIndex(), -1);
    w->cmdAction[0]->click();
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The column \"Gone Column\" of this condition is no "
                                         "longer in the query's view, so the condition cannot "
                                         "be changed. Delete it and add a new one.")});
    EXPECT_EQ(stored(1), before);

    auto unsaved = editor();
    chooseColumn(*unsaved, QStringLiteral("City"));
    unsaved->txtFields1[0]->setText(QStringLiteral("Akron"));
    unsaved->reject();
    // The count covers the whole table: the one row is the condition added at the start, so the
    // rejected editor left nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserQueryDet")), 1);
}

} // namespace
