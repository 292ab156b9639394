#include "desk/agencies/limits/LimitLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/LimitRules.h"
#include "desk/agencies/limits/LimitQueries.h"
#include "desk/common/Lookups.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WarehouseList.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <algorithm>

namespace quiv::desk::agencies::limits {
namespace {

const QString kTable = QStringLiteral("tblLimit");

qint64 keyOf(const QVariantMap &row, const char *name)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value().toString().trimmed().toLongLong();
    return 0;
}

QDateTime today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

} // namespace

const QStringList &LimitLogic::limitTypes()
{
    static const QStringList types{QStringLiteral("Order"), QStringLiteral("Period"), kSystemOrder};
    return types;
}

LimitLogic::LimitLogic(Services services) : m_s(std::move(services)) {}

Dialogs &LimitLogic::dlg() const { return m_s.common.dlg(); }

PgConnection &LimitLogic::conn() const { return m_s.common.dataServer().connection(); }

QString LimitLogic::categoryText() const
{
    for (const Category &c : m_categories)
        if (c.id == m_d.productCatID)
            return c.name;
    return {};
}

void LimitLogic::Form_Load()
{
    m_products.clear();
    m_categories.clear();
    try {
        for (Recordset r = queries::products(conn()); !r.eof(); r.MoveNext())
            m_products.append({r.Fields("ProductID").toLong(), r.Fields("ProductRef").toString(),
                               r.Fields("ProductName").toString(),
                               r.Fields("ProductCatID").toLong(),
                               r.Fields("ProductCatName").toString()});
        for (Recordset r = common::categoryList(conn()); !r.eof(); r.MoveNext())
            m_categories.append({r.Fields("ProductCatID").toLong(),
                                 r.Fields("ProductCatName").isNull()
                                     ? QString()
                                     : r.Fields("ProductCatName").toString()});
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Warning);
    }
    booChanged = false;
}

bool LimitLogic::Pop_frmForm(const OpenRequest &request)
{
    releaseLock();
    if (request.selected.toString() == QLatin1String("NewLimit")) {
        AddNewLimit();
        return true;
    }
    const QVariantMap row = request.pass.value(QStringLiteral("PassSelectedRow")).toMap();
    const qint64 id = keyOf(row, "LimitID");
    if (id != 0) {
        if (!openUnderLock({kTable, QString::number(id), QString::number(keyOf(row, "ProductID")),
                            QString::number(keyOf(row, "ProductCatID"))},
                           [&] { return readHeader(id); },
                           QStringLiteral("This limit is no longer on file.")))
            return false;
        m_locked = true;
        editMode = common::EditMode::Update;
    }
    LoadLimit();
    return true;
}

bool LimitLogic::readHeader(qint64 limitID)
{
    const Recordset h = queries::header(conn(), limitID);
    m_hasHeader = !h.eof();
    if (!m_hasHeader)
        return false;
    LimitID = h.Fields("LimitID").toLong();
    ProductID = h.Fields("ProductID").isNull() ? 0 : h.Fields("ProductID").toLong();
    ProductCatID = h.Fields("ProductCatID").isNull() ? 0 : h.Fields("ProductCatID").toLong();
    m_header = h;
    return true;
}

void LimitLogic::AddNewLimit()
{
    m_s.common.setPointer(true);
    editMode = common::EditMode::AddNew;
    LoadLimit();
    m_d.limitType = QStringLiteral("Period");
    applyType();
    m_d.amountsBound = false;
    m_d.amounts.clear();
    m_d.addCodesEnabled = true;
    m_s.common.setPointer(false);
}

void LimitLogic::LoadLimit()
{
    m_d.productText.clear();
    m_d.productName.clear();
    m_d.productID = 0;
    m_d.productCatID = 0;
    m_d.chkFields = {};
    m_d.dtpFields = {today(), today()};
    m_d.datesEnabled = true;
    if (editMode != common::EditMode::AddNew && m_hasHeader) {
        const Recordset &h = m_header;
        m_d.limitType =
            h.Fields("LimitType").isNull() ? QString() : h.Fields("LimitType").toString();
        applyType();
        for (const Product &p : m_products)
            if (p.id == ProductID) {
                m_d.productText = p.ref;
                m_d.productName = p.name;
                m_d.productID = p.id;
            }
        m_d.productCatID = ProductCatID;
        auto flag = [&](const char *c) {
            return !h.Fields(QLatin1String(c)).isNull() && h.Fields(QLatin1String(c)).toLong() != 0;
        };
        chkFields_Click(0, flag("UseDates"));
        chkFields_Click(1, flag("AllowOverLimit"));
        chkFields_Click(2, flag("UseCurrentMonth"));
        for (int i = 0; i < 2; ++i) {
            const Variant d = h.Fields(i == 0 ? QStringLiteral("EffectiveDate")
                                              : QStringLiteral("ExpirationDate"));
            m_d.dtpFields[size_t(i)] = d.isNull() ? QDateTime() : d.toDate();
        }
        if (m_d.chkFields[kLimitByMonth])
            m_d.datesEnabled = false;
        booChanged = false;
        ShowLimitCodes();
        m_d.typeEnabled = m_d.productEnabled = m_d.categoryEnabled = false;
    } else {
        m_d.typeEnabled = m_d.productEnabled = m_d.categoryEnabled = true;
    }
    booChanged = false;
    m_d.pickRequested = false;
    m_d.pickShown = false;
}

void LimitLogic::applyType()
{
    const bool system = m_d.limitType == kSystemOrder;
    if (system)
        booChanged = true;
    m_d.productEnabled = m_d.categoryEnabled = m_d.datesEnabled = m_d.checksEnabled = !system;
}

void LimitLogic::cmbFields1_Click(const QString &type)
{
    if (!limitTypes().contains(type))
        return;
    m_d.limitType = type;
    applyType();
    if (!m_d.datesEnabled || m_d.limitType == kSystemOrder)
        return;
    if (m_d.chkFields[kLimitByMonth])
        m_d.datesEnabled = false;
}

void LimitLogic::chkFields_Click(int index, bool checked)
{
    if (index < 0 || index > 2)
        return;
    m_d.chkFields[size_t(index)] = checked;
    booChanged = true;
    if (index == kLimitByMonth) {
        m_d.datesEnabled = !checked && m_d.limitType != kSystemOrder;
        if (checked)
            m_d.chkFields[kUseDates] = false;
    }
}

void LimitLogic::dtpFields_Change(int index, const QDateTime &value)
{
    if (index < 0 || index > 1)
        return;
    m_d.dtpFields[size_t(index)] = value;
    booChanged = true;
}

bool LimitLogic::productLeft(const QString &text)
{
    m_d.pickRequested = false;
    if (text.trimmed().isEmpty())
        return true;
    if (text.startsWith(QLatin1Char('?'))) {
        m_d.productText = text;
        m_d.pickRequested = true;
        m_d.pickShown = !m_d.pickShown;
        return true;
    }
    long found = 0;
    QString mode;
    if (!common::Find_Product(m_s.common, text.trimmed(), found, mode))
        return false;
    for (const Product &p : m_products)
        if (p.id == found) {
            if (m_d.productID != p.id)
                booChanged = true;
            m_d.productID = p.id;
            m_d.productText = p.ref;
            m_d.productName = p.name;
            m_d.productCatID = p.catID;
            return true;
        }
    return true; // found, but not among the active products with a category
}

void LimitLogic::chooseProduct(int index)
{
    if (index < 0 || index >= m_products.size())
        return;
    const Product &p = m_products[index];
    m_d.productID = p.id;
    m_d.productText = p.ref;
    m_d.productName = p.name;
    m_d.productCatID = p.catID;
    m_d.pickRequested = false;
    m_d.pickShown = false;
    booChanged = true;
}

void LimitLogic::categoryChosen(qint64 id)
{
    m_d.productCatID = id;
    booChanged = true;
}

bool LimitLogic::SaveLimit()
{
    if (!booChanged)
        return true;
    const bool system = m_d.limitType == kSystemOrder;
    if (!system && m_d.productText.trimmed().isEmpty() && m_d.productCatID == 0) {
        dlg().inform(QStringLiteral("You must select an Item or a Category"), {},
                     Dialogs::Icon::Warning);
        return false;
    }
    m_s.common.setPointer(true);
    queries::Header h;
    h.limitType = m_d.limitType;
    h.productID = m_d.productText.trimmed().isEmpty() ? 0 : m_d.productID;
    h.productCatID = m_d.productCatID;
    h.useDates = m_d.chkFields[kUseDates];
    h.allowOver = m_d.chkFields[kAllowOverLimit];
    h.byMonth = m_d.chkFields[kLimitByMonth];
    h.effective = m_d.dtpFields[kEffectiveDate];
    h.expires = m_d.dtpFields[kExpiresDate];
    try {
        if (system) {
            // One "System Order" limit: the window works on the stored one, unchanged.
            const qint64 existing = queries::systemOrderLimit(conn());
            if (existing != 0 && (editMode == common::EditMode::AddNew || existing != LimitID)) {
                readHeader(existing);
                m_d.typeEnabled = false;
                booChanged = false;
                editMode = common::EditMode::Update;
                m_s.common.setPointer(false);
                return true;
            }
        }
        if (editMode == common::EditMode::AddNew) {
            const qint64 id = queries::insertLimit(conn(), h);
            readHeader(id);
            QString holder = m_s.common.userName;
            m_locked = m_s.common.dataServer()
                           .RecordLockAdd(kTable, holder, QString::number(LimitID),
                                          QString::number(ProductID),
                                          QString::number(ProductCatID))
                           .toBool();
        } else {
            queries::updateLimit(conn(), LimitID, h);
        }
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
    // The open limit lists show the row as it was stored.
    common::recordChanged(QStringLiteral("tblLimit"), LimitID);
    booChanged = false;
    editMode = common::EditMode::Update;
    m_s.common.setPointer(false);
    return true;
}

void LimitLogic::ShowLimitCodes()
{
    if (!SaveLimit() || editMode == common::EditMode::AddNew || !m_hasHeader)
        return;
    m_s.common.setPointer(true);
    m_d.addCodesEnabled = false;
    try {
        queries::addMissingAmounts(conn(), LimitID, ProductID, ProductCatID);
        common::recordChanged(QStringLiteral("tblLimitDet"), LimitID);
        readAmounts();
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(dlg(), e, Dialogs::Icon::Warning);
        return;
    }
    m_s.common.setPointer(false);
}

bool LimitLogic::gridOpen_GotFocus()
{
    if (editMode != common::EditMode::Update)
        ShowLimitCodes();
    return m_d.amountsBound && !m_d.amounts.isEmpty();
}

void LimitLogic::readAmounts()
{
    m_d.amounts.clear();
    const bool system = m_header.Fields("LimitType").toString() == kSystemOrder;
    for (Recordset r = queries::amounts(conn(), system, LimitID, ProductID, ProductCatID);
         !r.eof(); r.MoveNext())
        m_d.amounts.append({r.Fields("CodeTypeName").toString(), r.Fields("CodeName").toString(),
                            r.Fields("CodeTypeID").toString(), r.Fields("CodeID").toString(),
                            r.Fields("Amount").isNull() ? 0.0 : r.Fields("Amount").toDouble()});
    m_d.amountsBound = true;
}

QString LimitLogic::sumText() const
{
    if (!m_d.amountsBound || m_d.amounts.isEmpty())
        return {};
    // Per size list its least and its most amount; a list without rows gives nothing.
    struct Range
    {
        bool any = false;
        double least = 0, most = 0;
        void add(double v)
        {
            least = any ? std::min(least, v) : v;
            most = any ? std::max(most, v) : v;
            any = true;
        }
    } pantry, onSite;
    for (const Amount &a : m_d.amounts) {
        if (a.typeID.compare(QLatin1String("AgPsz"), Qt::CaseInsensitive) == 0)
            pantry.add(a.amount);
        else if (a.typeID.compare(QLatin1String("AgSsz"), Qt::CaseInsensitive) == 0)
            onSite.add(a.amount);
    }
    // Added up as the order lines add them: to a whole number.
    review::limits::LimitRow least, most;
    least.pantryAmount = pantry.least;
    least.onSiteAmount = onSite.least;
    most.pantryAmount = pantry.most;
    most.onSiteAmount = onSite.most;
    const QString range = least.total() == most.total()
                              ? QString::number(most.total())
                              : QStringLiteral("%1 to %2").arg(least.total()).arg(most.total());
    return QStringLiteral("An agency receives the amount of its Pantry Size plus the amount of "
                          "its On Site Size: %1 under this limit.")
        .arg(range);
}

bool LimitLogic::setAmount(int row, const QString &text)
{
    if (!m_d.amountsBound || row < 0 || row >= m_d.amounts.size())
        return false;
    double value = 0;
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> typed = common::typedNumber(text);
        if (!typed) {
            dlg().inform(QStringLiteral("The amount must be a number."), {},
                         Dialogs::Icon::Warning);
            return false;
        }
        value = *typed;
    }
    const bool system = m_header.Fields("LimitType").toString() == kSystemOrder;
    try {
        queries::setAmount(conn(), system, LimitID, ProductID, ProductCatID,
                           m_d.amounts[row].typeID, m_d.amounts[row].codeID, value);
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Warning);
        return false;
    }
    m_d.amounts[row].amount = value;
    return true;
}

bool LimitLogic::commandAvailable(int index) const
{
    switch (index) {
    case common::kSearchGrid:
        return bool(m_s.showLimitList);
    case kPrintSetup:
        return false; // the printer is chosen where a report prints
    case kAddCodes:
        return m_d.addCodesEnabled;
    default:
        return true;
    }
}

LimitLogic::After LimitLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        if (!SaveLimit())
            return After::Stay;
        releaseLock();
        return After::Hide;
    case common::kDelete:
        if (editMode == common::EditMode::AddNew || !m_hasHeader) {
            booChanged = false;
            return After::Hide;
        }
        if (!dlg().askYesNo(QStringLiteral("Do you want to delete this Limit?")))
            return After::Stay;
        try {
            queries::deleteLimit(conn(), LimitID, ProductID, ProductCatID);
        } catch (const DataServerError &e) {
            showError(dlg(), e, Joiner::Comma);
            return After::Stay;
        }
        common::recordChanged(QStringLiteral("tblLimit"), LimitID);
        releaseLock();
        m_hasHeader = false;
        booChanged = false;
        return After::Hide;
    case common::kNewRecord:
        if (!SaveLimit())
            return After::Stay;
        releaseLock();
        AddNewLimit();
        return After::Stay;
    case common::kUnDo:
        LoadLimit();
        return After::Stay;
    case common::kSearchGrid:
        if (m_s.showLimitList)
            m_s.showLimitList();
        return After::Stay;
    case kAddCodes:
        // A new limit with nothing entered has no amounts yet: the button says what it needs.
        if (editMode == common::EditMode::AddNew && !booChanged && m_d.limitType != kSystemOrder) {
            dlg().inform(QStringLiteral("You must select an Item or a Category"), {},
                         Dialogs::Icon::Warning);
            return After::Stay;
        }
        ShowLimitCodes();
        return After::Stay;
    default:
        return After::Stay;
    }
}

void LimitLogic::releaseLock()
{
    if (!m_locked || !m_hasHeader)
        return;
    try {
        m_s.common.dataServer().RecordLockRemove(kTable, m_s.common.userName,
                                                 QString::number(LimitID),
                                                 QString::number(ProductID),
                                                 QString::number(ProductCatID));
    } catch (const DataServerError &e) {
        // The lock is cleared when it is taken again; the window goes all the same.
        ui::journal(QStringLiteral("Limit %1: lock not given back: ").arg(LimitID) + e.display());
    }
    m_locked = false;
}

void LimitLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to Limit No= ") + m_d.productName
                 + QStringLiteral("?"));
}

bool LimitLogic::Form_Unload() { return unloadEntry(); }

} // namespace quiv::desk::agencies::limits
