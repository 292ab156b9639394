#pragma once

#include "desk/common/FieldLayout.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/MasterRecordWidgets.h"

#include <QList>
#include <QString>

#include <functional>

class QKeyEvent;
class QModelIndex;
class QVBoxLayout;

namespace quiv::desk::common {

// The window of a master record (an agency, a donor) kept for the whole run: a header of boxes
// above a tab strip whose list tabs share one detail grid, and an Actions tab over a grid of
// follow-ups and correspondence. It holds what those windows build and answer alike; the form
// builds its boxes and answers the hooks below with its logic.
class MasterRecordForm : public EntryForm
{
    Q_OBJECT
    // The record shown, for the main window's context commands (audits, reminders); 0 when
    // none.
    Q_PROPERTY(qlonglong PassSelected READ passSelected)

public:
    virtual qlonglong passSelected() const = 0;

    QTabWidget *SSTab1 = nullptr;
    // The detail grid of the list tabs, and its add button.
    grid::EditableTreeView *gridOpen = nullptr;
    // The Actions tab's follow-ups and correspondence, over three bands.
    grid::BandTreeView *gridActions = nullptr;
    QPushButton *addButton = nullptr;

protected:
    MasterRecordForm(const QString &name, const QString &caption, QWidget *parent);

    // What the box of the grids does beside showing them.
    struct GridBoxSteps
    {
        // The form's buttons beside the add button, made after it and placed after it in
        // their order.
        std::function<QList<QWidget *>()> moreButtons;
        // A double click on a detail row, given its first cell.
        std::function<void(const QModelIndex &firstCell)> openRow;
        // A double click on a row of the Actions grid.
        std::function<void()> openAction;
        // The user changed the Actions grid's layout.
        std::function<void()> saveLayout;
    };
    // Builds the box of the grids, hidden until a list tab shows it: the add button and the
    // form's own, the detail grid over `rows` and the Actions grid over `actions`; its layout,
    // for what the form puts below them.
    QVBoxLayout *buildGridBox(grid::EditableTreeModel &rows, grid::BandTreeModel &actions,
                              const GridBoxSteps &steps);
    // Puts the box of the grids onto the tab page `page` (the tab shown).
    void moveGridBoxTo(QWidget *page);

    // The site's relabelling and hiding, onto the form's labels, boxes and tabs.
    void applyFieldChanges(const QList<FieldChange> &changes);

    // The caption a field change names; nullptr: none.
    virtual QLabel *captionLabel(const QString &array, int index) const = 0;
    // The box of control array `array` at `index`; nullptr: none.
    virtual QWidget *control(const QString &array, int index) const = 0;

    // A box watched by the form lost the focus.
    virtual void boxLeft(QObject *box) { Q_UNUSED(box) }
    // A key in a watched box, before the keys of every master-record form ("?" opens a code
    // combo's pick list, Ctrl+Enter breaks a line); true when the form took it.
    virtual bool boxKey(QObject *box, const QKeyEvent &key)
    {
        Q_UNUSED(box)
        Q_UNUSED(key)
        return false;
    }
    // "?" in `box`: opens the pick list of the code combo that `box` is (or types into); false
    // when it has none.
    virtual bool openPickList(QObject *box) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The Actions grid laid out anew when its rows were read anew (`generation`): only the
    // record's own row shows until the user opens it.
    void layOutActions(int generation);

    // The values are being shown: the boxes' change signals are not the user's edits.
    bool m_showing = false;
    int m_listsShown = -1; // the version of the logic's lists last filled in
    QWidget *m_gridBox = nullptr;

private:
    int m_actionsShown = -1; // the generation of the Actions rows last laid out
};

} // namespace quiv::desk::common
