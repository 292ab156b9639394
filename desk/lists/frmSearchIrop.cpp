#include "desk/lists/frmSearchIrop.h"

#include "client/ActionStrip.h"
#include "client/ListLayout.h"
#include "client/Twips.h"
#include "dataserver/PgConnection.h"
#include "desk/lists/GridPlace.h"
#include "desk/lists/GridSearchRows.h"
#include "desk/lists/ListColumns.h"
#include "desk/lists/ListFollower.h"
#include "desk/lists/ReminderLists.h"
#include "grid/GridView.h"
#include "grid/RecordsetModel.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::lists {
namespace {

// The name the interop list that last had the focus is kept under.
const QString kActiveList = QStringLiteral("interop list last active");

} // namespace

frmSearchIrop *activeInteropList(const common::KeptWindows &windows)
{
    return windows.find<frmSearchIrop>(kActiveList);
}

frmSearchIrop::frmSearchIrop(InteropServices services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmSearchIrop"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    const client::ActionStrip strip = client::ActionStrip::build(
        this, client::ActionStrip::Height::Grows, [this](int i) { cmdAction_Click(i); },
        [this](int i) { cmdSeparator_Click(i); });
    Picture1 = strip.picture;
    cmdAction = strip.actions;
    cmdSeparator = strip.separators;

    gridInterop = new grid::GridView(this);
    gridInterop->setObjectName(QStringLiteral("gridInterop"));
    gridInterop->setContextMenuPolicy(Qt::CustomContextMenu);
    gridInterop->installEventFilter(this);
    m_rows = std::make_unique<GridSearchRows>(*gridInterop);
    // Captions, formats by column type and hidden key columns as the standard window's.
    connect(gridInterop, &grid::GridView::layoutInitialising, this,
            [this] { prepareListColumns(*gridInterop, m_shownSQL); });
    connect(gridInterop, &grid::GridView::activeRowChanged, this,
            [this](int row) { m_logic.rowActivated(*m_rows, row); });
    connect(gridInterop, &grid::GridView::rowOpened, this,
            ui::guarded(QStringLiteral("gridInterop_RowDoubleClick"),
                        [this] { rowDoubleClick(gridInterop->activeRow()); }));
    connect(gridInterop, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int row = gridInterop->indexAt(at).row();
        menuStrip(row >= 0 ? row : gridInterop->activeRow(),
                  gridInterop->viewport()->mapToGlobal(at));
    });
    connect(gridInterop, &grid::GridView::userLayoutChanged, this, &frmSearchIrop::saveLayout);
    connect(gridInterop, &grid::GridView::loadFinished, this, [this](bool) {
        recordCountChanged(gridInterop->shownRowCount());
        const grid::RecordsetModel *model = gridInterop->recordsetModel();
        if (!model->loadFailure().isEmpty())
            emit loadFailed(model->loadFailureState(), model->loadFailure());
    });
    connect(gridInterop, &grid::GridView::filterChanged, this,
            [this] { recordCountChanged(gridInterop->shownRowCount()); });
    filterRow = gridInterop->filterRow();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Picture1);
    layout->addWidget(filterRow);
    layout->addWidget(gridInterop, 1);
    // The least size holds at every resize, not only at load: the window's own minimum, which
    // its frame in the main window keeps too.
    setMinimumSize(8190 / client::kTwipsPerPixel, 5715 / client::kTwipsPerPixel);
    resize(minimumSize());

    m_follower = new ListFollower(
        this, m_logic, [this] { return m_loaded ? m_shownSQL : QString(); }, [this] { refresh(); });
}

frmSearchIrop::~frmSearchIrop() { gridInterop->cancelLoad(); }

void frmSearchIrop::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowTitle(m_logic.list().PassCAP[0]);
    // A test database shows itself by a yellow button strip.
    if (m_logic.interop().connectData.contains(QLatin1String("TESTDATA"))) {
        QPalette p = Picture1->palette();
        p.setColor(QPalette::Window, grid::GridView::kMarkColour);
        Picture1->setPalette(p);
    }
}

void frmSearchIrop::showEvent(QShowEvent *event)
{
    ensureLoaded();
    m_follower->shown();
    m_logic.services().keptWindows().put(kActiveList, this);
    QWidget::showEvent(event);
}

void frmSearchIrop::closeEvent(QCloseEvent *event)
{
    gridInterop->cancelLoad();
    saveLayout();
    m_logic.reportCount(0);
    m_loaded = false;
    QWidget::closeEvent(event);
}

bool frmSearchIrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridInterop && event->type() == QEvent::FocusIn) {
        m_logic.services().keptWindows().put(kActiveList, this);
        m_logic.reportCount(m_count);
    }
    if (watched == gridInterop && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods =
            key->modifiers()
            & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // The grid's own find, as every list offers it.
        if (key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
            ui::runCommand(
                QStringLiteral("gridInterop Ctrl+F"),
                [this] { m_logic.find(*m_rows, windowTitle()); }, m_logic.interop().dlg());
            return true;
        }
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            const int row = gridInterop->activeRow();
            const QRect cell = gridInterop->visualRect(gridInterop->currentIndex());
            menuStrip(row, gridInterop->viewport()->mapToGlobal(row >= 0 ? cell.bottomLeft()
                                                                         : QPoint(0, 0)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString frmSearchIrop::layoutFilePath() const
{
    return m_logic.layoutFilePath(windowTitle(), m_logic.queryIndex());
}

void frmSearchIrop::saveLayout()
{
    if (gridInterop->columnCount() > 0)
        client::saveListLayout(*gridInterop, layoutFilePath());
}

void frmSearchIrop::LoadQuery(const QString &sql)
{
    ensureLoaded();
    gridInterop->cancelLoad();
    m_follower->bound();
    try {
        m_conn = listConnection(m_conn, m_logic.list().PassConnect);
        m_shownSQL = sql;
        gridInterop->setQuery(m_conn, sql, m_frame);
    } catch (const DataServerError &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        gridInterop->setRecordset(Recordset());
        emit loadFailed(e.sqlState(), e.description());
    } catch (const std::exception &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        gridInterop->setRecordset(Recordset());
        emit loadFailed({}, QString::fromUtf8(e.what()));
    }
    recordCountChanged(gridInterop->shownRowCount());
    const QString path = layoutFilePath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        gridInterop->loadLayout(path);
    gridInterop->setFocus();
}

void frmSearchIrop::refresh()
{
    if (!m_loaded || m_shownSQL.isEmpty())
        return;
    m_follower->bound();
    gridInterop->cancelLoad();
    try {
        GridPlace::rebind(
            *gridInterop, m_logic.list().PassColID, QString(),
            [this] {
                m_conn = listConnection(m_conn, m_logic.list().PassConnect);
                gridInterop->setQuery(m_conn, m_shownSQL, m_frame);
            },
            this);
    } catch (const std::exception &e) {
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
    }
}

void frmSearchIrop::recordCountChanged(int count)
{
    m_count = count;
    m_logic.reportCount(count);
}

void frmSearchIrop::showQuery(int index)
{
    saveLayout();
    m_logic.setQueryIndex(index);
    setWindowTitle(m_logic.currentCaption());
    LoadQuery(m_logic.currentSQL());
}

void frmSearchIrop::setAction(int index, bool visible, const QString &caption)
{
    if (index < 0 || index > client::ActionStrip::kNewRecord)
        return;
    if (!caption.isEmpty())
        cmdAction[size_t(index)]->setText(caption);
    cmdAction[size_t(index)]->setVisible(visible);
}

void frmSearchIrop::cmdAction_Click(int index)
{
    if (index < 0 || index > client::ActionStrip::kNewRecord)
        return;
    if (index < client::ActionStrip::kNewRecord) {
        if (!m_logic.list().PassSQL[size_t(index)].isEmpty())
            showQuery(index);
        return;
    }
    if (m_logic.list().PassName == QLatin1String("Reminders")) {
        saveLayout();
        setWindowTitle(QStringLiteral("All Complete"));
        LoadQuery(allCompletedRemindersQuery());
        return;
    }
    m_logic.newRecord(*m_rows, this);
}

void frmSearchIrop::cmdSeparator_Click(int index)
{
    if (index != 0)
        return;
    m_logic.interop().dlg().inform(QStringLiteral("Records = ") + QString::number(m_count), {},
                                   Dialogs::Icon::None);
}

long frmSearchIrop::keyOf(int row) const
{
    const int column = gridInterop->columnIndex(m_logic.list().PassColID);
    if (row < 0 || column < 0)
        return 0;
    bool ok = false;
    const long key = gridInterop->cellValue(row, column).toString().toLong(&ok);
    return ok ? key : 0;
}

QList<long> frmSearchIrop::shownKeys() const
{
    QList<long> keys;
    gridInterop->fetchAll();
    for (int r = 0; r < gridInterop->rowCount(); ++r)
        if (const long key = keyOf(r))
            keys.append(key);
    return keys;
}

void frmSearchIrop::rowDoubleClick(int row)
{
    if (row < 0)
        return;
    const ListFollower::Busy opening(*m_follower);
    m_logic.rowReported(keyOf(row), row, 0);
    m_logic.rowActivated(*m_rows, row);
    m_logic.openRow(*m_rows, this);
    m_logic.forgetReportedRow();
}

QString frmSearchIrop::filterCondition() const
{
    return InteropListLogic::filterCondition(m_logic.list().PassColID, shownKeys());
}

void fillStripMenu(QMenu &menu, const std::vector<ContextMenuItem> &items, bool commandsRun)
{
    menu.setObjectName(QStringLiteral("menuStrip"));
    for (const ContextMenuItem &item : items) {
        if (item.caption == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction *a = menu.addAction(item.caption);
        a->setObjectName(QStringLiteral("menuStrip_") + item.tag);
        a->setData(item.tag);
        a->setEnabled(item.enabled && commandsRun);
    }
}

void frmSearchIrop::menuStrip(int row, const QPoint &at)
{
    // The row under the pointer becomes the current one, as a click would make it.
    if (row >= 0)
        gridInterop->setActiveRow(row);
    const InteropServices &s = m_logic.interop();
    const std::vector<ContextMenuItem> items =
        s.stripItems ? s.stripItems(m_logic.list().PassName, m_logic.list().PassColID)
                     : std::vector<ContextMenuItem>{};
    if (items.empty())
        return;
    delete m_strip;
    m_strip = new QMenu(gridInterop);
    fillStripMenu(*m_strip, items, bool(s.interopMenuStrip));
    const QPointer<frmSearchIrop> self(this);
    QAction *chosen = m_strip->exec(at.isNull() ? QCursor::pos() : at);
    if (!self || !chosen)
        return;
    const QString key = chosen->data().toString();
    // The row chosen over, read again: the rows may have been filled anew meanwhile.
    const long rowKey = keyOf(gridInterop->activeRow());
    try {
        m_logic.menuStripClick(key, rowKey, filterCondition());
    } catch (const std::exception &e) {
        // A failing command ends here without a message, as the strip's commands do.
        qWarning("menu strip \"%s\": %s", qPrintable(key), e.what());
    }
    ui::restorePointer();
    QCoreApplication::processEvents();
}

} // namespace quiv::desk::lists
