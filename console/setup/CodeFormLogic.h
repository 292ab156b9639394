#pragma once

#include "console/setup/SetupServices.h"
#include "dataserver/Variant.h"
#include "grid/EditableTreeModel.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace quiv {
class PgConnection;
}

namespace quiv::console::setup {

class CodeFormLogic;

// What one setup table adds to the code maintenance form: each hook is a step of the form's
// shared handling that some tables fill in. Chosen by the form name when the form loads.
class SetupRules
{
public:
    virtual ~SetupRules() = default;

    // Before the grid is bound; false ends the load there (the grid stays unbound).
    virtual bool beforeBind(CodeFormLogic &) { return true; }
    // The table's own load steps, after binding.
    virtual void afterBind(CodeFormLogic &) {}
    // Each time the window becomes the active one.
    virtual void activated(CodeFormLogic &) {}
    // After the grid's pending rows were written: false refuses the save.
    virtual bool checkAfterWrite(CodeFormLogic &) { return true; }
    // At the end of every save.
    virtual void afterSave(CodeFormLogic &) {}
    // Whether a stored CodeTypeID or CodeID is kept and OnHold warns (all but two tables).
    virtual bool keyRulesApply() const { return true; }
    // A row is about to be added; a row was added; a row is about to be written; written.
    virtual void beforeRowInsert(CodeFormLogic &) {}
    virtual void afterRowInsert(CodeFormLogic &, const QModelIndex &) {}
    virtual void beforeRowUpdate(CodeFormLogic &, const QModelIndex &) {}
    virtual void afterRowUpdate(CodeFormLogic &, const QModelIndex &) {}
    // "New Code Type" added a parent row.
    virtual void afterNewParentRow(CodeFormLogic &, const QModelIndex &) {}
    // A cell became the active cell; the active cell is about to be left.
    virtual void cellActivated(CodeFormLogic &, const QModelIndex &, const QString &) {}
    virtual void cellLeaving(CodeFormLogic &, const QModelIndex &, const QString &) {}
    // An entry was picked from a cell's list.
    virtual void listPicked(CodeFormLogic &, const QModelIndex &, const QString &) {}
    // The Delete button; true when the table handled it itself.
    virtual bool deleteButton(CodeFormLogic &) { return false; }
    // The New Code button; true when the table handled it itself.
    virtual bool newChildButton(CodeFormLogic &) { return false; }
    // The grid's rows were read again (unbound columns are to be filled).
    virtual void afterRequery(CodeFormLogic &) {}
    // Why a row may not be deleted, beyond the rows that use it; empty when it may.
    virtual QString deletionRefusal(CodeFormLogic &, const QModelIndex &) { return {}; }
};

// "Code Maintenance" without its widgets: one editable two-level grid over a setup table, a
// button bar, the save step and the refusal of deletions of rows that other rows use. The
// catalogue sets PassName and PassSQL, then the first touch of the window (its caption, a
// button, the grid) loads it and binds the grid.
class CodeFormLogic
{
public:
    static constexpr int kButtons = 9; // 0-4 actions, 5-8 spacers
    static inline const QString kCaption = QStringLiteral("Code Maintenance");
    // The caption of the Delete button while it empties the per-warehouse accounts.
    static inline const QString kDelAll = QStringLiteral("     &Del ALL");

    struct Button
    {
        QString caption;
        bool visible = true;
        bool enabled = true;
    };

    // What the window does for the logic.
    struct View
    {
        std::function<void()> editActiveCell; // put the active cell into edit mode
        std::function<void()> moveToNextCell;
        std::function<void()> commitEdit;  // an open editor's text into the grid
        std::function<void()> closeWindow; // close (runs QueryUnload)
    };

    explicit CodeFormLogic(SetupServices services);
    ~CodeFormLogic();
    CodeFormLogic(const CodeFormLogic &) = delete;
    CodeFormLogic &operator=(const CodeFormLogic &) = delete;

    // The setup table: its form name and the grid's statement. Set before the first touch;
    // later values do not rebind.
    void setPassName(const QString &passName) { m_source.PassName = passName; }
    void setPassSQL(const QString &passSQL) { m_source.PassSQL = passSQL; }
    const QString &passName() const { return m_source.PassName; }
    const QString &passSQL() const { return m_source.PassSQL; }
    // The table stays unbound: its statement is forgotten.
    void dropStatement() { m_source.PassSQL.clear(); }

    bool isLoaded() const { return m_loaded; }
    // The first touch: loads once.
    void touch();
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    Button &button(int index);
    void hideButton(int index); // the button and its picture
    // The grid (a touch).
    grid::EditableTreeModel &grid();
    const grid::EditableTreeModel &model() const { return m_grid; }
    // The grid without loading (for the window, which shows it before the first touch).
    grid::EditableTreeModel &gridModel() { return m_grid; }
    void setView(View view) { m_view = std::move(view); }

    // Activation step.
    void Form_Activate();
    // The save step: true when accepted. writeFailed() tells whether a row was refused.
    bool saveStep();
    bool writeFailed() const { return m_writeFailed; }
    // A button; true when the window is to close.
    bool cmdAction_Click(int index);
    // Closing, whatever closes the window: true when it may close.
    bool QueryUnload();

    // Grid events.
    void DblClick(const QModelIndex &row);
    // The active row is about to change: true cancels the change.
    bool BeforeRowDeactivate();
    void EscapeInEdit();
    // The grid's delete key, or the grid asked to delete its selected rows: the refusal, the
    // grid's own prompt, the deletion. True when a row was deleted.
    bool deleteSelectedRows();
    void CellActivated(const QModelIndex &row, const QString &key);
    void CellLeaving(const QModelIndex &row, const QString &key);
    void AfterListPick(const QModelIndex &row, const QString &key);

    // Reads the grid again (after deletions and statements of the tables' own).
    void requery();
    // Asks the window to close (after the table emptied itself).
    void requestClose()
    {
        if (m_view.closeWindow)
            m_view.closeWindow();
    }
    // Rows the last save step wrote.
    const QList<QPersistentModelIndex> &lastWritten() const { return m_written; }

    // For the tables' rules.
    SetupServices &services() { return m_s; }
    Dialogs &dlg() const;
    clsDataServer &data() const;
    PgConnection &conn() const;
    // The row a deletion is about: the only selected row, else the active one.
    QModelIndex rowToDelete() const;
    // The refusal message of a row that others use; empty when it may go.
    QString deletionRefusal(const QModelIndex &row) const;
    // Sets the button's caption and hides the band-1 button for single-level tables.
    void hideChildButton() { hideButton(4); }

    // The column of the band that holds the code users type and find the row by; empty when
    // the band has none.
    QString codeColumn(int band) const;

private:
    void Form_Load();
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    void onDataError(const QString &message);
    // Refused before its write (no code): told, and the row stays as typed for the user.
    bool refusedBeforeWrite(const QModelIndex &row);
    // A value typed into a cell was refused (not a number, a code another row holds).
    void refuseValue(const QString &message);
    // The cell a new row of the band is typed from.
    void startNewRowAt(int band);

    struct Source
    {
        QString PassName;
        QString PassSQL;
    };

    SetupServices m_s;
    Source m_source;
    grid::EditableTreeModel m_grid;
    std::unique_ptr<SetupRules> m_rules;
    View m_view;
    QList<QPersistentModelIndex> m_written;
    std::array<Button, kButtons> m_buttons;
    QString m_caption = kCaption;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_writeFailed = false;
    bool m_undoing = false;
    // A typed value was refused while the save step took the open editor's text: the row is
    // not written, and keeps what it holds.
    bool m_valueRefused = false;
    bool m_keepRow = false;
};

// The rules of a setup by its form name (PassName); plain rules for names without any.
std::unique_ptr<SetupRules> rulesFor(const QString &passName);

} // namespace quiv::console::setup
