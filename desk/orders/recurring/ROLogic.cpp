/*
 * Runs the window of one recurring-order batch: it opens the batch under a record lock, edits its
 * header and quantities, and takes it through the creation of lines, food-box orders and agency
 * orders. Opening goes through Pop_frmForm to LoadRO, which fills m_h from m_record and the
 * cross-tab. A step that creates something saves first through SaveRO, then works, then reloads,
 * so the boxes show what is stored. The two order steps run on a worker data server under a
 * progress window. Saving, closing and unlocking rely on editMode, m_roID and m_lockedID, so these
 * have to stay in step.
 */
#include "desk/orders/recurring/ROLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/OrderReview.h"
#include "desk/common/Access.h"
#include "desk/common/BoxArrays.h"
#include "desk/common/GridLayoutFile.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/ReferenceSave.h"
#include "desk/common/Reports.h"
#include "desk/common/SaveLock.h"
#include "desk/common/StepRefusal.h"
#include "desk/common/WarehouseList.h"
#include "desk/orders/recurring/CopyRO.h"
#include "desk/orders/recurring/ROSteps.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::orders::recurring {

namespace Q = ROQueries;

namespace {

const QString kReferenceInUse =
    QStringLiteral("This RO Ref is already in use. Please select another!");
const QString kCannotDelete = QStringLiteral(
    "Food Box orders exist for this batch of Recurring Orders. Cannot Delete!");
const QString kGone = QStringLiteral("This batch of Recurring Orders is no longer on file!");
const QString kTypeReference = QStringLiteral("Please enter an RO Ref!");

// A null or empty column becomes an invalid QDate, so a batch stored without a BatchDate reaches
// the form as having no date.
QDate dateOf(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QDate() : v.toDate().date();
}

} // namespace

// resetBoxes runs here so that captions and enabled states are set before a batch is opened. The
// handler on the grid's signal holds `this`; the grid is owned by this object and goes with it.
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

// Without a row in m_record, as for a new batch, a flag reads as false, so no step counts as done.
bool ROLogic::flag(const char *name) const
{
    return !m_record.eof() && m_record.Fields(QString::fromLatin1(name)).toLong() != 0;
}

void ROLogic::warn(const QString &text, const QString &focus)
{
    common::refuseStep(m_s.common, text, 1, m_h.focusRequest, focus);
}

QString ROLogic::layoutFile() const
{
    return common::gridLayoutFile(m_s.common.userName, kLayoutName);
}

// ---------------------------------------------------------------------------------- opening

void ROLogic::Form_Load() { m_warehouses = common::warehouseList(conn()); }

bool ROLogic::open(const Variant &selected)
{
    m_h.PassSelected = selected;
    return Pop_frmForm();
}

void ROLogic::txtFields_Change(int index, const QString &text)
{
    common::storeInBox(m_h.txtFields, index, text);
}

void ROLogic::dtpFields_Change(int index, const QDate &date)
{
    common::storeInBox(m_h.dtpFields, index, date);
}

// PassSelected decides between a new batch and a stored one. The lock of the batch shown before is
// given back first, because m_lockedID holds one key at a time; a refused permission check comes
// earlier still and leaves that lock in place.
bool ROLogic::Pop_frmForm()
{
    if (!common::Check_Permission(m_s.common, kMenuKey, true))
        return false;
    releaseLock(m_lockedID);
    if (m_h.PassSelected.type() == Variant::Type::String
        && m_h.PassSelected.toString() == kNewVerb) {
        editMode = common::EditMode::AddNew;
        m_roID = 0;
        LoadRO();
        return true;
    }
    const long key = m_h.PassSelected.isNumeric() ? long(m_h.PassSelected.toLong()) : 0;
    if (!openUnderLock({kTable, QString::number(key)}))
        return false;
    // Noted before the row is read, so that the lock can still be given back whatever the read
    // brings.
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

// Sets the start of the step chain, whose order differs from the indexes: lines (3), then food
// boxes (0), then agency orders (1). The first step and the completed flag are open, the later
// steps closed. showRecord opens those from the stored state, so this has to run before it.
void ROLogic::resetBoxes()
{
    m_h.chkCaptions[kLinesBox] = QStringLiteral("Create ROs");
    m_h.chkCaptions[kFBOsBox] = QStringLiteral("Create Food Box Orders");
    m_h.chkCaptions[kOrdersBox] = QStringLiteral("Create Agency Orders");
    m_h.chkCaptions[kCompletedBox] = QStringLiteral("RO Completed");
    m_h.chkEnabled[kLinesBox] = m_h.chkEnabled[kCompletedBox] = true;
    m_h.chkEnabled[kFBOsBox] = m_h.chkEnabled[kOrdersBox] = false;
    m_h.chkFields.fill(false);
}

// Fills the form for a new batch or from the stored row, and in doing so drops whatever was typed
// but not saved. Undo is nothing more than this call.
void ROLogic::LoadRO()
{
    m_s.common.setPointer(true);
    m_h.txtFields = {};
    resetBoxes();
    m_h.refEnabled = false;
    if (addingNew()) {
        m_record = Recordset();
        m_roID = 0;
        m_h.txtFields[kCreatedBy] = m_s.common.userName;
        m_h.cmbFields0 = 0;
        // The user's own warehouse is preselected only if it is in the list that Form_Load read,
        // so Form_Load has to come first. Otherwise the key stays 0, which SaveRO refuses for a
        // new batch.
        for (const ListItem &w : m_warehouses)
            if (w.key == m_s.common.warehouseID)
                m_h.cmbFields0 = w.key;
        m_h.dtpFields.fill(QDate::currentDate());
        m_h.warehouseEnabled = true;
        m_foodBoxes = false;
        m_crossTab->clear();
        try {
            // True opens the reference box and makes SaveRO insist on a typed reference. On false
            // an empty reference is filled by Get_NewRef at the save.
            m_h.refEnabled = Q::referencesTyped(conn());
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
    // Cleared last, so that nothing the loading set off counts as an edit by the user.
    booChanged = false;
    m_s.common.setPointer(false);
}

// Expects the state left by resetBoxes and moves the boxes on from there. A batch with lines,
// FBOsDone 1 and OrdersDone 0 ends with the lines and food-box boxes ticked and disabled, and the
// agency box enabled and unticked.
void ROLogic::showRecord()
{
    m_h.warehouseEnabled = false;
    if (!m_record.eof()) {
        m_h.txtFields[kRORef] = m_record.Fields(QStringLiteral("RORef")).toString();
        m_h.txtFields[kCreatedBy] = m_record.Fields(QStringLiteral("CreatedBy")).toString();
        m_h.cmbFields0 = long(m_record.Fields(QStringLiteral("WarehouseID")).toLong());
        m_h.dtpFields[kCreated] = dateOf(m_record.Fields(QStringLiteral("EnteredDate")));
        m_h.dtpFields[kBatchDate] = dateOf(m_record.Fields(QStringLiteral("BatchDate")));
    }
    try {
        m_crossTab->load(conn(), m_roID);
        m_foodBoxes = FindFoodBoxRO(m_roID);
    } catch (const DataServerError &e) {
        // Cells left from a batch shown before could otherwise be saved under this m_roID.
        m_crossTab->clear();
        m_s.common.setPointer(false);
        showError(m_s.common.dlg(), e);
    }
    if (m_crossTab->isBuilt()) {
        m_h.chkFields[kLinesBox] = true;
        m_h.chkCaptions[kLinesBox] = QStringLiteral("ROs Created");
        m_h.chkEnabled[kLinesBox] = false;
        m_h.chkEnabled[kFBOsBox] = true;
    }
    if (flag("FBOsDone")) {
        m_h.chkFields[kFBOsBox] = true;
        m_h.chkCaptions[kFBOsBox] = QStringLiteral("Food Box Orders Created");
        m_h.chkEnabled[kFBOsBox] = false;
        m_h.chkEnabled[kOrdersBox] = true;
    }
    if (flag("OrdersDone")) {
        m_h.chkFields[kOrdersBox] = true;
        m_h.chkCaptions[kOrdersBox] = QStringLiteral("Agency Orders Created");
        m_h.chkEnabled[kOrdersBox] = false;
    }
    m_h.chkFields[kCompletedBox] = flag("ROCompleted");
    // Once orders were made from them, a batch's quantities stay as they are.
    m_crossTab->setFixed((m_foodBoxes && flag("FBOsDone")) || flag("OrdersDone"));
}

// Replaces boxes and grid with what is stored, so unsaved input would be lost here. The steps that
// call it have run SaveRO before.
void ROLogic::reloadBatch()
{
    // A step ran on the batch (orders made, food boxes, closed): its lists read it again.
    common::recordChanged(kTable, m_roID);
    try {
        m_record = Q::batch(conn(), m_roID);
    } catch (const DataServerError &) {
        // The row read last stays.
    }
    resetBoxes();
    showRecord();
}

bool ROLogic::FindFoodBoxRO(long roID) { return Q::hasFoodBoxLine(conn(), roID); }

// ---------------------------------------------------------------------------------- editing

void ROLogic::setWarehouse(long key)
{
    m_h.cmbFields0 = key;
    booChanged = true;
}

// Does not set booChanged itself; the grid's dataChanged signal does that through the handler
// connected in the constructor.
bool ROLogic::setQuantity(int row, int column, const QString &text)
{
    return m_crossTab->setQuantity(row, column, text);
}

// Returns true when the caller may go on. With editMode None there is nothing to store, which lets
// a window whose batch was deleted close. booChanged is not consulted: in the other modes each
// call writes. The checks that need no database come first; the others run inside
// saveUnderReference, so that they and the write belong together.
bool ROLogic::SaveRO()
{
    if (editMode == common::EditMode::None)
        return true;
    const bool addNew = addingNew();
    const QString typed = m_h.txtFields[kRORef].trimmed();
    if (addNew && m_h.refEnabled && typed.isEmpty()) {
        warn(kTypeReference, QStringLiteral("txtFields(1)"));
        return false;
    }
    if (addNew && m_h.cmbFields0 == 0) {
        warn(QStringLiteral("You must select Warehouse"), QStringLiteral("cmbFields(0)"));
        return false;
    }
    const QString user = m_s.common.userName;
    const QList<Q::Cell> cells = m_crossTab->changedCells();
    m_s.common.setPointer(true);

    struct Result : common::ReferenceSave
    {
        bool gone = false;
    };
    // Another workstation may take the reference between the test and the write.
    const std::optional<Result> out = common::saveUnderReference(
        conn(), m_s.common, kReferenceInUse, QStringLiteral("txtFields(1)"),
        [&] {
            Result o;
            o.reference = typed;
            if (addNew) {
                // An empty reference is drawn from the counter. The answer "NoRef" is not a number
                // to use: it must not be stored as a reference, so the user is asked to type one.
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
                // No cells are written for a new batch: it has no lines until createLines has run.
                o.id = Q::insertBatch(conn(), o.reference, m_h.cmbFields0, m_h.dtpFields[kCreated],
                                      m_h.txtFields[kCreatedBy], m_h.dtpFields[kBatchDate]);
                QString me = user;
                // The new key exists only from this point, so its lock is taken here. m_lockedID
                // follows below, once the save has succeeded.
                data().RecordLockAdd(kTable, me, QString::number(o.id));
                return o;
            }
            // The lock taken at the opening must still be this user's.
            o.refusal = common::keepEditLock(data(), kTable, m_roID, user);
            if (!o.refusal.isEmpty())
                return o;
            const Recordset now = Q::batch(conn(), m_roID, true);
            if (now.eof()) {
                // Kept apart from a refusal because it ends the editing: below, the lock is given
                // back and editMode becomes None, so that Form_Unload lets the window go instead
                // of holding it open over a failed save.
                o.gone = true;
                return o;
            }
            // Meets the case of a grid loaded before another workstation created the food-box
            // orders: here it is still open for input, while the stored row already says FBOsDone.
            // Writing the cells would make the quantities differ from the orders made from them. A
            // change to the header alone still passes.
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
            // The box states are stored as the batch's flags, which is why agreedAndSaved unticks
            // a step's box before it saves. The warehouse is not among the arguments: its box is
            // closed once the batch is stored.
            Q::updateBatch(conn(), m_roID, o.reference, m_h.dtpFields[kCreated],
                           m_h.txtFields[kCreatedBy], m_h.dtpFields[kBatchDate],
                           m_h.chkFields[kFBOsBox], m_h.chkFields[kOrdersBox],
                           m_h.chkFields[kCompletedBox]);
            Q::writeCells(conn(), m_roID, cells);
            return o;
        },
        [this](const QString &refusal, const QString &focus) { warn(refusal, focus); });
    // From here on only `gone` is looked at, so a refusal set in the work above has to arrive as
    // an empty result.
    if (!out)
        return false;
    if (out->gone) {
        warn(kGone);
        releaseLock(m_roID);
        editMode = common::EditMode::None;
        return false;
    }
    m_h.txtFields[kRORef] = out->reference;
    if (addNew) {
        // The window now edits a stored batch. PassSelected becomes the numeric key, so that
        // opening from it again finds this batch instead of starting another new one.
        m_roID = out->id;
        m_lockedID = out->id;
        m_h.PassSelected = Variant(qint64(out->id));
        editMode = common::EditMode::Update;
        m_h.warehouseEnabled = false;
        m_h.refEnabled = false;
    }
    try {
        m_record = Q::batch(conn(), m_roID);
    } catch (const DataServerError &) {
        // What was saved is shown at the next load.
    }
    // Reached only after a successful save. After a refusal the cells still count as changed and
    // go along with the next attempt.
    m_crossTab->markSaved();
    booChanged = false;
    m_s.common.setPointer(false);
    common::recordChanged(kTable, m_roID);
    return true;
}

// ---------------------------------------------------------------------------------- steps

namespace {

const QString kStepTitle = QStringLiteral("Recurring Orders");
const QString kStepSource = QStringLiteral("Recurring Orders chkFields_Click");

// A step's work on a data server of its own, under the progress window.
ui::RunOutcome
runStep(clsDataServer &program, Dialogs &window, const QString &label,
        const std::function<void(clsDataServer &, Dialogs &, ui::RunProgress &)> &work)
{
    return ui::runLong(kStepTitle, label, [&](ui::RunProgress &p) {
        ui::RunDialogs ask(p, window);
        const std::unique_ptr<clsDataServer> worker = program.openWorker(ask);
        // Handed over before the work starts, so that a cancel can reach the worker's connection
        // while a statement is running. The worker lives only as long as this lambda, so the work
        // must keep no reference to it.
        p.setCanceller(worker->connection().canceller());
        work(*worker, ask, p);
    });
}

} // namespace

QDateTime ROLogic::now() const { return m_s.now ? m_s.now() : QDateTime::currentDateTime(); }

// Takes back both effects of a tick: the value that chkFields_Click stored and the disabling done
// by the step. Each way out of a step that should allow another try goes through here or through
// the reload in stepRan.
void ROLogic::offerAgain(int index)
{
    m_h.chkFields[size_t(index)] = false;
    m_h.chkEnabled[size_t(index)] = true;
}

// Reloads whatever the outcome, because a run that failed or was cancelled may have left finished
// agency orders behind. True says only that the run reached its end; the caller still has to look
// at what the work reported.
bool ROLogic::stepRan(const ui::RunOutcome &run, const QString &cancelled)
{
    m_s.common.setPointer(false);
    reloadBatch();
    if (run.status == ui::RunOutcome::Status::Failed) {
        stepFailed(run.failure);
        return false;
    }
    if (run.status == ui::RunOutcome::Status::Cancelled) {
        m_s.common.dlg().inform(cancelled, kStepTitle, Dialogs::Icon::Information);
        return false;
    }
    return true;
}

void ROLogic::stepFailed(std::exception_ptr failure)
{
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(numberedText(failure, Joiner::Dash), kStepSource,
                            Dialogs::Icon::Critical);
}

// The completed flag is a plain edit that waits for the next save, while the other boxes start
// their step at once. Outcome::Close can come only from the lines step.
ROLogic::Outcome ROLogic::chkFields_Click(int index, bool ticked)
{
    if (!common::storeInBox(m_h.chkFields, index, ticked))
        return Outcome::Stay;
    if (index == kCompletedBox) {
        edited();
        return Outcome::Stay;
    }
    // An unticked box does nothing; steps that ran are not undone.
    if (!ticked || !m_h.chkEnabled[size_t(index)])
        return Outcome::Stay;
    switch (index) {
    case kLinesBox:
        return linesStep();
    case kFBOsBox:
        foodBoxStep();
        break;
    case kOrdersBox:
        agencyStep();
        break;
    default:
        break;
    }
    return Outcome::Stay;
}

// wasNew has to be read before SaveRO, which turns AddNew into Update. If no agency or no product
// takes part, the window is told to close; a batch that was new is removed first, an older one
// stays on file.
ROLogic::Outcome ROLogic::linesStep()
{
    // The header (a new batch's above all) is stored before it gets lines.
    const bool wasNew = editMode == common::EditMode::AddNew;
    if (!SaveRO()) {
        offerAgain(kLinesBox);
        return Outcome::Stay;
    }
    ROSteps::Lines made;
    try {
        made = ROSteps::createLines(conn(), m_roID);
    } catch (const DataServerError &) {
        offerAgain(kLinesBox);
        stepFailed(std::current_exception());
        return Outcome::Stay;
    }
    switch (made.outcome) {
    case ROSteps::Lines::Outcome::Gone:
        offerAgain(kLinesBox);
        warn(kGone);
        return Outcome::Stay;
    case ROSteps::Lines::Outcome::NoAgencies:
    case ROSteps::Lines::Outcome::NoProducts: {
        offerAgain(kLinesBox);
        // A batch stored only for its lines is not left behind empty.
        if (wasNew)
            discardEmptyBatch();
        const bool agencies = made.outcome == ROSteps::Lines::Outcome::NoAgencies;
        warn(agencies ? QStringLiteral("There are no Agencies with recurring orders set!\n\n"
                                       "An agency takes part when its box \"Recurring Order\" "
                                       "is ticked: Maintenance › Agency, tab \"Status 3\".")
                      : QStringLiteral("There are no Products with recurring orders set!\n\n"
                                       "A product takes part when its box \"Recurring Orders\" "
                                       "is ticked: Maintenance › Product, tab \"General 2\"."));
        return Outcome::Close;
    }
    // Lines that were already there count as success too, since the reload shows them just like
    // new ones.
    case ROSteps::Lines::Outcome::HadLines:
    case ROSteps::Lines::Outcome::Created:
        break;
    }
    reloadBatch();
    return Outcome::Stay;
}

// The common gate of both order steps. False means that the step must not run, because the
// question was declined or the save refused; the box is then offered again.
bool ROLogic::agreedAndSaved(int box, const QString &question)
{
    if (!m_s.common.dlg().askYesNoDefaultNo(question)) {
        offerAgain(box);
        return false;
    }
    // What the grid shows is what the orders are made of: the quantities are stored first, the
    // step's flag only with the orders.
    m_h.chkFields[size_t(box)] = false;
    if (!SaveRO()) {
        offerAgain(box);
        return false;
    }
    return true;
}

void ROLogic::foodBoxStep()
{
    Dialogs &dlg = m_s.common.dlg();
    m_h.chkEnabled[kFBOsBox] = false;
    // A batch without food-box lines passes this step without a question. Its box stays ticked, so
    // the next SaveRO stores it as FBOsDone, and the agency box opens at once.
    if (flag("FBOsDone") || !FindFoodBoxRO(m_roID)) {
        m_h.chkEnabled[kOrdersBox] = true;
        return;
    }
    if (!agreedAndSaved(kFBOsBox,
                        QStringLiteral("Do you want to create the necessary food box orders?")))
        return;
    ROSteps::FoodBoxOrders made;
    const QDateTime at = now();
    m_s.common.setPointer(true);
    const ui::RunOutcome run =
        runStep(data(), dlg, QStringLiteral("Creating Food Box Orders ... Please Wait ..."),
                [&](clsDataServer &worker, Dialogs &, ui::RunProgress &) {
                    made = ROSteps::createFoodBoxOrders(worker.connection(), m_roID, at);
                });
    // The open lists of food-box orders read their rows again.
    if (made.made)
        common::recordsChanged({"tblFBO", "tblFBODet"});
    if (!stepRan(run, QStringLiteral("Creating the food box orders was cancelled. Nothing was "
                                     "changed.")))
        return;
    if (!made.made) {
        dlg.inform(QStringLiteral("The food box orders of this batch were created at another "
                                  "workstation meanwhile."),
                   kStepTitle, Dialogs::Icon::Information);
        return;
    }
    dlg.inform(QStringLiteral("Food Box Orders created!"), {}, Dialogs::Icon::Information);
}

// Checks on the program's own connection come first, then the question and the save, then the run
// on a worker. The run reviews orders left from an earlier one, then creates an order for each
// agency still without one and reviews it before the next. Ticking again therefore resumes: with
// five agencies and a stop at the third review, the next run reviews the third order and then
// makes the last two.
void ROLogic::agencyStep()
{
    Dialogs &dlg = m_s.common.dlg();
    m_h.chkEnabled[kOrdersBox] = false;
    if (flag("OrdersDone"))
        return;
    const QString reference = m_record.eof() ? m_h.txtFields[kRORef]
                                             : m_record.Fields(QStringLiteral("RORef")).toString();
    QString refusal;
    bool critical = true;
    try {
        if (ROSteps::openFoodBoxOrders(conn(), reference)) {
            offerAgain(kOrdersBox);
            dlg.inform(QStringLiteral("One or more food box orders for this batch are not "
                                      "complete. Please complete them and then return here to "
                                      "create the orders!"),
                       {}, Dialogs::Icon::Critical);
            return;
        }
        if (!agreedAndSaved(kOrdersBox, QStringLiteral("Do you want to create the Agency Orders?")))
            return;
        // Asked after the save, so that the check sees the quantities from the grid. It also
        // receives `critical`, which picks the icon of the message.
        refusal = ROSteps::agencyOrderRefusal(conn(), m_roID, FindFoodBoxRO(m_roID), critical);
    } catch (const DataServerError &) {
        offerAgain(kOrdersBox);
        stepFailed(std::current_exception());
        return;
    }
    if (!refusal.isEmpty()) {
        offerAgain(kOrdersBox);
        dlg.inform(refusal, {}, critical ? Dialogs::Icon::Critical : Dialogs::Icon::None);
        return;
    }

    const QString user = m_s.common.userName;
    const QString folder = common::Get_UserFolder(user);
    const long roID = m_roID;
    // One moment serves the whole run, so orders, grants and review dates agree even if the run
    // passes midnight.
    const QDateTime at = now();
    // A reviewOrder service, where one is set, takes the place of OrderReview. Either way the
    // review gets the worker and the dialogs of the run, not the window's own.
    auto reviewOne = [this, &user, &folder](clsDataServer &worker, Dialogs &ask, long orderID) {
        if (m_s.reviewOrder)
            return m_s.reviewOrder(worker, ask, orderID);
        review::OrderReview::Services r;
        r.data = &worker;
        r.dialogs = &ask;
        r.now = m_s.now;
        return review::OrderReview(r).ReviewOOLO(orderID, true, true, folder, user, false);
    };
    bool stopped = false;
    bool done = false;
    m_s.common.setPointer(true);
    const ui::RunOutcome run =
        runStep(data(), dlg, QStringLiteral("Creating Agency Orders ... Please Wait ..."),
                [&](clsDataServer &worker, Dialogs &ask, ui::RunProgress &p) {
                    PgConnection &c = worker.connection();
                    const ROSteps::GrantSettings grants = ROSteps::grantSettings(c);
                    // A review passes after the order's commit; one that stopped a run before
                    // goes first. An order another workstation is reviewing, or has reviewed, is
                    // left to it.
                    auto reviewed = [&](long orderID) {
                        // True here means "go on", not "passed". Whether the batch is finished is
                        // left to storeOrdersDone at the end.
                        if (!ROSteps::claimReview(c, orderID))
                            return true;
                        // Once claimed, an order leaves this block either passed or released. The
                        // release before the rethrow matters: without it a failed review would
                        // keep its claim, and the next run would skip the order.
                        try {
                            if (reviewOne(worker, ask, orderID)) {
                                ROSteps::applyGrants(worker, grants, orderID, user, at);
                                ROSteps::passReview(c, orderID, at.date());
                                return true;
                            }
                        } catch (...) {
                            ROSteps::releaseReview(c, orderID);
                            throw;
                        }
                        ROSteps::releaseReview(c, orderID);
                        return false;
                    };
                    try {
                        for (long orderID : ROSteps::unreviewedOrders(c, roID)) {
                            p.checkpoint();
                            if (!reviewed(orderID)) {
                                stopped = true;
                                return;
                            }
                        }
                        const QList<long> agencies = ROSteps::agenciesWithoutOrder(c, roID);
                        // The bar counts agencies begun: with three of them it shows 0, 1 and 2,
                        // and the line after the loop brings it to 3.
                        p.setMaximum(agencies.size());
                        for (qsizetype i = 0; i < agencies.size(); ++i) {
                            p.checkpoint();
                            p.setValue(i);
                            const long orderID =
                                ROSteps::createAgencyOrder(worker, roID, agencies[i], user, at);
                            // Zero means that no order was made for this agency, so there is
                            // nothing to review.
                            if (orderID != 0 && !reviewed(orderID)) {
                                stopped = true;
                                return;
                            }
                        }
                    } catch (const common::SettingsChanged &changed) {
                        // The grants switched since the run read them: the order in hand stays
                        // to be reviewed, by the settings as they stand, when the box is ticked
                        // again.
                        ask.inform(changed.text, kStepTitle, Dialogs::Icon::Warning);
                        stopped = true;
                        return;
                    }
                    p.setValue(p.state().maximum);
                    // Reached only if no review stopped the run. The result stays apart from
                    // `stopped` because orders left to another workstation can keep the batch
                    // unfinished without stopping anything here.
                    done = ROSteps::storeOrdersDone(c, roID);
                });
    // Whatever ended the run, the orders it made stay: the open lists of orders and of the
    // stock committed to them read their rows again.
    common::recordsChanged({"tblOrder", "tblOrderDet", "tblLogDetDet", "tblRODet"});
    if (!stepRan(run, QStringLiteral("Creating the agency orders was cancelled. The orders made "
                                     "so far stay; tick the box again to go on.")))
        return;
    // A review that stopped has said why.
    if (stopped)
        return;
    if (!done) {
        dlg.inform(QStringLiteral("Some agency orders of this batch have not passed their review "
                                  "yet. Tick the box again to review them."),
                   kStepTitle, Dialogs::Icon::Information);
        return;
    }
    dlg.inform(QStringLiteral("Agency Orders/Invoices have been created!"), {},
               Dialogs::Icon::None);
}

// ---------------------------------------------------------------------------------- commands

bool ROLogic::commandAvailable(int index) const
{
    // Search Grid needs a list to show, Undo and Hard Copy a batch already stored. The other
    // commands, up to kCopyRO (6), are open in each mode; -1 or 7 is refused.
    switch (index) {
    case common::kSearchGrid:
        return bool(m_s.showList);
    case common::kUnDo:
    case common::kHardCopy:
        return editMode == common::EditMode::Update;
    default:
        return index >= 0 && index < kROCommands;
    }
}

// Closed is returned when the batch has been saved or deleted here and its lock given back. Close
// leaves the saving to the closing of the window.
ROLogic::Outcome ROLogic::cmdAction_Click(int index)
{
    if (!commandAvailable(index))
        return Outcome::Stay;
    switch (index) {
    case common::kSaveAndClose:
        if (!SaveRO())
            return Outcome::Stay;
        releaseLock(m_lockedID);
        return Outcome::Closed;
    case common::kDelete:
        // A batch not saved yet is stored by the closing, as any new batch closed.
        if (addingNew())
            return Outcome::Close;
        return deleteBatch() ? Outcome::Closed : Outcome::Stay;
    case common::kNewRecord:
        if (!SaveRO())
            return Outcome::Stay;
        // Given back after the save, because SaveRO on a stored batch requires the lock to be
        // still held.
        releaseLock(m_lockedID);
        m_h.PassSelected = Variant(kNewVerb);
        editMode = common::EditMode::AddNew;
        LoadRO();
        return Outcome::Stay;
    case common::kUnDo:
        LoadRO();
        return Outcome::Stay;
    case common::kSearchGrid:
        if (SaveRO())
            m_s.showList();
        return Outcome::Stay;
    case common::kHardCopy:
        // The report reads the stored batch: what the grid shows is stored first, as Search
        // Grid and Copy RO do, so the copy never shows a typed quantity as 0.
        if (SaveRO())
            hardCopy();
        return Outcome::Stay;
    case kCopyRO:
        copyBatch();
        return Outcome::Stay;
    default:
        return Outcome::Stay;
    }
}

// The food-box check runs twice: before the question, to spare the user a pointless one, and again
// inside perform with the reference as stored by then, since another workstation may have made
// orders while the question stood open. A lock held under the user's own name, compared without
// regard to case, does not block.
bool ROLogic::deleteBatch()
{
    // Food-box orders the batch made stop it; a batch without food-box products has its
    // food-box step done without any.
    const QString reference = m_record.eof() ? m_h.txtFields[kRORef]
                                             : m_record.Fields(QStringLiteral("RORef")).toString();
    if (Q::foodBoxOrders(conn(), reference, false)) {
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
            const QString holder = data().liveLockHolder(kTable, QString::number(m_roID));
            if (!holder.isEmpty() && holder.compare(user, Qt::CaseInsensitive) != 0)
                return QStringLiteral("Record locked by ") + holder + QLatin1Char('.');
            const Recordset now = Q::batch(conn(), m_roID, true);
            if (!now.eof()
                && Q::foodBoxOrders(conn(), now.Fields(QStringLiteral("RORef")).toString(), false))
                return kCannotDelete;
            Q::deleteBatch(conn(), m_roID);
            return QString();
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        showError(m_s.common.dlg(), e, Dialogs::Icon::Critical);
        return false;
    }
    if (!refusal.isEmpty()) {
        warn(refusal);
        return false;
    }
    forgetBatch();
    return true;
}

// Looks for lines once more before deleting, so a batch that has gained some meanwhile stays on
// file. The window lets go of the batch in both cases; only a database error keeps it.
void ROLogic::discardEmptyBatch()
{
    try {
        perform(conn(), [&] {
            if (conn()
                    .query(QStringLiteral("SELECT 1 FROM tblRODet WHERE ROID = $1 LIMIT 1"), {m_roID})
                    .eof())
                Q::deleteBatch(conn(), m_roID);
        });
    } catch (const DataServerError &) {
        // The empty batch stays; it can be deleted from its window.
        return;
    }
    forgetBatch();
}

// The window holds no batch any more: the deleted one is told to the lists.
void ROLogic::forgetBatch()
{
    // Both calls need the key, so m_roID is set to 0 only after them.
    common::recordChanged(kTable, m_roID);
    releaseLock(m_roID);
    editMode = common::EditMode::None;
    m_roID = 0;
    m_record = Recordset();
    m_crossTab->clear();
    booChanged = false;
}

// Prefers the reference of the stored row to the text box, because the report selects by what is
// in the database. The box serves only when no row is at hand.
void ROLogic::hardCopy()
{
    const QString reference = m_record.eof() ? m_h.txtFields[kRORef]
                                             : m_record.Fields(QStringLiteral("RORef")).toString();
    const QString formula = QStringLiteral("{tblRO.RORef} = ") + reports::formulaText(reference);
    if (m_s.printReport)
        m_s.printReport(kReport, formula);
    else
        common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), kReport, formula);
}

// Saving first puts the quantities in the grid on file before the copy is made, and SaveRO also
// reads m_record again, from which the reference is taken. A no to the second question still
// copies the batch, without its quantities.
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
    common::recordChanged(kTable);
}

// ---------------------------------------------------------------------------------- closing

bool ROLogic::Form_Unload()
{
    // Closing saves the batch, a new one too; a batch gone meanwhile lets the window go.
    if (!SaveRO() && editMode != common::EditMode::None)
        return false;
    // After a deletion m_lockedID is already 0, and the call does nothing.
    releaseLock(m_lockedID);
    m_s.common.setPointer(false);
    return true;
}

void ROLogic::releaseEntryLock() { releaseLock(m_lockedID); }

// m_lockedID is cleared only if it names the key given back, so releasing one batch cannot make
// the window forget the lock of another. Key 0 stands for no lock, which makes a repeated call
// harmless.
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
