#include "desk/finance/grants/GrantGroupsTab.h"

#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/DetailGrid.h"
#include "desk/finance/grants/GrantTabRows.h"
#include "desk/finance/grants/GridLayoutWatch.h"
#include "desk/lists/UserDefinedGroupsTab.h"
#include "desk/shell/FormRegistry.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "grid/GridLayout.h"
#include "platform/dialogs/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::finance::grants {

GrantGroupsTab::GrantGroupsTab(common::Services services, QWidget *parent)
    : QWidget(parent), m_s(std::move(services)), m_grid(std::make_unique<grid::EditableTreeModel>())
{
    auto *top = new QVBoxLayout(this);
    gridOpen = new grid::EditableTreeView(this);
    gridOpen->setObjectName(QStringLiteral("gridGroups"));
    gridOpen->setGridModel(m_grid.get());
    top->addWidget(gridOpen, 1);
    auto *line = new QHBoxLayout;
    addGroupButton = new QPushButton(QStringLiteral("&Add Group"), this);
    addEntryButton = new QPushButton(QStringLiteral("Add En&try"), this);
    auto *deleteButton = new QPushButton(QStringLiteral("De&lete"), this);
    for (QPushButton *b : {addGroupButton, addEntryButton, deleteButton}) {
        b->setAutoDefault(false);
        line->addWidget(b);
    }
    line->addStretch(1);
    top->addLayout(line);

    // Nothing is edited in place: every change goes through the editor.
    grid::EditableTreeModel::Hooks hooks;
    hooks.beforeCellUpdate = [](const QModelIndex &, const QString &, const Variant &) {
        return false;
    };
    m_grid->setHooks(std::move(hooks));

    lists::UserDefinedGroupsTab::Services groups;
    groups.dialogs = &m_s.dlg();
    groups.conn = &m_s.dataServer().connection();
    groups.showModal = [forms = m_s.forms](const QString &name, const OpenRequest &request) {
        return forms && forms->openModal(name, request);
    };
    m_groups = std::make_unique<lists::UserDefinedGroupsTab>(QStringLiteral("UserDefGrant"),
                                                             groups);

    connect(addGroupButton, &QPushButton::clicked, this, [this] { add(0); });
    connect(addEntryButton, &QPushButton::clicked, this, [this] { add(1); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(gridOpen, &grid::EditableTreeView::deleteKeyPressed, this,
            [this] { removeSelected(); });
    connect(gridOpen, &grid::EditableTreeView::rowDoubleClicked, this,
            [this](const QModelIndex &) { openActive(); });
    followLayout(gridOpen, {[this] { return m_binding; },
                            [this] {
                                common::captureGridLayout(*m_grid).save(layoutFile());
                            },
                            {}});
}

QString GrantGroupsTab::layoutFile() const
{
    return GrantTabRows::layoutFileOf(m_s.userName, 7);
}

GrantGroupsTab::~GrantGroupsTab() = default;

void GrantGroupsTab::show(qint64 grantID)
{
    m_grantID = grantID;
    m_grid->setConnection(&m_s.dataServer().connection());
    m_binding = true;
    m_grid->bind(m_groups->statement(grantID));
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile());
    common::applyGridLayout(*m_grid, layout);
    for (int band = 0; band < m_grid->bandCount(); ++band)
        for (int c = 0; c < m_grid->columnCount(band); ++c) {
            const QString key = m_grid->columnKey(band, c);
            m_grid->setColumnLocked(band, key, true);
            if (key.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
                m_grid->setColumnHidden(band, key, true);
        }
    common::sortByLayout(*m_grid, layout);
    gridOpen->fitColumns(true);
    m_binding = false;
}

void GrantGroupsTab::requery()
{
    m_grid->requery();
    gridOpen->fitColumns(true);
}

void GrantGroupsTab::add(int band)
{
    if (m_grantID != 0 && m_groups->add(*m_grid, band, m_grantID))
        requery();
}

void GrantGroupsTab::openActive()
{
    const QModelIndex row = m_grid->activeRow();
    if (m_grantID != 0 && row.isValid() && m_groups->open(*m_grid, row, m_grantID))
        requery();
}

void GrantGroupsTab::removeSelected()
{
    if (m_grantID != 0 && m_groups->remove(*m_grid, m_grantID))
        requery();
}

} // namespace quiv::desk::finance::grants
