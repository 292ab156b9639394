// The interop list window over the test's business schema: loading, query buttons, the record
// count, row open, the menu strip's values and the agency membership-fee run.
#include "dataserver/DataServerError.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"

#include <QPushButton>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

class InteropList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        for (const char *name : {"Hope Pantry", "Oak Shelter", "River Kitchen"})
            agencies.append(long(insert(
                QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Inactive) VALUES "
                               "($1, $1, $2) RETURNING AgencyID"),
                {QString::fromLatin1(name), QByteArray(name) == "Oak Shelter" ? 1 : 0})));
        registry.add(QStringLiteral("frmAgency"), [this](const OpenRequest &r) -> QWidget * {
            opened.append(r);
            return &form;
        });
    }

    InteropServices listServices(const QString &connect = {})
    {
        InteropServices s;
        static_cast<desk::common::Services &>(s) = services(QStringLiteral("o'hara"));
        s.connectData = connect.isEmpty() ? db.dataConnect() : connect;
        s.layoutFolder = layouts.path();
        s.forms = &registry;
        s.warehouseID = 1;
        s.status = [this](const QString &text) { status.append(text); };
        s.selectedID = [this](long key) { selected = key; };
        s.interopFilter = [this](const QString &condition) { filter = condition; };
        s.followUpParty = [this](long party, const QString &list) {
            followUp = QString::number(party) + QLatin1Char('/') + list;
        };
        s.interopMenuStrip = [this](const QString &key) { stripKey = key; };
        return s;
    }

    // An agency list as its opener sets it up.
    void setAgencyList(frmSearchIrop &w)
    {
        InteropListLogic &l = w.logic();
        l.PassName = QStringLiteral("Agency");
        l.PassColID = QStringLiteral("AgencyID");
        l.PassConnect = db.dataConnect();
        l.PassForm = QStringLiteral("frmAgency");
        const QString q = QStringLiteral("SELECT AgencyID, AgencyName FROM tblAgency WHERE "
                                         "Inactive = %1 ORDER BY AgencyName");
        l.PassCAP = {QStringLiteral("Agencys"), QStringLiteral("Agencys - Inactive"), {}, {}};
        l.PassSQL = {q.arg(0), q.arg(1), {}, {}};
    }

    QStringList names(frmSearchIrop &w)
    {
        w.gridInterop->waitForLoad();
        QStringList out;
        const int c = w.gridInterop->columnIndex(QStringLiteral("AgencyName"));
        for (int r = 0; r < w.gridInterop->rowCount(); ++r)
            out << w.gridInterop->cellText(r, c);
        return out;
    }

    QList<long> agencies;
    QTemporaryDir layouts;
    FormRegistry registry;
    QWidget form;
    QList<OpenRequest> opened;
    QStringList status;
    long selected = -1;
    QString filter;
    QString followUp;
    QString stripKey;
};

TEST_F(InteropList, ShowsQueriesOnlyWhenLoadedCountsAndOpensRows)
{
    frmSearchIrop w(listServices());
    setAgencyList(w);
    w.setAction(0, true, QStringLiteral("&Active"));
    w.setAction(1, true, QStringLiteral("&Inactive"));
    w.Setup_Grid();
    w.show();
    // Nothing runs before the opener hands the query over.
    EXPECT_EQ(w.gridInterop->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Agencys"));

    w.LoadQuery(w.logic().PassSQL[0]);
    EXPECT_EQ(names(w),
              (QStringList{QStringLiteral("Hope Pantry"), QStringLiteral("River Kitchen")}));
    EXPECT_EQ(status.last(), QStringLiteral("2 Records"));
    EXPECT_TRUE(
        w.gridInterop->isColumnHidden(w.gridInterop->columnIndex(QStringLiteral("AgencyID"))));

    w.cmdAction[1]->click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Agencys - Inactive"));
    EXPECT_EQ(names(w), QStringList{QStringLiteral("Oak Shelter")});
    EXPECT_EQ(status.last(), QStringLiteral("1 Records"));
    // Separator 0 tells the count.
    w.cmdSeparator[0]->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Records = 1")});

    // A double click opens the row's agency with its key.
    w.rowDoubleClick(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].selected.toLong(), agencies[1]);
    EXPECT_EQ(selected, agencies[1]);
    EXPECT_EQ(w.logic().PassInteropID, 0);

    w.close();
    EXPECT_EQ(status.last(), QStringLiteral("0 Records"));
}

TEST_F(InteropList, LayoutNamesAndTestDataStrip)
{
    const struct
    {
        const char *caption;
        const char *name;
    } cases[] = {
        {"Grants for Agency : Hope Pantry", "GrantsforAgency"},
        {"Agencys - Inactive", "Agencys-Inactive"},
        {": odd", ":odd"},
        {"My Current", "MyCurrent"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InteropListLogic::layoutName(QString::fromLatin1(c.caption)),
                  QString::fromLatin1(c.name))
            << c.caption;

    frmSearchIrop plain(listServices());
    setAgencyList(plain);
    plain.show();
    frmSearchIrop test(
        listServices(db.dataConnect() + QStringLiteral(" application_name=TESTDATA")));
    setAgencyList(test);
    test.show();
    EXPECT_EQ(test.Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
    EXPECT_NE(plain.Picture1->palette().color(QPalette::Window), grid::GridView::kMarkColour);
}

TEST_F(InteropList, MenuStripSetsTheRowAndFilterForEveryList)
{
    frmSearchIrop w(listServices());
    setAgencyList(w);
    w.logic().PassName = QStringLiteral("ProductList");
    w.show();
    w.LoadQuery(w.logic().PassSQL[0]);
    names(w);
    w.logic().menuStripClick(QStringLiteral("Copy"), 42, QStringLiteral("AgencyID IN (1)"));
    EXPECT_EQ(selected, 42);
    EXPECT_EQ(w.logic().PassInteropID, 42);
    EXPECT_EQ(filter, QStringLiteral("AgencyID IN (1)"));
    EXPECT_EQ(followUp, QStringLiteral("42/ProductList"));
    EXPECT_EQ(stripKey, QStringLiteral("Copy"));

    // Opened over a row: the shown rows are the filter.
    w.menuStrip(1);
    EXPECT_EQ(selected, agencies[2]);
    EXPECT_EQ(filter, QStringLiteral("AgencyID IN (%1,%2)").arg(agencies[0]).arg(agencies[2]));
}

TEST_F(InteropList, MembershipFeeChargesEachAgencyInOneRun)
{
    InteropListLogic l(listServices());
    // Without the charge nothing is written.
    EXPECT_THROW(l.applyMembershipFee(25, agencies), DataServerError);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblOrder")).toLong(), 0);

    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName) VALUES ('MEMFEE', 'Fee')"));
    EXPECT_EQ(l.applyMembershipFee(25, {}), 0);
    EXPECT_EQ(l.applyMembershipFee(25.456, agencies), 3);
    const Recordset orders = db.data_db().query(QStringLiteral(
        "SELECT o.OrderRef::text, o.Balance::float8, o.SumMiscCost::float8, o.PickedUp, "
        "o.EntryComplete, o.ReviewedBy::text, m.LineID, m.OrderMiscRef::text, m.MiscCost::float8, "
        "o.AgencyID, o.BillToAgencyID FROM tblOrder o JOIN tblOrderMisc m ON m.OrderID = "
        "o.OrderID ORDER BY o.OrderID"));
    QStringList refs;
    Recordset r = orders;
    for (int i = 0; !r.eof(); r.MoveNext(), ++i) {
        const QString ref = r.Fields(0).toString();
        EXPECT_TRUE(ref.startsWith(QStringLiteral("MF"))) << ref.toStdString();
        EXPECT_EQ(r.Fields(7).toString(), ref);
        refs << ref;
        EXPECT_DOUBLE_EQ(r.Fields(1).toDouble(), 25.46);
        EXPECT_DOUBLE_EQ(r.Fields(2).toDouble(), 25.46);
        EXPECT_DOUBLE_EQ(r.Fields(8).toDouble(), 25.46);
        EXPECT_EQ(r.Fields(3).toLong(), 1);
        EXPECT_EQ(r.Fields(4).toLong(), 1);
        EXPECT_EQ(r.Fields(5).toString(), QStringLiteral("o'hara"));
        EXPECT_EQ(r.Fields(6).toLong(), 1);
        EXPECT_EQ(r.Fields(9).toLong(), agencies[i]);
        EXPECT_EQ(r.Fields(10).toLong(), agencies[i]);
    }
    EXPECT_EQ(refs.size(), 3);
    refs.removeDuplicates();
    EXPECT_EQ(refs.size(), 3);

    // Suffix setting: the order's reference ends in MF, its line's begins with MF; a negative
    // fee is charged as it stands.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CRDMAsSuffix = 1"));
    EXPECT_EQ(l.applyMembershipFee(-5, {agencies[0]}), 1);
    const Recordset last = db.data_db().query(QStringLiteral(
        "SELECT o.OrderRef::text, m.OrderMiscRef::text, o.Balance::float8 FROM tblOrder o JOIN "
        "tblOrderMisc m ON m.OrderID = o.OrderID ORDER BY o.OrderID DESC LIMIT 1"));
    const QString number = last.Fields(0).toString().chopped(2);
    EXPECT_EQ(last.Fields(0).toString(), number + QStringLiteral("MF"));
    EXPECT_EQ(last.Fields(1).toString(), QStringLiteral("MF") + number);
    EXPECT_DOUBLE_EQ(last.Fields(2).toDouble(), -5);
}

} // namespace
