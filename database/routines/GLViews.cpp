/*
 * Builds the general-ledger views from shared texts and replaces them in the order in which they
 * depend on each other. A table of line views is expanded into pairs, a view of amounts still to
 * post and a twin of posted ones. Three combined views stacked from those pairs follow, then one
 * totals view rendered with the values of the run. The first combined view decides about all
 * three: when it fails, they are dropped and notices say so, while failures of the other views are
 * recorded as failures.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/gl/Ledger.h"

#include <QStringList>

#include <array>
#include <utility>

namespace quiv::routines {

namespace {

const QString kFolder = QStringLiteral("gl");

// A line view, its posted twin (qry2GL...) and the row test of each; views that differ only in
// the columns they read share one text, told those columns.
struct LineView
{
    // Must begin with "qryGL", since twinName() cuts exactly five characters off it.
    const char *name;
    // Condition for the rows of the view itself, written with the table aliases of its text. For
    // the service fee, a sum of 12 with 10 posted passes both this test and `posted`, 12 with 12
    // passes only `posted`, and two NULLs pass neither.
    const char *toPost;
    // Condition for the rows of the twin. The purchase cost has plain `true` here, so its twin
    // also keeps rows with nothing posted.
    const char *posted;
    const char *text = nullptr; // nullptr: the view's own name
    // Values told to the text, at most four. Slots left unfilled are pairs of null pointers, which
    // CreateGLViews skips by testing the key.
    std::array<std::pair<const char *, const char *>, 4> values{};
    bool orderLines = false; // reads the order lines of orderLines, told AMOUNT and POSTED
};

// Amounts that still differ from what was posted; the twins list what has been posted.
// A missing amount counts as 0.
const LineView kLineViews[] = {
    {"qryGLOrderSvcFee",
     "COALESCE(od.SumSFee, 0) <> COALESCE(od.PostedServiceFee, 0)",
     "COALESCE(od.PostedServiceFee, 0) <> 0",
     "orderLineCharge",
     {{{"REC_TYPE", "'SvcFee'"},
       {"AMOUNT", "SumSFee"},
       {"POSTED", "PostedServiceFee"},
       {"ACCOUNT", "GLSharedMaint"}}},
     true},
    {"qryGLOrderPurchCost",
     "COALESCE(od.SumPCost, 0) <> COALESCE(od.PostedCost, 0)",
     "true",
     "orderLineCharge",
     {{{"REC_TYPE", "'PurchCost'"},
       {"AMOUNT", "SumPCost"},
       {"POSTED", "PostedCost"},
       {"ACCOUNT", "GLPurchCost"}}},
     true},
    {"qryGLOrderMisc", "COALESCE(m.MiscCost, 0) <> COALESCE(m.PostedMiscCost, 0)",
     "COALESCE(m.PostedMiscCost, 0) <> 0"},
    {"qryGLOrderDetGrant",
     "COALESCE(og.Applied, 0) <> COALESCE(og.PostedApplied, 0)",
     "COALESCE(og.PostedApplied, 0) <> 0",
     "orderGrant",
     {{{"REC_TYPE", "'GrantOrder'"}, {"PRINT_ORDER", "4"}, {"APPLIED_TABLE", "tblOrderDetGrant"}}}},
    {"qryGLOrderMiscGrant",
     "COALESCE(og.Applied, 0) <> COALESCE(og.PostedApplied, 0)",
     "COALESCE(og.PostedApplied, 0) <> 0",
     "orderGrant",
     {{{"REC_TYPE", "'GrantMiscCharge'"},
       {"PRINT_ORDER", "5"},
       {"APPLIED_TABLE", "tblOrderMiscGrant"}}}},
    {"qryGLOrderPayment",
     "COALESCE(pay.Amount, 0) <> COALESCE(pay.PostedAmount, 0)",
     "COALESCE(pay.PostedAmount, 0) <> 0",
     "orderPayment",
     {{{"REC_TYPE", "'Payment'"},
       {"AMOUNT", "Amount"},
       {"POSTED", "PostedAmount"},
       {"PRINT_ORDER", "6"}}}},
    {"qryGLOrderPayDiscount",
     "COALESCE(pay.Discount, 0) <> COALESCE(pay.PostedDiscount, 0)",
     "COALESCE(pay.PostedDiscount, 0) <> 0",
     "orderPayment",
     {{{"REC_TYPE", "'Discount'"},
       {"AMOUNT", "Discount"},
       {"POSTED", "PostedDiscount"},
       {"PRINT_ORDER", "7"}}}},
    {"qryGLInvReceived", "COALESCE(ld.SumPCost, 0) <> COALESCE(ld.GLPostedInventory, 0)",
     "COALESCE(ld.GLPostedInventory, 0) <> 0"},
    {"qryGLInvOrdered",
     "COALESCE(od.SumInventory, 0) <> COALESCE(od.GLPostedInventory, 0)",
     "COALESCE(od.GLPostedInventory, 0) <> 0",
     nullptr,
     {{{"AMOUNT", "SumInventory"}, {"POSTED", "GLPostedInventory"}}},
     true},
    {"qryGLInvAdjust",
     "COALESCE(LogAdjust.SumPurchaseCost, 0) <> COALESCE(LogAdjust.PostedPurchaseCost, 0)",
     "COALESCE(LogAdjust.PostedPurchaseCost, 0) <> 0"},
};

// "qryGLOrderMisc" loses its first five characters and becomes "qry2GLOrderMisc".
QString twinName(const QString &name) { return QStringLiteral("qry2GL") + name.mid(5); }

// UNION ALL keeps equal rows, so two identical postings both count. SELECT * pairs columns by
// position: the views of one stack need the same number of columns, in the same order and with
// compatible types.
QString stack(const QStringList &views)
{
    QStringList parts;
    for (const QString &v : views)
        parts << QStringLiteral("SELECT * FROM ") + v;
    return parts.join(QStringLiteral("\n        UNION ALL "));
}

// The combined views differ only in these values. `parts` is ready SQL from stack(), and `acct` is
// an expression over the alias A, which the text has to provide.
Routine combined(const QString &name, const QString &what, const QString &parts,
                 const QString &acct)
{
    return routineFrom(Routine::Kind::View, name, kFolder, QStringLiteral("combined"),
                       TemplateValues()
                           .set(QStringLiteral("VIEW"), name)
                           .set(QStringLiteral("WHAT"), what)
                           .set(QStringLiteral("PARTS"), parts)
                           .set(QStringLiteral("ACCT"), acct));
}

// The settings row's ZARNGLInUse; NULL, no row or a failed read count as off.
bool glInUse(PgConnection &conn, CreatorResult &result)
{
    // A failed read is recorded instead of raised, as for every creator, and the views are still
    // made, with A.GLAcct as the account.
    try {
        Recordset rs = conn.query(QStringLiteral(
            "SELECT COALESCE(ZARNGLInUse, 0) <> 0 FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
        // The eof() test comes first, so no field is read when the table has no row.
        return !rs.eof() && rs.Fields(0).toBool();
    } catch (const DataServerError &e) {
        result.failures << QStringLiteral("tblFoodBank: ") + e.description();
        return false;
    }
}

} // namespace

// The general-ledger database lies beside the business database under the name that the side
// connection gets: the business schema's name with "quivdata" replaced by "rivari".
QString glSchemaName(const QString &businessSchema) { return gl::ledgerSchemaName(businessSchema); }

CreatorResult CreateGLViews(PgConnection &conn, const RoutineContext &ctx)
{
    CreatorResult result;
    QList<Routine> lines;
    QStringList toPost;
    QStringList posted;
    for (const LineView &v : kLineViews) {
        const QString name = QString::fromLatin1(v.name);
        // Two routines for each table entry, from the same text: first the view to post, then its
        // twin, with their own VIEW and ROW_CONDITION.
        for (const QString &view : {name, twinName(name)}) {
            const bool twin = view != name;
            TemplateValues values;
            for (const auto &[key, value] : v.values)
                if (key)
                    values.set(QLatin1String(key), QLatin1String(value));
            // The payment text makes qry2GLByAgency's payment rows too (below).
            values.set(QStringLiteral("VIEW"), view)
                .set(QStringLiteral("ROW_CONDITION"),
                     QString::fromLatin1(twin ? v.posted : v.toPost))
                .flag(QStringLiteral("byAgency"), false);
            QString problem;
            // The inner text is rendered from the values set so far, and its result becomes a
            // value of the outer text. This has to stay after AMOUNT, POSTED, VIEW and
            // ROW_CONDITION are set.
            if (v.orderLines)
                values.set(
                    QStringLiteral("ORDER_LINES"),
                    routineText(kFolder, QStringLiteral("orderLines"), values, &problem).trimmed());
            lines << routineFrom(Routine::Kind::View, view, kFolder,
                                 v.text ? QLatin1String(v.text) : name, values);
            // A failed inner text leaves ORDER_LINES empty, but set, so the outer text could still
            // render around the gap. Passing the reason on makes the routine count as failed, and
            // no create is tried.
            if (!problem.isEmpty())
                lines.last().problem = problem;
        }
        toPost << name;
        posted << twinName(name);
    }

    const bool inUse = glInUse(conn, result);
    QString acct = QStringLiteral("A.GLAcct");
    if (inUse) {
        const QString gl = sql::identifier(glSchemaName(conn.schema()));
        // Looks up the cross-referenced account of A.ARInvAcct. MIN keeps the subquery to one
        // value when several accounts match and gives NULL when none does. arg() puts the quoted
        // schema in both places of %1.
        acct = QStringLiteral("(SELECT MIN(x.Account) FROM %1.tblGLAcctXRef x "
                              "JOIN %1.tblGLAcct ga ON ga.AcctID = x.AcctID "
                              "WHERE ga.AcctNo = A.ARInvAcct)")
                   .arg(gl);
    }

    // Every payment of every order, keyed by the order: the payment views' text, not summed.
    auto paymentRows = [&](const char *amount, const char *postedAmount) {
        return routineText(kFolder, QStringLiteral("orderPayment"),
                           TemplateValues()
                               .set(QStringLiteral("AMOUNT"), QString::fromLatin1(amount))
                               .set(QStringLiteral("POSTED"), QString::fromLatin1(postedAmount))
                               .set(QStringLiteral("REC_TYPE"), QStringLiteral("'Payment'"))
                               .set(QStringLiteral("PRINT_ORDER"), QStringLiteral("6"))
                               .flag(QStringLiteral("byAgency"), true))
            .trimmed();
    };
    // Takes the twins of the first five entries of kLineViews (service fee to miscellaneous
    // grant), so reordering that table changes this view. The payment and discount twins are left
    // out because paymentRows() supplies those rows one by one; the inventory twins have no part
    // here.
    const QString byAgencyParts = stack(posted.mid(0, 5)) + QStringLiteral("\n        UNION ALL ")
                                  + paymentRows("Amount", "PostedAmount")
                                  + QStringLiteral("\n        UNION ALL ")
                                  + paymentRows("Discount", "PostedDiscount");

    const QList<Routine> combinedViews{
        combined(QStringLiteral("qryGLInOrvindale"), QStringLiteral("still to post"), stack(toPost),
                 acct),
        combined(QStringLiteral("qry2GLInOrvindale"), QStringLiteral("posted"), stack(posted),
                 acct),
        combined(QStringLiteral("qry2GLByAgency"),
                 QStringLiteral("posted on orders and grants, and every payment and discount"),
                 byAgencyParts, acct),
    };
    const Routine totals = viewFrom(kFolder, QStringLiteral("qryProductTotalsWH"), runValues(ctx));
    // replaceRoutine gets the whole list because it may drop later entries to make room for an
    // earlier one, and their own calls then make them again. With ten line views, 0 to 19 are the
    // views and twins, 20 to 22 the combined views and 23 the totals.
    const QList<Routine> all = lines + combinedViews + QList<Routine>{totals};

    const qsizetype first = lines.size();
    // The line views must stand before the combined ones, which select from them. A failure is
    // recorded in `result` and the loop goes on.
    for (qsizetype i = 0; i < first; ++i)
        replaceRoutine(conn, all, i, result);
    // Without the general-ledger database the combined views cannot be made; the rest can.
    CreatorResult combinedResult;
    // The first combined view has a result of its own, so its failure can end up in a notice and
    // leave ok() unaffected.
    if (replaceRoutine(conn, all, first, combinedResult)) {
        replaceRoutine(conn, all, first + 1, result);
        replaceRoutine(conn, all, first + 2, result);
    } else {
        // The upgrade goes on without them; they come at the first upgrade that finds the
        // general-ledger database.
        result.notices << QStringLiteral("The GL Database is missing.  Update will skip GL "
                                         "query.");
        result.notices << QStringLiteral("Views skipped: qryGLInOrvindale, qry2GLInOrvindale, "
                                         "qry2GLByAgency (%1)")
                              .arg(combinedResult.failures.value(0));
        // Skipped, the old ones go: their account text no longer holds.
        dropRoutines(conn, combinedViews);
    }
    // Runs on both paths; a retry for an earlier entry may have dropped this view, and this call
    // brings it back.
    replaceRoutine(conn, all, all.size() - 1, result);
    return result;
}

} // namespace quiv::routines
