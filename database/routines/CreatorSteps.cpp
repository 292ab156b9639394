/*
 * Turns SQL templates held as program resources into routines and puts them in the database in
 * place of the old ones. runValues() supplies the values, renderTemplate() fills them in, and the
 * resulting Routine carries either its text or the problem met on the way. replaceRoutines() then
 * drops and creates each one as a single unit, so a failed replacement is undone as a whole.
 * Failures are gathered as messages in CreatorResult and do not stop the list. List order matters:
 * later entries may be built on earlier ones.
 */
#include "database/routines/CreatorSteps.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ExpiryOrder.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <exception>
#include <functional>

namespace quiv::routines {

namespace {

// Prefers the data server's own description to the general what() text.
QString failureText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const DataServerError *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

// Runs `work` as one unit: all of it or none. Inside a running transaction it is a nested one,
// so that a failure does not spoil the rest; otherwise a transaction of its own. Returns the
// failure, empty when all went well; raises nothing.
QString inUnit(PgConnection &conn, const std::function<void()> &work)
{
    // The commit stands inside the try, so an error raised only at commit is returned as well. On
    // any throw tx leaves scope uncommitted before the handler runs.
    try {
        Transaction tx(conn);
        work();
        tx.commit();
        return {};
    } catch (const std::exception &e) {
        return failureText(e);
    }
}

// Gives one row for each overload, written with its argument types, such as procx(integer), which
// is how DROP ROUTINE tells them apart. PostgreSQL folds unquoted names to lower case, hence
// lower(): procAgencyAddr is stored as procagencyaddr.
const QString kFormsNamed = QStringLiteral(
    "SELECT p.oid::regprocedure::text FROM pg_proc p "
    "WHERE p.pronamespace = current_schema()::regnamespace AND p.proname = lower($1) "
    "ORDER BY p.oid");

// Drops what stands under the routine's name, each object as a unit of its own. One that other
// objects depend on stays for the create to replace in place; `held` lists such functions with
// the reason.
void dropOld(PgConnection &conn, const Routine &r, QStringList *held)
{
    // Without CASCADE the server refuses to drop an object that others depend on, rather than
    // taking those along.
    const auto drop = [&](const QString &what) {
        return runUnit(conn, QStringLiteral("DROP ") + what);
    };
    switch (r.kind) {
    case Routine::Kind::View:
        drop(QStringLiteral("VIEW IF EXISTS ") + r.name);
        return;
    case Routine::Kind::Table:
        drop(QStringLiteral("TABLE IF EXISTS ") + r.name);
        return;
    case Routine::Kind::Function:
        // Every form of the name, whatever its arguments.
        for (Recordset old = conn.query(kFormsNamed, {r.name}); !old.eof(); old.MoveNext()) {
            const QString signature = old.Fields(0).toString();
            const QString failure = drop(QStringLiteral("ROUTINE ") + signature);
            // dropRoutines() passes null here because it does not report what stayed.
            if (!failure.isEmpty() && held)
                *held << signature + QStringLiteral(" (") + failure + QLatin1Char(')');
        }
        return;
    }
}

void create(PgConnection &conn, const Routine &r)
{
    // With the check on, PostgreSQL tests a function's body when it is created, and a body naming
    // an object that does not exist yet may be refused.
    if (!r.checkBodyLater) {
        conn.execute(r.createSql);
        return;
    }
    // The setting lasts for this statement only.
    const QString previous =
        conn.query(QStringLiteral("SHOW check_function_bodies")).Fields(0).toString();
    // SET LOCAL works only inside a transaction and would last to its end, so create() has to run
    // within a unit and put the former value back itself. If the create fails, the rollback
    // restores it.
    conn.execute(QStringLiteral("SET LOCAL check_function_bodies = off"));
    conn.execute(r.createSql);
    conn.execute(
        QStringLiteral("SET LOCAL check_function_bodies = ")
        + (previous == QLatin1String("off") ? QStringLiteral("off") : QStringLiteral("on")));
}

} // namespace

QString runUnit(PgConnection &conn, const QString &sql)
{
    // In a running transaction a failed statement would make the server refuse all that follow,
    // hence the nested unit. Outside one, the statement runs directly.
    if (conn.transactionDepth() > 0)
        return inUnit(conn, [&] { conn.execute(sql); });
    try {
        conn.execute(sql);
        return {};
    } catch (const std::exception &e) {
        return failureText(e);
    }
}

bool runUnit(PgConnection &conn, const QString &what, const QString &sql, CreatorResult &result)
{
    const QString failure = runUnit(conn, sql);
    if (failure.isEmpty())
        return true;
    result.failures << what + QStringLiteral(": ") + failure;
    return false;
}

// Tries the replacement as things stand, then once more with the later routines of the list
// dropped first. After that second way succeeds, the later ones are gone until their own turn, so
// a caller must carry on to the end of the list.
bool replaceRoutine(PgConnection &conn, const QList<Routine> &routines, qsizetype index,
                    CreatorResult &result)
{
    const Routine &r = routines.at(index);
    QString failure = r.problem;
    if (failure.isEmpty() && r.createSql.trimmed().isEmpty())
        failure = QStringLiteral("no text for this routine");
    if (failure.isEmpty()) {
        // Other sessions see the old routine until the new one is in place, never a gap.
        QString held;
        const auto attempt = [&](bool dropLater) {
            return inUnit(conn, [&] {
                // A later routine of the list built on this one may hold its old shape.
                if (dropLater)
                    dropRoutines(conn, routines.mid(index + 1));
                QStringList kept;
                dropOld(conn, r, &kept);
                create(conn, r);
                // held outlives a single attempt, so a note from an earlier one is removed.
                held.clear();
                // One form is expected after the create. If f(integer) could not be dropped and
                // the new one is f(integer, text), two rows come back and the old form is
                // reported. If the new one also takes an integer, it took the old one's place and
                // there is one row.
                if (r.kind == Routine::Kind::Function
                    && conn.query(kFormsNamed, {r.name}).RecordCount() > 1)
                    held = QStringLiteral("an older form could not be dropped: ")
                           + kept.join(QStringLiteral("; "));
            });
        };
        failure = attempt(false);
        // For the last entry a second attempt would drop nothing more, so it is left out.
        if (!failure.isEmpty() && index + 1 < routines.size())
            failure = attempt(true);
        // Here the new routine is already committed; the leftover form is still counted as a
        // failure.
        if (failure.isEmpty())
            failure = held;
    }
    if (failure.isEmpty())
        return true;
    result.failures << r.name + QStringLiteral(": ") + failure;
    return false;
}

CreatorResult replaceRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    CreatorResult result;
    for (qsizetype i = 0; i < routines.size(); ++i)
        replaceRoutine(conn, routines, i, result);
    return result;
}

void dropRoutines(PgConnection &conn, const QList<Routine> &routines)
{
    // Last to first, so that what is built on a routine goes before it. Each has its own unit, and
    // one that cannot be dropped does not keep the others from going.
    for (auto it = routines.crbegin(); it != routines.crend(); ++it)
        inUnit(conn, [&] { dropOld(conn, *it, nullptr); });
}

TemplateValues runValues(const RoutineContext &ctx)
{
    // Rows dated before this many days ahead of the upgrade are left out of the dated views.
    constexpr int kDateWindowDays = 547;
    // Without a valid upgrade date, today counts. With a window of 547 days, an upgrade on 1 July
    // of a leap year gives a cutoff of 1 January of the year before.
    const QDate day = ctx.upgradeDate.isValid() ? ctx.upgradeDate : QDate::currentDate();
    // The comparison is exact, case included. Any other type, an empty one too, sets "standard",
    // so just one of the three flags is true.
    const bool kelm = ctx.customerType == QLatin1String("KELM");
    const bool wlb = ctx.customerType == QLatin1String("WLB");
    TemplateValues v;
    // renderTemplate() inserts values as they are, so each must already be a finished piece of
    // SQL, quoted where needed.
    v.set(QStringLiteral("customerType"), sql::text(ctx.customerType))
        .set(QStringLiteral("useBarCode"), sql::boolean(ctx.useBarCode))
        .set(QStringLiteral("sysID"), sql::number(qint64(ctx.sysID)))
        .set(QStringLiteral("upgradeDate"), sql::date(day))
        .set(QStringLiteral("systemSchema"), sql::identifier(ctx.systemSchema))
        .set(QStringLiteral("userTable"),
             sql::identifier(ctx.systemSchema) + QStringLiteral(".tblUser"))
        .set(QStringLiteral("cutoff"), sql::date(day.addDays(-kDateWindowDays)))
        .set(QStringLiteral("expiryFirst"), stockorder::expiryFirst())
        .set(QStringLiteral("latestExpiryFirst"), stockorder::latestExpiryFirst())
        .flag(QStringLiteral("kelm"), kelm)
        .flag(QStringLiteral("wlb"), wlb)
        .flag(QStringLiteral("standard"), !kelm && !wlb)
        .flag(QStringLiteral("barCode"), ctx.useBarCode);
    return v;
}

// Works in two passes, sections first and values second. With kelm false and sysID 7,
// "A{{#kelm}}K{{/kelm}}{{^kelm}}S{{/kelm}} {{sysID}}" becomes "AS {{sysID}}" and then "AS 7".
QString renderTemplate(const QString &text, const TemplateValues &values, QString *error)
{
    // The back reference makes a section end at the first closing mark of its own name, and the
    // option lets it run over several lines.
    static const QRegularExpression section(
        QStringLiteral(R"(\{\{([#^])(\w+)\}\}(.*?)\{\{/\2\}\})"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression value(QStringLiteral(R"(\{\{(\w+)\}\})"));
    static const QRegularExpression stray(QStringLiteral(R"(\{\{[#^/]\w+\}\})"));
    // A template may also render to nothing, so an empty result alone does not prove a failure;
    // the error text does.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };

    QString kept;
    qsizetype last = 0;
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto flag = values.flags.constFind(m.captured(2));
        if (flag == values.flags.constEnd())
            return fail(QStringLiteral("the text names an unknown flag {{%1%2}}")
                            .arg(m.captured(1), m.captured(2)));
        kept += QStringView(text).mid(last, m.capturedStart() - last);
        // "#" keeps its content when the flag is true, "^" when it is false.
        if (*flag == (m.captured(1) == QLatin1String("#")))
            kept += m.captured(3);
        last = m.capturedEnd();
    }
    kept += QStringView(text).mid(last);
    // Catches unpaired marks, and also a section nested in a kept one, since kept content is not
    // searched for sections again.
    if (const QRegularExpressionMatch m = stray.match(kept); m.hasMatch())
        return fail(QStringLiteral("the text leaves a section open or closes one it did not "
                                   "open: %1")
                        .arg(m.captured()));

    // Inserted values go to out and are not scanned, so braces inside a value stay as they are.
    // Names in a dropped section are not looked up at all.
    QString out;
    last = 0;
    for (auto it = value.globalMatch(kept); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto v = values.text.constFind(m.captured(1));
        if (v == values.text.constEnd())
            return fail(
                QStringLiteral("the text names an unknown value {{%1}}").arg(m.captured(1)));
        out += QStringView(kept).mid(last, m.capturedStart() - last);
        out += *v;
        last = m.capturedEnd();
    }
    out += QStringView(kept).mid(last);
    return out;
}

QString routineText(const QString &folder, const QString &file, const TemplateValues &values,
                    QString *error)
{
    QFile resource(QStringLiteral(":/routines/%1/%2.sql").arg(folder, file));
    if (!resource.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the program holds no text for it (:/routines/%1/%2.sql)")
                         .arg(folder, file);
        return {};
    }
    return renderTemplate(QString::fromUtf8(resource.readAll()), values, error);
}

Routine routineFrom(Routine::Kind kind, const QString &name, const QString &folder,
                    const QString &file, const TemplateValues &values)
{
    Routine r{kind, name, {}, {}};
    r.createSql = routineText(folder, file, values, &r.problem);
    // Gives an empty file a reason of its own. A text of blanks only passes here and is stopped in
    // replaceRoutine().
    if (r.createSql.isEmpty() && r.problem.isEmpty())
        r.problem = QStringLiteral(":/routines/%1/%2.sql is empty").arg(folder, file);
    return r;
}

Routine viewFrom(const QString &folder, const QString &name, const TemplateValues &values)
{
    return routineFrom(Routine::Kind::View, name, folder, name, values);
}

// Keeps the order of the names, which becomes the order of creation: a view must come after those
// it reads.
QList<Routine> viewsFrom(const QString &folder, std::initializer_list<const char *> names,
                         const TemplateValues &values)
{
    QList<Routine> routines;
    for (const char *name : names)
        routines << viewFrom(folder, QString::fromLatin1(name), values);
    return routines;
}

CreatorResult replaceViews(PgConnection &conn, const RoutineContext &ctx, const QString &folder,
                           std::initializer_list<const char *> names)
{
    return replaceRoutines(conn, viewsFrom(folder, names, runValues(ctx)));
}

// Puts off the body check, so functions may name objects created later in the run.
Routine functionFrom(const QString &folder, const QString &name, const TemplateValues &values)
{
    Routine r = routineFrom(Routine::Kind::Function, name, folder, name, values);
    r.checkBodyLater = true;
    return r;
}

// Shares Kind::Function, since pg_proc and DROP ROUTINE cover procedures too, but leaves the body
// check as the session has it.
Routine procedureFrom(const QString &folder, const QString &name, const TemplateValues &values)
{
    return routineFrom(Routine::Kind::Function, name, folder, name, values);
}

} // namespace quiv::routines
