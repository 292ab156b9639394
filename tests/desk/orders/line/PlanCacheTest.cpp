#include "dataserver/PgConnection.h"
#include "tests/desk/orders/line/OrderLineFixture.h"

#include <QHash>

#include <memory>
#include <vector>

using namespace quiv;
using quiv::desk::orders::line::OrderDetLogic;

namespace {

class OrderLinePlans : public quiv::test::OrderLineDb
{
protected:
    // Times planned so far, per statement run inside a routine of this database.
    QHash<QString, qint64> nestedPlans()
    {
        QHash<QString, qint64> plans;
        Recordset r = db.data_db().query(QStringLiteral(
            "SELECT queryid::text, plans, query FROM public.pg_stat_statements WHERE dbid = "
            "(SELECT oid FROM pg_database WHERE datname = current_database()) AND NOT toplevel "
            // A bare constant ("RETURN 0") reads the same in every routine: not one statement.
            "AND query !~ '^\\$[0-9]+$'"));
        for (; !r.eof(); r.MoveNext()) {
            plans[r.Fields(0).toString()] += r.Fields(1).toLong();
            texts[r.Fields(0).toString()] = r.Fields(2).toString().simplified().left(200);
        }
        return plans;
    }
    // Times planned so far, per statement sent by the clients of this database.
    QHash<QString, qint64> topLevelPlans()
    {
        QHash<QString, qint64> plans;
        Recordset r = db.data_db().query(QStringLiteral(
            "SELECT queryid::text, plans, query FROM public.pg_stat_statements WHERE dbid = "
            "(SELECT oid FROM pg_database WHERE datname = current_database()) AND toplevel "
            "AND query NOT LIKE '%pg_stat_statements%'"));
        for (; !r.eof(); r.MoveNext()) {
            plans[r.Fields(0).toString()] += r.Fields(1).toLong();
            texts[r.Fields(0).toString()] = r.Fields(2).toString().simplified().left(200);
        }
        return plans;
    }
    bool counting()
    {
        if (dataValue(QStringLiteral("SELECT count(*) FROM pg_settings WHERE name = "
                                     "'shared_preload_libraries' AND setting LIKE "
                                     "'%pg_stat_statements%'"))
                .toLong()
            == 0)
            return false;
        db.data_db().execute(
            QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_stat_statements SCHEMA public"));
        // An automatic ANALYZE of a table the saves fill would rightly have every plan on it
        // made again, whenever the server's vacuum worker comes by.
        db.data_db().execute(QStringLiteral(
            "DO $$DECLARE t regclass; BEGIN FOR t IN SELECT c.oid FROM pg_class c WHERE "
            "c.relkind = 'r' AND c.relnamespace = current_schema()::regnamespace LOOP EXECUTE "
            "format('ALTER TABLE %s SET (autovacuum_enabled = false)', t); END LOOP; END$$"));
        return true;
    }
    QHash<QString, QString> texts;
};

// A hundred line saves on one connection plan each statement inside the routines they call at
// most once: a routine keeps its plan instead of planning again at every call.
TEST_F(OrderLinePlans, ARoutineIsPlannedAtMostOncePerConnection)
{
    if (!counting())
        GTEST_SKIP() << "the cluster does not load pg_stat_statements";
    PgConnection &c = data->connection();
    c.execute(QStringLiteral("SET pg_stat_statements.track = 'all'"));
    c.execute(QStringLiteral("SET pg_stat_statements.track_planning = on"));

    std::vector<std::unique_ptr<OrderDetLogic>> lines;
    for (int p = 1; p <= 5; ++p) {
        stock(product(QStringLiteral("P%1").arg(p)), {100, 100});
        lines.push_back(opened(Variant(QStringLiteral("NewOrderDet"))));
    }
    const QHash<QString, qint64> before = nestedPlans();
    int saves = 0;
    for (int p = 0; p < 5; ++p, ++saves)
        ASSERT_TRUE(
            addLine(*lines[size_t(p)], QStringLiteral("P%1").arg(p + 1), QStringLiteral("3")))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (int i = 0; saves < 100; ++i, ++saves) {
        OrderDetLogic &form = *lines[size_t(i % 5)];
        form.setText(desk::orders::line::kQuantity, QString::number(2 + i % 7));
        form.changed();
        ASSERT_TRUE(form.SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }

    const QHash<QString, qint64> after = nestedPlans();
    QStringList replanned;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() - before.value(it.key()) > 1)
            replanned << QStringLiteral("%1x %2")
                             .arg(it.value() - before.value(it.key()))
                             .arg(texts.value(it.key()));
    EXPECT_FALSE(after.isEmpty()) << "no statement inside a routine was counted";
    EXPECT_TRUE(replanned.isEmpty()) << replanned.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// New lines saved on a site whose stock is all free, as a new site's is: each statement of the
// save keeps a plan once the server has tried it a few times, instead of planning it again at
// every save because the statistics make a plan for its values look far cheaper.
TEST_F(OrderLinePlans, ALineSaveKeepsItsPlansOnAllFreeStock)
{
    if (!counting())
        GTEST_SKIP() << "the cluster does not load pg_stat_statements";
    constexpr int kSaves = 30;
    for (int p = 1; p <= kSaves; ++p)
        stock(product(QStringLiteral("P%1").arg(p)), {5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    db.data_db().execute(QStringLiteral("ANALYZE"));
    PgConnection &c = data->connection();
    c.execute(QStringLiteral("SET pg_stat_statements.track_planning = on"));
    auto form = opened(Variant(QStringLiteral("NewOrderDet")));
    // Planned by the saves alone, not by the product's entry before each.
    QHash<QString, qint64> planned;
    for (int p = 1; p <= kSaves; ++p) {
        form->AddNewOrderDet();
        ASSERT_TRUE(form->enterProduct(QStringLiteral("P%1").arg(p)));
        form->setText(desk::orders::line::kQuantity, QStringLiteral("3"));
        form->changed();
        const QHash<QString, qint64> before = topLevelPlans();
        ASSERT_TRUE(form->SaveOrderDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const QHash<QString, qint64> after = topLevelPlans();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            planned[it.key()] += it.value() - before.value(it.key());
    }
    // The server tries its first five runs with plans for their values, then one plan to keep.
    // It makes a kept plan again when its caches are reset, which other sessions' catalog
    // changes bring about now and then on a busy cluster: a few more plans are that, a plan at
    // every save is the fault.
    QStringList replanned;
    for (auto it = planned.cbegin(); it != planned.cend(); ++it)
        if (it.value() > 10)
            replanned << QStringLiteral("%1x %2").arg(it.value()).arg(texts.value(it.key()));
    EXPECT_FALSE(planned.isEmpty()) << "no statement of the saves was counted";
    EXPECT_TRUE(replanned.isEmpty()) << replanned.join(QLatin1Char('\n')).toStdString();
}

} // namespace
