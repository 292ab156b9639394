// A figure that is no number, handed to a member that writes stock or money by whoever calls it
// (a batch run, the engine, a window), is refused with the member and the figure named, and
// nothing is written.
#include "tests/dataserver/stock/StockTest.h"

#include <limits>

using namespace quiv;

namespace {

using quiv::test::StockTest;

TEST_F(StockTest, AFigureThatIsNoNumberIsRefusedByTheMemberThatWouldWriteIt)
{
    const long p = rows.product(QStringLiteral("BEANS"), cat, 2);
    const long mixed = rows.product(QStringLiteral("MIX"), cat, 1, true);
    line(r1, p, 10);
    place(r1, p, 10, 2, bulk, 100001);
    line(r1, mixed, 4);
    place(r1, mixed, 4, 1, bulk, 100002);
    sumAll();
    const long order = rows.order(agency, wh);
    const long orderLine = rows.orderLine(order, p, cat, 2);
    const long mixedLine = rows.orderLine(order, mixed, cat, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString user = QStringLiteral("ann");
    const QDateTime when = naiveDateTime(QDate(2024, 3, 5));
    const auto written = [&] {
        return text(QStringLiteral(
            "SELECT concat_ws('|', (SELECT count(*) FROM tblLog), (SELECT count(*) FROM "
            "tblLogDet), (SELECT string_agg(concat_ws(':', Quantity, Weight, OrderDetID), ',' "
            "ORDER BY LogDetDetID) FROM tblLogDetDet), (SELECT count(*) FROM tblLogAdjust), "
            "(SELECT count(*) FROM tblWIPInventory), (SELECT count(*) FROM tblMPCase))"));
    };
    const QString before = written();

    const struct
    {
        const char *member;
        const char *figure;
        double value;
        std::function<void(double)> call;
    } cases[] = {
        {"Allocate", "unit cost", nan, [&](double v) { ds.Allocate(orderLine, v, 0); }},
        {"Allocate", "service fee", inf, [&](double v) { ds.Allocate(orderLine, 0, v); }},
        {"Master_Inv_Adj", "weight", nan,
         [&](double v) {
             long log = r1, location = bulk, qty = -1;
             QString error;
             ds.Master_Inv_Adj(wh, mixed, cat, log, location, 100002, user,
                               QStringLiteral("00"), {}, qty, v, error, when);
         }},
        {"Data_tblLog", "total freight", -inf,
         [&](double v) {
             ds.Data_tblLog(QStringLiteral("AddNew"), 0, wh, QStringLiteral("R9"), donor,
                            QStringLiteral("Receipt"), when, {}, {}, {}, 0, 0, {}, {}, 0, v, {},
                            {}, {}, user, 0, {}, Variant(0));
         }},
        {"Data_tblLogDet", "donor value", nan,
         [&](double v) {
             ds.Data_tblLogDet(QStringLiteral("AddNew"), QStringLiteral("Receipt"), wh, r1, p,
                               cat, 1, 1, 2, {}, v, {}, 0, 0, when, 0, 0, 0, 0, 1, 0, {}, 0, {},
                               0);
         }},
        {"Data_tblLogDet", "quantity received", inf,
         [&](double v) {
             ds.Data_tblLogDet(QStringLiteral("AddNew"), QStringLiteral("Receipt"), wh, r1, p,
                               cat, 1, v, 2, {}, 0, {}, 0, 0, when, 0, 0, 0, 0, 1, 0, {}, 0, {},
                               0);
         }},
        {"Transform_Product", "VAP", nan,
         [&](double v) {
             long toPallet = 0;
             short labels = 3, fees = 3;
             ds.Transform_Product(r1, p, cat, 1, QStringLiteral("BEANS"), bulk, mixed, cat, 1, 1,
                                  QStringLiteral("MIX"), bulk, when, 100001, 0, 0, {}, {},
                                  toPallet, 2, labels, fees, 0, v, user);
         }},
        {"Post_Transfer", "weight", nan,
         [&](double v) {
             const long north = rows.warehouse(QStringLiteral("North"));
             ds.Post_Transfer(wh, QStringLiteral("Main"), {}, r1, north, QStringLiteral("North"),
                              p, cat, 1, 1, bulk, 0, 100001, user, QStringLiteral("Add"), 0, v);
         }},
        {"Combine_Pallets", "weight", inf,
         [&](double v) { ds.Combine_Pallets(wh, user, 100001, 100003, 1, v); }},
        {"Master_WIP_Adjust", "weight", nan, [&](double v) { ds.Master_WIP_Adjust(9, p, cat, 1, v); }},
        {"Save_tblLogAdjust", "weight", nan,
         [&](double v) {
             const long row = number(QStringLiteral("SELECT min(LogDetDetID) FROM tblLogDetDet"));
             ds.Save_tblLogAdjust(row, 0, {}, {}, {}, 10, 1, QStringLiteral("00"), user, 0, v);
         }},
        {"Insert_tblLogDetDet", "weight", nan,
         [&](double v) {
             ds.Insert_tblLogDetDet(
                 c().query(QStringLiteral("SELECT * FROM tblLogDet WHERE ProductID = %1").arg(p)),
                 1, wh, bulk, v);
         }},
        {"Setup_MPTagPrint", "case weight", nan,
         [&](double v) {
             long log = r1, product = mixed, category = cat, warehouse = wh, pallet = 100002,
                  qty = 1;
             ds.Setup_MPTagPrint(user, log, product, category, warehouse, pallet, v, qty);
         }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.member);
        const QString why = QStringLiteral("The %1 given to %2 is %3, not a number: nothing was "
                                           "written.")
                                .arg(QLatin1String(k.figure), QLatin1String(k.member),
                                     std::isnan(k.value) ? QStringLiteral("NaN")
                                                         : QStringLiteral("infinite"));
        try {
            k.call(k.value);
            ADD_FAILURE() << "taken";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.description(), why);
            EXPECT_EQ(e.number(), err::InvalidProcedureCall);
        }
        EXPECT_EQ(written(), before);
    }

    // A member that tells its refusal in a notice, as a window calls it.
    long qty = 1;
    double weight = nan;
    shown.clear();
    EXPECT_FALSE(ds.MixedProductCommit(mixedLine, QStringLiteral("00"), {}, user, qty, weight));
    ASSERT_EQ(shown.texts().size(), 1);
    EXPECT_TRUE(shown.texts()[0].endsWith(QStringLiteral("The weight given to MixedProductCommit "
                                                         "is NaN, not a number: nothing was "
                                                         "written.")))
        << shown.texts()[0].toStdString();
    EXPECT_EQ(written(), before);
}

} // namespace
