/*
 * Fills the query tool's catalogue, tblTable and tblTableField, from two sources: the code types
 * in the business database and a seed folder of CSV files. The readers turn CSV rows into plain
 * structs, and the two upsert functions write such lists through a scratch table, so both sources
 * share one way in. UpdateQueryMetadata drives the work: it makes the code-type views, writes the
 * rows that describe them, then the seed rows, and last removes unwanted choice lists. Table rows
 * must be written before field rows, because a field finds its table by name.
 */
#include "console/upgrade/modUpdateDemo.h"

#include "console/core/Program.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QDebug>
#include <QFile>
#include <QHash>

namespace quiv::console {
namespace {

// The rows of a seed file to copy in, one a key: each at the place its key first came, the last
// one given for the key winning.
class LastRowPerKey
{
public:
    // Adding key a with row 1, key b with row 2 and key a with row 3 leaves two rows: row 3 in
    // first place, then row 2.
    void add(const QString &key, QList<Variant> row)
    {
        // The stored position stays valid because rows are only appended or overwritten, never
        // removed.
        if (const auto at = m_seen.constFind(key); at != m_seen.constEnd()) {
            m_rows[*at] = std::move(row);
            return;
        }
        // The size before the append is the index the new row is about to get.
        m_seen.insert(key, int(m_rows.size()));
        m_rows.append(std::move(row));
    }
    const QList<QList<Variant>> &rows() const { return m_rows; }

private:
    // Key to index in m_rows. The caller folds letter case, since the hash compares keys exactly.
    QHash<QString, int> m_seen;
    QList<QList<Variant>> m_rows;
};

// Reads the whole file into memory and decodes it as UTF-8. A file that cannot be opened raises
// error 53, which the readers below let through to their caller.
QList<QStringList> readCsvFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataServerError(53, kProgramTitle,
                              QStringLiteral("File not found: %1 (%2)").arg(path, f.errorString()));
    return parseCsv(QString::fromUtf8(f.readAll()));
}

// Column positions by header name, letter case ignored.
QHash<QString, int> headerIndex(const QList<QStringList> &rows)
{
    // A header given twice keeps its last position. An empty file gives an empty index, so the
    // lookups in cell() then find no column.
    QHash<QString, int> index;
    if (!rows.isEmpty())
        for (int i = 0; i < rows.first().size(); ++i)
            index.insert(rows.first().at(i).trimmed().toLower(), i);
    return index;
}

// A missing column and a row shorter than the header both read as an empty string, so a seed file
// may leave out columns without an error.
QString cell(const QStringList &row, const QHash<QString, int> &index, const char *column)
{
    const int i = index.value(QString::fromLatin1(column).toLower(), -1);
    return i >= 0 && i < row.size() ? row.at(i) : QString();
}

// Accepts 1 and -1 as well as the words true and yes, in either letter case and with blanks around
// them. Other text, the empty string included, counts as false.
bool truth(const QString &v)
{
    const QString s = v.trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true")
           || s == QLatin1String("yes");
}

// Runs a replacing create; when the old object has another shape, drops it and creates anew.
void createOrReplaceView(PgConnection &c, const QString &name, const QString &body)
{
    // PostgreSQL folds unquoted names to lower case, so the view has to be created in lower case
    // for SQL that writes qryAdjReason without quotes to find it.
    const QString id = sql::identifier(name.toLower());
    // PostgreSQL refuses to replace a view when existing columns would be renamed, retyped or
    // dropped, hence the second way. The DROP has no CASCADE: if other views depend on this one it
    // fails, and that error goes to the caller. Call this outside an open transaction, since a
    // failed statement there would block the ones in the catch branch.
    try {
        c.execute(QStringLiteral("CREATE OR REPLACE VIEW %1 AS %2").arg(id, body));
    } catch (const DataServerError &) {
        c.execute(QStringLiteral("DROP VIEW IF EXISTS %1").arg(id));
        c.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(id, body));
    }
}

// The three code types that have a second view with their accounts or groups.
void createExtraView(PgConnection &c, const QString &type)
{
    // The outer joins keep a code that has no account or group row; its extra columns are then
    // null.
    static const struct
    {
        const char *type;
        const char *view;
        const char *body;
    } extras[] = {
        {"AdjReason", "qryAdjReasonWAccount",
         "SELECT tblCode.CodeID AS AdjReasonID, tblCode.CodeName AS AdjReasonName, "
         "tblCodeXGLAcct.WarehouseID, tblCodeXGLAcct.PostToGL, tblCodeXGLAcct.GLAcct "
         "FROM tblCode LEFT OUTER JOIN tblCodeXGLAcct "
         "ON tblCode.CodeTypeID = tblCodeXGLAcct.CodeTypeID "
         "AND tblCode.CodeID = tblCodeXGLAcct.CodeID WHERE tblCode.CodeTypeID = 'AdjReason'"},
        {"AgStatCat", "qryAgStatCatWActive",
         "SELECT tblCode.CodeID AS AgStatCatID, tblCode.CodeName AS AgStatCatName, "
         "tblStatXGroup.StatGroup, tblStatXGroup.Inactive "
         "FROM tblCode LEFT OUTER JOIN tblStatXGroup ON tblCode.CodeID = tblStatXGroup.StatCode "
         "WHERE tblCode.CodeTypeID = 'AgStatCat'"},
        {"PrSecHar", "qryPrSecHarWAmt",
         "SELECT tblCode.CodeID AS PrSecHarID, tblCode.CodeName AS PrSecHarName, "
         "tblCodeXGLAcct.UseSecHarDV, tblCodeXGLAcct.Amount "
         "FROM tblCode LEFT OUTER JOIN tblCodeXGLAcct "
         "ON tblCode.CodeTypeID = tblCodeXGLAcct.CodeTypeID "
         "AND tblCode.CodeID = tblCodeXGLAcct.CodeID WHERE tblCode.CodeTypeID = 'PrSecHar'"},
    };
    for (const auto &x : extras) {
        if (type != QLatin1String(x.type)) // exact letter case, as these three are spelt
            continue;
        // A failure here is only logged, so a database lacking one of the joined tables still gets
        // the plain view of the code type.
        try {
            createOrReplaceView(c, QLatin1String(x.view), QLatin1String(x.body));
        } catch (const DataServerError &e) {
            qInfo().noquote() << "view" << x.view << "not made:" << e.description();
        }
    }
}

} // namespace

// Walks the text once, character by character, with two flags as its state. Inside quotes, commas
// and line breaks are ordinary text; outside, a comma ends the field and a line break ends the
// row. A quote that is never closed takes in the rest of the text as one field.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Set once the current line has shown a quote or a comma. It tells a blank line, which is
    // dropped, from a line holding only "" or a comma, which is a row with empty fields.
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a""b" gives a"b. The extra step
                // of i skips the second quote, which would otherwise end the quoted part.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row.append(field);
            field.clear();
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            const bool crlf = ch == QLatin1Char('\r') && i + 1 < text.size()
                              && text.at(i + 1) == QLatin1Char('\n');
            if (crlf)
                ++i;
            if (any || !field.isEmpty()) {
                row.append(field);
                rows.append(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
        }
    }
    // The last row may lack a line break at its end; without this step it would be lost.
    if (any || !field.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QList<Table_Header_stuff> ReadMasterTables(const QString &masterDir)
{
    const QList<QStringList> rows = readCsvFile(masterDir + QStringLiteral("/tblTable.csv"));
    const QHash<QString, int> ix = headerIndex(rows);
    QList<Table_Header_stuff> out;
    // Row 0 is the header. A row without a BaseTable is skipped, as the name is the key for
    // matching.
    for (int r = 1; r < rows.size(); ++r) {
        const QString name = cell(rows[r], ix, "BaseTable").trimmed();
        if (!name.isEmpty())
            out.append({name, cell(rows[r], ix, "FriendlyName")});
    }
    return out;
}

QList<TableField_Stuff> ReadMasterTableFields(const QString &masterDir)
{
    // The master's identifiers only join its two files.
    QHash<QString, QString> tableById;
    {
        // The block lets go of the table file's rows before the larger job of reading the fields;
        // only the map from TableID to table name is kept.
        const QList<QStringList> rows = readCsvFile(masterDir + QStringLiteral("/tblTable.csv"));
        const QHash<QString, int> ix = headerIndex(rows);
        for (int r = 1; r < rows.size(); ++r)
            tableById.insert(cell(rows[r], ix, "TableID").trimmed(),
                             cell(rows[r], ix, "BaseTable").trimmed());
    }
    const QList<QStringList> rows = readCsvFile(masterDir + QStringLiteral("/tblTableField.csv"));
    const QHash<QString, int> ix = headerIndex(rows);
    QList<TableField_Stuff> out;
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        // An identifier absent from tblTable.csv yields an empty name, and the field is then
        // skipped by the test below.
        const QString table = tableById.value(cell(row, ix, "TableID").trimmed());
        const QString field = cell(row, ix, "FieldName").trimmed();
        if (table.isEmpty() || field.isEmpty())
            continue;
        TableField_Stuff f;
        f.TableName = table;
        f.FieldName = field;
        f.FriendlyName = cell(row, ix, "FriendlyName");
        f.FieldType = cell(row, ix, "FieldType");
        f.SelectSQL = cell(row, ix, "SelectSQL");
        // Text that is not a whole number becomes priority 0.
        f.Priority = cell(row, ix, "Priority").trimmed().toInt();
        f.AllowRange = truth(cell(row, ix, "AllowRange"));
        out.append(f);
    }
    return out;
}

void UpsertTableHeaders(PgConnection &business, const QList<Table_Header_stuff> &tables)
{
    // One row per name, the last one winning, copied into a scratch table, then two set-based
    // statements.
    LastRowPerKey perKey;
    // The key is folded just as the SQL below folds names. Were tblItem and TBLITEM both copied
    // in, the INSERT would add both, because its NOT EXISTS does not see rows added by the same
    // statement.
    for (const Table_Header_stuff &t : tables)
        perKey.add(t.TableName.toLower(), {t.TableName, t.FriendlyName});
    const QList<QList<Variant>> &rows = perKey.rows();
    if (rows.isEmpty())
        return;
    // Serves as the row source of both statements under the alias v, cutting the friendly name to
    // 60 characters in one place.
    const QString source = QStringLiteral("(SELECT b, left(f, 60) AS f FROM seed_table) v");
    // The scratch table is dropped at commit, so the create, the copy and both statements have to
    // share one transaction.
    Transaction t(business);
    // The pg_temp prefix confines the DROP to a scratch table of this session; a real table of the
    // same name is left alone.
    business.execute(QStringLiteral("DROP TABLE IF EXISTS pg_temp.seed_table; "
                                    "CREATE TEMPORARY TABLE seed_table (b text, f text) "
                                    "ON COMMIT DROP"));
    business.copyIn(QStringLiteral("COPY seed_table (b, f) FROM STDIN"), rows);
    business.execute(QStringLiteral("UPDATE tblTable t SET BaseTable = v.b, FriendlyName = v.f "
                                    "FROM %1 WHERE lower(t.BaseTable::text) = lower(v.b)")
                         .arg(source));
    business.execute(QStringLiteral("INSERT INTO tblTable (BaseTable, FriendlyName) "
                                    "SELECT v.b, v.f FROM %1 WHERE NOT EXISTS (SELECT 1 FROM "
                                    "tblTable t WHERE lower(t.BaseTable::text) = lower(v.b))")
                         .arg(source));
    t.commit();
}

void UpsertTableFields(PgConnection &business, const QList<TableField_Stuff> &fields)
{
    // The line break between the two names keeps pairs apart: table ab with field c and table a
    // with field bc would otherwise give the same key.
    LastRowPerKey perKey;
    for (const TableField_Stuff &f : fields)
        perKey.add(f.TableName.toLower() + QLatin1Char('\n') + f.FieldName.toLower(),
                   {f.TableName, f.FieldName, f.FriendlyName, f.FieldType, f.SelectSQL, f.Priority,
                    f.AllowRange ? 1 : 0});
    const QList<QList<Variant>> &rows = perKey.rows();
    if (rows.isEmpty())
        return;
    // The inner join turns the table name into the TableID of this database and drops fields whose
    // table is not in tblTable. That is why UpsertTableHeaders has to run first for the same
    // tables.
    const QString source = QStringLiteral(
        "(SELECT t.TableID AS tid, x.fn, left(x.fr, 255) AS fr, left(x.ft, 60) AS ft, x.s, x.p, "
        "x.a FROM seed_field x JOIN tblTable t ON lower(t.BaseTable::text) = lower(x.tb)) v");
    Transaction t(business);
    business.execute(QStringLiteral("DROP TABLE IF EXISTS pg_temp.seed_field; "
                                    "CREATE TEMPORARY TABLE seed_field (tb text, fn text, "
                                    "fr text, ft text, s text, p integer, a integer) "
                                    "ON COMMIT DROP"));
    business.copyIn(QStringLiteral("COPY seed_field (tb, fn, fr, ft, s, p, a) FROM STDIN"), rows);
    business.execute(QStringLiteral("UPDATE tblTableField f SET FieldName = v.fn, "
                                    "FriendlyName = v.fr, FieldType = v.ft, SelectSQL = v.s, "
                                    "Priority = v.p, AllowRange = v.a FROM %1 "
                                    "WHERE f.TableID = v.tid "
                                    "AND lower(f.FieldName::text) = lower(v.fn)")
                         .arg(source));
    business.execute(QStringLiteral("INSERT INTO tblTableField (TableID, FieldName, "
                                    "FriendlyName, FieldType, SelectSQL, Priority, AllowRange) "
                                    "SELECT v.tid, v.fn, v.fr, v.ft, v.s, v.p, v.a FROM %1 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM tblTableField f "
                                    "WHERE f.TableID = v.tid "
                                    "AND lower(f.FieldName::text) = lower(v.fn))")
                         .arg(source));
    t.commit();
}

void UpdateQueryMetadata(PgConnection &business, const QString &masterDir)
{
    // The type's identifier becomes part of view and column names and of the unquoted SelectSQL
    // text, so one with a space in it cannot be used. The comparison with '' leaves out null names
    // as well as empty ones.
    const Recordset types =
        business.query(QStringLiteral("SELECT CodeTypeID, CodeTypeName FROM tblCodeType "
                                      "WHERE CodeTypeName > '' AND strpos(CodeTypeID, ' ') = 0"));

    QList<Table_Header_stuff> headers;
    QList<TableField_Stuff> fields;
    for (int i = 0; i < types.RecordCount(); ++i) {
        const QString type = types.value(i, 0).toString();
        const QString name = types.value(i, 1).toString();
        const QString view = QStringLiteral("qry") + type;

        // Unlike the plain view made next, a failure of this one does not stop the run.
        createExtraView(business, type);
        // Views of the user queries read these: replace in place rather than drop.
        createOrReplaceView(business, view,
                            QStringLiteral("SELECT CodeID AS %1, CodeName AS %2 FROM tblCode "
                                           "WHERE CodeTypeID = %3")
                                .arg(sql::identifier((type + QStringLiteral("ID")).toLower()),
                                     sql::identifier((type + QStringLiteral("Name")).toLower()),
                                     sql::text(type)));

        headers.append({view, name});
        TableField_Stuff f;
        f.TableName = view;
        f.FieldName = type + QStringLiteral("Name");
        f.FriendlyName = name;
        f.FieldType = QStringLiteral("Combo");
        // For the type AgStatCat this gives: Select qryAgStatCat.AgStatCatName as Value,
        // AgStatCatName as Label from qryAgStatCat order by AgStatCatName.
        f.SelectSQL = QStringLiteral("Select %1.%2Name as Value, %2Name as Label from %1 "
                                     "order by %2Name")
                          .arg(view, type);
        f.Priority = 1;
        f.AllowRange = true;
        fields.append(f);
    }
    UpsertTableHeaders(business, headers);
    UpsertTableFields(business, fields);

    // The seed comes second, so where it names the same table or field as a code type, its values
    // replace those just written.
    UpsertTableHeaders(business, ReadMasterTables(masterDir));
    UpsertTableFields(business, ReadMasterTableFields(masterDir));

    // The clean-up follows the upserts because they may insert or rewrite the very rows it
    // removes; run earlier, it would be undone by the seed.
    Transaction t(business);
    // Old choice lists read straight from the code table.
    business.execute(
        QStringLiteral("DELETE FROM tblTableField WHERE SelectSQL ILIKE '%tblCode.CodeID%'"));
    // Yes/no fields never carry a choice list.
    business.execute(QStringLiteral(
        "UPDATE tblTableField SET SelectSQL = '' WHERE lower(FieldType::text) = 'boolean'"));
    // Key fields that list their choices from a code-type view; its name field stays.
    business.execute(QStringLiteral("DELETE FROM tblTableField WHERE SelectSQL ILIKE 'Select qry%' "
                                    "AND FieldName ILIKE '%id'"));
    t.commit();
}

} // namespace quiv::console
