/*
 * Builds the bill of materials window and connects its controls to BOMLogic, which holds the
 * header texts and the grid's model. Data goes two ways: pull hands what the user typed to the
 * logic, and refresh writes the logic's state back to the boxes and buttons. Grid events are
 * passed to the logic, which can refuse to let a row be left. Column widths take a path of their
 * own: each resize outside a refresh goes into the model, but the layout is saved only after the
 * user has let go of the header.
 */
#include "desk/orders/foodbox/frmBOM.h"

#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/lists/RecordServices.h"
#include "desk/orders/foodbox/Registration.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::orders::foodbox {
namespace {

BOMLogic::Services programServices(common::ClientContext &context)
{
    BOMLogic::Services s;
    s.common = context.services();
    s.pickList = lists::pickListOf(context);
    // The lambda keeps a reference to the context, so the context must live longer than any window
    // made with these services.
    s.printReport = [&context](const QString &file, const QString &formula) {
        common::Run_Report(context.services(), QStringLiteral("Print with Dialog"), file, formula);
    };
    return s;
}

} // namespace

void registerBOMForm(common::ClientContext &context)
{
    // The name is the one the bill list gives as its entry form, so the two must stay the same.
    // Services are collected anew for each window the factory makes.
    common::registerSelectedWindow<frmBOM>(context, QStringLiteral("frmBOM"), [&context] {
        return new frmBOM(programServices(context));
    });
}

frmBOM::frmBOM(BOMLogic::Services services, QWidget *parent)
    : SelectedForm(std::move(services), QStringLiteral("frmBOM"),
                   QStringLiteral("Bill of Materials Maintenance"), Lifetime::Closes, parent)
{
    QWidget *bar = commandBar(
        recordCommands(QStringLiteral("&New BOM"))
        << Command{kPrintBOM, QStringLiteral("&Print BOM"), QStyle::SP_FileDialogDetailedView});
    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        txtFields[i]->setMaxLength(50);
        watchBox(txtFields[i]);
    }
    txtFields[kBOMRef]->setMaximumWidth(160);
    // The name is for display: pull reads back only the reference.
    txtFields[kBOMName]->setEnabled(false);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("BOM Ref"), this));
    head->addWidget(txtFields[kBOMRef]);
    head->addWidget(new QLabel(QStringLiteral("Name"), this));
    head->addWidget(txtFields[kBOMName], 1);
    head->addWidget(
        commandButton({kCopyBOM, QStringLiteral("Copy BOM"), QStyle::SP_DialogOpenButton}));

    gridBOM = new grid::EditableTreeView(this);
    gridBOM->setObjectName(QStringLiteral("gridBOM"));
    // The view edits the logic's own model, so finished cell edits need no copying; only an editor
    // still open has to be committed, which pull does.
    gridBOM->setGridModel(&m_logic.grid());
    cmdAddLine = new QPushButton(QStringLiteral("Description &Line"), this);
    cmdAddProduct = new QPushButton(QStringLiteral("&Add Product"), this);
    auto *adds = new QHBoxLayout;
    adds->addWidget(cmdAddLine);
    adds->addWidget(cmdAddProduct);
    adds->addStretch(1);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(head);
    top->addWidget(gridBOM, 1);
    top->addLayout(adds);

    connect(cmdAddLine, &QPushButton::clicked, this, [this] { addRow(false); });
    connect(cmdAddProduct, &QPushButton::clicked, this, [this] { addRow(true); });
    connect(gridBOM, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        // Starts as false, so that a leaveRow that does not finish also cancels the move and the
        // user stays on the row.
        bool left = false;
        ui::runCommand(
            QStringLiteral("frmBOM.gridBOM_BeforeRowUpdate"), [&] { left = m_logic.leaveRow(); },
            m_logic.entryServices().dlg());
        *cancel = !left;
    });
    connect(gridBOM, &grid::EditableTreeView::deleteKeyPressed, this, [this] {
        step(QStringLiteral("frmBOM.gridBOM_BeforeRowsDeleted"), [this] { m_logic.deleteRow(); });
    });
    connect(gridBOM, &grid::EditableTreeView::escapeInEdit, this,
            [this] { m_logic.escapeInRow(); });
    // A pick from the list completes the cell, so entry goes on in the next one without another
    // key.
    connect(gridBOM, &grid::EditableTreeView::listPicked, this,
            [this](const QModelIndex &) { gridBOM->moveToNextCell(); });
    connect(gridBOM->header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Fitting the columns in refresh resizes sections too; those widths are not taken
                // into the model.
                if (m_filling)
                    return;
                // One view column shows a column of each band: both take the width.
                grid::EditableTreeModel &model = m_logic.grid();
                // The section number is a position among the visible columns, so each band looks
                // up its own column for it. Dragging section 2 to 120 sets the third visible
                // column of each band to 120; a band with only two visible columns is passed over.
                for (int band = 0; band < model.bandCount(); ++band) {
                    const QList<int> &shown = model.visibleColumns(band);
                    if (section < shown.size())
                        model.columnAt(band, shown[section])->width = size;
                }
                // A resize with no button down still reaches the model, but does not lead to a
                // save.
                if (m_headerHeld)
                    m_widthsChanged = true;
            });
    // The grid fits its columns itself as rows come: only a drag on the header, once let go,
    // is the user's layout.
    m_headerArea = gridBOM->header()->viewport();
    // The filter sits on the viewport because Qt delivers the header's mouse events there, not to
    // the header widget itself.
    m_headerArea->installEventFilter(this);
    setFrameMinimumSize(QSize(546, 381));
    resize(820, 520);
}

bool frmBOM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headerArea && m_headerArea) {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick) {
            // Qt sends the second press of a double click as MouseButtonDblClick, so both types
            // must set the flag, or a resize by double click would not count as the user's.
            m_headerHeld = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerHeld = false;
            // After the header has handled the release: a double click on an edge resizes then.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A plain click on the header changes no width and saves nothing. The flag is
                    // cleared only after this test, ready for the next drag.
                    if (m_widthsChanged)
                        m_logic.saveLayout();
                    m_widthsChanged = false;
                },
                Qt::QueuedConnection);
        }
    }
    // The filter only watches: header events go on to the base class like all others, so dragging
    // works as usual.
    return common::EntryForm::eventFilter(watched, event);
}

void frmBOM::addRow(bool choice)
{
    step(QStringLiteral("frmBOM.gridBOM_AddNew"), [&] {
        const QModelIndex row = choice ? m_logic.addChoice() : m_logic.addLine();
        // The logic may decline to add a row and returns an invalid index then; no cell is opened
        // for typing.
        if (row.isValid())
            gridBOM->editActiveCell();
    });
}

common::EntryForm::After frmBOM::command(int index)
{
    return m_logic.cmdAction_Click(index) ? After::Close : After::Stay;
}

void frmBOM::pull()
{
    // Header first, then the grid, so the logic has the current reference when the cell's text
    // arrives.
    m_logic.txtFields_Change(kBOMRef, txtFields[kBOMRef]->text());
    gridBOM->commitEdit(); // the text being typed belongs to the row
}

void frmBOM::refresh()
{
    // Set for the whole refill, so that the resize handler ignores the widths fitColumns gives. It
    // must be cleared at the end, or later drags by the user would be ignored as well.
    m_filling = true;
    // Only texts that differ are written, because setText moves the cursor to the end, which would
    // disturb someone typing in the box.
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (txtFields[i]->text() != m_logic.header().txtFields[i])
            txtFields[i]->setText(m_logic.header().txtFields[i]);
    for (int i = 0; i < kBOMCommands; ++i)
        cmdAction(i)->setEnabled(m_logic.commandAvailable(i));
    // Rows can be added only while the logic shows a bill for them to belong to.
    cmdAddLine->setEnabled(m_logic.showsBill());
    cmdAddProduct->setEnabled(m_logic.showsBill());
    gridBOM->fitColumns(true);
    m_filling = false;
}

} // namespace quiv::desk::orders::foodbox
