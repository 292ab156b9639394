/*
 * Loads, edits, saves and prints the label texts and print options kept in one product's row.
 * Pop_frmForm checks the permission, takes the record lock and has Load_Label fill m_draft; the
 * setters then change the draft, and booChanged tells that it differs from the row. Save_Label
 * writes the whole draft back in one UPDATE, and print goes through it first because the label job
 * reads the row, not the draft. m_product must stay the same for as long as m_lockTaken is set,
 * since releaseLock names the lock by it.
 */
#include "desk/products/ProductLabelLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/KeptSize.h"
#include "desk/common/RecordCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

namespace quiv::desk::products {
namespace {

const QString kTable = QStringLiteral("tblProduct");
const QString kTagType = QStringLiteral("ProductInfoTag");

// Each option's partner in the other detail: checking one clears the other.
int partner(int index)
{
    switch (index) {
    case ProductLabelLogic::LD1Transform:
        return ProductLabelLogic::LD2Transform;
    case ProductLabelLogic::LD2Transform:
        return ProductLabelLogic::LD1Transform;
    case ProductLabelLogic::LD1Receipt:
        return ProductLabelLogic::LD2Receipt;
    case ProductLabelLogic::LD2Receipt:
        return ProductLabelLogic::LD1Receipt;
    // The two address options exclude nothing, so they have no partner, and setCheck takes -1 as
    // nothing to clear.
    default:
        return -1;
    }
}

// A null column counts as off, and a number other than 0 as on, so 1 and -1 read alike.
bool isSet(const Variant &v) { return !v.isNull() && v.toLong() != 0; }

} // namespace

ProductLabelLogic::ProductLabelLogic(common::Services services) : m_s(std::move(services)) {}

// Covers a window destroyed without being closed first; after an earlier release this does
// nothing.
ProductLabelLogic::~ProductLabelLogic() { releaseLock(); }

bool ProductLabelLogic::Pop_frmForm(long productID)
{
    // The lock of the product shown before must go while m_product still holds its key; once the
    // new key is set, the removal would name the wrong record.
    releaseLock();
    if (!common::Check_Permission(m_s, QStringLiteral("mnuMaintProduct"), true))
        return false;
    m_product = productID;
    try {
        QString holder = m_s.userName;
        // When the lock is not added, holder is read as the name of its owner. With another user's
        // name the opening is refused; with the signed-in user's own name it goes on, but
        // m_lockTaken stays false, so releaseLock leaves that lock alone.
        if (m_s.dataServer().RecordLockAdd(kTable, holder, QString::number(productID)).toBool()) {
            m_lockTaken = true;
        } else if (holder.compare(m_s.userName, Qt::CaseInsensitive) != 0) {
            m_s.setPointer(false);
            m_s.dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                             Dialogs::Icon::None);
            return false;
        }
    } catch (const DataServerError &e) {
        failed(numberedText(e, Joiner::Dash));
        return false;
    }
    // Without this release a product whose texts could not be read would stay locked although no
    // window shows it.
    if (!loadOrSay()) {
        releaseLock();
        return false;
    }
    return true;
}

bool ProductLabelLogic::loadOrSay()
{
    // Empty boxes saved over texts that could not be read would wipe them: the window is not
    // shown without them.
    try {
        Load_Label();
        return true;
    } catch (const DataServerError &e) {
        failed(QStringLiteral("The label texts of this product could not be read (%1). Open the "
                              "window again; nothing was saved.")
                   .arg(e.display()));
        return false;
    }
}

void ProductLabelLogic::Load_Label()
{
    // The draft is emptied before the first query, so a read that fails further down cannot leave
    // the former product's texts under the new key.
    m_draft.header.clear();
    m_draft.detail1.clear();
    m_draft.detail2.clear();
    m_draft.checks.fill(false);
    m_draft.quantity = QStringLiteral("1");
    m_draft.printers.clear();
    m_draft.queue.clear();
    PgConnection &db = m_s.dataServer().connection();
    try {
        const Recordset rs = db.query(
            QStringLiteral("SELECT QueueName, QueueName || ' : ' || COALESCE(Description, '') "
                           "FROM tblServerPrinter WHERE WarehouseID = $1 AND ProductInfoLabels "
                           "<> 0 ORDER BY QueueName"),
            {Variant(qint64(m_s.warehouseID))});
        for (int r = 0; r < rs.RecordCount(); ++r)
            m_draft.printers.append({rs.value(r, 0).toString(), rs.value(r, 1).toString()});
    } catch (const DataServerError &) {
        // No printer list: the label job chooses the queue itself.
    }
    // With no printers, setQueue ignores what it is given and print passes an empty queue name.
    m_draft.printerEnabled = !m_draft.printers.isEmpty();
    if (m_draft.printerEnabled) {
        try {
            m_draft.queue = m_s.dataServer().Get_BCPrinter(m_s.warehouseID, m_s.userName, kTagType);
        } catch (const DataServerError &e) {
            // No default queue: the clerk chooses one from the list.
            ui::journal(QStringLiteral("Label printer of warehouse %1: ").arg(m_s.warehouseID)
                        + e.display());
        }
    }
    try {
        const Recordset rs = db.query(
            QStringLiteral("SELECT LabelHeader, LabelDetail1, PrintWHSEAddressOnLD1, "
                           "LD1PrintOnTransform, LD1PrintOnReceipt, LabelDetail2, "
                           "PrintWHSEAddressOnLD2, LD2PrintOnTransform, LD2PrintOnReceipt FROM "
                           "tblProduct WHERE ProductID = $1"),
            {Variant(qint64(m_product))});
        // A product without a row is no error here: the texts stay empty, the options off, and the
        // load ends normally.
        if (!rs.eof()) {
            m_draft.header = rs.value(0, 0).toString();
            m_draft.detail1 = rs.value(0, 1).toString();
            m_draft.detail2 = rs.value(0, 5).toString();
            // In the window's order, so that of two clashing options the second detail's stays.
            setCheck(LD1Address, isSet(rs.value(0, 2)));
            // The numbers follow the SELECT list, where LabelDetail2 stands at 5 between the two
            // groups of options; a column moved there must be moved here too. As an example of a
            // clash, a row with both transform columns at 1 first sets box 0, then sets box 4 and
            // clears box 0.
            setCheck(LD1Transform, isSet(rs.value(0, 3)));
            setCheck(LD1Receipt, isSet(rs.value(0, 4)));
            setCheck(LD2Address, isSet(rs.value(0, 6)));
            setCheck(LD2Transform, isSet(rs.value(0, 7)));
            setCheck(LD2Receipt, isSet(rs.value(0, 8)));
        }
    } catch (const DataServerError &) {
        booChanged = false;
        m_s.setPointer(false);
        throw;
    }
    // setCheck marks the label as changed each time it runs, also while loading. Without this
    // reset a label just opened would count as edited.
    booChanged = false;
    m_focus = Header;
    m_s.setPointer(false);
}

// Only switching an option on touches its partner. Switching it off leaves the other as it is, so
// both details may be off at once.
void ProductLabelLogic::setCheck(int index, bool on)
{
    if (index < 0 || index > 5)
        return;
    m_draft.checks[size_t(index)] = on;
    booChanged = true;
    const int other = partner(index);
    if (on && other >= 0)
        m_draft.checks[size_t(other)] = false;
}

// Writes the draft whether or not it was changed. Detail 2 may be empty; the header is tested
// before detail 1, and the first refusal ends the save, so one message shows at a time.
bool ProductLabelLogic::Save_Label()
{
    // A line the label must have, refused with the focus on it when it is blank.
    const auto blank = [this](const QString &text, const QString &message, Field field) {
        if (!text.isEmpty())
            return false;
        m_s.setPointer(false);
        m_s.dlg().inform(message, {}, Dialogs::Icon::Warning);
        m_focus = field;
        return true;
    };
    if (blank(m_draft.header, QStringLiteral("Label Header cannot be blank!"), Header)
        || blank(m_draft.detail1, QStringLiteral("Label Detail 1 cannot be blank!"), Detail1))
        return false;
    // The option columns hold numbers, so a checked box is written as 1 and an unchecked one as 0,
    // which isSet reads back.
    const auto b = [this](int i) { return Variant(qint64(m_draft.checks[size_t(i)] ? 1 : 0)); };
    try {
        // The values are bound by position: $1 to $5 are the header and the first detail with its
        // options, $6 to $9 the second detail, $10 the key. The address option comes before
        // transform and receipt in both groups, unlike in the Check enumeration, where
        // LD1Transform is 0.
        m_s.dataServer().connection().execute(
            QStringLiteral(
                "UPDATE tblProduct SET LabelHeader = $1, LabelDetail1 = $2, "
                "PrintWHSEAddressOnLD1 = $3, LD1PrintOnTransform = $4, "
                "LD1PrintOnReceipt = $5, LabelDetail2 = $6, PrintWHSEAddressOnLD2 = $7, "
                "LD2PrintOnTransform = $8, LD2PrintOnReceipt = $9 WHERE ProductID = $10"),
            {m_draft.header, m_draft.detail1, b(LD1Address), b(LD1Transform), b(LD1Receipt),
             m_draft.detail2, b(LD2Address), b(LD2Transform), b(LD2Receipt),
             Variant(qint64(m_product))});
    } catch (const DataServerError &e) {
        failed(numberedText(e, Joiner::Quote));
        return false;
    }
    // Cleared only after the UPDATE went through, so a failed save still counts as unsaved edits.
    booChanged = false;
    m_s.setPointer(false);
    return true;
}

bool ProductLabelLogic::command(int index)
{
    try {
        switch (index) {
        case common::kSaveAndClose:
            // A refused or failed save answers false, which keeps the window open with the typed
            // texts in it.
            return Save_Label();
        case common::kDelete:
            // Delete empties the label columns and keeps the product itself; the row stays in
            // tblProduct.
            m_s.dataServer().connection().execute(
                QStringLiteral("UPDATE tblProduct SET LabelHeader = '', LabelDetail1 = '', "
                               "PrintWHSEAddressOnLD1 = 0, LD1PrintOnTransform = 0, "
                               "LD1PrintOnReceipt = 0, LabelDetail2 = '', PrintWHSEAddressOnLD2 = "
                               "0, LD2PrintOnTransform = 0, LD2PrintOnReceipt = 0 WHERE "
                               "ProductID = $1"),
                {Variant(qint64(m_product))});
            // The edits in the draft are given up with the label, so closing the window afterwards
            // finds nothing to save.
            booChanged = false;
            return true;
        case common::kUnDo:
            // Texts that cannot be read again close the window rather than stand empty.
            return !loadOrSay();
        case kLabelPrint:
            // The window stays open after printing, whatever print answers, so its result is not
            // used.
            print();
            return false;
        default:
            return false;
        }
    } catch (const DataServerError &e) {
        failed(numberedText(e, Joiner::Comma));
        return false;
    }
}

bool ProductLabelLogic::print()
{
    // The label job gets a SELECT on the product's row, so edits must be in the database before it
    // runs. The quantity is tested afterwards, and a refused one leaves the texts saved.
    if (!Save_Label())
        return false;
    bool ok = false;
    // Blanks around the number are dropped, so " 12 " gives 12; an empty box, "abc" or "1.5" is
    // refused.
    const long qty = m_draft.quantity.trimmed().toLong(&ok);
    if (!ok) {
        m_s.dlg().inform(QStringLiteral("Quantity must be a number!"), {}, Dialogs::Icon::None);
        m_focus = Quantity;
        m_s.setPointer(false);
        return false;
    }
    // The statement is handed on as plain text without parameters, which is why both keys are
    // written into it through sql::number.
    const QString select =
        QStringLiteral("SELECT LabelHeader, LabelDetail1, LabelDetail2, LD1PrintOnReceipt, "
                       "LD2PrintOnReceipt, LD1PrintOnTransform, LD2PrintOnTransform, "
                       "PrintWHSEAddressOnLD1, PrintWHSEAddressOnLD2, ")
        + sql::number(qint64(m_s.warehouseID))
        + QStringLiteral(" AS WarehouseID FROM tblProduct WHERE ProductID = ")
        + sql::number(qint64(m_product));
    QString type = kTagType;
    return m_s.dataServer().Print_Label(m_s.userName, type, select, m_s.warehouseID, qty,
                                        m_draft.printerEnabled ? m_draft.queue : QString());
}

void ProductLabelLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Product Info?"));
}

bool ProductLabelLogic::Form_Unload() { return unloadEntry(); }

namespace {

const QString kWidthKey = QStringLiteral("ProductInfoWidth");
const QString kHeightKey = QStringLiteral("ProductInfoHeight");

} // namespace

QSize ProductLabelLogic::savedSize() const
{
    const QSize kept = common::keptTwips(m_s.programTitle, kWidthKey, kHeightKey);
    // Either measure missing makes the pair useless. The default QSize returned here is the
    // invalid one, by which the caller knows that no size was kept.
    if (kept.width() <= 0 || kept.height() <= 0)
        return {};
    return {kept.width() / common::kTwipsPerPixel, kept.height() / common::kTwipsPerPixel};
}

void ProductLabelLogic::saveSize(const QSize &size) const
{
    common::keepTwips(m_s.programTitle, kWidthKey, kHeightKey, size);
}

void ProductLabelLogic::releaseLock()
{
    if (!m_lockTaken)
        return;
    // The flag goes down before the call, so a removal that fails is not tried again from the
    // destructor.
    m_lockTaken = false;
    try {
        m_s.dataServer().RecordLockRemove(kTable, m_s.userName, QString::number(m_product));
    } catch (const DataServerError &) {
        // A lock that cannot be given back goes with the user's others at the next sign-in.
    }
}

void ProductLabelLogic::failed(const QString &text)
{
    // The normal pointer is restored first, because the message waits for the user and would
    // otherwise stand under the busy one.
    m_s.setPointer(false);
    m_s.dlg().inform(text, {}, Dialogs::Icon::None);
}

} // namespace quiv::desk::products
