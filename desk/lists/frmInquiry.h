#pragma once

#include "desk/lists/PickListWindow.h"

#include <QSet>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::lists {

class GridSearchRows;

// The client's shared pick list: the rows of a query whose first column is the key ReturnID, a
// choice by double click or Enter (write-back into the calling form, or the selected-record
// key). Under "GroupEmailAgency" and "GroupEmailDonor" it is the group e-mail chooser. The caller
// sets PassName, PassSQL0 (and PassLookup) on the logic and shows the window modally.
class frmInquiry : public PickListWindow
{
    Q_OBJECT

public:
    // `logic` outlives the window: the shared pick list's state.
    explicit frmInquiry(PickListLogic &logic, QWidget *parent = nullptr);
    ~frmInquiry() override;

    void Form_Load() override;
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
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareColumns();
    void prepareAvailableProducts();
    void loadGroupEmail();
    void showGroupEmail(bool shown);
    void saveLayout();
    bool handleGridKey(QKeyEvent *key);
    void failLoad(const QString &message);

    std::unique_ptr<GridSearchRows> m_rows;
    QSet<int> m_foreign; // source rows
    int m_lastActive = -1;
    bool m_loadFailed = false;
};

} // namespace quiv::desk::lists
