/*
 * Detects changes in the setup tables by comparing one text stamp per table with the stamp of the
 * previous look. look() reads all stamps in one statement, replaces the remembered ones, and only
 * then raises the generation and publishes each changed table. An empty stamp table means there is
 * nothing to compare with yet, so that look reports no change.
 */
#include "desk/common/CodeWatch.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"

#include <QGuiApplication>
#include <QScopedValueRollback>

namespace quiv::desk::common {
namespace {

// Builds one SELECT per table joined by UNION ALL, each row giving name and stamp. Three rows with
// xmin 400, 500 and 600 give "3:1500"; deleting the last gives "2:900". COALESCE keeps the stamp
// of an empty table at "0:0" instead of null.
QString stampStatement()
{
    QStringList parts;
    for (const QString &table : CodeWatch::tables())
        parts.append(QStringLiteral("SELECT '%1', count(*)::text || ':' || "
                                    "COALESCE(sum(xmin::text::bigint), 0)::text FROM %1")
                         .arg(table));
    return parts.join(QStringLiteral(" UNION ALL "));
}

} // namespace

// The activation handler captures this while its connection belongs to the application object, so
// it must be cut before the watch goes.
CodeWatch::~CodeWatch() { QObject::disconnect(m_activation); }

const QStringList &CodeWatch::tables()
{
    // What the administration program's Setup menu keeps and the client's forms choose from.
    static const QStringList names = {
        QStringLiteral("tblCode"),        QStringLiteral("tblCodeType"),
        QStringLiteral("tblCodeXGLAcct"), QStringLiteral("tblUnitMeasure"),
        QStringLiteral("tblProductCat"),  QStringLiteral("tblProductCatWHGL"),
        QStringLiteral("tblA2HProdCat"),  QStringLiteral("tblReceiptType"),
        QStringLiteral("tblServiceFee"),  QStringLiteral("tblMarkup"),
        QStringLiteral("tblMiscCharge"),  QStringLiteral("tblWarehouse"),
        QStringLiteral("tblLocation"),    QStringLiteral("tblBranch"),
        QStringLiteral("tblSchedLocat"),  QStringLiteral("tblServerPrinter"),
        QStringLiteral("tblDisposition"), QStringLiteral("tblNutrition"),
        QStringLiteral("tblCashAcct"),    QStringLiteral("tblFADonor"),
        QStringLiteral("tblStatXGroup"),  QStringLiteral("tblTrailerRows"),
        QStringLiteral("tblUserDefined"), QStringLiteral("tblUserDefinedGroup")};
    return names;
}

bool CodeWatch::touches(const QList<RecordChange> &changes)
{
    for (const RecordChange &c : changes)
        for (const QString &table : tables())
            if (c.table.compare(table, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void CodeWatch::setConnection(Connection connection)
{
    m_connection = std::move(connection);
    // Stamps of the former connection mean nothing for the new one; cleared, they make the next
    // look a first look.
    m_stamps.clear();
}

bool CodeWatch::look()
{
    if (!m_connection || m_looking)
        return false;
    // Stays set while changes are published too, so a listener that calls look() gets false
    // instead of recursing. It is reset on every way out.
    const QScopedValueRollback looking(m_looking, true);
    PgConnection *conn = nullptr;
    QHash<QString, QString> stamps;
    try {
        conn = m_connection();
        // A failing look must not break someone's unit of work.
        if (!conn || !conn->isOpen() || conn->transactionDepth() > 0)
            return false;
        static const QString statement = stampStatement();
        // Keys are lower case, and these are the names published; compare them without regard to
        // case, as touches() does.
        for (Recordset r = conn->queryPrepared(statement); !r.eof(); r.MoveNext())
            stamps.insert(r.Fields(0).toString().toLower(), r.Fields(1).toString());
    } catch (const DataServerError &e) {
        qWarning("code lists not looked at: %s", e.what());
        return false;
    }
    // Must be read before the new stamps are stored below.
    const bool first = m_stamps.isEmpty();
    QStringList changed;
    for (auto s = stamps.cbegin(); s != stamps.cend(); ++s)
        if (m_stamps.value(s.key()) != s.value())
            changed.append(s.key());
    m_stamps = stamps;
    if (first || changed.isEmpty())
        return false;
    // Raised once per look however many tables changed, and before publishing, so a listener
    // already reads the new generation.
    ++m_generation;
    for (const QString &table : std::as_const(changed))
        recordChanged(table);
    return true;
}

void CodeWatch::lookOnActivation()
{
    // A live connection converts to true, so repeated calls connect once.
    if (m_activation || !qGuiApp)
        return;
    m_activation = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                                    [this](Qt::ApplicationState state) {
                                        if (state == Qt::ApplicationActive)
                                            look();
                                    });
}

} // namespace quiv::desk::common
