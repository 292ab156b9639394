#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/agencies/limits/LimitFields.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/Services.h"
#include "desk/shell/FormRegistry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace quiv::desk::agencies::limits {

// "Agency Limits" without its widgets: one distribution limit (a tblLimit header and one
// tblLimitDet amount per agency size code), its opening under a record lock, its save with the
// one-"System Order" rule, its amounts and the commands of its bar.
struct LimitAmount
{
    QString typeName, codeName, typeID, codeID;
    double amount = 0;
};

// One limit as the form's fields hold it.
struct LimitDraft
{
    QString limitType = QStringLiteral("Period"); // cmbFields1(0)
    QString productText;                          // cmbFields(0): the reference shown
    qint64 productID = 0;                         // its bound value
    QString productName;                          // txtFields(0)
    qint64 productCatID = 0;                      // cmbFields(1), bound value; 0: none
    std::array<bool, 3> chkFields{};              // Use Dates, Allow Over Limit, Limit by Month
    std::array<QDateTime, 2> dtpFields;           // Effective Date, Expires
    bool typeEnabled = true, productEnabled = true, categoryEnabled = true;
    bool datesEnabled = true, checksEnabled = true, addCodesEnabled = true;
    // The amounts grid: bound once the limit is written.
    bool amountsBound = false;
    QList<LimitAmount> amounts;
    // "?" in the product box asked for the pick list.
    bool pickRequested = false;
    // The product pick grid is shown over the fields: "?" in the product box opens and closes
    // it; a choice, Esc and every limit loaded into the fields hide it.
    bool pickShown = false;
};

class LimitLogic : public common::EntryLogic
{
public:
    static inline const QString kSystemOrder = QStringLiteral("System Order");
    static const QStringList &limitTypes(); // "Order", "Period", "System Order"

    struct Services
    {
        common::Services common;
        // The limit list window (Search Grid); empty: the command is greyed.
        std::function<void()> showLimitList;
    };
    explicit LimitLogic(Services services);

    struct Product
    {
        qint64 id = 0;
        QString ref, name;
        qint64 catID = 0;
        QString catName;
    };
    struct Category
    {
        qint64 id = 0;
        QString name;
    };
    using Amount = LimitAmount;

    // ---- The fields
    const LimitDraft &draft() const { return m_d; }

    const QList<Product> &products() const { return m_products; }
    const QList<Category> &categories() const { return m_categories; }
    QString categoryText() const;

    // The key of the limit shown (the header as last read); 0 before it is written.
    qint64 limitID() const { return LimitID; }

    bool saveEntry() override { return SaveLimit(); }
    const common::Services &entryServices() const override { return m_s.common; }

    // The lists; read once.
    void Form_Load();
    // "NewLimit", or a list row's "LimitID", "ProductID" and "ProductCatID" cells in
    // pass["PassSelectedRow"]. False when the window must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    void AddNewLimit();
    void LoadLimit();
    bool SaveLimit();
    // Saves, gives a limit without amounts one zero amount per size code, reads the amounts.
    void ShowLimitCodes();
    // The amounts grid received the focus: a limit not saved yet is saved and gets its amounts
    // (ShowLimitCodes). True when there is a first amount to put into edit.
    bool gridOpen_GotFocus();

    // 0 Save and Close, 1 Delete, 2 New Limit, 3 UnDo, 4 Search Grid, 5 Print Setup,
    // 6 Add Codes.
    using After = common::RecordAfter; // Stay or Hide
    After cmdAction_Click(int index);
    bool commandAvailable(int index) const;

    // ---- Field events
    void cmbFields1_Click(const QString &type);
    void chkFields_Click(int index, bool checked);
    void dtpFields_Change(int index, const QDateTime &value);
    // The product box was left with `text`: a reference looked up (false, focus back, when not
    // found); "?" asks for the pick list (true, the draft's pickRequested set).
    bool productLeft(const QString &text);
    void hidePick() { m_d.pickShown = false; }
    // A product chosen from the pick list (an index into products()).
    void chooseProduct(int index);
    void categoryChosen(qint64 productCatID);
    // An amount typed into the grid: refused with a message when it is not a number; empty
    // stores 0.
    bool setAmount(int row, const QString &text);
    // How the amounts add up, shown under them: an agency receives the amount of its Pantry
    // Size plus that of its On Site Size, so the text gives the least and the most an agency
    // receives under this limit. Empty while no amounts are shown.
    QString sumText() const;

    void Form_Deactivate() override;
    bool Form_Unload();

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    void releaseLock();
    void releaseEntryLock() override { releaseLock(); }
    bool readHeader(qint64 limitID);
    void applyType();
    void readAmounts();

    Services m_s;
    LimitDraft m_d;
    // Keys of the limit shown (the header as last read); 0 before it is written.
    qint64 LimitID = 0, ProductID = 0, ProductCatID = 0;
    QList<Product> m_products;
    QList<Category> m_categories;
    Recordset m_header; // the tblLimit row as last read
    bool m_hasHeader = false;
    bool m_locked = false;
};

} // namespace quiv::desk::agencies::limits
