/*
 * Lays out the button bar and the editable grid for code maintenance and wires both to
 * CodeFormLogic. Grid signals go to the logic as row and column events, while the logic reaches
 * the grid and the window through the callbacks of its View. A button click runs the logic's
 * action, redraws captions and button states from it, and closes the window when the action
 * returns true. Typed keys go to a separate matcher that searches the grid's rows.
 */
#include "console/setup/frmCode.h"

#include "client/Twips.h"
#include "grid/EditableTreeView.h"
#include "grid/clsExtendedMatching.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace quiv::console::setup {
namespace {

// Indexed by button number, not by place in the bar: the button placed second among the real ones
// is number 2 and takes the third picture.
const QStyle::StandardPixmap kPictures[5] = {QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
                                             QStyle::SP_FileDialogNewFolder, QStyle::SP_ArrowBack,
                                             QStyle::SP_FileIcon};

} // namespace

frmCode::frmCode(SetupServices services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmCode"));
    setWindowTitle(CodeFormLogic::kCaption);
    build();
}

frmCode::~frmCode() = default;

QSize frmCode::leastSize() { return {8190 / client::kTwipsPerPixel, 5715 / client::kTwipsPerPixel}; }

void frmCode::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1_0"));
    auto *bar = new QHBoxLayout(frame);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    // Left to right as designed: Save and Close, New Code Type, New Code, UnDo, Delete, with
    // the narrow spacers between them.
    const int order[] = {0, 5, 2, 6, 4, 7, 3, 8, 1};
    // The number, not the position, names the button, indexes cmdAction and is passed to the
    // logic, so the bar can be rearranged here without touching the actions.
    for (int i : order) {
        auto *b = new QPushButton(frame);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        cmdAction[i] = b;
        if (i < 5) {
            b->setIcon(style()->standardIcon(kPictures[i]));
            connect(b, &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
        } else {
            // Numbers 5 to 8 are the spacers: disabled, six pixels wide and without a click
            // handler. They have no entry in kPictures, and refresh() leaves them alone.
            b->setEnabled(false);
            b->setFlat(true);
            b->setFixedWidth(6);
        }
        bar->addWidget(b);
    }
    bar->addStretch(1);
    layout->addWidget(frame);

    gridCode = new grid::EditableTreeView(this);
    gridCode->setObjectName(QStringLiteral("gridCode"));
    gridCode->setGridModel(&m_logic.gridModel());
    layout->addWidget(gridCode, 1);

    m_matching = new grid::clsExtendedMatching(QStringLiteral("quivconsole"), this);

    CodeFormLogic::View view;
    view.editActiveCell = [this] { gridCode->editActiveCell(); };
    view.moveToNextCell = [this] { gridCode->moveToNextCell(); };
    view.commitEdit = [this] { gridCode->commitEdit(); };
    // Inside an MDI area the parent is the sub window, and closing that takes the frame away
    // together with the form. Standing alone, the form closes itself.
    view.closeWindow = [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    };
    m_logic.setView(view);

    // The answer goes back through the pointer, so this connection must stay direct: the slot has
    // to finish before the emitting grid reads the flag. A queued one would answer too late.
    connect(gridCode, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        *cancel = m_logic.BeforeRowDeactivate();
        gridCode->fitColumns(true); // room for what was typed
    });
    connect(gridCode, &grid::EditableTreeView::escapeInEdit, this,
            [this] { m_logic.EscapeInEdit(); });
    connect(gridCode, &grid::EditableTreeView::deleteKeyPressed, this,
            [this] { m_logic.deleteSelectedRows(); });
    // The logic takes the row as its column 0 index and the column as a key, so the picked index
    // is split in two. The cell signals further down do the same.
    connect(gridCode, &grid::EditableTreeView::listPicked, this, [this](const QModelIndex &i) {
        m_logic.AfterListPick(i.sibling(i.row(), 0), m_logic.model().keyAt(i));
    });
    connect(gridCode, &grid::EditableTreeView::rowDoubleClicked, this,
            [this](const QModelIndex &i) { m_logic.DblClick(i.sibling(i.row(), 0)); });
    connect(gridCode, &grid::EditableTreeView::characterTyped, this,
            [this](int ch) { m_matching->ProcessKeypress(gridCode->typeAheadRows(), ch); });
    connect(gridCode, &grid::EditableTreeView::keyCodePressed, this, [this](int key) {
        m_matching->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key));
    });
    connect(gridCode, &grid::EditableTreeView::cellActivated, this, [this](const QModelIndex &i) {
        m_logic.CellActivated(i.sibling(i.row(), 0), m_logic.model().keyAt(i));
    });
    connect(gridCode, &grid::EditableTreeView::cellLeaving, this, [this](const QModelIndex &i) {
        m_logic.CellLeaving(i.sibling(i.row(), 0), m_logic.model().keyAt(i));
    });
}

void frmCode::refresh()
{
    setWindowTitle(m_logic.caption());
    for (int i = 0; i < 5; ++i) {
        const CodeFormLogic::Button &b = m_logic.button(i);
        // The leading blanks of a caption leave room for its picture, which the button shows
        // itself.
        cmdAction[i]->setText(b.caption.trimmed());
        cmdAction[i]->setVisible(b.visible);
        cmdAction[i]->setEnabled(b.enabled);
    }
}

void frmCode::cmdAction_Click(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each set needs exactly one restore. The guard covers an exception
    // in the action; on the normal path it is dismissed, because the cursor is put back by hand
    // before the refresh and a possible close.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const bool close = m_logic.cmdAction_Click(index);
    restore.dismiss();
    QApplication::restoreOverrideCursor();
    refresh();
    gridCode->fitColumns(true);
    if (close) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            this->close();
    }
}

bool frmCode::mayClose() { return m_logic.QueryUnload(); }

bool frmCode::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The activation step runs whenever this window becomes the active child window.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            if (QMdiArea *mdi = sub->mdiArea(); mdi && !property("quivActivation").toBool()) {
                // Show arrives again each time the window is hidden and shown. The property keeps
                // the connection to one; a second would run Form_Activate twice for each
                // activation. It is set only once an MDI area is found, so a show outside one
                // doesn't use it up.
                setProperty("quivActivation", true);
                connect(mdi, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *w) {
                    // The area signals the activation of whichever child window it is, and passes
                    // null when none is active, hence the comparison.
                    if (w == sub)
                        m_logic.Form_Activate();
                });
            }
    }
    return QWidget::event(event);
}

} // namespace quiv::console::setup
