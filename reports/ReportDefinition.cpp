/*
 * Reads a report file's JSON into a ReportDefinition and later builds the SQL text from its parts.
 * load() supplies the bytes, parse() fills in defaults for keys left out and raises BadDefinition
 * through bad() where the query or the columns are missing. statement() changes nothing in the
 * definition, so one that is loaded once can serve runs with different selection formulas.
 */
#include "reports/ReportDefinition.h"

#include "reports/ReportError.h"
#include "reports/SelectionFormula.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace quiv::reports {
namespace {

// Writes `decimals` for a "number:<digits>" format and otherwise leaves the caller's value.
// "number:3" sets 3, "number:9" is held at 6, and plain "number" has nothing to convert, so the
// column keeps its default of 2. A name it does not know becomes Text.
ColumnFormat formatOf(const QString &name, int &decimals)
{
    const QString f = name.toLower();
    if (f.startsWith(QLatin1String("number"))) {
        bool ok = false;
        const int d = f.section(QLatin1Char(':'), 1).toInt(&ok);
        if (ok)
            decimals = qBound(0, d, 6);
        return ColumnFormat::Number;
    }
    static const std::pair<const char *, ColumnFormat> named[] = {
        {"integer", ColumnFormat::Integer}, {"key", ColumnFormat::Key},
        {"money", ColumnFormat::Money},     {"date", ColumnFormat::Date},
        {"datetime", ColumnFormat::DateTime}, {"check", ColumnFormat::Check}};
    // Whole names are compared, not beginnings, so "datetime" is not taken for "date".
    for (const auto &[text, format] : named)
        if (f == QLatin1String(text))
            return format;
    return ColumnFormat::Text;
}

// Never returns, so parse() can go on after a failed check without a return of its own.
[[noreturn]] void bad(const QString &name, const QString &why)
{
    throw ReportError(
        ReportError::BadDefinition,
        QStringLiteral("The report file %1 is not a valid report: %2.").arg(name, why));
}

} // namespace

// A file that cannot be opened raises FileNotFound, while faulty contents raise BadDefinition from
// parse(). The name passed on has no folder, so messages about the contents show the bare file
// name.
ReportDefinition ReportDefinition::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::FileNotFound,
                          QStringLiteral("Cannot open the report file %1.").arg(path));
    return parse(f.readAll(), QFileInfo(path).fileName());
}

ReportDefinition ReportDefinition::parse(const QByteArray &json, const QString &name)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull() || !doc.isObject())
        bad(name, error.errorString());
    const QJsonObject o = doc.object();
    ReportDefinition d;
    d.name = name;
    d.title = o.value(QLatin1String("title")).toString(name);
    for (const QJsonValue &g : o.value(QLatin1String("reportGroups")).toArray())
        d.reportGroups.append(g.toString());
    d.landscape = o.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    d.select = o.value(QLatin1String("select")).toString();
    d.from = o.value(QLatin1String("from")).toString();
    d.where = o.value(QLatin1String("where")).toString();
    d.orderBy = o.value(QLatin1String("orderBy")).toString();
    // These two are required because statement() puts them in unconditionally; a blank `where` or
    // `orderBy` drops its clause instead.
    if (d.select.trimmed().isEmpty() || d.from.trimmed().isEmpty())
        bad(name, QStringLiteral("it names no select list or no tables"));
    for (const QJsonValue &t : o.value(QLatin1String("tables")).toArray())
        d.tables.append(t.toString());
    for (const QJsonValue &v : o.value(QLatin1String("header")).toArray()) {
        const QJsonObject h = v.toObject();
        d.header.append({h.value(QLatin1String("label")).toString(),
                         h.value(QLatin1String("field")).toString()});
    }
    for (const QJsonValue &v : o.value(QLatin1String("groups")).toArray()) {
        const QJsonObject g = v.toObject();
        d.groups.append({g.value(QLatin1String("field")).toString(),
                         g.value(QLatin1String("caption")).toString(),
                         g.value(QLatin1String("newPage")).toBool(false)});
    }
    for (const QJsonValue &v : o.value(QLatin1String("columns")).toArray()) {
        const QJsonObject c = v.toObject();
        ReportColumn col;
        col.field = c.value(QLatin1String("field")).toString();
        if (col.field.isEmpty())
            bad(name, QStringLiteral("a column has no field"));
        col.caption = c.value(QLatin1String("caption")).toString(col.field);
        // A missing width counts as 10, and zero or a negative one becomes 1, so the widths of a
        // parsed report add up to more than zero when the page is shared out.
        col.width = qBound(1.0, c.value(QLatin1String("width")).toDouble(10), 200.0);
        col.format = formatOf(c.value(QLatin1String("format")).toString(), col.decimals);
        const QString align = c.value(QLatin1String("align")).toString();
        const bool numeric = col.format == ColumnFormat::Integer
                             || col.format == ColumnFormat::Key
                             || col.format == ColumnFormat::Number
                             || col.format == ColumnFormat::Money;
        // A known word decides; a missing or unknown one falls back on the format. "money" without
        // "align" goes right, while dates, checks and text go left.
        col.align = align == QLatin1String("right")    ? Qt::AlignRight
                    : align == QLatin1String("center") ? Qt::AlignHCenter
                    : align == QLatin1String("left")   ? Qt::AlignLeft
                    : numeric                          ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        d.columns.append(col);
    }
    if (d.columns.isEmpty())
        bad(name, QStringLiteral("it has no columns"));
    for (const QJsonValue &t : o.value(QLatin1String("totals")).toArray())
        d.totals.append(t.toString());
    d.reportTotal = o.value(QLatin1String("reportTotal")).toBool(true);
    d.columnsUnderGroups = o.value(QLatin1String("columnsUnderGroups")).toBool(false);
    const QJsonObject summary = o.value(QLatin1String("summaryRows")).toObject();
    d.summaryField = summary.value(QLatin1String("field")).toString();
    // Through a variant, since a JSON number has no string of its own: 3 becomes "3", where
    // toString() on the JSON value would give an empty text.
    for (const QJsonValue &v : summary.value(QLatin1String("values")).toArray())
        d.summaryValues.append(v.toVariant().toString());
    return d;
}

// Each condition stands in its own parentheses, so an OR inside one cannot reach into the other:
// "a = 1 OR b = 2" with a formula giving "c = 3" becomes (a = 1 OR b = 2) AND (c = 3). With both
// empty there is no WHERE.
QString ReportDefinition::statement(const QString &selectionFormula) const
{
    QStringList conditions;
    if (!where.trimmed().isEmpty())
        conditions.append(QLatin1Char('(') + where + QLatin1Char(')'));
    const QString formula = formulaToSql(selectionFormula, tables);
    if (!formula.isEmpty())
        conditions.append(QLatin1Char('(') + formula + QLatin1Char(')'));
    QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

} // namespace quiv::reports
