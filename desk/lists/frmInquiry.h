#pragma once

#include "desk/lists/PickListLogic.h"

#include <QDialog>
#include <QSet>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quiv {
class PgConnection;
namespace grid {
class GridView;
class clsExtendedMatching;
} // namespace grid
} // namespace quiv

namespace quiv::desk::lists {

class GridSearchRows;

// The client's shared pick list: the rows of a query whose first column is the key ReturnID, a
// choice by double click or Enter (write-back into the calling form, or the selected-record
// key). Under "GroupEmailAgency" and "GroupEmailDonor" it is the group e-mail chooser. The caller
// sets PassName, PassSQL0 (and PassLookup) on the logic and shows the window modally.
class frmInquiry : public QDialog
{
    Q_OBJECT

public:
    // `logic` outlives the window: the shared pick list's state.
    explicit frmInquiry(PickListLogic &logic, QWidget *parent = nullptr);
    ~frmInquiry() override;

    PickListLogic &logic() { return m_logic; }

    // Binds and prepares the list; showing the window runs it once.
    void Form_Load();
    // The choice of the active row (double click, Enter); closes the window.
    void choose();
    // "Send Email" of the group e-mail chooser; any other index only closes.
    void cmdAction_Click(int index);
    // Ctrl+F.
    void find();

    QString layoutFilePath() const { return m_logic.layoutFilePath(); }
    // Rows drawn white on black: products of categories the agency lacks (view rows).
    QList<int> foreignRows() const;

    grid::GridView *gridInquiry = nullptr;
    QLabel *Label1 = nullptr;
    std::array<QCheckBox *, 2> chkFields{};
    QPushButton *cmdAction = nullptr;
    // The record-type boxes of the group e-mail chooser, "chkFieldsM1", "chkFieldsM2", ...
    QList<QCheckBox *> typeBoxes;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSize();
    void bind();
    void prepareColumns();
    void prepareAvailableProducts();
    void loadGroupEmail();
    void showGroupEmail(bool shown);
    void saveLayout();
    bool handleGridKey(QKeyEvent *key);
    void failLoad(const QString &message);

    PickListLogic &m_logic;
    std::unique_ptr<GridSearchRows> m_rows;
    std::unique_ptr<grid::clsExtendedMatching> m_typeAhead;
    std::shared_ptr<PgConnection> m_conn;
    QSet<int> m_foreign; // source rows
    int m_lastActive = -1;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_loadFailed = false;
};

} // namespace quiv::desk::lists
