/*
 * Creates the unique indexes listed in kKeys, first changing the rows that would make their
 * creation fail. makeTypedKeysUnique takes one entry at a time: it locks the table, looks again
 * for the index, sends the clashing rows through suffixLaterRows or deactivateLaterRecalls, then
 * creates the index. That order matters, because a clash left or added after the row changes would
 * make the index fail. The Stage is shared by all the steps: it runs the SQL, collects the
 * messages about changed rows, and holds the reference and target definitions.
 */
#include "database/schema/TypedKeys.h"

#include "database/schema/Stage.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QHash>

namespace quiv::schema {
namespace {

// How rows that share a value are told apart.
enum class Apart {
    Suffix,     // a later row's value takes a suffix
    Deactivate, // a later row stops being active
};

// One entry drives the duplicate search, the new values, the before-images and the messages, so a
// further key of the suffix kind needs a new entry and no new code. The scope and scopeName go
// together: both are set or both are null.
struct TypedKey
{
    const char *table;
    const char *index;
    const char *key;    // the row's own key: the first row keeps its value
    const char *column; // the value the site types
    const char *scope;  // the value is unique within this column's value; null: in the table
    const char *scopeName;
    int width;         // the longest value the programs keep
    const char *audit; // the table of the row's before-images; null when it has none
    // Appears in messages only, as in: Donor No "abc" of donor 7.
    const char *valueName;
    const char *rowName;
    bool blanks; // blank values take part (the key does not leave them out)
    Apart apart = Apart::Suffix;
};

// The entries are positional and are worked through from top to bottom. tblLocation is the one
// with a scope: location "A1" may stand in two warehouses, but twice in one warehouse is a clash.
const TypedKey kKeys[] = {
    {"tblDonor", "IX_tblDonor_DonorRef", "DonorID", "DonorRef", nullptr, nullptr, 18,
     "tblDonorAudit", "Donor No", "donor", true},
    {"tblUnitMeasure", "UX_tblUnitMeasure_UnitMeasureRef", "UnitMeasureID", "UnitMeasureRef",
     nullptr, nullptr, 50, nullptr, "Unit of measure reference", "unit of measure", false},
    {"tblServiceFee", "UX_tblServiceFee_ServiceFeeRef", "ServiceFeeID", "ServiceFeeRef", nullptr,
     nullptr, 50, nullptr, "Service fee reference", "service fee", false},
    {"tblMarkup", "UX_tblMarkup_MarkupName", "MarkupID", "MarkupName", nullptr, nullptr, 50,
     nullptr, "Markup name", "markup", false},
    {"tblMiscCharge", "UX_tblMiscCharge_MiscChargeRef", "MiscChargeID", "MiscChargeRef", nullptr,
     nullptr, 50, nullptr, "Misc charge reference", "misc charge", false},
    {"tblReceiptType", "UX_tblReceiptType_ReceiptTypeName", "ReceiptTypeID", "ReceiptTypeName",
     nullptr, nullptr, 50, nullptr, "Originated code name", "receipt type", false},
    {"tblBranch", "UX_tblBranch_BranchRef", "BranchID", "BranchRef", nullptr, nullptr, 50, nullptr,
     "Branch reference", "branch", false},
    {"tblDisposition", "UX_tblDisposition_DispositionName", "DispositionID", "DispositionName",
     nullptr, nullptr, 50, nullptr, "Disposition name", "disposition code", false},
    {"tblWarehouse", "UX_tblWarehouse_WarehouseRef", "WarehouseID", "WarehouseRef", nullptr,
     nullptr, 50, nullptr, "Warehouse reference", "warehouse", false},
    {"tblLocation", "UX_tblLocation_LocationRef", "LocationID", "LocationRef", "WarehouseID",
     "warehouse", 50, nullptr, "Location reference", "location", false},
    {"tblSchedLocat", "UX_tblSchedLocat_SchedLocatRef", "SchedLocatID", "SchedLocatRef", nullptr,
     nullptr, 50, nullptr, "Schedule location reference", "schedule location", false},
    {"tblProductCat", "UX_tblProductCat_ProductCatRef", "ProductCatID", "ProductCatRef", nullptr,
     nullptr, 50, nullptr, "Product category reference", "product category", false},
    {"tblA2HProdCat", "UX_tblA2HProdCat_A2HProdCatRef", "A2HProdCatID", "A2HProdCatRef", nullptr,
     nullptr, 50, nullptr, "A2H product category reference", "A2H product category", false},
    {"tblFADonor", "UX_tblFADonor_FADonorRef", "FADonorID", "FADonorRef", nullptr, nullptr, 15,
     nullptr, "Feeding America donor ID", "Feeding America donor", false},
    {"tblUserDefinedGroup", "UX_tblUserDefinedGroup_GroupName", "UserDefinedGroupID", "GroupName",
     nullptr, nullptr, 50, nullptr, "User defined group name", "user defined group", false},
    {"tblRecallList", "UX_tblRecallList_ActiveUPCDay", "RecallListID", "UPCCode", nullptr, nullptr,
     25, nullptr, "UPC", "recall", true, Apart::Deactivate},
};

QString id(const char *name) { return QString::fromLatin1(name); }

// For messages only: a quote inside the value is not escaped, so values that go into SQL pass
// through sql::text instead.
QString quoted(const QString &value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// A value list of the rows to change, in statements of bounded size.
template<typename Each>
void inChunks(const QStringList &items, Each each)
{
    // 1200 items make three calls, of 500, 500 and 200. An empty list makes no call, so no
    // statement is ever built with an empty IN () or VALUES list.
    constexpr int kChunk = 500;
    for (int i = 0; i < items.size(); i += kChunk)
        each(items.mid(i, kChunk).join(QStringLiteral(", ")));
}

// The before-images of the rows, in the audit table's columns that the table has too.
void writeBeforeImages(Stage &s, const TypedKey &k, const TableDef &table, const QStringList &keys)
{
    // An entry without an audit table, or a target schema that lacks the table, gets no
    // before-images; the rows are still renamed.
    const TableDef *audit = k.audit ? s.target().table(id(k.audit)) : nullptr;
    if (!audit)
        return;
    // The two lists run in step, target column against source expression, so each branch below
    // must append to both.
    QStringList into, from;
    for (const ColumnDef &c : audit->columns) {
        const QString name = c.name.toLower();
        // The three columns that describe the change itself are matched before the table's own
        // columns, so a table with a username column of its own still gets the constant here.
        if (name == QLatin1String("username")) {
            into << sql::identifier(c.name);
            from << QStringLiteral("'quivconsole upgrade'");
        } else if (name == QLatin1String("auditdate")) {
            into << sql::identifier(c.name);
            from << QStringLiteral("LOCALTIMESTAMP");
        } else if (name == QLatin1String("editmode")) {
            into << sql::identifier(c.name);
            from << QStringLiteral("'Update'");
        } else if (table.column(c.name)) {
            // An audit column that the table does not have falls through every branch and is left
            // to its default.
            into << sql::identifier(c.name);
            from << QStringLiteral("t.") + sql::identifier(c.name);
        }
    }
    inChunks(keys, [&](const QString &list) {
        s.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 t WHERE t.%5 IN (%6)")
                   .arg(s.name(audit->name), into.join(QStringLiteral(", ")),
                        from.join(QStringLiteral(", ")), s.name(table.name),
                        sql::identifier(id(k.key).toLower()), list));
    });
}

// The later rows that share a value get it with the first free suffix, within the key's width.
void suffixLaterRows(Stage &s, const TypedKey &k, const TableDef &table)
{
    const QString t = s.name(table.name);
    const QString key = id(k.key);
    const QString column = id(k.column);
    const QString scope = k.scope ? id(k.scope) : QString();
    // Text form of the scope, with null read as ''. Without a scope it is '' for each row, so all
    // values of the table compete with each other.
    const QString scopeText =
        k.scope ? QStringLiteral("COALESCE(%1::text, '')").arg(scope) : QStringLiteral("''");
    const QString partition = k.scope ? scope + QStringLiteral(", ") + column : column;
    // Where blanks take part, two donors with an empty number clash, and the later one becomes
    // "-2".
    const QString present = k.blanks ? QStringLiteral("%1 IS NOT NULL").arg(column)
                                     : QStringLiteral("%1 IS NOT NULL AND %1 <> ''").arg(column);
    // Row 1 of each group is the one with the lowest key and is filtered out. If donors 3, 7 and 9
    // share "abc", the query returns 7 and 9, each with 3 and its value as first_k and first_v for
    // the message.
    Recordset later = s.query(QStringLiteral(R"(
SELECT k, v, s, first_k, first_v FROM (
    SELECT %1 AS k, %2::text AS v, %3 AS s,
           first_value(%1) OVER w AS first_k, first_value(%2::text) OVER w AS first_v,
           row_number() OVER w AS n
    FROM %4 WHERE %5
    WINDOW w AS (PARTITION BY %6 ORDER BY %1)) d
WHERE n > 1 ORDER BY k)")
                                  .arg(key, column, scopeText, t, present, partition));
    if (later.eof())
        return;

    // Every value the rows hold, as the key compares them.
    QSet<QString> taken;
    // The control character between scope and value keeps pairs apart: without it, scope 1 with
    // "2x" and scope 12 with "x" would both read "12x". Lower case makes a suffix count as used
    // whatever its case.
    const Recordset values =
        s.query(QStringLiteral("SELECT DISTINCT lower(%1) || chr(31) || lower(%2::text) FROM %3 "
                               "WHERE %2 IS NOT NULL")
                    .arg(scopeText, column, t));
    for (int r = 0; r < values.RecordCount(); ++r)
        taken.insert(values.value(r, 0).toString());

    QStringList keys, pairs;
    for (; !later.eof(); later.MoveNext()) {
        const QString value = later.Fields(1).toString();
        // Must be built exactly as the query above builds it, or used values would not be
        // recognised.
        const QString within = later.Fields(2).toString().toLower() + QChar(31);
        QString renamed;
        // Counts up from 2 until a value is free. If another row already holds "abc-2", the first
        // later row gets "abc-3". The loop ends because each n gives a different value and the set
        // is finite.
        for (int n = 2;; ++n) {
            const QString suffix = QLatin1Char('-') + QString::number(n);
            // The value is cut, not the suffix: at width 15, a value of 15 characters keeps 13
            // before "-2" and 12 before "-10". The qMax matters because left() returns the whole
            // string for a negative length.
            renamed = value.left(qMax(0, k.width - int(suffix.size()))) + suffix;
            if (!taken.contains(within + renamed.toLower()))
                break;
        }
        // Claims the new value at once, so the next row of the same group moves on to the
        // following number.
        taken.insert(within + renamed.toLower());
        const QString row = sql::number(later.Fields(0).toLong());
        keys << row;
        pairs << QStringLiteral("(%1, %2)").arg(row, sql::text(renamed));
        QString line = QStringLiteral("%1 %2 of %3 %4")
                           .arg(QLatin1String(k.valueName), quoted(value), QLatin1String(k.rowName),
                                later.Fields(0).toString());
        if (k.scope)
            line += QStringLiteral(" in %1 %2")
                        .arg(QLatin1String(k.scopeName), later.Fields(2).toString());
        // arg() is applied to the literal before it is joined to the line, so a "%1" inside a
        // site's value is not taken for a place marker.
        s.change(line
                 + QStringLiteral(" became %1: %2 %3 keeps %4.")
                       .arg(quoted(renamed), QLatin1String(k.rowName), later.Fields(3).toString(),
                            quoted(later.Fields(4).toString())));
    }
    // Has to run before the UPDATE, since the images are selected from the live rows.
    writeBeforeImages(s, k, table, keys);
    inChunks(pairs, [&](const QString &list) {
        // The join on the value list gives each row its own new value in one statement per chunk.
        s.exec(QStringLiteral("UPDATE %1 t SET %2 = v.renamed FROM (VALUES %3) AS v(k, renamed) "
                              "WHERE t.%4 = v.k")
                   .arg(t, column.toLower(), list, key.toLower()));
    });
}

// Of the active recalls of one UPC and production day, the later ones become inactive.
void deactivateLaterRecalls(Stage &s, const TableDef &table)
{
    const QString t = s.name(table.name);
    // Recalls that are inactive or have no production date take no part. The cast to date makes
    // 08:00 and 17:00 of one day the same day. With active recalls 4 and 9 for one UPC and day,
    // only 9 is returned, with 4 as first_id. The columns are spelled out here, so changing the
    // entry in kKeys does not change this query.
    Recordset later = s.query(QStringLiteral(R"(
SELECT RecallListID, UPCCode::text, to_char(ProductionDate, 'YYYY-MM-DD'), first_id FROM (
    SELECT RecallListID, UPCCode, ProductionDate, first_value(RecallListID) OVER w AS first_id,
           row_number() OVER w AS n
    FROM %1 WHERE inactive = 0 AND ProductionDate IS NOT NULL
    WINDOW w AS (PARTITION BY UPCCode, CAST(ProductionDate AS date) ORDER BY RecallListID)) d
WHERE n > 1 ORDER BY RecallListID)")
                                  .arg(t));
    QStringList keys;
    for (; !later.eof(); later.MoveNext()) {
        keys << sql::number(later.Fields(0).toLong());
        s.change(QStringLiteral("Recall %1 (UPC %2, production date %3) is now inactive: recall "
                                "%4 stays the active recall of that UPC and day.")
                     .arg(later.Fields(0).toString(), quoted(later.Fields(1).toString()),
                          later.Fields(2).toString(), later.Fields(3).toString()));
    }
    inChunks(keys, [&](const QString &list) {
        s.exec(
            QStringLiteral("UPDATE %1 SET inactive = 1 WHERE RecallListID IN (%2)").arg(t, list));
    });
}

} // namespace

// Taken from kKeys alone, so a name is listed whether or not a schema has the table or the index.
QSet<QString> typedKeyNames()
{
    QSet<QString> names;
    for (const TypedKey &k : kKeys)
        names << id(k.index).toLower();
    return names;
}

void makeTypedKeysUnique(Stage &s)
{
    for (const TypedKey &k : kKeys) {
        // The reference supplies the definition of the index, the target tells what the schema
        // has. An entry is passed over when the reference lacks the index, or the target lacks the
        // table or one of the columns, or already has the index.
        const TableDef *ref = s.reference().table(id(k.table));
        const IndexDef *index = ref ? ref->index(id(k.index)) : nullptr;
        const TableDef *table = s.target().table(id(k.table));
        if (!index || !table || s.target().hasIndex(index->name)
            || !table->hasColumns(index->columns))
            continue;
        const QString name = s.name(table->name);
        // Writers wait until the key stands, so no row that breaks it arrives meanwhile; a second
        // upgrade waits here too, and then finds the key made.
        s.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(name));
        // hasIndex answered from definitions held in memory; this asks the catalogue itself, now
        // that the lock is held. Index names are in pg_class as table names are.
        if (!s.query(QStringLiteral("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                    "c.relnamespace WHERE n.nspname = $1 AND c.relname = $2"),
                     {s.schema(), index->name.toLower()})
                 .eof()) {
            // Brings the definitions in memory into line with the catalogue, so later steps see
            // the index as present.
            s.target().putIndex(id(k.table), *index);
            continue;
        }
        if (k.apart == Apart::Deactivate)
            deactivateLaterRecalls(s, *table);
        else
            suffixLaterRows(s, k, *table);
        // The index is recorded in the target only when tolerate returns true, so one that was not
        // made is not taken for present.
        if (s.tolerate(ddl::createIndex(s.schema(), ref->name, *index),
                       QStringLiteral("index %1 of %2").arg(index->name, ref->name)))
            s.target().putIndex(id(k.table), *index);
    }
}

} // namespace quiv::schema
