#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/common/Services.h"
#include "desk/products/phyinv/PhyInvPosting.h"
#include "desk/products/phyinv/PhyInvQueries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quiv::desk::products::phyinv {

// Buttons of the count window, by the original's indexes of cmdAction.
enum PhyInvButton {
    kAddItems = 0,
    kPrintSheets = 1,
    kCountEntry = 2,
    kVariance = 3,
    kUpdateInventory = 4,
    kClearFile = 5,
    kCloseGrid = 6,
    kNoEntries = 7,
    kWhoMadeEntry = 8,
    kNotCounted = 9,
    kRefreshGrid = 10,
};

// Select By choices (Option1), Select How (Option2) and Location Type (Option3).
enum SelectBy {
    kByName = 0,
    kByRef = 1,
    kByCategory = 2,
    kByType = 3,
    kByStorage = 4,
    kByCycle = 5,
    kByLocation = 6,
    kByPickLess = 7,
};
enum SelectHow { kHowAll = 0, kHowRange = 1, kHowSelected = 2 };
enum LocationKind { kPick = 0, kBulk = 1, kBoth = 2 };

// The count window's state: the values of its controls and what it shows.
struct PhyInvDraft
{
    // Values of the controls
    long warehouse = 0;
    bool allCategories = true;
    long category = 0;
    int selectBy = kByName;
    int selectHow = kHowSelected;
    int locationType = kBoth;
    QString fromText;
    QString toText;
    QString threshold; // txtFields(0)
    QString caption;   // PhyInvLogic::kCaption at first

    // What the window shows
    QStringList pickRows; // the From and TO lists
    bool fromVisible = true;
    bool toVisible = false;
    bool locationTypeVisible = false;
    bool whoMadeEntryVisible = true;
    QString noEntriesCaption; // PhyInvLogic::kShowNoEntries at first
    QString noEntriesTip = QStringLiteral("Show the rows that do not have an entry made.");
    bool gridVisible = false;
    bool gridEditable = false;
    bool closeGridEnabled = false;
    bool refreshGridEnabled = false;
    QString gridSource;
    QString records; // "Records: n"
};

// "Physical Inventory" without its widgets: the count file of one warehouse, what goes into it
// (step 2), the count sheets and variance register that mark its rows, and the views of its grid.
class PhyInvLogic
{
public:
    struct Services
    {
        common::Services common;
        // Runs a report in preview with a selection formula; false when it did not run (the
        // runner has told the user). Empty: the client's report runner.
        std::function<bool(const QString &file, const QString &formula)> runReport;
        // Binds the grid to a query and gives its row count. Empty: the rows are only counted.
        std::function<int(const QString &query, bool editable)> bindGrid;
        // gTransDatesOverride: the user may post a count to a date in the closed period.
        bool transDatesOverride = false;
        // The food-box rows' posting (a stand-in in tests). Empty: the data server's
        // Master_FBInv_Adj.
        PhyInvPosting::FoodBoxAdjust foodBoxAdjust;
    };

    // The cells of the count grid that take input.
    enum class CountCell { None, Count, Weight };

    struct ListItem
    {
        long key = 0;
        QString name;
    };

    static inline const QString kCaption = QStringLiteral("Physical Inventory");
    static inline const QString kShowNoEntries = QStringLiteral("Show No Entries");
    static inline const QString kShowAllRows = QStringLiteral("Show all rows");

    explicit PhyInvLogic(Services services);

    void Form_Load();
    // One handler for every button; the weights of the warehouse's rows are set right first.
    void cmdAction_Click(int index);
    void Option1_Click(int index);
    void Option2_Click(int index);
    // Another warehouse chosen in the list.
    void setWarehouse(long warehouseID);
    void Add_ItemsToFile();
    void Show_Grid();

    // ---- Count entry, in the grid of step 4 and of "Show No Entries"
    // The count of any row, and the weight of a mixed product's row, take input; no cell while
    // the grid is read-only.
    CountCell cellKind(const QString &columnKey, bool mixedRow) const;
    // A cell that takes input was entered: its value is remembered.
    void cellEntered(CountCell cell, const Variant &value);
    // The number a cell may take: not below 0 and, made whole, within a count's range.
    static std::optional<double> checkedValue(const QString &text);
    // A count made whole: halves to the even neighbour.
    static long wholeCount(double value);
    struct Stored
    {
        Variant count;
        Variant weight;
    };
    // A value typed into a cell: checked, then stored with the weight that follows an ordinary
    // product's count, the new donor value and state of the rows and the audit row, in one
    // transaction. What the row holds afterwards; nothing when the value was refused (the user
    // is told, the row keeps its value) or the row has left the file.
    std::optional<Stored> storeCell(const PhyInvQueries::CountKey &key, CountCell cell,
                                    const QString &text);
    // A count or weight cell left without a new value. Without bar codes that confirms the
    // count: an audit row (and the weight that follows the count).
    std::optional<Stored> cellLeftUnchanged(const PhyInvQueries::CountKey &key, CountCell cell);

    // Step 6, "6) Update Inventory".
    void Update_Inventory();

    // ---- Values of the controls, and what the window shows
    const PhyInvDraft &draft() const { return m_draft; }
    // What the user typed and chose (the warehouse through setWarehouse).
    void setFromText(const QString &text) { m_draft.fromText = text; }
    void setToText(const QString &text) { m_draft.toText = text; }
    void setThreshold(const QString &text) { m_draft.threshold = text; }
    void setAllCategories(bool all) { m_draft.allCategories = all; }
    void setCategory(long key) { m_draft.category = key; }
    void setLocationType(int type) { m_draft.locationType = type; }
    // The control to take the focus, by the original's name, once the step is shown; taking it
    // clears it.
    const QString &focusRequest() const { return m_focusRequest; }
    QString takeFocusRequest() { return std::exchange(m_focusRequest, QString()); }

    const QList<ListItem> &warehouses() const { return m_warehouses; }
    const QList<ListItem> &categories() const { return m_categories; }
    bool useBarCode() const { return m_useBarCode; }
    Dialogs &dialogs() const { return m_s.common.dlg(); }
    const Services &services() const { return m_s; }

private:
    PgConnection &conn() const;
    bool runReport(const QString &file, const QString &formula);
    QString warehouseFormula() const;
    QString categoryFormula() const;
    void printAndMark(const QString &file, const QString &formula, const QString &fromStates,
                      int state, const QString &step);
    long chosenCategory() const { return m_draft.allCategories ? 0 : m_draft.category; }
    void fillCategories();
    void showView(PhyInvQueries::GridView view, bool editable);
    void clearFile();
    void printCountSheets();
    void varianceRegister();
    void toggleNoEntries();
    std::optional<QDate> askPostingDate();
    bool closeDateAllows(const QDate &postingDay, common::SaveSettings &period, bool &overridden);
    bool stockMovedAccepted();
    void postSelection(const PhyInvPosting::Posting &how,
                       const QList<PhyInvPosting::CountRow> &rows);
    std::optional<Stored> storeUnchanged(const PhyInvQueries::CountKey &key, CountCell cell);

    Services m_s;
    PhyInvDraft m_draft;
    // The value a count or weight cell held when it was entered.
    double m_rememberedCount = 0;
    double m_rememberedWeight = 0;
    QString m_focusRequest;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_categories;
    bool m_useBarCode = false;
};

} // namespace quiv::desk::products::phyinv
