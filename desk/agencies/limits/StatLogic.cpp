/*
 * Holds one agency survey in memory between the form and the database. Opening it sets the agency
 * and date, adds what the survey lacks and loads it; those two keys then address the later
 * statements. Header boxes are collected in memory and flagged as changed until a save writes them
 * together, while grid cells go to their rows at once and leave the flag alone. Closing or leaving
 * the form acts on that flag, and a completed save and close, a delete or an unload gives the
 * record lock back.
 */
#include "desk/agencies/limits/StatLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>

namespace quiv::desk::agencies::limits {
namespace {

const QString kTable = QStringLiteral("tblAgencyStats");
// The order follows the first four Box values. Each name serves both as column name and in the
// refusal message.
const char *const kNumberNames[] = {"Meals", "People", "Males", "Females"};

// Survey dates are compared as timestamps, so a key is bound as midnight of its day; another time
// of day would miss the row.
Variant dateOf(const QDate &d) { return Variant(QDateTime(d, QTime(0, 0))); }

QString shown(const Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return {};
    const double d = v.toDouble();
    // A whole number goes through qint64 to stay in plain digits: 1000000 shows as "1000000", not
    // "1e+06". 12.5 keeps its fraction.
    return d == std::floor(d) ? QString::number(qint64(d)) : QString::number(d);
}

} // namespace

StatLogic::StatLogic(Services services) : m_s(std::move(services)) {}

Dialogs &StatLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &StatLogic::conn() const { return m_s.common.dataServer().connection(); }

void StatLogic::releaseLocks()
{
    try {
        m_s.common.dataServer().RecordLockRemove(kTable, m_s.common.userName,
                                                 QString::number(PassAgencyID),
                                                 PassStatsDate.toString(Qt::ISODate));
    } catch (const DataServerError &e) {
        // The lock is cleared when it is taken again; the window goes all the same.
        ui::journal(QStringLiteral("Agency statistics %1: lock not given back: ").arg(PassAgencyID)
                    + e.display());
    }
}

bool StatLogic::Pop_frmForm(qint64 agencyID, const QDate &date)
{
    // Both keys are set before releaseLocks(), which reads them to name the lock.
    PassAgencyID = agencyID;
    PassStatsDate = date;
    releaseLocks();
    const Recordset a = conn().query(
        QStringLiteral("SELECT AgencyName, Phone, StatGroup FROM tblAgency WHERE AgencyID = $1"),
        {Variant(PassAgencyID)});
    if (a.eof())
        return false;
    m_v.agencyName =
        a.Fields("AgencyName").isNull() ? QString() : a.Fields("AgencyName").toString();
    m_v.phone = a.Fields("Phone").isNull() ? QString() : a.Fields("Phone").toString();
    // Has to be known before LoadAgencyStat(), which picks the categories of this group. An agency
    // without a group counts as "Original".
    m_statGroup = a.Fields("StatGroup").isNull() ? QStringLiteral("Original")
                                                 : a.Fields("StatGroup").toString();
    LoadAgencyStat();
    return true;
}

void StatLogic::LoadAgencyStat()
{
    m_v.txtFields = {};
    // Stays in force when the header's EffectiveDate is null.
    m_v.effectiveDate = PassStatsDate;
    m_v.details.clear();
    const Variant day = dateOf(PassStatsDate);
    const QList<Variant> keys{Variant(PassAgencyID), day};
    // What the date lacks is written at once, in one go: a survey exists from its opening on,
    // with a row for every active category of the agency's group, also one added since.
    const Recordset h = perform(conn(), [&] {
        conn().execute(QStringLiteral("INSERT INTO tblAgencyStats (AgencyID, StatDate, "
                                      "EffectiveDate) VALUES ($1::integer, $2::timestamp, "
                                      "$2::timestamp) ON CONFLICT (AgencyID, StatDate) "
                                      "DO NOTHING"),
                       keys);
        // A category already on the survey meets the conflict clause, so its quantity and comment
        // stay. With 5 active categories, 3 of them present, 2 rows are added.
        conn().execute(
            QStringLiteral("INSERT INTO tblAgencyStatsDetl (AgencyID, StatDate, StatCatID, "
                           "StatGroup) SELECT $1::integer, $2::timestamp, c.CodeID, $3::citext "
                           "FROM tblCode c JOIN tblStatXGroup g ON g.StatCode = c.CodeID "
                           "AND g.StatGroup = $3::citext AND g.Inactive = 0 "
                           "WHERE c.CodeTypeID = 'AgStatCat' "
                           "ON CONFLICT (AgencyID, StatDate, StatCatID) DO NOTHING"),
            {Variant(PassAgencyID), day, Variant(m_statGroup)});
        return conn().query(QStringLiteral("SELECT * FROM tblAgencyStats WHERE AgencyID = $1 "
                                           "AND StatDate = $2"),
                            keys);
    });
    if (!h.eof()) {
        for (int i = 0; i < 4; ++i)
            m_v.txtFields[size_t(i)] = shown(h.Fields(QLatin1String(kNumberNames[i])));
        m_v.txtFields[kComment] =
            h.Fields("Comment").isNull() ? QString() : h.Fields("Comment").toString();
        if (!h.Fields("EffectiveDate").isNull())
            m_v.effectiveDate = h.Fields("EffectiveDate").toDate().date();
    }
    // Every row of the survey whose category is still a statistic code, by category name.
    Recordset r = conn().query(
        QStringLiteral("SELECT c.CodeName AS Category, d.StatCatID, d.StatGroup, d.Quantity, "
                       "d.Comment FROM tblAgencyStatsDetl d JOIN tblCode c "
                       "ON c.CodeTypeID = 'AgStatCat' AND c.CodeID = d.StatCatID "
                       "WHERE d.AgencyID = $1 AND d.StatDate = $2 ORDER BY c.CodeName"),
        keys);
    for (; !r.eof(); r.MoveNext())
        m_v.details.append(
            {r.Fields("StatCatID").toString(), r.Fields("Category").toString(),
             r.Fields("StatGroup").toString(), shown(r.Fields("Quantity")),
             r.Fields("Comment").isNull() ? QString() : r.Fields("Comment").toString()});
    // What was just loaded matches the database, so there is nothing to save yet.
    booChanged = false;
}

void StatLogic::txtFields_Change(int index, const QString &text)
{
    // Text equal to what the box holds is no change, so it causes neither a save nor a question on
    // closing.
    if (index < 0 || index > kComment || m_v.txtFields[size_t(index)] == text)
        return;
    m_v.txtFields[size_t(index)] = text;
    booChanged = true;
}

// Marks the survey changed without comparing, so the form must not call this while filling its own
// widgets.
void StatLogic::dtpFields_Change(const QDate &date)
{
    m_v.effectiveDate = date;
    booChanged = true;
}

// Checks, writes, and only then updates the survey in memory. After a false result for a valid row
// the survey still holds the former value, from which the form can redraw the cell.
bool StatLogic::setDetail(int row, const QString &column, const QString &value)
{
    if (row < 0 || row >= m_v.details.size())
        return false;
    Detail &d = m_v.details[row];
    // A column other than Quantity is taken as the comment. The SQL gets one of two fixed names,
    // never the caller's text.
    const bool quantity = column.compare(QLatin1String("Quantity"), Qt::CaseInsensitive) == 0;
    Variant stored = value.isEmpty() ? Variant::null() : Variant(value);
    if (quantity && !value.trimmed().isEmpty()) {
        const std::optional<double> n = common::typedNumber(value);
        if (!n) {
            dlg().inform(QStringLiteral("The quantity must be a number."), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        stored = Variant(*n);
    }
    try {
        const qint64 written = conn().execute(
            QStringLiteral("UPDATE tblAgencyStatsDetl SET %1 = $4 "
                           "WHERE AgencyID = $1 AND StatDate = $2 "
                           "AND StatCatID = $3")
                .arg(quantity ? QStringLiteral("Quantity") : QStringLiteral("Comment")),
            {Variant(PassAgencyID), dateOf(PassStatsDate), Variant(d.statCatID), stored});
        // No row matched the three keys: the detail row has gone since the survey was loaded.
        if (written != 1) {
            dlg().inform(QStringLiteral("This statistic is no longer on file."), {},
                         Dialogs::Icon::Warning);
            return false;
        }
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Warning);
        return false;
    }
    (quantity ? d.quantity : d.comment) = value;
    return true;
}

bool StatLogic::SaveAgencyStat()
{
    if (!booChanged)
        return true;
    // Meals: blank, or a number whose whole part fits 32 bits; the other counts refuse text
    // too rather than store 0.
    std::array<Variant, 4> numbers;
    // All four counts are checked before anything is written, so one bad number leaves the stored
    // survey as it was. An empty box becomes null, spaces alone become 0, and "12" becomes 12.
    for (int i = 0; i < 4; ++i) {
        const QString &text = m_v.txtFields[size_t(i)];
        if (text.isEmpty()) {
            numbers[size_t(i)] = Variant::null();
            continue;
        }
        if (text.trimmed().isEmpty()) {
            numbers[size_t(i)] = Variant(0.0);
            continue;
        }
        const std::optional<double> n = common::typedNumber(text.trimmed());
        // 2147483647 passes, 2147483648 is refused. The optional is tested first, because *n needs
        // a value.
        const bool fits = n && std::fabs(*n) <= double(std::numeric_limits<qint32>::max());
        if (!fits) {
            dlg().inform(QLatin1String(kNumberNames[i])
                             + QStringLiteral(" must be either left blank or filled in with a "
                                              "number!"),
                         {}, Dialogs::Icon::None);
            return false;
        }
        numbers[size_t(i)] = Variant(*n);
    }
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            const QList<Variant> values{Variant(PassAgencyID),
                                        dateOf(PassStatsDate),
                                        numbers[0],
                                        numbers[1],
                                        numbers[2],
                                        numbers[3],
                                        Variant(m_v.txtFields[kComment]),
                                        dateOf(m_v.effectiveDate)};
            // Inserting with an update on conflict also writes the header anew if it has gone
            // since the survey was opened.
            conn().execute(
                QStringLiteral("INSERT INTO tblAgencyStats (AgencyID, StatDate, Meals, People, "
                               "Males, Females, Comment, EffectiveDate) VALUES ($1, $2, $3, $4, "
                               "$5, $6, $7, $8) ON CONFLICT (AgencyID, StatDate) DO UPDATE SET "
                               "Meals = $3, People = $4, Males = $5, Females = $6, "
                               "Comment = $7, EffectiveDate = $8"),
                values);
        });
    } catch (const DataServerError &e) {
        // The pointer is reset before the message appears. booChanged stays true, so the edits can
        // still be saved later.
        m_s.common.setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
    booChanged = false;
    m_s.common.setPointer(false);
    return true;
}

StatLogic::After StatLogic::cmdAction_Click(int index)
{
    if (index == common::kSaveAndClose) {
        // A refused or failed save keeps the form open with its lock, since the clerk goes on
        // editing.
        if (!SaveAgencyStat())
            return After::Stay;
        releaseLocks();
        return After::Hide;
    }
    if (index != common::kDelete)
        return After::Stay;
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Agency Statistic?")))
        return After::Stay;
    try {
        // Detail rows and header go as one unit, so a failure does not leave a header stripped of
        // its details.
        perform(conn(), [&] {
            const QList<Variant> keys{Variant(PassAgencyID), dateOf(PassStatsDate)};
            conn().execute(QStringLiteral("DELETE FROM tblAgencyStatsDetl WHERE AgencyID = $1 "
                                          "AND StatDate = $2"),
                           keys);
            conn().execute(QStringLiteral("DELETE FROM tblAgencyStats WHERE AgencyID = $1 "
                                          "AND StatDate = $2"),
                           keys);
        });
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma);
        return After::Stay;
    }
    releaseLocks();
    // With the flag left set, a later Form_Deactivate() would save and so insert the deleted
    // header again.
    booChanged = false;
    return After::Hide;
}

bool StatLogic::Form_Unload()
{
    if (booChanged) {
        switch (dlg().askYesNoCancel(QStringLiteral("Do you want to save changes?"))) {
        case Dialogs::Answer::Cancel:
            return false;
        case Dialogs::Answer::Yes:
            if (!SaveAgencyStat())
                return false;
            break;
        default:
            // Declined changes lose their flag, so that a later Form_Deactivate() does not save
            // them after all.
            booChanged = false;
            break;
        }
    }
    releaseLocks();
    return true;
}

void StatLogic::Form_Deactivate()
{
    // The result can be ignored: after a refused save booChanged is still true, and closing the
    // form asks about the changes.
    if (booChanged)
        SaveAgencyStat();
}

} // namespace quiv::desk::agencies::limits
