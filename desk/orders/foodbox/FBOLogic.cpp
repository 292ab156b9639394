/*
 * Runs the entry form of one food-box order without widgets: it fills a header of box values and
 * enabled flags and writes the order back to tblFBO. An opening goes from open through
 * Pop_frmForm, which takes the record lock, to LoadFBO, which fills the boxes and then the grid of
 * lines. booChanged decides whether SaveFBO writes, and ShowFBODetail starts with SaveFBO, so the
 * flag must be cleared before a mere display. m_fboID is the order shown and m_lockedID the lock
 * held, 0 for none. Form_Load has to come first, because the combo texts are looked up in the
 * lists it reads.
 */
#include "desk/orders/foodbox/FBOLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/GridLayoutFile.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/ReferenceSave.h"
#include "desk/common/SaveLock.h"
#include "desk/common/StepRefusal.h"
#include "desk/common/WarehouseList.h"
#include "grid/BandTreeModel.h"
#include "grid/ColumnLook.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/ui/CommandGuard.h"

#include <QLocale>

#include <climits>
#include <cmath>
#include <optional>

namespace quiv::desk::orders::foodbox {

namespace Q = FBOQueries;

namespace {

// Used twice by SaveFBO: for the refusal of its own test, and as the text saveUnderReference gets
// for a reference lost after that test.
const QString kReferenceInUse =
    QStringLiteral("This Food Box Order Ref is already being used. Please select a different one!");

bool blank(const Variant &v) { return v.isNull() || v.isEmpty() || v.toString().isEmpty(); }

// A number of boxes: a whole number above 0, digit grouping allowed; nothing otherwise.
std::optional<int> boxes(const QString &text)
{
    const std::optional<long> n = numbers::wholeNumber(text, numbers::Sign::NotNegative);
    // The sign rule leaves 0 to be refused here, so 0 and unreadable text end alike, as no number.
    if (!n || *n < 1)
        return std::nullopt;
    return int(*n);
}

// A column without a value shows as an empty box instead of a 0 that nobody stored.
QString whole(const Variant &v) { return blank(v) ? QString() : QString::number(v.toLong()); }

} // namespace

FBOLogic::FBOLogic(Services services)
    : m_s(std::move(services)), m_lines(std::make_unique<grid::BandTreeModel>())
{
    // Of the text boxes only the reference and the quantity open for typing. LoadFBO opens these
    // two again for each order and then closes them by reference or status.
    m_h.txtEnabled.fill(false);
    m_h.txtEnabled[kFBORef] = m_h.txtEnabled[kQuantity] = true;
    m_h.cmbEnabled.fill(true);
    m_h.cmdEnabled.fill(true);
}

FBOLogic::~FBOLogic() = default;

PgConnection &FBOLogic::conn() const { return data().connection(); }

clsDataServer &FBOLogic::data() const { return m_s.common.dataServer(); }

// An empty result means the key is not in the list. Callers rely on that: Form_Load drops an
// unknown warehouse, LoadFBO detects an inactive product, and SaveFBO refuses a combo without a
// text.
QString FBOLogic::textOf(const QList<ListItem> &list, long key) const
{
    for (const ListItem &item : list)
        if (item.key == key)
            return item.text;
    return {};
}

// SaveFBO passes false because it writes the order row and moves no stock. With true, the lists of
// the log and box inventory tables are told as well.
void FBOLogic::tellChanged(bool stock) const
{
    common::recordChanged(kTable, m_fboID);
    common::recordChanged(QStringLiteral("tblFBODet"));
    if (stock)
        for (const char *table :
             {"tblLogDetDet", "tblLogDet", "tblLog", "tblLogAdjust", "tblFoodBoxInv"})
            common::recordChanged(QLatin1String(table));
}

void FBOLogic::warn(const QString &text, const QString &focus)
{
    common::refuseStep(m_s.common, text, 1, m_h.focusRequest, focus);
}

// Goes by the status box, not by the row, so it is as fresh as the last filling: "4-Printed" gives
// 4, while an empty box or a leading letter gives 0, which is below every minimum in CheckFBOStep.
int FBOLogic::statusDigit() const
{
    const QString status = m_h.txtFields[kStatus];
    return !status.isEmpty() && status.at(0).isDigit() ? status.at(0).digitValue() : 0;
}

QString FBOLogic::layoutFile() const
{
    return common::gridLayoutFile(m_s.common.userName, kLayoutName);
}

// ---------------------------------------------------------------------------------- opening

void FBOLogic::Form_Load()
{
    m_warehouses = common::warehouseList(conn());
    m_foodBoxes = Q::boxProducts(conn());
    m_h.cmbFields[kWarehouse] = m_s.common.warehouseID;
    m_h.cmbTexts[kWarehouse] = textOf(m_warehouses, m_s.common.warehouseID);
    // A user's warehouse that is not in the list leaves no key behind, so key and text are either
    // both set or both empty.
    if (m_h.cmbTexts[kWarehouse].isEmpty())
        m_h.cmbFields[kWarehouse] = 0;
    m_h.dtpFields0 = QDate::currentDate();
    // The presets above are not the user's edits and must not make SaveFBO write.
    booChanged = false;
}

bool FBOLogic::open(const Variant &selected)
{
    m_h.PassSelected = selected;
    return Pop_frmForm();
}

void FBOLogic::txtFields_Change(int index, const QString &text)
{
    common::storeInBox(m_h.txtFields, index, text);
}

void FBOLogic::setCommandEnabled(int index, bool enabled)
{
    common::storeInBox(m_h.cmdEnabled, index, enabled);
}

bool FBOLogic::Pop_frmForm()
{
    // The right is checked before anything is given up: on a refusal the order shown before keeps
    // its lock.
    if (!common::Check_Permission(m_s.common, QStringLiteral("mnuMaintFBOrders"), true))
        return false;
    releaseLock(m_lockedID);
    if (m_h.PassSelected.type() == Variant::Type::String
        && m_h.PassSelected.toString() == kNewVerb) {
        AddNewFBO();
        return true;
    }
    if (!blank(m_h.PassSelected)) {
        // A request that is neither the new verb nor a number is looked up as key 0.
        const long key = m_h.PassSelected.isNumeric() ? long(m_h.PassSelected.toLong()) : 0;
        // Tells openUnderLock whether the order still exists and leaves the row in m_record, which
        // LoadFBO falls back on when its own reading fails.
        const auto read = [&] {
            m_record = Q::order(conn(), key);
            return !m_record.eof();
        };
        if (!openUnderLock({kTable, QString::number(key)}, read,
                           QStringLiteral("This Food Box Order is no longer on file!")))
            return false;
        // Set only after the opening has succeeded. After a failure m_lockedID stays 0 from the
        // release above, so no later release touches a lock that was not obtained.
        m_lockedID = key;
        m_fboID = key;
        editMode = common::EditMode::Update;
    }
    LoadFBO();
    return true;
}

// The mode and the key are set before LoadFBO, which in AddNew mode skips the reading and only
// empties the boxes. It does not reach the grid in that mode, so the lines of the previous order
// are cleared here by binding an empty source.
void FBOLogic::AddNewFBO()
{
    m_s.common.setPointer(true);
    editMode = common::EditMode::AddNew;
    m_fboID = 0;
    m_record = Recordset();
    LoadFBO();
    m_lines->bind(QString());
}

// Also serves as the undo: it fills everything again from the stored row and drops what was typed.
// The warehouse is not reset, so a new order starts with the one from Form_Load or that of the
// order shown before.
void FBOLogic::LoadFBO()
{
    m_s.common.setPointer(true);
    m_h.txtFields = {};
    m_h.cmbFields[kFoodBox] = 0;
    m_h.cmbTexts[kFoodBox].clear();
    m_h.dtpFields0 = QDate::currentDate();
    // Everything is opened first, because closeByStatus only ever closes. Without this the limits
    // of the previous order would stay on.
    m_h.cmbEnabled.fill(true);
    m_h.txtEnabled[kFBORef] = m_h.txtEnabled[kQuantity] = true;
    m_h.cmdEnabled.fill(true);
    if (editMode == common::EditMode::Update) {
        try {
            m_record = Q::order(conn(), m_fboID);
        } catch (const DataServerError &) {
            // The row read at the opening stays.
        }
        if (!m_record.eof()) {
            auto field = [this](const char *name) {
                return m_record.Fields(QString::fromLatin1(name));
            };
            m_h.txtFields[kFBORef] = field("FBOrderRef").toString();
            // Orders of a recurring-order batch keep the batch's reference and warehouse.
            if (m_h.txtFields[kFBORef].startsWith(QLatin1String("RO"))) {
                m_h.txtEnabled[kFBORef] = false;
                m_h.cmbEnabled[kWarehouse] = false;
            }
            const Variant date = field("FBOrderDate");
            // A stored order without a date shows none, unlike a new one, which starts with today.
            m_h.dtpFields0 = blank(date) ? QDate() : date.toDate().date();
            m_h.cmbFields[kWarehouse] = long(field("WarehouseID").toLong());
            m_h.cmbTexts[kWarehouse] = textOf(m_warehouses, m_h.cmbFields[kWarehouse]);
            const long product = long(field("ParentProductID").toLong());
            // The list holds active products only, so a product missing from it is taken to be
            // inactive, activated, and looked up again in the list read anew.
            if (textOf(m_foodBoxes, product).isEmpty()) {
                m_s.common.dlg().inform(QStringLiteral("This food box product is set to inactive. "
                                                       "I have to make it active to continue!"),
                                        {}, Dialogs::Icon::Warning);
                try {
                    Q::activateProduct(conn(), product);
                    // The open product and bill lists show it among the active ones.
                    common::recordChanged(QStringLiteral("tblProduct"), product);
                    m_foodBoxes = Q::boxProducts(conn());
                } catch (const DataServerError &e) {
                    // Still inactive: the combo stays empty and the product is not found below.
                    m_s.common.setPointer(false);
                    showError(m_s.common.dlg(), e);
                }
            }
            // A product whose bill is inactive stays out of the list even now.
            m_h.cmbTexts[kFoodBox] = textOf(m_foodBoxes, product);
            // The key goes to 0 together with the text. ShowFBOProduct then finds no product and
            // says so, and a later SaveFBO asks for one.
            m_h.cmbFields[kFoodBox] = m_h.cmbTexts[kFoodBox].isEmpty() ? 0 : product;
            ShowFBOProduct();
            m_h.txtFields[kQuantity] = whole(field("OrderQuantity"));
            m_h.txtFields[kStatus] = field("Status").toString();
            closeByStatus();
            // Must come before ShowFBODetail, which saves pending changes first: filling the boxes
            // is no change, and the order would otherwise be written back just by being opened.
            booChanged = false;
            ShowFBODetail();
        }
    }
    booChanged = false;
    // A focus already asked for, such as the food box combo after a product was not found, wins
    // over the warehouse.
    if (m_h.focusRequest.isEmpty() && m_h.cmbEnabled[kWarehouse])
        m_h.focusRequest = QStringLiteral("cmbFields(0)");
    m_s.common.setPointer(false);
}

// The limits add up as the status rises. At "4-Printed" the food box, quantity, warehouse, Build,
// Analyze and Commit are closed, while Pick List, Transform and Complete stay open.
void FBOLogic::closeByStatus()
{
    const int digit = statusDigit();
    if (digit >= 2) {
        m_h.cmbEnabled[kFoodBox] = false;
        m_h.txtEnabled[kQuantity] = false;
        m_h.cmdEnabled[kBuild] = false;
    }
    if (digit >= 3) {
        m_h.cmbEnabled[kWarehouse] = false;
        m_h.cmdEnabled[kAnalyze] = m_h.cmdEnabled[kCommit] = false;
    }
    if (digit >= 5)
        m_h.cmdEnabled[kTransform] = false;
    if (digit >= 6)
        m_h.cmdEnabled[kComplete] = false;
}

// Only a row found returns early. No row and a failed read both fall through to the same message,
// and the journal alone tells them apart.
void FBOLogic::ShowFBOProduct()
{
    try {
        const Recordset r = Q::productName(conn(), m_h.cmbFields[kFoodBox]);
        if (!r.eof()) {
            m_h.txtFields[kProductName] = r.Fields(0).toString();
            return;
        }
    } catch (const DataServerError &e) {
        // A failed read is told as a missing product, below.
        ui::journal(QStringLiteral("Food box product %1: ").arg(m_h.cmbFields[kFoodBox])
                    + e.display());
    }
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(QStringLiteral("Cannot find Product!"), {}, Dialogs::Icon::Information);
    m_h.focusRequest = QStringLiteral("cmbFields(1)");
}

void FBOLogic::showFigures()
{
    if (m_fboID == 0)
        return;
    try {
        m_record = Q::order(conn(), m_fboID);
    } catch (const DataServerError &) {
        return; // the figures shown stay
    }
    if (m_record.eof())
        return;
    const Variant ordered = m_record.Fields(QStringLiteral("OrderQuantity"));
    const Variant shipped = m_record.Fields(QStringLiteral("ShippedQuantity"));
    m_h.txtFields[kShipped] = whole(shipped);
    // What is still to ship: 100 ordered and 40 shipped leave 60.
    m_h.txtFields[kAvailable] = QString::number(ordered.toLong() - shipped.toLong());
    m_h.txtFields[kTotalWeight] = grid::weightText(m_record.Fields(QStringLiteral("SumWeight")));
}

// Typed changes are stored before the lines are read, as the lines belong to the stored order. A
// refused save leaves the grid as it was.
void FBOLogic::ShowFBODetail()
{
    if (!SaveFBO())
        return;
    // A step has changed the order's sums: the boxes' figures are shown as they stand.
    showFigures();
    m_s.common.setPointer(true);
    try {
        m_lines->setConnection(&conn());
        m_lines->bind(m_fboID ? Q::linesSource(m_fboID) : QString());
        // The columns exist only after the bind, so they are hidden afterwards and again at each
        // bind. The test takes any caption ending in "ID" in either case, such as FBODetID or
        // ProductID, on both the line and the stock band.
        for (int band = 0; band < m_lines->bandCount(); ++band)
            for (int c = 0; c < m_lines->bandColumnCount(band); ++c) {
                const grid::BandTreeModel::Column *column = m_lines->columnAt(band, c);
                if (column->caption.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
                    m_lines->setColumnHidden(band, column->key, true);
            }
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(m_s.common.dlg(), e);
    }
    m_s.common.setPointer(false);
}

// ---------------------------------------------------------------------------------- editing

void FBOLogic::setWarehouse(long key)
{
    m_h.cmbFields[kWarehouse] = key;
    m_h.cmbTexts[kWarehouse] = textOf(m_warehouses, key);
    booChanged = true;
}

// A key that is not in the list leaves the text empty; the product is then not looked up, and
// SaveFBO refuses the order until one is chosen.
void FBOLogic::setFoodBox(long key)
{
    m_h.cmbFields[kFoodBox] = key;
    m_h.cmbTexts[kFoodBox] = textOf(m_foodBoxes, key);
    booChanged = true;
    if (!m_h.cmbTexts[kFoodBox].isEmpty())
        ShowFBOProduct();
}

// True means nothing is left unsaved, also when there was nothing to save, so callers may go on to
// close or change the order. After false, booChanged is still set and the boxes keep what was
// typed.
bool FBOLogic::SaveFBO()
{
    if (!booChanged)
        return true;
    if (m_h.cmbTexts[kWarehouse].isEmpty()) {
        warn(QStringLiteral("You must select Warehouse"), QStringLiteral("cmbFields(0)"));
        return false;
    }
    if (m_h.cmbTexts[kFoodBox].isEmpty()) {
        warn(QStringLiteral("You must select Product"), QStringLiteral("cmbFields(1)"));
        return false;
    }
    const std::optional<int> quantity = boxes(m_h.txtFields[kQuantity]);
    if (!quantity) {
        warn(QStringLiteral("You must select enter a quantity"), QStringLiteral("txtFields(2)"));
        return false;
    }
    // Kept in a constant, because editMode turns to Update further down while the steps after the
    // write still depend on how the save began.
    const bool addNew = editMode == common::EditMode::AddNew;
    const QString typed = m_h.txtFields[kFBORef].trimmed();
    const QString user = m_s.common.userName;
    m_s.common.setPointer(true);

    // Another program's order may take the reference between the test and the write.
    const std::optional<common::ReferenceSave> out = common::saveUnderReference(
        conn(), m_s.common, kReferenceInUse, QStringLiteral("txtFields(0)"),
        [&] {
            common::ReferenceSave o;
            // The reference is chosen and tested by one save at a time, until this one commits.
            Q::lockReferences(conn());
            // An order without a typed reference gets the next free number, which is shown in its
            // box once the save is through.
            o.reference = typed.isEmpty() ? Q::nextReference(conn()) : typed;
            // The order's own key is left out of the test, so that it can be saved again under its
            // own reference. A new order has no key and passes 0.
            if (Q::referenceTaken(conn(), o.reference, addNew ? 0 : m_fboID)) {
                o.refusal = kReferenceInUse;
                o.focus = QStringLiteral("txtFields(0)");
                return o;
            }
            if (!addNew) {
                // The lock taken at the opening must still be this user's.
                o.refusal = common::keepEditLock(data(), kTable, m_fboID, user);
                if (!o.refusal.isEmpty())
                    return o;
            }
            // Holds the product row before the order that names it is written, so that the product
            // cannot be deleted in between.
            Q::keepProduct(conn(), m_h.cmbFields[kFoodBox]);
            FieldList fields;
            fields.add(QStringLiteral("FBOrderRef"), o.reference);
            fields.add(QStringLiteral("ParentProductID"), Variant(m_h.cmbFields[kFoodBox]));
            fields.add(QStringLiteral("WarehouseID"), Variant(m_h.cmbFields[kWarehouse]));
            fields.add(QStringLiteral("FBOrderDate"), Variant::dateOrNull(m_h.dtpFields0));
            fields.add(QStringLiteral("OrderQuantity"), Variant(*quantity));
            fields.add(QStringLiteral("Status"), m_h.txtFields[kStatus].isEmpty()
                                                     ? QStringLiteral("1-Entered")
                                                     : m_h.txtFields[kStatus]);
            // The sums start at 0 with a new order only. A later save leaves them out and so does
            // not overwrite what the process steps have stored.
            if (addNew) {
                fields.add(QStringLiteral("SumWeight"), Variant(0));
                fields.add(QStringLiteral("ShippedQuantity"), Variant(0));
            }
            QList<Variant> keys;
            data().PutRst(QStringLiteral("SELECT * FROM tblFBO WHERE FBOID = ")
                              + sql::number(qint64(addNew ? 0 : m_fboID)),
                          fields, fields.count(), common::editModeName(editMode),
                          {QStringLiteral("FBOID")}, 1, &keys);
            // A new order learns its key from the FBOID that PutRst hands back; it is needed at
            // once for the lock below.
            o.id = addNew ? long(keys.value(0).toLong()) : m_fboID;
            if (addNew) {
                QString me = user;
                data().RecordLockAdd(kTable, me, QString::number(o.id));
            }
            return o;
        },
        [this](const QString &refusal, const QString &focus) { warn(refusal, focus); });
    if (!out)
        return false;
    m_h.txtFields[kFBORef] = out->reference;
    // From here the order counts as an existing one: a second save updates the same row, and the
    // lock taken during the save is known to releaseLock.
    if (addNew) {
        m_fboID = out->id;
        m_lockedID = out->id;
        m_record = Q::order(conn(), out->id);
        editMode = common::EditMode::Update;
    }
    booChanged = false;
    tellChanged(false);
    m_s.common.setPointer(false);
    return true;
}

// Holds a process step back until the status digit has reached its minimum. At "2-Built" the pick
// list, which needs 3, is refused with the request to press Commit. An index outside the table,
// such as kBuild, passes once there is a status.
bool FBOLogic::CheckFBOStep(int index)
{
    Dialogs &dlg = m_s.common.dlg();
    if (m_h.txtFields[kStatus].isEmpty()) {
        dlg.inform(QStringLiteral("Press the 1-Build button first!"), {}, Dialogs::Icon::Critical);
        return false;
    }
    struct Step
    {
        int index;
        int minimum;
        const char *message;
    };
    static const Step steps[] = {
        {kAnalyze, 2, "Press the '1 Build' button first!"},
        {kCommit, 2, "Press the '2 Analyze' button first!"},
        {kPickList, 3, "Press the '3 Commit' button first!"},
        {kTransform, 4, "Press the '4 Pick List' button first!"},
        {kComplete, 5, "Press the '5 Transform' button first!"},
    };
    for (const Step &s : steps)
        if (s.index == index && statusDigit() < s.minimum) {
            dlg.inform(QString::fromLatin1(s.message), {}, Dialogs::Icon::None);
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------------- commands

bool FBOLogic::commandAvailable(int index) const
{
    switch (index) {
    case common::kSaveAndClose:
    case common::kDelete:
    case common::kNewRecord:
    case common::kUnDo:
    case kBuild:
    case kAnalyze:
    case kCommit:
    case kPickList:
    case kTransform:
    case kComplete:
        return true;
    // The one command that depends on the caller: without a showList callback it is refused here,
    // so cmdAction_Click never calls an empty function.
    case common::kSearchGrid:
        return bool(m_s.showList);
    default:
        return false;
    }
}

bool FBOLogic::cmdAction_Click(int index)
{
    if (!commandAvailable(index))
        return false;
    switch (index) {
    case common::kSaveAndClose:
        // The save comes before the release, because keepEditLock has to find the lock still in
        // this user's hands. A refused save keeps both the form and the lock.
        if (!SaveFBO())
            return false;
        releaseLock(m_lockedID);
        return true;
    case common::kDelete:
        return deleteFBO();
    case common::kNewRecord:
        if (!SaveFBO())
            return false;
        releaseLock(m_lockedID);
        AddNewFBO();
        return false;
    case common::kUnDo:
        LoadFBO();
        return false;
    case common::kSearchGrid:
        m_s.showList();
        return false;
    case kBuild:
        build();
        return false;
    case kAnalyze:
        analyze();
        return false;
    case kCommit:
        commit();
        return false;
    case kPickList:
        pickList();
        return false;
    case kTransform:
        transform();
        return false;
    case kComplete:
        complete();
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------- closing

void FBOLogic::Form_Deactivate()
{
    askOnLeaving(QStringLiteral("Do you want to save changes to FBO No= ") + m_h.txtFields[kFBORef]
                 + QLatin1Char('?'));
}

bool FBOLogic::Form_Unload()
{
    m_s.common.setPointer(true);
    return unloadEntry();
}

void FBOLogic::releaseEntryLock() { releaseLock(m_lockedID); }

// The key comes by value, so clearing m_lockedID does not disturb it. A failed removal is not
// reported, and the lock counts as given back all the same, so closing the form is not held up.
void FBOLogic::releaseLock(long fboID)
{
    if (fboID == 0)
        return;
    try {
        data().RecordLockRemove(kTable, m_s.common.userName, QString::number(fboID));
    } catch (const DataServerError &) {
        // Cleared with the user's other locks at the next start at the latest.
    }
    if (m_lockedID == fboID)
        m_lockedID = 0;
}

} // namespace quiv::desk::orders::foodbox
