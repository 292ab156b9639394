#include "desk/orders/recurring/ROLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Reports.h"
#include "desk/orders/recurring/CopyRO.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders::recurring {

namespace Q = ROQueries;

namespace {

const QString kReferenceInUse =
    QStringLiteral("This RO Ref is already in use. Please select another!");
const QString kCannotDelete = QStringLiteral(
    "Food Box orders exist for this batch of Recurring Orders. Cannot Delete!");
const QString kGone = QStringLiteral("This batch of Recurring Orders is no longer on file!");
const QString kTypeReference = QStringLiteral("Please enter an RO Ref!");

QDate dateOf(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QDate() : v.toDate().date();
}

} // namespace

ROLogic::ROLogic(Services services)
    : m_s(std::move(services)), m_crossTab(std::make_unique<ROCrossTab>())
{
    resetBoxes();
    // A cell the user changed is an edit of the batch.
    QObject::connect(m_crossTab.get(), &ROCrossTab::dataChanged, [this] { booChanged = true; });
}

ROLogic::~ROLogic() = default;

PgConnection &ROLogic::conn() const { return data().connection(); }

clsDataServer &ROLogic::data() const { return m_s.common.dataServer(); }

bool ROLogic::flag(const char *name) const
{
    return !m_record.eof() && m_record.Fields(QString::fromLatin1(name)).toLong() != 0;
}

void ROLogic::warn(const QString &text, const QString &focus)
{
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(text, {}, Dialogs::Icon::Warning);
    focusRequest = focus;
}

QString ROLogic::layoutFile() const
{
    return common::Get_UserFolder(m_s.common.userName) + QLatin1Char('/') + kLayoutName
           + QStringLiteral(".ugd");
}

// ---------------------------------------------------------------------------------- opening

void ROLogic::Form_Load() { m_warehouses = Q::warehouses(conn()); }

bool ROLogic::Pop_frmForm()
{
    if (!common::Check_Permission(m_s.common, kMenuKey, true))
        return false;
    releaseLock(m_lockedID);
    if (PassSelected.type() == Variant::Type::String && PassSelected.toString() == kNewVerb) {
        editMode = common::EditMode::AddNew;
        m_roID = 0;
        LoadRO();
        return true;
    }
    const long key = PassSelected.isNumeric() ? long(PassSelected.toLong()) : 0;
    QString holder = m_s.common.userName;
    if (!data().RecordLockAdd(kTable, holder, QString::number(key)).toBool()) {
        m_s.common.setPointer(false);
        m_s.common.dlg().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                                Dialogs::Icon::None);
        return false;
    }
    m_lockedID = key;
    m_record = Q::batch(conn(), key);
    if (m_record.eof()) {
        releaseLock(key);
        warn(kGone);
        return false;
    }
    m_roID = key;
    editMode = common::EditMode::Update;
    LoadRO();
    return true;
}

void ROLogic::resetBoxes()
{
    chkCaptions[kLinesBox] = QStringLiteral("Create ROs");
    chkCaptions[kFBOsBox] = QStringLiteral("Create Food Box Orders");
    chkCaptions[kOrdersBox] = QStringLiteral("Create Agency Orders");
    chkCaptions[kCompletedBox] = QStringLiteral("RO Completed");
    chkEnabled[kLinesBox] = chkEnabled[kCompletedBox] = true;
    chkEnabled[kFBOsBox] = chkEnabled[kOrdersBox] = false;
    chkFields.fill(false);
}

void ROLogic::LoadRO()
{
    m_s.common.setPointer(true);
    txtFields = {};
    resetBoxes();
    refEnabled = false;
    if (addingNew()) {
        m_record = Recordset();
        m_roID = 0;
        txtFields[kCreatedBy] = m_s.common.userName;
        cmbFields0 = 0;
        for (const ListItem &w : m_warehouses)
            if (w.key == m_s.common.warehouseID)
                cmbFields0 = w.key;
        dtpFields.fill(QDate::currentDate());
        warehouseEnabled = true;
        m_foodBoxes = false;
        m_crossTab->clear();
        try {
            refEnabled = Q::referencesTyped(conn());
        } catch (const DataServerError &) {
            // The counter is asked again at the save.
        }
    } else {
        try {
            m_record = Q::batch(conn(), m_roID);
        } catch (const DataServerError &) {
            // The row read at the opening stays.
        }
        showRecord();
    }
    booChanged = false;
    m_s.common.setPointer(false);
}

void ROLogic::showRecord()
{
    warehouseEnabled = false;
    if (!m_record.eof()) {
        txtFields[kRORef] = m_record.Fields(QStringLiteral("RORef")).toString();
        txtFields[kCreatedBy] = m_record.Fields(QStringLiteral("CreatedBy")).toString();
        cmbFields0 = long(m_record.Fields(QStringLiteral("WarehouseID")).toLong());
        dtpFields[kCreated] = dateOf(m_record.Fields(QStringLiteral("EnteredDate")));
        dtpFields[kBatchDate] = dateOf(m_record.Fields(QStringLiteral("BatchDate")));
    }
    try {
        m_crossTab->load(conn(), m_roID);
        m_foodBoxes = FindFoodBoxRO(m_roID);
    } catch (const DataServerError &e) {
        m_crossTab->clear();
        m_s.common.setPointer(false);
        m_s.common.dlg().inform(e.display(), {}, Dialogs::Icon::None);
    }
    if (m_crossTab->isBuilt()) {
        chkFields[kLinesBox] = true;
        chkCaptions[kLinesBox] = QStringLiteral("ROs Created");
        chkEnabled[kLinesBox] = false;
        chkEnabled[kFBOsBox] = true;
    }
    if (flag("FBOsDone")) {
        chkFields[kFBOsBox] = true;
        chkCaptions[kFBOsBox] = QStringLiteral("Food Box Orders Created");
        chkEnabled[kFBOsBox] = false;
        chkEnabled[kOrdersBox] = true;
    }
    if (flag("OrdersDone")) {
        chkFields[kOrdersBox] = true;
        chkCaptions[kOrdersBox] = QStringLiteral("Agency Orders Created");
        chkEnabled[kOrdersBox] = false;
    }
    chkFields[kCompletedBox] = flag("ROCompleted");
    // Once food-box orders were made from them, a batch's quantities stay as they are.
    m_crossTab->setFixed(m_foodBoxes && flag("FBOsDone"));
}

bool ROLogic::FindFoodBoxRO(long roID) { return Q::hasFoodBoxLine(conn(), roID); }

// ---------------------------------------------------------------------------------- editing

void ROLogic::setWarehouse(long key)
{
    cmbFields0 = key;
    booChanged = true;
}

bool ROLogic::setQuantity(int row, int column, const QString &text)
{
    return m_crossTab->setQuantity(row, column, text);
}

bool ROLogic::SaveRO()
{
    if (editMode == common::EditMode::None)
        return true;
    const bool addNew = addingNew();
    const QString typed = txtFields[kRORef].trimmed();
    if (addNew && refEnabled && typed.isEmpty()) {
        warn(kTypeReference, QStringLiteral("txtFields(1)"));
        return false;
    }
    if (addNew && cmbFields0 == 0) {
        warn(QStringLiteral("You must select Warehouse"), QStringLiteral("cmbFields(0)"));
        return false;
    }
    const QString user = m_s.common.userName;
    const QList<Q::Cell> cells = m_crossTab->changedCells();
    m_s.common.setPointer(true);

    struct Result
    {
        QString refusal;
        QString focus;
        QString reference;
        long id = 0;
        bool gone = false;
    };
    Result out;
    try {
        out = perform(conn(), [&] {
            Result o;
            o.reference = typed;
            if (addNew) {
                if (o.reference.isEmpty()) {
                    Variant next;
                    data().Get_NewRef(QStringLiteral("RO"), next);
                    o.reference = next.toString();
                }
                if (o.reference == QLatin1String("NoRef")) {
                    o.refusal = kTypeReference;
                    o.focus = QStringLiteral("txtFields(1)");
                    return o;
                }
                if (Q::referenceTaken(conn(), o.reference, 0)) {
                    o.refusal = kReferenceInUse;
                    o.focus = QStringLiteral("txtFields(1)");
                    return o;
                }
                o.id = Q::insertBatch(conn(), o.reference, cmbFields0, dtpFields[kCreated],
                                      txtFields[kCreatedBy], dtpFields[kBatchDate]);
                QString me = user;
                data().RecordLockAdd(kTable, me, QString::number(o.id));
                return o;
            }
            // The lock taken at the opening must still be this user's.
            const QString holder = Q::lockHolder(conn(), m_roID);
            if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0) {
                o.refusal = QStringLiteral("Record locked by ") + holder + QLatin1Char('.');
                return o;
            }
            if (holder.isEmpty()) {
                QString me = user;
                data().RecordLockAdd(kTable, me, QString::number(m_roID));
            }
            const Recordset now = Q::batch(conn(), m_roID, true);
            if (now.eof()) {
                o.gone = true;
                return o;
            }
            if (!cells.isEmpty() && m_foodBoxes && !m_crossTab->isFixed()
                && now.Fields(QStringLiteral("FBOsDone")).toLong() != 0) {
                o.refusal = QStringLiteral("Food Box orders have been created for this batch "
                                           "meanwhile. Its quantities can no longer change!");
                return o;
            }
            if (o.reference.isEmpty())
                o.reference = now.Fields(QStringLiteral("RORef")).toString();
            if (Q::referenceTaken(conn(), o.reference, m_roID)) {
                o.refusal = kReferenceInUse;
                o.focus = QStringLiteral("txtFields(1)");
                return o;
            }
            Q::updateBatch(conn(), m_roID, o.reference, dtpFields[kCreated],
                           txtFields[kCreatedBy], dtpFields[kBatchDate], chkFields[kFBOsBox],
                           chkFields[kOrdersBox], chkFields[kCompletedBox]);
            Q::writeCells(conn(), m_roID, cells);
            return o;
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        // Another workstation may have taken the reference between the test and the write.
        if (e.kind() == ErrorKind::UniqueViolation) {
            warn(kReferenceInUse, QStringLiteral("txtFields(1)"));
            return false;
        }
        m_s.common.dlg().inform(QString::number(e.number()) + QStringLiteral(" ' ")
                                    + e.description(),
                                {}, Dialogs::Icon::None);
        return false;
    }
    if (!out.refusal.isEmpty()) {
        warn(out.refusal, out.focus);
        return false;
    }
    if (out.gone) {
        warn(kGone);
        releaseLock(m_roID);
        editMode = common::EditMode::None;
        return false;
    }
    txtFields[kRORef] = out.reference;
    if (addNew) {
        m_roID = out.id;
        m_lockedID = out.id;
        PassSelected = Variant(qint64(out.id));
        editMode = common::EditMode::Update;
        warehouseEnabled = false;
        refEnabled = false;
    }
    try {
        m_record = Q::batch(conn(), m_roID);
    } catch (const DataServerError &) {
        // What was saved is shown at the next load.
    }
    m_crossTab->markSaved();
    booChanged = false;
    m_s.common.setPointer(false);
    return true;
}

// ---------------------------------------------------------------------------------- commands

bool ROLogic::commandAvailable(int index) const
{
    switch (index) {
    case kSearchGrid:
        return bool(m_s.showROList);
    case kUnDo:
    case kHardCopy:
        return editMode == common::EditMode::Update;
    default:
        return index >= 0 && index < kROCommands;
    }
}

ROLogic::Outcome ROLogic::cmdAction_Click(int index)
{
    if (!commandAvailable(index))
        return Outcome::Stay;
    switch (index) {
    case kSaveAndClose:
        if (!SaveRO())
            return Outcome::Stay;
        releaseLock(m_lockedID);
        return Outcome::Closed;
    case kDelete:
        // A batch not saved yet is stored by the closing, as any new batch closed.
        if (addingNew())
            return Outcome::Close;
        return deleteBatch() ? Outcome::Closed : Outcome::Stay;
    case kNewOrder:
        if (!SaveRO())
            return Outcome::Stay;
        releaseLock(m_lockedID);
        PassSelected = Variant(kNewVerb);
        editMode = common::EditMode::AddNew;
        LoadRO();
        return Outcome::Stay;
    case kUnDo:
        LoadRO();
        return Outcome::Stay;
    case kSearchGrid:
        if (SaveRO())
            m_s.showROList();
        return Outcome::Stay;
    case kHardCopy:
        hardCopy();
        return Outcome::Stay;
    case kCopyRO:
        copyBatch();
        return Outcome::Stay;
    default:
        return Outcome::Stay;
    }
}

bool ROLogic::deleteBatch()
{
    if (flag("FBOsDone") || chkFields[kFBOsBox]) {
        warn(kCannotDelete);
        return false;
    }
    if (!m_s.common.dlg().askYesNoDefaultNo(
            QStringLiteral("Are you sure you want to delete this batch of recurring orders?")))
        return false;
    const QString user = m_s.common.userName;
    QString refusal;
    try {
        refusal = perform(conn(), [&] {
            const QString holder = Q::lockHolder(conn(), m_roID);
            if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0)
                return QStringLiteral("Record locked by ") + holder + QLatin1Char('.');
            const Recordset now = Q::batch(conn(), m_roID, true);
            if (!now.eof() && now.Fields(QStringLiteral("FBOsDone")).toLong() != 0)
                return kCannotDelete;
            Q::deleteBatch(conn(), m_roID);
            return QString();
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        m_s.common.dlg().inform(QString::number(e.number()) + QStringLiteral(" - ")
                                    + e.description(),
                                {}, Dialogs::Icon::Critical);
        return false;
    }
    if (!refusal.isEmpty()) {
        warn(refusal);
        return false;
    }
    releaseLock(m_roID);
    editMode = common::EditMode::None;
    m_roID = 0;
    m_record = Recordset();
    m_crossTab->clear();
    booChanged = false;
    return true;
}

void ROLogic::hardCopy()
{
    // The stored batch, not what the grid shows unsaved.
    QString reference = m_record.eof() ? txtFields[kRORef]
                                       : m_record.Fields(QStringLiteral("RORef")).toString();
    const QString formula = QStringLiteral("{tblRO.RORef} = '")
                            + reference.replace(QLatin1Char('\''), QStringLiteral("''"))
                            + QLatin1Char('\'');
    if (m_s.printReport)
        m_s.printReport(kReport, formula);
    else
        common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), kReport, formula);
}

void ROLogic::copyBatch()
{
    if (!SaveRO())
        return;
    Dialogs &dlg = m_s.common.dlg();
    if (!dlg.askYesNoDefaultNo(
            QStringLiteral("Do you want to copy this Recurring Order to a new one?")))
        return;
    const bool quantities =
        dlg.askYesNoDefaultNo(QStringLiteral("Do you want to copy the Quantities?"));
    CopyRO(m_s.common, m_record.Fields(QStringLiteral("RORef")).toString(), quantities);
}

// ---------------------------------------------------------------------------------- closing

bool ROLogic::Form_Unload()
{
    // Closing saves the batch, a new one too; a batch gone meanwhile lets the window go.
    if (!SaveRO() && editMode != common::EditMode::None)
        return false;
    releaseLock(m_lockedID);
    m_s.common.setPointer(false);
    return true;
}

void ROLogic::releaseEntryLock() { releaseLock(m_lockedID); }

void ROLogic::releaseLock(long roID)
{
    if (roID == 0)
        return;
    // A lock not given back is cleared with the user's others at the next start at the latest.
    common::Unlock_Record(m_s.common, kTable, QString::number(roID));
    if (m_lockedID == roID)
        m_lockedID = 0;
}

} // namespace quiv::desk::orders::recurring
