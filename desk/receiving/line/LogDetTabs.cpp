/*
 * Fills the grids behind a stored receipt line and carries out what the user does on them. Moving
 * to another tab saves the line first, then checks the permission and reads the grids again.
 * Changes to fee and markup rows run through writeFeeChange, which keeps the row, its audit and
 * journal entries and the recalculated placement fee in one transaction. Row numbers handed in are
 * positions in m_fees and m_markups as last loaded, so they mean nothing after Load_TabGrids has
 * run again.
 */
#include "desk/receiving/line/LogDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetQueries.h"
#include "desk/receiving/line/LogDetShared.h"

// The tabs of a receipt line: its placements, service fees, markups and adjustments.
namespace quiv::desk::receiving {

namespace Q = LogDetQueries;
using Icon = Dialogs::Icon;
using namespace logdet;

// Without an open line standing on a row the grids keep what they had. The four recordsets are
// replaced one after another, so a query that throws leaves the earlier ones new and the later
// ones old.
void LogDetLogic::Load_TabGrids()
{
    if (!m_line.isOpen() || m_line.eof())
        return;
    PgConnection &c = data().connection();
    const long log = longOf(m_line.Fields("LogID"));
    const long product = longOf(m_line.Fields("ProductID"));
    const long category = longOf(m_line.Fields("ProductCatID"));
    // No settings row, a null or a 0 all count as no bar codes.
    const bool barcode = !m_settings.eof() && truthy(m_settings.Fields("UseBarCode"));
    m_placements = Q::placements(c, log, product, category, warehouseID(), barcode);
    m_fees = Q::serviceFees(c, log, product, warehouseID());
    m_markups = Q::markups(c, log, product, warehouseID());
    m_adjustments = Q::adjustments(c, log, product, warehouseID(), barcode);
}

// The tab moves for good only after the save and the permission check; a refusal puts the earlier
// tab back. The window reads the result from m_tab.
void LogDetLogic::SSTab1_Click(int tab)
{
    const int previous = m_tab;
    // A debit memo stays on tab 0, with no save and no grid read.
    if (logType() == QLatin1String("DebitMemo")) {
        m_tab = 0;
        return;
    }
    m_s.common.setPointer(true);
    // Going to the placements of an unconfirmed receipt marks the line changed even when nothing
    // was typed, so the flag must be set before the save that follows.
    if (m_log.isOpen() && !m_log.eof() && !truthy(m_log.Fields("LogConfirmed")) && tab == 1)
        booChanged = true;
    Save_frmLogDet();
    // The position in this array is the tab number: tab 2 asks for tabReceiptDetServiceFees. Tabs
    // 0 and 4 have no key here, and the range test below must keep them from reaching the array.
    static const std::array<const char *, 4> keys{
        nullptr, "tabReceiptDetLocations", "tabReceiptDetServiceFees", "tabReceiptDetMarkup"};
    if (tab >= 1 && tab <= 3
        && !common::Check_Permission(m_s.common, QString::fromLatin1(keys[tab]), true)) {
        m_tab = previous;
        m_s.common.setPointer(false);
        return;
    }
    m_tab = tab;
    try {
        if (tab > 0)
            Load_TabGrids();
    } catch (const DataServerError &) {
        // A grid that cannot be read stays as it was.
    }
    m_s.common.setPointer(false);
}

bool LogDetLogic::placementAvailable() const
{
    auto has = [this](const QString &name) {
        // The service's own lookup wins when it is set; the form registry is asked only without
        // it.
        if (m_s.hasForm)
            return m_s.hasForm(name);
        return m_s.common.forms && m_s.common.forms->has(name);
    };
    return has(QStringLiteral("frmLogDetDet")) || has(QStringLiteral("frmReceiptDetDet"));
}

// An ID of 0 asks for a new placement, any other value opens that placement. Nothing is read again
// unless the window was really shown.
void LogDetLogic::openPlacement(long logDetDetID)
{
    if (!placementAvailable())
        return;
    if (logDetDetID == 0) {
        if (logType() == QLatin1String("PO")) {
            dlg().inform(QStringLiteral("You cannot add inventory to a PO!!"), {}, Icon::Warning);
            return;
        }
        // A new placement needs its line stored first, so a refused save ends here. Opening an
        // existing placement does not save the line.
        if (!Save_frmLogDet())
            return;
    }
    if (!m_line.isOpen() || m_line.eof())
        return;
    OpenRequest request;
    request.selected =
        logDetDetID == 0 ? Variant(QStringLiteral("NewLogDetDet")) : Variant(qint64(logDetDetID));
    request.pass.insert(QStringLiteral("PassSelectedAuditYN"),
                        logType() != QLatin1String("PreReceipt"));
    request.pass.insert(QStringLiteral("PassSelectedLog"), qint64(longOf(PassSelected)));
    request.pass.insert(QStringLiteral("PassSelectedProductID"),
                        qint64(longOf(m_line.Fields("ProductID"))));
    request.pass.insert(QStringLiteral("PassSelectedProductCatID"),
                        qint64(longOf(m_line.Fields("ProductCatID"))));
    auto has = [this](const QString &name) {
        if (m_s.hasForm)
            return m_s.hasForm(name);
        return m_s.common.forms && m_s.common.forms->has(name);
    };
    // frmLogDetDet is preferred when both names are registered. The check at the top has made sure
    // that at least one is.
    const QString name = has(QStringLiteral("frmLogDetDet")) ? QStringLiteral("frmLogDetDet")
                                                             : QStringLiteral("frmReceiptDetDet");
    bool shown = false;
    if (m_s.openModal) {
        shown = m_s.openModal(name, request);
    } else {
        shown = m_s.common.forms && m_s.common.forms->create(name, request) != nullptr;
    }
    if (!shown)
        return;
    try {
        // A PreReceipt opens its line anew; the other types only read the line and the grids
        // again.
        if (logType() == QLatin1String("PreReceipt")) {
            open();
        } else {
            reReadLine();
            Load_TabGrids();
        }
    } catch (const DataServerError &e) {
        tellFailure(e);
    }
}

void LogDetLogic::recordFeeChange(const QString &table, const QString &mode, const Variant &before,
                                  const Variant &after, long levelID)
{
    // A fee change on a confirmed receipt goes into the journal with the change itself.
    if (table != QLatin1String("tblLogSFee") || !truthy(m_log.Fields("PrintFlag")))
        return;
    // A missing side is written as 0: adding a fee of 5 is journalled as 0 to 5, deleting it as 5
    // to 0. The call uses the connection of the transaction that writeFeeChange has open, so both
    // are committed together.
    Q::journalFeeChange(data().connection(), logID(), longOf(m_line.Fields("ProductID")),
                        warehouseID(), levelID, user(),
                        QStringLiteral("Change Service Fee (") + mode + QLatin1Char(')'),
                        before.isNull() || before.isEmpty() ? Variant(0.0) : before,
                        after.isNull() || after.isEmpty() ? Variant(0.0) : after);
    m_r.txtFields[kChangeFrom] =
        before.isNull() || before.isEmpty() ? QStringLiteral("0") : before.toString();
    m_r.txtFields[kChangeTo] =
        after.isNull() || after.isEmpty() ? QStringLiteral("0") : after.toString();
    m_look.Label1[kLabelChange] = QStringLiteral("Change Service Fee");
}

// A negative oldRow adds a row, any other value changes that row of the loaded grid. Text that is
// not a valid number returns false without a message.
bool LogDetLogic::Save_ServiceFeeRow(const QString &table, int oldRow, long levelID,
                                     const QString &amountText)
{
    const bool fees = table == QLatin1String("tblLogSFee");
    const Recordset &rows = fees ? m_fees : m_markups;
    const QString valueCol = fees ? QStringLiteral("Amount") : QStringLiteral("OverridePercent");
    const QString levelCol = fees ? QStringLiteral("ServiceFeeID") : QStringLiteral("MarkupID");
    // A fee is never below 0; a markup below 0 sells under cost.
    const std::optional<double> typed = fees
                                            ? numbers::money(amountText, numbers::Sign::NotNegative)
                                            : numbers::rate(amountText, numbers::Sign::Any);
    if (!typed || !m_line.isOpen() || m_line.eof())
        return false;
    const double value = *typed;
    if (fees && aboveMaxServiceFee(value))
        return false;
    const qint64 product = longOf(m_line.Fields("ProductID"));
    return writeFeeChange(fees, [&](PgConnection &c) {
        Variant before;
        if (oldRow < 0) {
            Q::insertFeeRow(c, fees, logID(), warehouseID(), long(product), levelID, value);
            recordFeeChange(table, QStringLiteral("AddNew"), Variant(), value, levelID);
        } else {
            // The old level and amount come from the loaded grid, not from the entry boxes,
            // because they describe the row as it was before the change.
            const Variant oldLevel = rows.value(oldRow, rows.fieldIndex(levelCol));
            before = rows.value(oldRow, rows.fieldIndex(valueCol));
            const qint64 n = Q::updateFeeRow(c, fees, levelID, value, logID(), warehouseID(),
                                             long(product), oldLevel, before);
            // Unless exactly one row was updated, this leaves before the audit and the journal,
            // and writeFeeChange does not commit.
            if (n != 1)
                return false;
            // The before-image of the changed row, with the change.
            Q::writeFeeAudit(c, fees, user(), common::editModeName(editMode), logID(),
                             warehouseID(), long(product), oldLevel, before);
            recordFeeChange(table, QStringLiteral("Update"), before, value, levelID);
        }
        return true;
    });
}

bool LogDetLogic::Delete_ServiceFeeRow(const QString &table, int row, int selected)
{
    if (selected > 1) {
        dlg().inform(QStringLiteral("You cannot delete more than one row at a time!"), {},
                     Icon::Warning);
        return false;
    }
    const bool fees = table == QLatin1String("tblLogSFee");
    const Recordset &rows = fees ? m_fees : m_markups;
    if (row < 0 || row >= rows.RecordCount())
        return false;
    const QString valueCol = fees ? QStringLiteral("Amount") : QStringLiteral("OverridePercent");
    const QString levelCol = fees ? QStringLiteral("ServiceFeeID") : QStringLiteral("MarkupID");
    const Variant level = rows.value(row, rows.fieldIndex(levelCol));
    const Variant value = rows.value(row, rows.fieldIndex(valueCol));
    if (fees && !value.isNull() && aboveMaxServiceFee(value.toDouble()))
        return false;
    // The question comes before writeFeeChange, so no transaction is open while the user decides.
    if (!dlg().askYesNoDefaultNo(QStringLiteral("Do you want to delete this service fee?")))
        return false;
    return writeFeeChange(fees, [&](PgConnection &c) {
        Q::deleteFeeRow(c, fees, logID(), warehouseID(), longOf(m_line.Fields("ProductID")), level,
                        value);
        recordFeeChange(table, QStringLiteral("Delete"), value, Variant(), longOf(level));
        return true;
    });
}

// Also tells the user when the answer is true. No settings row or a null maximum means no limit,
// and the maximum itself is allowed: with 50, a fee of 50 passes and 50.01 is refused.
bool LogDetLogic::aboveMaxServiceFee(double value)
{
    if (m_settings.eof() || m_settings.Fields("MaxServiceFee").isNull()
        || value <= m_settings.Fields("MaxServiceFee").toDouble())
        return false;
    dlg().inform(QStringLiteral("You cannot have a service fee greater than $")
                     + m_settings.Fields("MaxServiceFee").toString(),
                 {}, Icon::None);
    return true;
}

// The change returns false to give up; tx then goes out of scope without a commit.
bool LogDetLogic::writeFeeChange(bool fees, const std::function<bool(PgConnection &)> &change)
{
    try {
        PgConnection &c = data().connection();
        Transaction tx(c);
        if (!change(c))
            return false;
        // Must come before the commit, so that the fee rows and the fee on the placements change
        // together.
        if (fees)
            Update_LocationServiceFees();
        tx.commit();
    } catch (const DataServerError &e) {
        tellFailure(e, Joiner::Comma);
        return false;
    }
    // A fee change on such a receipt has just been journalled, so the adjustments tab comes up to
    // show it.
    if (fees && truthy(m_log.Fields("PrintFlag")))
        m_tab = 4;
    Load_TabGrids();
    return true;
}

void LogDetLogic::gridRightClick(bool markup, int row)
{
    // The save comes first, so the row is tested against the grid and the tab as they stand after
    // it.
    if (!Save_frmLogDet())
        return;
    const Recordset &rows = markup ? m_markups : m_fees;
    if (row < 0 || row >= rows.RecordCount() || m_tab != (markup ? 3 : 2) || !m_s.popUpMenu)
        return;
    const QString key = markup ? QStringLiteral("MarkupID") : QStringLiteral("ProductID");
    m_s.popUpMenu(markup ? QStringLiteral("AReceiptMarkup") : QStringLiteral("AReceiptXSFee"),
                  longOf(PassSelected), longOf(rows.value(row, rows.fieldIndex(key))));
}

void LogDetLogic::Update_LocationServiceFees()
{
    if (!m_line.isOpen() || m_line.eof())
        return;
    const long product = longOf(m_line.Fields("ProductID"));
    // Within writeFeeChange this runs after the row change, so the fee is worked out with the new
    // row in place.
    const double fee = data().Get_LogServiceFee(logID(), product, warehouseID());
    // Stock that an agency order holds keeps the fee it was committed with.
    Q::setFreePlacementFee(data().connection(), fee, logID(), product, warehouseID());
}

} // namespace quiv::desk::receiving
