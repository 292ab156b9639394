/*
 * Merges several codes of one list into a target code, working on text entries that carry both the
 * code and its name. Choosing a code type fills the left list and the target choices, the moves
 * shift entries between the two lists, and Process takes the codes back out of the right list. It
 * then points the orders at the target and deletes the merged codes in one transaction. Process
 * leaves the lists as they were, so merged codes stay in them until the code type is chosen again.
 */
#include "console/setup/CleanUpLogic.h"

#include "client/GivenServers.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quiv::console::setup {
namespace {

// Compares whole entries, so the code at the front decides first and the name only after it.
// Letter case is ignored.
void sortEntries(QStringList &list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

CleanUpLogic::CleanUpLogic(SetupServices services) : m_s(std::move(services)) {}

Dialogs &CleanUpLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

QString CleanUpLogic::entry(const QString &code, const QString &name)
{
    return code + kSeparator + name;
}

// Cuts at the first separator: "CS !*! Counter" gives "CS". Text without a separator gives an
// empty string, which Process takes as no code.
QString CleanUpLogic::codeOf(const QString &entry)
{
    const int at = int(entry.indexOf(kSeparator));
    return at < 0 ? QString() : entry.left(at);
}

// The counterpart of codeOf: in "CS !*! Counter" the separator starts at 2 and is 5 long, so the
// name starts at 7.
QString CleanUpLogic::nameOf(const QString &entry)
{
    const int at = int(entry.indexOf(kSeparator));
    return at < 0 ? QString() : entry.mid(at + kSeparator.size());
}

void CleanUpLogic::cmbCodeToChange_Click(const QString &codeType)
{
    if (codeType.isEmpty())
        return;
    m_lists.cmbCodeToChange = codeType;
    // Everything is emptied before the read, so after a failed query no old entry is left and
    // Process accepts no target.
    m_lists.cmbChangeTo.clear();
    m_lists.cmbChangeToItems.clear();
    m_lists.lstCodesToChange.clear();
    m_lists.lstAvailableCodes.clear();
    try {
        const Recordset codes = client::businessServer(m_s.data).connection().query(
            QStringLiteral("SELECT CodeID, CodeName FROM tblCode WHERE CodeTypeID = $1 ORDER BY "
                           "CodeName"),
            {codeType});
        for (int r = 0; r < codes.RecordCount(); ++r) {
            const QString e = entry(codes.value(r, 0).toString(), codes.value(r, 1).toString());
            m_lists.lstAvailableCodes.append(e);
            m_lists.cmbChangeToItems.append(e);
        }
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Reading the codes"), e), kCaption,
                     Dialogs::Icon::Critical);
    }
    // Only the left list is sorted again, by code. The target choices keep the statement's order
    // by name.
    sortEntries(m_lists.lstAvailableCodes);
}

void CleanUpLogic::move(int button, const QList<int> &selected)
{
    // Buttons 0 and 1 move to the right list, 2 and 3 move back.
    const bool toRight = button < kMoveChosenBack;
    QStringList &from = toRight ? m_lists.lstAvailableCodes : m_lists.lstCodesToChange;
    QStringList &to = toRight ? m_lists.lstCodesToChange : m_lists.lstAvailableCodes;
    QList<int> rows;
    if (button == kMoveAll || button == kMoveAllBack) {
        for (int i = 0; i < from.size(); ++i)
            rows.append(i);
    } else {
        rows = selected;
    }
    // Taking an entry out shifts those behind it. With rows 1 and 3, taking 3 first leaves 1
    // pointing at the right entry.
    std::sort(rows.begin(), rows.end(), std::greater<int>()); // last to first
    // A row given twice would otherwise take out the entry that moved up into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int i : std::as_const(rows)) {
        if (i < 0 || i >= from.size())
            continue;
        to.append(from.takeAt(i));
    }
    // Only the receiving list needs sorting; taking entries out does not disturb the order of the
    // other.
    sortEntries(to);
}

bool CleanUpLogic::Process()
{
    if (m_lists.cmbCodeToChange != kShipVia)
        return false;
    const QString target = codeOf(m_lists.cmbChangeTo);
    const QString targetName = nameOf(m_lists.cmbChangeTo);
    // The target is one of the type's codes: orders never point at a code that is not there.
    if (target.isEmpty() || !m_lists.cmbChangeToItems.contains(m_lists.cmbChangeTo)) {
        dlg().inform(QStringLiteral("Choose the value to change to from the list."), kCaption,
                     Dialogs::Icon::Information);
        return false;
    }
    // The codes travel as one JSON text such as ["CS","FX"], so the statements stay the same for
    // however many codes are merged.
    QJsonArray codes;
    for (const QString &e : std::as_const(m_lists.lstCodesToChange)) {
        const QString code = codeOf(e);
        // The target itself is kept: it is what the orders will point at.
        if (!code.isEmpty() && code.compare(target, Qt::CaseInsensitive) != 0)
            codes.append(code);
    }
    if (codes.isEmpty()) {
        dlg().inform(QStringLiteral("Move the values to change to the list on the right."),
                     kCaption, Dialogs::Icon::Information);
        return false;
    }
    if (!dlg().askYesNo(QStringLiteral("You want to change all of the selected values to ")
                        + targetName))
        return false;
    const QString list = QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact));
    try {
        PgConnection &c = m_s.data->connection();
        Transaction t(c);
        // Orders are changed before the codes are deleted, and both are committed together, so no
        // order is left with a code that this merge removed.
        c.execute(QStringLiteral("UPDATE tblOrder SET ShipViaID = $1 WHERE lower(ShipViaID::text) "
                                 "IN (SELECT lower(x) FROM jsonb_array_elements_text($2::jsonb) "
                                 "AS x)"),
                  {target, list});
        // This match ignores letter case, which is why the target was kept out of the list the
        // same way: with target "CS", a listed "cs" would delete "CS" as well.
        c.execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID = 'OrdShipVia' AND "
                                 "lower(CodeID::text) IN (SELECT lower(x) FROM "
                                 "jsonb_array_elements_text($1::jsonb) AS x)"),
                  {list});
        t.commit();
    } catch (const DataServerError &e) {
        dlg().inform(failureText(m_s, QStringLiteral("Changing the codes"), e), kCaption,
                     Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

} // namespace quiv::console::setup
