/*
 * Shows the menu rows in an editable table and hands edits and tool bar commands to MenuLogic. The
 * model keeps no rows of its own, so the form refreshes it after loading and after each command.
 * Moving to another row writes the one left, unless the form itself moves the current cell.
 */
#include "console/users/frmMenu.h"

#include "client/CoolBar.h"
#include "client/RecordCommand.h"
#include "console/core/ClientContext.h"
#include "console/core/WindowHost.h"
#include "console/users/ShowKept.h"
#include "platform/ui/CommandGuard.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::console {

// Holds a reference to the logic, which must stay valid as long as the model is used.
MenuModel::MenuModel(MenuLogic &logic, QObject *parent)
    : QAbstractTableModel(parent), m_logic(logic)
{}

int MenuModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has to report zero.
    return parent.isValid() ? 0 : m_logic.rowCount();
}

int MenuModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : MenuLogic::kColumns;
}

QVariant MenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Variant v = m_logic.value(index.row(), index.column());
    // A Null is shown, and opened for editing, as empty text.
    return v.isNull() ? QString() : v.toString();
}

bool MenuModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Hands the text to the logic; the form asks for the row to be written when the user leaves
    // it.
    m_logic.setValue(index.row(), index.column(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant MenuModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < MenuLogic::kColumns
                   ? QString::fromLatin1(MenuLogic::kColumnNames[section])
                   : QVariant();
    // Row headers carry a star for a pending row in place of a number.
    return m_logic.pending(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags MenuModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void MenuModel::refresh()
{
    // A reset makes the view read everything again, but it also drops the current cell and the
    // selection. Callers that need them must read them first.
    beginResetModel();
    endResetModel();
}

namespace {

MenuLogic::Services programServices(const ClientValues &v)
{
    MenuLogic::Services s;
    s.sys = v.sys;
    return s;
}

} // namespace

frmMenu::frmMenu(ClientContext &context, QWidget *parent)
    : frmMenu(programServices(context.values()), parent)
{}

frmMenu::frmMenu(MenuLogic::Services services, QWidget *parent) : QWidget(parent), m_logic(services)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Menu Maintenance"));
    build();
}

void frmMenu::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    client::addRecordBar(*this, *layout, cmdAction, QStringLiteral("New Menu"),
                         [this](int i) { cmdAction_Click(i); });

    gridMenu = new QTableView(this);
    gridMenu->setObjectName(QStringLiteral("gridMenu"));
    gridMenu->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridMenu->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridMenu->horizontalHeader()->setStretchLastSection(true);
    m_model = new MenuModel(m_logic, this);
    gridMenu->setModel(m_model);
    // Leaving a row writes it, as the grid does.
    connect(gridMenu->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Nothing is written when the form moves the cell itself, when there was no row
                // before, or when only the column changes.
                if (m_moving || !previous.isValid() || previous.row() == current.row())
                    return;
                ui::runCommand(QStringLiteral("gridMenu_RowChange"), [this, previous] {
                    m_logic.updateRow(previous.row());
                    // The star may have changed with the write, and the view repaints the header
                    // only when told.
                    emit m_model->headerDataChanged(Qt::Vertical, previous.row(), previous.row());
                });
            });
    layout->addWidget(gridMenu, 1);
}

int frmMenu::activeRow() const
{
    const QModelIndex current = gridMenu->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmMenu::setActiveRow(int row)
{
    // Set before the move so that the handler in build() does not take it for the user leaving a
    // row; the old value returns on every exit.
    const QScopedValueRollback moving(m_moving, true);
    if (row < 0 || row >= m_model->rowCount())
        return;
    gridMenu->setCurrentIndex(m_model->index(row, 0));
}

void frmMenu::Form_Load()
{
    m_logic.Form_Load();
    m_model->refresh();
}

void frmMenu::cmdAction_Click(int index)
{
    // An open cell editor hands its text over when it loses the focus.
    gridMenu->setFocus();

    // Read before the command runs, since the refresh below clears both the current cell and the
    // selection.
    const int active = activeRow();
    QList<int> selected;
    for (const QModelIndex &i : gridMenu->selectionModel()->selectedRows())
        selected.append(i.row());
    // Delete without a selected row falls back to the current one: with the cell in row 4, the
    // list becomes just 4.
    if (selected.isEmpty() && active >= 0 && index == client::kDelete)
        selected.append(active);
    int added = -1;
    const bool close = m_logic.cmdAction_Click(index, active, selected, &added);
    const bool reopen = index == client::kDelete && m_logic.error();
    m_model->refresh();
    if (reopen)
        return;
    if (added >= 0) {
        setActiveRow(added);
        gridMenu->edit(m_model->index(added, 0));
    } else {
        // Keeps the position or moves to the last row: with row 5 active and three rows left, it
        // picks row 2. An empty table gives -1, which setActiveRow() ignores.
        setActiveRow(std::min(active, m_model->rowCount() - 1));
    }
    if (close) {
        // Inside an MDI area the frame around the form has to close, not just the form within it.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            QWidget::close();
    }
}

void ShowMenuMaintenance(WindowHost &host)
{
    showLoadedOnce<frmMenu>(host, QStringLiteral("frmMenu"));
}

} // namespace quiv::console
