/*
 * Opens, edits, saves and retires one food drive and keeps the list of its receipts. Opening or
 * beginning a drive sets the edit mode, key and stored row first, then ShowFoodDrive fills the
 * boxes from them and reads the receipts. Edits stay in the boxes until SaveFoodDrive checks and
 * writes them, while weights and container counts go to the database as they are entered. Grid
 * rows are addressed by their position in the list last read, so a row number is good only until
 * the next read.
 */
#include "desk/donors/fooddrives/FoodDriveLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Numbers.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/RecordCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "reports/SelectionFormula.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::donors::fooddrives {
namespace {

using Icon = Dialogs::Icon;

QDate dayOf(const Recordset &r, const QString &column)
{
    const Variant v = r.Fields(column);
    // A drive without the date shows today's.
    return v.isNull() || v.isEmpty() ? QDate::currentDate() : v.toDate().date();
}

} // namespace

FoodDriveLogic::FoodDriveLogic(Services services) : m_s(std::move(services)) {}

PgConnection &FoodDriveLogic::conn() const { return m_s.common.dataServer().connection(); }

QString FoodDriveLogic::layoutFile() const
{
    return common::Get_UserFolder(m_s.common.userName) + QLatin1Char('/') + kLayoutName
           + QStringLiteral(".ugd");
}

// Puts the pointer back to normal before the message, since callers may fail while it shows busy.
void FoodDriveLogic::failed(const DataServerError &e, Joiner joiner)
{
    m_s.common.setPointer(false);
    showError(m_s.common.dlg(), e, joiner, Icon::Critical);
}

// ------------------------------------------------------------------------------------ opening

bool FoodDriveLogic::Pop_frmForm(const Variant &selected)
{
    PassSelected = selected;
    return Pop_frmForm();
}

// Key text is trimmed and must be a number throughout: " 12 " reads drive 12, while "12a" goes
// straight to the message without a query. The form's drive, key and mode change only once the row
// is found.
bool FoodDriveLogic::Pop_frmForm()
{
    if (PassSelected.toString() == kNewVerb) {
        BeginNewFoodDrive();
        return true;
    }
    bool number = false;
    const long key = PassSelected.toString().trimmed().toLong(&number);
    Recordset r;
    if (number)
        r = readDrive(conn(), key);
    if (!number || r.eof()) {
        m_s.common.setPointer(false);
        m_s.common.dlg().inform(QStringLiteral("This Food Drive is no longer on file."), {},
                                Icon::Information);
        return false;
    }
    m_drive = r;
    m_driveID = key;
    editMode = common::EditMode::Update;
    ShowFoodDrive();
    return true;
}

void FoodDriveLogic::BeginNewFoodDrive()
{
    m_s.common.setPointer(true);
    editMode = common::EditMode::AddNew;
    m_driveID = 0;
    m_drive = Recordset();
    ShowFoodDrive();
}

// Clears every box first, so nothing of the drive shown before remains. The mode and m_drive must
// already be set, because they decide between stored values and a new number.
void FoodDriveLogic::ShowFoodDrive()
{
    m_v.txtFields.fill(QString());
    m_v.chkInactive = false;
    m_v.DTPFields.fill(QDate::currentDate());
    m_v.copyEnabled = false;
    m_v.detailsEnabled = false;
    if (editMode != common::EditMode::AddNew && !m_drive.eof()) {
        m_v.txtFields[kRef] = m_drive.Fields(QStringLiteral("FoodDriveRef")).toString();
        m_v.txtFields[kName] = m_drive.Fields(QStringLiteral("Name")).toString();
        m_v.DTPFields[kBegin] = dayOf(m_drive, QStringLiteral("BeginDate"));
        m_v.DTPFields[kEnd] = dayOf(m_drive, QStringLiteral("EndDate"));
        const Variant inactive = m_drive.Fields(QStringLiteral("Inactive"));
        m_v.chkInactive = !inactive.isNull() && inactive.toLong() != 0;
    } else {
        // The number is used up when the drive is shown, saved or not; one statement takes it,
        // so two workstations never show the same one.
        try {
            m_v.txtFields[kRef] = takeDriveRef(conn());
        } catch (const DataServerError &e) {
            // The window still opens when no number could be taken; the reference box then stays
            // empty.
            failed(e, Joiner::Dash);
        }
    }
    LoadFoodDriveGrid();
    focusRequest = QStringLiteral("txtFields(1)");
    // Filling the boxes is no edit by the user, so the form starts out unchanged.
    booChanged = false;
    m_s.common.setPointer(false);
}

// Reads the receipts twice over: as the recordset the grid shows and as m_rows, through which the
// row commands find a receipt's logID. Both must come from the same read to stay in step.
void FoodDriveLogic::LoadFoodDriveGrid()
{
    // A new drive has no key yet: no receipt is listed (FoodDriveID 0 means "in no drive").
    m_receipts = readReceipts(conn(), m_driveID == 0 ? -1 : m_driveID);
    m_rows = receiptsOf(m_receipts);
    // Back to the first row for whoever takes the recordset from receipts().
    m_receipts.MoveFirst();
    ++m_read;
    m_v.copyEnabled = !m_rows.isEmpty();
    // Without receipts the database is not asked about lines, which also spares a new drive with
    // key 0 the query.
    m_v.detailsEnabled = m_v.copyEnabled && !driveHasLines(conn(), m_driveID);
}

// ------------------------------------------------------------------------------------- saving

bool FoodDriveLogic::SaveFoodDrive()
{
    // Nothing edited counts as success, so the calling command goes on. A new drive left untouched
    // is therefore not stored and keeps key 0.
    if (!booChanged)
        return true;
    Dialogs &d = m_s.common.dlg();
    if (m_v.txtFields[kName].trimmed().isEmpty()) {
        d.inform(QStringLiteral("Please enter a name for this Food Drive!"), {}, Icon::Warning);
        focusRequest = QStringLiteral("txtFields(1)");
        return false;
    }
    // Equal dates pass: a drive may begin and end on the same day.
    if (m_v.DTPFields[kEnd] < m_v.DTPFields[kBegin]) {
        d.inform(QStringLiteral("The End date cannot be before the Begin date!"), {},
                 Icon::Warning);
        focusRequest = QStringLiteral("DTPFields(1)");
        return false;
    }
    FoodDriveRecord rec;
    rec.ref = m_v.txtFields[kRef];
    rec.name = m_v.txtFields[kName];
    rec.begin = m_v.DTPFields[kBegin];
    rec.end = m_v.DTPFields[kEnd];
    rec.inactive = m_v.chkInactive;
    const bool adding = editMode != common::EditMode::Update;

    m_s.common.setPointer(true);
    PgConnection &c = conn();
    long saved = 0;
    try {
        saved = perform(c, [&]() -> long {
            if (adding)
                return insertDrive(c, rec);
            // An update that finds no row is turned into an exception, so it takes the same way
            // out as a database error and the form keeps its edits and mode.
            if (!updateDrive(c, m_driveID, rec))
                throw DataServerError(err::NoCurrentRecord, QStringLiteral("frmFoodDrive"),
                                      QStringLiteral("This Food Drive is no longer on file."));
            return m_driveID;
        });
        m_drive = readDrive(c, saved);
    } catch (const DataServerError &e) {
        failed(e, Joiner::Quote);
        return false;
    }
    m_driveID = saved;
    // From here on the form stands for a stored drive: selected() gives the key instead of the
    // new-drive verb, and the next save updates rather than inserts.
    PassSelected = Variant(qint64(saved));
    editMode = common::EditMode::Update;
    booChanged = false;
    m_s.common.setPointer(false);
    common::recordChanged(QStringLiteral("tblFoodDrive"), saved);
    return true;
}

// ----------------------------------------------------------------------------------- commands

FoodDriveLogic::Outcome FoodDriveLogic::cmdAction_Click(int index)
{
    switch (index) {
    case common::kSaveAndClose:
        return SaveFoodDrive() ? Outcome::Close : Outcome::Stay;
    case common::kDelete:
        return deleteDrive() ? Outcome::Closed : Outcome::Stay;
    case common::kNewRecord: {
        // A refused or failed save keeps the present drive on screen with its edits.
        if (!SaveFoodDrive())
            return Outcome::Stay;
        try {
            // The lock is released before BeginNewFoodDrive sets the key to 0, as the key names
            // the lock. If the release fails, no new drive is begun.
            if (m_driveID != 0)
                m_s.common.dataServer().RecordLockRemove(QStringLiteral("tblFoodDrive"),
                                                         m_s.common.userName,
                                                         QString::number(m_driveID));
            BeginNewFoodDrive();
        } catch (const DataServerError &e) {
            failed(e);
        }
        return Outcome::Stay;
    }
    case common::kSearchGrid:
        if (m_s.showList)
            m_s.showList();
        return Outcome::Stay;
    case kPrint:
        // The report is selected by the reference in the box, not by the key. An empty function is
        // skipped, since calling it would throw.
        if (m_s.printReport)
            m_s.printReport(QStringLiteral("{tblFoodDrive.FoodDriveRef} = ")
                            + reports::formulaText(m_v.txtFields[kRef]));
        return Outcome::Stay;
    case kCopy:
        Copy();
        return Outcome::Stay;
    case kAddDetails:
        AddDetails();
        return Outcome::Stay;
    case kAddDonor:
        AddDonor();
        return Outcome::Stay;
    default: // UnDo has nothing to do here
        return Outcome::Stay;
    }
}

// True tells the caller to close the window. A declined question or a failed retirement gives
// false and leaves the form as it was.
bool FoodDriveLogic::deleteDrive()
{
    if (!m_s.common.dlg().askYesNoDefaultNo(
            QStringLiteral("Are you sure you want to delete this Food Drive?")))
        return false;
    // A drive never stored has nothing to retire: the window only closes.
    if (editMode == common::EditMode::Update && m_driveID != 0) {
        try {
            retireDrive(conn(), m_driveID);
        } catch (const DataServerError &e) {
            failed(e);
            return false;
        }
        // Retired, and its receipts let go of it.
        common::recordChanged(QStringLiteral("tblFoodDrive"), m_driveID);
        common::recordChanged(QStringLiteral("tblLog"));
    }
    // Edits to a drive that is gone must not count as unsaved.
    booChanged = false;
    return true;
}

// Only the receipts are read again; a name or date typed but not yet saved stays in its box.
void FoodDriveLogic::Form_Activate()
{
    if (editMode == common::EditMode::Update && m_driveID != 0)
        LoadFoodDriveGrid();
}

void FoodDriveLogic::openReceipt(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_s.openReceipt)
        return;
    m_s.common.setPointer(true);
    m_s.openReceipt(m_rows[row].logID);
    m_s.common.setPointer(false);
}

bool FoodDriveLogic::setContainer(int row, const QString &column, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // Nine digits at most, so the largest count, 999999999, fits an int and toInt cannot overflow.
    // An empty text, "-1" and "1.5" are refused.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) {
        m_s.common.dlg().inform(QStringLiteral("Please enter a whole number of 0 or more."), {},
                                Icon::Warning);
        return false;
    }
    try {
        if (!setContainerCount(conn(), m_rows[row].logID, column, t.toInt())) {
            m_s.common.dlg().inform(QStringLiteral("This receipt is no longer on file."), {},
                                    Icon::Warning);
            return false;
        }
    } catch (const DataServerError &e) {
        failed(e, Joiner::Dash);
        return false;
    }
    return true;
}

bool FoodDriveLogic::setTotalPounds(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const std::optional<double> pounds = common::typedNumber(text.trimmed());
    // Two decimals are tested by scaling to hundredths: 12.34 gives 1234 and passes, 12.345 gives
    // 1234.5, which is 0.5 from a whole number, and is refused. The small tolerance is needed
    // because most decimal fractions are not exact in binary.
    if (!pounds || *pounds < 0 || *pounds > 999999999.99
        || std::abs(*pounds * 100 - std::round(*pounds * 100)) > 1e-6) {
        m_s.common.dlg().inform(QStringLiteral("Please enter a weight of 0 or more, with at most "
                                               "two decimals."),
                                {}, Icon::Warning);
        return false;
    }
    try {
        // The namespace is spelled out because this method's own name hides the query function.
        if (!fooddrives::setTotalPounds(conn(), m_rows[row].logID, *pounds)) {
            m_s.common.dlg().inform(QStringLiteral("This receipt is no longer on file, or it has "
                                                   "lines whose weight it shows."),
                                    {}, Icon::Warning);
            return false;
        }
    } catch (const DataServerError &e) {
        failed(e);
        return false;
    }
    // The list is corrected in place, without a new read, so row positions and receiptsRead() stay
    // as they are.
    m_rows[row].totalPounds = *pounds;
    return true;
}

// Lines are numbered from 1 for the user and from 0 for the caller: with three choices, "2"
// returns 1, while "0", "4" and "-1" return -1.
int FoodDriveLogic::chosenLine(const QList<NumberedChoice> &choices, const QString &title)
{
    QString prompt;
    for (qsizetype i = 0; i < choices.size(); ++i)
        prompt += QString::number(i + 1) + QStringLiteral(") ") + choices[i].line
                  + QStringLiteral("\r\n");
    const QString answer = m_s.common.dlg().input(prompt, title);
    // Only a number counts: "2abc" chooses nothing, as "abc" does.
    const std::optional<long> line =
        numbers::wholeQuantity(answer, numbers::Sign::Any); // halves to even
    if (!line || *line < 1 || *line > choices.size())
        return -1;
    return int(*line) - 1;
}

} // namespace quiv::desk::donors::fooddrives
