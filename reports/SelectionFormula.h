#pragma once

#include <QString>
#include <QStringList>

namespace quiv::reports {

// Turns a record selection formula of the report engine's syntax into a WHERE condition:
//   {tblOrder.OrderID} = 12 AND {tblLog.PrintFlag} = False
//   {tblProduct.ProductRef} = 'O''B'   {tblOrderPayments.PayDate} = #2024-03-05#
//   {tblLog.LogID} IN [1, 2, 3]   NOT ({tblAgency.Inactive} = True)   IsNull({tblLog.PrintDate})
//   {tblGLInterface.TranDate} in #3/5/2024# to #3/5/2024 11:59:59 PM# (both ends included)
// Fields become table.column (both checked as plain names, the table one of `tables` when that
// list is given); texts, numbers and dates become literals through the literal helpers; True and
// False become 1 and 0. Anything else is refused with a ReportError (BadFormula) that says where.
// An empty formula gives an empty condition.
QString formulaToSql(const QString &formula, const QStringList &tables = {});

// A text value as a formula writes it: in single quotes, each quote inside doubled, so that
// {tblOrder.OrderRef} = 'O''Brien' compares the whole reference and nothing of it is read as
// formula. Callers build their comparisons of text with it, never by pasting the text.
QString formulaText(const QString &value);

} // namespace quiv::reports
