#pragma once

#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/donors/fooddrives/FoodDriveQueries.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <utility>

namespace quiv::desk::donors::fooddrives {

// Control indexes of "Food Drive Maintenance".
enum FoodDriveText { kRef = 0, kName = 1 };
enum FoodDriveDate { kBegin = 0, kEnd = 1 };
// The commands after the bar's shared ones (common::RecordCommand up to Search Grid).
enum FoodDriveCommand {
    kPrint = 5,
    kCopy = 6,
    kAddDetails = 7,
    kAddDonor = 8, // the grid's add-row button
};

// The drive's boxes as the window shows them, by the indexes above.
struct FoodDriveBoxes
{
    std::array<QString, 2> txtFields;
    std::array<QDate, 2> DTPFields;
    bool chkInactive = false;
    bool copyEnabled = false;
    bool detailsEnabled = false;
};

// "Food Drive Maintenance" without its widgets: one drive with its reference, name, dates and
// inactive box, the receipts of the drive as the grid lists them, and the commands that add a
// donor, copy the donors into another drive and give every receipt one line.
class FoodDriveLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // Brings the food drive list forward ("Search Grid"); empty while there is none.
        std::function<void()> showList;
        // Runs the drive report with a selection formula; empty while it cannot be run.
        std::function<void(const QString &formula)> printReport;
        // Shows a pick list modally; the chosen ReturnID, 0 when closed without a choice.
        std::function<long(const QString &name, const QString &sql)> pickList;
        // Opens the receipt window on a receipt.
        std::function<void(long logID)> openReceipt;
    };

    static inline const QString kNewVerb = QStringLiteral("NewFoodDrive");
    static inline const QString kLayoutName = QStringLiteral("frmFoodDrive");
    static inline const QString kReport = QStringLiteral("rptFoodDrive.rpt");
    static inline const QString kAddRowCaption =
        QStringLiteral("&Add Donor/Receipt to Food Drive");

    explicit FoodDriveLogic(Services services);

    // ---- Entry-form protocol
    // Opens "NewFoodDrive" or the drive of a key. False (the window is not shown) when the drive
    // asked for is not on file.
    bool Pop_frmForm(const Variant &selected);
    // What the opening was asked for: the drive's key once it is stored.
    const Variant &selected() const { return PassSelected; }

    void BeginNewFoodDrive();
    void ShowFoodDrive();
    void LoadFoodDriveGrid();
    bool SaveFoodDrive();

    // ---- Commands; the window closes through its closing (Close) or at once (Closed).
    enum class Outcome { Stay, Close, Closed };
    Outcome cmdAction_Click(int index);
    // The grid's add-row button.
    void AddDonor();
    void Copy();
    void AddDetails();
    // A container count typed in the grid (row of receipts(), column key); false when refused
    // (the cell keeps its value).
    bool setContainer(int row, const QString &column, const QString &text);
    // The receipt's total weight typed into its row while the drive has no lines yet: a number
    // of 0 or more, with at most two decimals.
    bool setTotalPounds(int row, const QString &text);
    // The grid's row double click; -1 for no active row.
    void openReceipt(int row);
    // The window became the active one again: its receipts are read anew, so that counts and
    // weights entered meanwhile in a receipt's own window show.
    void Form_Activate();
    bool Form_Unload() { return unloadEntry(); }
    // The user changed the name, a date or the inactive box.
    void edited() { booChanged = true; }

    // ---- Values of the controls
    const FoodDriveBoxes &boxes() const { return m_v; }
    // What the user typed or picked, taken from the window before each step; edited() says it
    // changed.
    void setName(const QString &name) { m_v.txtFields[kName] = name; }
    void setDate(int index, const QDate &date) { m_v.DTPFields[size_t(index)] = date; }
    void setInactive(bool inactive) { m_v.chkInactive = inactive; }
    // The control to take the focus, by the original's name, once the step is shown; taking it
    // clears it.
    QString takeFocusRequest() { return std::exchange(focusRequest, QString()); }

    // ---- Form state
    long foodDriveID() const { return m_driveID; }
    // The grid's rows, and a number that changes each time they are read again.
    const Recordset &receipts() const { return m_receipts; }
    const QList<DriveReceipt> &receiptRows() const { return m_rows; }
    int receiptsRead() const { return m_read; }
    QString layoutFile() const;
    bool canPrint() const { return bool(m_s.printReport); }
    bool canSearch() const { return bool(m_s.showList); }

    bool saveEntry() override { return SaveFoodDrive(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    bool Pop_frmForm();
    bool deleteDrive();
    // The answer to a numbered input box: the row it names (0-based), -1 for none.
    int chosenLine(const QList<NumberedChoice> &choices, const QString &title);
    void failed(const DataServerError &e, Joiner joiner = Joiner::Comma);
    PgConnection &conn() const;

    Services m_s;
    Variant PassSelected; // "NewFoodDrive", or the drive's key
    FoodDriveBoxes m_v;
    QString focusRequest;
    Recordset m_drive; // the stored row; empty for a new drive
    long m_driveID = 0;
    Recordset m_receipts;
    QList<DriveReceipt> m_rows;
    int m_read = 0;
};

} // namespace quiv::desk::donors::fooddrives
