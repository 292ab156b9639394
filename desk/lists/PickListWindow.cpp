/*
 * Runs the life of a pick list window from showing to closing. Showing it calls Form_Load() while
 * m_loaded is false, and bindRows(), restoreSize() and startTypeAhead() are the steps a derived
 * window has for that load. Closing goes through done(), which clears m_loaded so that the next
 * showing loads afresh.
 */
#include "desk/lists/PickListWindow.h"

#include "dataserver/PgConnection.h"
#include "desk/common/KeptSize.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"

#include <QDir>
#include <QFileInfo>

namespace quiv::desk::lists {
namespace {

constexpr int kConnectTimeout = 15;

} // namespace

PickListWindow::PickListWindow(PickListLogic &logic, QWidget *parent, const QString &name,
                               const QString &gridName, QString widthKey, QString heightKey)
    : QDialog(parent), m_logic(logic), m_widthKey(std::move(widthKey)),
      m_heightKey(std::move(heightKey))
{
    setObjectName(name);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    m_grid = new grid::GridView(this);
    m_grid->setObjectName(gridName);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->installEventFilter(this);
}

PickListWindow::~PickListWindow()
{
    // Covers destruction without a preceding done(). It runs before m_conn is released, as members
    // are destroyed after the destructor body.
    if (m_grid)
        m_grid->cancelLoad();
}

void PickListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded)
        Form_Load();
}

void PickListWindow::done(int result)
{
    // The unload: the size this pick list opens with next.
    if (!isMinimized())
        common::keepTwips(m_logic.services().programTitle, m_widthKey, m_heightKey, size());
    m_grid->cancelLoad();
    m_loaded = false;
    QDialog::done(result);
}

void PickListWindow::bindRows(const QString &sql)
{
    m_grid->cancelLoad();
    const QString &connect = m_logic.services().connectData;
    // The connection is reused between loads while its string still matches and it is open, which
    // spares a new login at each opening.
    if (!m_conn || m_conn->connectionString() != connect || !m_conn->isOpen())
        m_conn = PgConnection::connect(connect, kConnectTimeout);
    m_grid->setQuery(m_conn, sql);
}

void PickListWindow::restoreSize()
{
    common::restoreKeptSize(*this, m_logic.services().programTitle, m_widthKey, m_heightKey);
}

void PickListWindow::startTypeAhead()
{
    m_typeAhead = std::make_unique<grid::clsExtendedMatching>(m_logic.services().programTitle);
}

void PickListWindow::saveGridLayout(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !m_grid->saveLayout(path))
        qWarning("pick list layout not saved: %s", qPrintable(path));
}

} // namespace quiv::desk::lists
