#pragma once

#include "desk/common/Services.h"
#include "desk/products/phyinv/PhyInvQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quiv {
class Dialogs;
class PgConnection;
} // namespace quiv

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
    };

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

    // ---- Values of the controls
    long warehouse = 0;
    bool allCategories = true;
    long category = 0;
    int selectBy = kByName;
    int selectHow = kHowSelected;
    int locationType = kBoth;
    QString fromText;
    QString toText;
    QString threshold; // txtFields(0)
    QString caption = kCaption;

    // ---- What the window shows
    QStringList pickRows; // the From and TO lists
    bool fromVisible = true;
    bool toVisible = false;
    bool locationTypeVisible = false;
    bool whoMadeEntryVisible = true;
    QString noEntriesCaption = kShowNoEntries;
    QString noEntriesTip = QStringLiteral("Show the rows that do not have an entry made.");
    bool gridVisible = false;
    bool gridEditable = false;
    bool closeGridEnabled = false;
    bool refreshGridEnabled = false;
    QString gridSource;
    QString records; // "Records: n"
    // The control to take the focus, by the original's name, once the step is shown.
    QString focusRequest;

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
    long chosenCategory() const { return allCategories ? 0 : category; }
    void fillCategories();
    void showView(PhyInvQueries::GridView view, bool editable);
    void clearFile();
    void printCountSheets();
    void varianceRegister();
    void toggleNoEntries();

    Services m_s;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_categories;
    bool m_useBarCode = false;
};

} // namespace quiv::desk::products::phyinv
