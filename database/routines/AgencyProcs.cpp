/*
 * Replaces the agency functions in the database with texts rendered from the program's own
 * templates. Most need only the run's common values; one also needs the present columns of
 * tblAgency, read from the database first, and two are made from one shared text. All of them go
 * to replaceRoutines() as one ordered list, and a routine that fails is reported in the result
 * while the others still go ahead.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QStringList>

namespace quiv::routines {

namespace {

// Also the folder in the resource path, as in :/routines/agency/procAgencyAddr.sql.
const QString kFolder = QStringLiteral("agency");

// Column declarations and select list of tblAgency as the table stands, without the portal
// password, for procAgencysAgencysALL.
bool agencyColumns(PgConnection &conn, QString &types, QString &columns, QString &error)
{
    try {
        // Positive attnum leaves out PostgreSQL's system columns, and attisdropped the remains of
        // removed ones. The regclass cast raises an error when the table does not exist, which
        // ends in the catch below.
        Recordset rs = conn.query(QStringLiteral(
            "SELECT a.attname::text AS name, format_type(a.atttypid, a.atttypmod) AS type "
            "FROM pg_attribute a "
            "WHERE a.attrelid = 'tblagency'::regclass AND a.attnum > 0 AND NOT a.attisdropped "
            "AND a.attname <> 'webpassword' "
            "ORDER BY a.attnum"));
        // Both lists grow in step, so declared columns and selected ones match by position. Apart
        // from quoting, a column city of type varchar(30) gives "city character varying(30)" and
        // "a.city".
        QStringList t;
        QStringList c;
        for (; !rs.eof(); rs.MoveNext()) {
            const QString name = sql::identifier(rs.Fields(QStringLiteral("name")).toString());
            t << name + QLatin1Char(' ') + rs.Fields(QStringLiteral("type")).toString();
            c << QStringLiteral("a.") + name;
        }
        // Empty lists would render into a text that is not valid SQL, so this is reported as the
        // routine's problem.
        if (t.isEmpty()) {
            error = QStringLiteral("tblAgency has no columns");
            return false;
        }
        // The outputs are written only on success.
        types = t.join(QStringLiteral(", "));
        columns = c.join(QStringLiteral(", "));
        return true;
    } catch (const DataServerError &e) {
        error = e.description();
        return false;
    }
}

} // namespace

CreatorResult CreateAgencyProcs(PgConnection &conn, const RoutineContext &ctx)
{
    const TemplateValues v = runValues(ctx);

    // Its text lists the table's columns as they stand.
    Routine all{Routine::Kind::Function, QStringLiteral("procAgencysAgencysALL"), {}, {}};
    QString types;
    QString columns;
    // On failure the entry keeps its empty text and the reason in problem. It stays in the list,
    // so that replaceRoutine() reports it under its name instead of trying to create it.
    if (agencyColumns(conn, types, columns, all.problem))
        all = functionFrom(kFolder, all.name,
                           TemplateValues(v)
                               .set(QStringLiteral("AGENCY_COLUMN_TYPES"), types)
                               .set(QStringLiteral("AGENCY_COLUMNS"), columns));

    // The inactive agencies and the KELM sites' list of the active ones: one text.
    auto shortList = [&v](const char *name, bool inactive) {
        // Works on a copy of v, so NAME and the flag do not reach the other routines.
        Routine r = routineFrom(Routine::Kind::Function, QLatin1String(name), kFolder,
                                QStringLiteral("agencyListShort"),
                                TemplateValues(v)
                                    .set(QStringLiteral("NAME"), QLatin1String(name))
                                    .flag(QStringLiteral("inactive"), inactive));
        // functionFrom() sets this itself, but routineFrom() does not.
        r.checkBodyLater = true;
        return r;
    };

    return replaceRoutines(
        conn, {
                  functionFrom(kFolder, QStringLiteral("procAgencysAgencys"), v),
                  shortList("procAgencysAgencysKELM", false),
                  shortList("procAgencysAgencysInactive", true),
                  all,
                  functionFrom(kFolder, QStringLiteral("procAgencyPrograms"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyContact"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyStats"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyStatsDet"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyAddr"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyMemo"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyXProdCat"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyAlt"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyXUser"), v),
                  functionFrom(kFolder, QStringLiteral("procAgencyXProgram"), v),
              });
}

} // namespace quiv::routines
