/*
 * Drives the editor of one product line of an inventory report: loads or starts the line, takes
 * each field as it is left, and saves or deletes it. setOpening gives the keys, then Pop_frmForm
 * reads the values into m_v, which the window shows; productChosen and fieldLeft write into it.
 * booChanged marks edits not yet written, and m_update decides between updating the opened line
 * and inserting one. Refused input raises no error: it gives a message and, for a bad count,
 * leaves the field's index in focusField for the window to take.
 */
#include "desk/agencies/inventory/AgencyInvDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/inventory/AgencyInvFields.h"
#include "desk/agencies/inventory/AgencyInvLines.h"
#include "desk/common/EntryLogic.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>

namespace quiv::desk::agencies::inventory {
namespace {

// A count missing in the database shows as "0", which the count check accepts, so such a line can
// be saved without filling in every field.
QString countText(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QStringLiteral("0") : QString::number(v.toLong());
}

} // namespace

const QString AgencyInvDetLogic::kNew = QStringLiteral("NewAgencyInvDet");

AgencyInvDetLogic::AgencyInvDetLogic(Services services) : m_s(std::move(services)) {}

Dialogs &AgencyInvDetLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &AgencyInvDetLogic::conn() const { return m_s.common.dataServer().connection(); }

void AgencyInvDetLogic::setOpening(const Variant &line, qint64 agencyInvID, qint64 agencyID)
{
    PassSelectedAgencyInvDet = line;
    PassSelectedAgencyInv = agencyInvID;
    PassSelectedAgency = agencyID;
}

bool AgencyInvDetLogic::isNew() const
{
    // The same Variant carries either a line key or the marker text, so the type is tested before
    // the text is compared.
    return PassSelectedAgencyInvDet.type() == Variant::Type::String
           && PassSelectedAgencyInvDet.toString().compare(kNew, Qt::CaseInsensitive) == 0;
}

bool AgencyInvDetLogic::Pop_frmForm()
{
    // Read before the product list, which is chosen by it; a report without a category counts as
    // 0.
    m_category = queries::reportCategory(conn(), PassSelectedAgencyInv).value_or(0);
    // Cleared before either branch runs, since each fills only part of m_v; otherwise a second
    // opening would still show products, labels or counts of the line before.
    m_v.products.clear();
    m_v.productIndex = 0;
    m_v.LabelDetail = {};
    m_v.txtFields = {};
    if (isNew()) {
        // A product list that cannot be read does not stop the opening: the editor comes up with
        // no product to choose.
        if (!FillProductList(m_v.products)) {
            m_v.products.clear();
            dlg().inform(QStringLiteral("Error adding product for selection."), {},
                         Dialogs::Icon::Critical);
        }
        PassSelectedProductID = 0;
        m_update = false;
    } else {
        const std::optional<queries::Line> l =
            queries::line(conn(), PassSelectedAgencyInvDet.toLong());
        if (!l) {
            dlg().inform(QStringLiteral("This inventory line is no longer on file."), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        PassSelectedProductID = l->productID;
        m_v.LabelDetail = {l->productRef, l->productName, l->packing};
        for (int i = 0; i < 6; ++i)
            m_v.txtFields[size_t(i)] = countText(l->counts[size_t(i)]);
        m_v.txtFields[kComment] = l->comment.toString();
        m_update = true;
    }
    EnableActions();
    return true;
}

bool AgencyInvDetLogic::FillProductList(QList<queries::Product> &list)
{
    try {
        list =
            queries::offeredProducts(conn(), PassSelectedAgency, m_category, PassSelectedAgencyInv);
        return true;
    } catch (const DataServerError &) {
        return false;
    }
}

// Runs last in an opening. A new line starts with both commands off: productChosen turns Save on,
// while Delete stays off because the line has no key yet. Clearing booChanged here makes the
// loaded values the unedited state.
void AgencyInvDetLogic::EnableActions()
{
    m_v.saveEnabled = m_update;
    m_v.deleteEnabled = m_update;
    booChanged = false;
}

void AgencyInvDetLogic::productChosen(int index)
{
    if (index < 0 || index > m_v.products.size()) {
        booChanged = false;
        return;
    }
    m_v.productIndex = index;
    // The blank entry shifts the list by one: index 3 takes products[2], and an index equal to the
    // list's size is the last product.
    PassSelectedProductID = index == 0 ? 0 : m_v.products[index - 1].id;
    if (PassSelectedProductID == 0) {
        booChanged = false;
        return;
    }
    try {
        const std::optional<queries::Product> p = queries::product(conn(), PassSelectedProductID);
        if (p) {
            m_v.LabelDetail[kLineProductName] = p->name;
            m_v.LabelDetail[kLinePacking] = p->packing;
            focusField = 0;
            // A product choice starts the line afresh: counts and comment typed for an earlier
            // choice are dropped, and the focus goes to the first count.
            for (int i = 0; i < 6; ++i)
                m_v.txtFields[size_t(i)] = QStringLiteral("0");
            m_v.txtFields[kComment].clear();
            m_v.saveEnabled = true;
        }
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma);
    }
    booChanged = true;
}

bool AgencyInvDetLogic::fieldLeft(int index, const QString &text)
{
    if (index < 0 || index > kComment)
        return true;
    // The text is kept as typed, not as rounded: "12.5" stays in the field and becomes 12 only
    // when SaveAgencyInvDet converts it.
    m_v.txtFields[size_t(index)] = text;
    if (index == kComment) {
        booChanged = true;
        return true;
    }
    const AgencyInvLines::Checked c = AgencyInvLines::checkCount(text);
    if (!c.refusal.isEmpty()) {
        dlg().inform(c.refusal, {}, Dialogs::Icon::Critical);
        m_v.txtFields[size_t(index)] = QStringLiteral("0");
        focusField = index;
        return false;
    }
    booChanged = true;
    return true;
}

AgencyInvDetLogic::After AgencyInvDetLogic::cmdButton_Click(int index)
{
    switch (index) {
    case kLineSave:
        if (PassSelectedProductID == 0) {
            dlg().inform(QStringLiteral("You must select a product."), {},
                         Dialogs::Icon::Information);
            return After::Stay;
        }
        return SaveAgencyInvDet() ? After::Close : After::Stay;
    case kLineCancel:
        booChanged = false;
        return After::Close;
    case kLineDelete: {
        // A line not yet on file holds the marker text instead of a key, so it must not reach the
        // statements below, which work by key.
        if (!m_v.deleteEnabled)
            return After::Stay;
        if (!CanDeleteDetail()) {
            dlg().inform(QStringLiteral("You cannot delete this detail, product has inventory."),
                         {}, Dialogs::Icon::Critical);
            booChanged = false;
            return After::Close;
        }
        if (!dlg().askYesNo(QStringLiteral("Do you want to delete this product record from this "
                                           "inventory?")))
            return After::Stay;
        try {
            queries::deleteLine(conn(), PassSelectedAgencyInvDet.toLong());
        } catch (const DataServerError &e) {
            showError(dlg(), e, Joiner::Comma);
            return After::Stay;
        }
        booChanged = false;
        return After::Close;
    }
    default:
        return After::Stay;
    }
}

bool AgencyInvDetLogic::CanDeleteDetail()
{
    try {
        return !queries::hasInventory(conn(), PassSelectedAgencyInvDet.toLong());
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Comma);
        return false;
    }
}

bool AgencyInvDetLogic::SaveAgencyInvDet()
{
    // With nothing edited there is nothing to write; true lets the caller close as after a save.
    if (!booChanged)
        return true;
    // Form_Unload comes here without passing the product test in cmdButton_Click, so the insert
    // needs its own.
    if (PassSelectedProductID == 0) {
        dlg().inform(QStringLiteral("Please select a Product"), {}, Dialogs::Icon::Warning);
        focusField = kProductList;
        return false;
    }
    // The counts as the fields' checks let them through; a field never left is checked here.
    std::array<int, 6> counts{};
    for (int i = 0; i < 6; ++i) {
        const AgencyInvLines::Checked c = AgencyInvLines::checkCount(m_v.txtFields[size_t(i)]);
        if (!c.refusal.isEmpty()) {
            dlg().inform(c.refusal, {}, Dialogs::Icon::Critical);
            focusField = i;
            return false;
        }
        counts[size_t(i)] = int(c.value.toLong());
    }
    // The line's comment is kept without apostrophes; one longer than its 150 characters is
    // not written, like a failed statement.
    const QString comment = QString(m_v.txtFields[kComment]).remove(QLatin1Char('\''));
    m_s.common.setPointer(true);
    bool written = false;
    // Measured after the apostrophes are gone: 152 characters with two apostrophes among them
    // still fit.
    if (comment.size() <= 150) {
        try {
            const qint64 rows = m_update
                                    ? queries::updateLine(conn(), PassSelectedAgencyInvDet.toLong(),
                                                          counts, comment)
                                    : queries::insertLine(conn(), PassSelectedAgencyInv,
                                                          PassSelectedProductID, counts, comment);
            // Exactly one row must be touched. An update whose line was deleted meanwhile touches
            // 0 rows and counts as a failure, just like a raised error.
            written = rows == 1;
        } catch (const DataServerError &) {
            written = false;
        }
    }
    m_s.common.setPointer(false);
    if (!written) {
        dlg().inform(QStringLiteral("Error saving changes."), {}, Dialogs::Icon::Warning);
        return false;
    }
    booChanged = false;
    m_update = true;
    return true;
}

// Each way in which cmdButton_Click returns After::Close leaves booChanged false, so a close that
// follows a command has no pending edit. Closing the window directly may still have one, which is
// then saved by the same SaveAgencyInvDet with all its checks.
bool AgencyInvDetLogic::Form_Unload()
{
    // A save that fails keeps the editor and what was typed.
    return common::closeAskingToSave(dlg(), booChanged, [this] { return SaveAgencyInvDet(); });
}

} // namespace quiv::desk::agencies::inventory
