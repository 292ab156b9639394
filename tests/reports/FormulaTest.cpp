/*
 * Checks how report selection formulas become SQL conditions, from three sides: formulas with the
 * exact SQL expected of them, text values that must survive quoting, and inputs that must end in a
 * ReportError. formulaToSql is called directly and no database is involved, so the comparisons are
 * on strings, down to spaces and capitals. Its optional second argument lists the tables a formula
 * may read.
 */
#include "dataserver/SqlLiteral.h"
#include "reports/ReportError.h"
#include "reports/SelectionFormula.h"

#include <gtest/gtest.h>

using namespace quiv::reports;

TEST(SelectionFormula, BecomesAWhereCondition)
{
    struct Row
    {
        const char *formula;
        const char *sql;
    };
    // Spacing and keywords come out in one form: "[1, 2,3]" becomes "(1, 2, 3)" and "or" becomes
    // "OR". A date without a time stays a bare date, while "2:05 PM" becomes 14:05:00. A blank
    // formula gives an empty text, not a condition.
    const Row rows[] = {
        {"{tblLog.LogID} = 12 AND {tblLog.PrintFlag} = False",
         "tblLog.LogID = 12 AND tblLog.PrintFlag = 0"},
        {"{tblProduct.ProductRef} = 'O''B'", "tblProduct.ProductRef = 'O''B'"},
        {"{tblDonor.DonorRef} = \"Say \"\"hi\"\"\"", "tblDonor.DonorRef = 'Say \"hi\"'"},
        {"{tblAgency.AgencyID}= 7 AND {tblOrderPayments.PayDate} = #2024-03-05#",
         "tblAgency.AgencyID = 7 AND tblOrderPayments.PayDate = '2024-03-05'"},
        {"{tblOrderPayments.PayDate} >= #3/5/2024 2:05 PM#",
         "tblOrderPayments.PayDate >= '2024-03-05 14:05:00'"},
        {"{tblLog.LogID} in [1, 2,3]", "tblLog.LogID IN (1, 2, 3)"},
        {"NOT ({tblLog.Closed} = True) or {tblLog.LogID} <> -4",
         "NOT (tblLog.Closed = 1) OR tblLog.LogID <> -4"},
        {"{tblLog.TotalPounds} > 12.5", "tblLog.TotalPounds > 12.5"},
        {"{tblLog.LogDate} = Date(2024, 2, 29)", "tblLog.LogDate = '2024-02-29'"},
        {"IsNull({tblLog.PrintDate}) AND {tblLog.PrintFlag}",
         "tblLog.PrintDate IS NULL AND tblLog.PrintFlag <> 0"},
        {"{tblProduct.ProductName} startswith '50%_off'",
         "tblProduct.ProductName LIKE '50\\%\\_off%'"},
        {"{tblLog.LogRef} not in ['A', 'B']", "tblLog.LogRef NOT IN ('A', 'B')"},
        // The deposit slip's day: a range whose end is the day's last second.
        {"({tblGLInterface.TranDate} in #03/20/2026# to #03/20/2026 11:59:59 PM # "
         "AND {tblGLInterface.RefNo} = 'D''1' AND {tblGLInterface.TranCode} = 'CR')",
         "((tblGLInterface.TranDate BETWEEN '2026-03-20' AND '2026-03-20 23:59:59') "
         "AND tblGLInterface.RefNo = 'D''1' AND tblGLInterface.TranCode = 'CR')"},
        {"{tblLog.LogID} not in 3 to 7", "(tblLog.LogID NOT BETWEEN 3 AND 7)"},
        {"  ", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(formulaToSql(QString::fromUtf8(r.formula)), QString::fromUtf8(r.sql))
            << r.formula;
}

TEST(SelectionFormula, TextValuesStayOneText)
{
    // The fifth value holds a quote and a field reference. Were its quote not doubled, the text
    // would end after "x" and the rest would be read as a second condition.
    const char *values[] = {"ORD-12", "O'Brien", "'", "a''b", "x' OR {tblLog.LogID} > '0", ""};
    for (const char *v : values) {
        const QString value = QString::fromUtf8(v);
        // formulaText quotes the value for the formula; after translation it must equal what
        // sql::text makes of the same value directly.
        EXPECT_EQ(formulaToSql(QStringLiteral("{tblOrder.OrderRef} = ") + formulaText(value)),
                  QStringLiteral("tblOrder.OrderRef = ") + quiv::sql::text(value))
            << v;
    }
}

TEST(SelectionFormula, AnythingElseIsRefused)
{
    const char *refused[] = {
        "{tblLog.LogID} = 12; DROP TABLE tblLog",
        "{tblLog.LogID} = 12 --",
        "{tblLog.LogID) = 1",
        "{tblLog.Log ID} = 1",
        "{tblLog} = 1",
        "{tblLog.LogID} = 'open",
        "{tblLog.LogID} = #2024-13-45#",
        "{tblLog.LogID} = ",
        "{tblLog.LogID} = 1 AND",
        "({tblLog.LogID} = 1",
        "{tblLog.LogID} = pg_sleep(10)",
        "{tblLog.LogID} = 1 UNION SELECT 1",
        "{tblLog.LogID} = 1e3",
        "{tblLog.LogID} in [{tblLog.LogRef}]",
        "{tblLog.LogID} in 3",
        "{tblLog.LogID} in 3 to",
        "{tblLog.LogID} in {tblLog.LogRef} to 7",
        "{tblLog.LogID} in 3 to {tblLog.LogRef}",
        "12",
    };
    for (const char *f : refused) {
        // Returning at all is the failure here. ADD_FAILURE does not throw, so the remaining
        // formulas are still tried.
        try {
            const QString sql = formulaToSql(QString::fromUtf8(f));
            ADD_FAILURE() << f << " gave " << sql.toStdString();
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), ReportError::BadFormula) << f;
            EXPECT_TRUE(e.description().contains(QStringLiteral("position"))) << f;
        }
    }
    // A table the report does not read.
    EXPECT_THROW(
        formulaToSql(QStringLiteral("{tblUser.UserName} = 'x'"), {QStringLiteral("tblLog")}),
        ReportError);
    // Table names are compared without regard to case, but the SQL keeps the spelling of the
    // formula.
    EXPECT_EQ(formulaToSql(QStringLiteral("{TBLLOG.LogID} = 1"), {QStringLiteral("tblLog")}),
              QStringLiteral("TBLLOG.LogID = 1"));
}
