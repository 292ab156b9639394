/*
 * Shows the user's menu entries as a tree and runs the entry that is clicked or chosen with Enter.
 * The nodes come from MenuTreeLogic as a flat list, which setNodes turns into model rows carrying
 * their keys; activate then opens or closes a branch or hands a leaf's key back to the logic.
 * Opening, closing and showing the tree also pass through widen, which fits the surrounding band's
 * width, and every resize is reported to the logic for saving. Widths are pixels in Qt and twips
 * in the logic, so they are converted at each crossing.
 */
#include "desk/shell/frmTree.h"

#include "client/Twips.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Registration.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/UpdateLock.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace quiv::desk {
namespace {

// The key travels with the row under this role, since the caption is only what the user sees.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

frmTree::frmTree(MenuTreeLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services)), m_tree(new QTreeView(this)),
      m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("frmTree"));
    setWindowTitle(QStringLiteral("Menu Tree"));
    m_tree->setObjectName(QStringLiteral("treeMenu"));
    m_tree->setModel(m_model);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setExpandsOnDoubleClick(false); // a click opens and closes already
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionsClickable(true);
    m_tree->header()->setStretchLastSection(true);
    m_model->setHorizontalHeaderLabels({m_logic.caption()});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);

    connect(m_tree, &QTreeView::clicked, this, &frmTree::activate);
    connect(m_tree->header(), &QHeaderView::sectionDoubleClicked, this, [this] { toggleAll(); });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &i) { widen(i, 1); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) { widen(i, -1); });
    m_tree->installEventFilter(this);
}

void frmTree::load() { setNodes(m_logic.load()); }

// A parent must come before its children in the list, because node.parent indexes the items made
// so far: for File with parent -1 and then Open with parent 0, Open goes under items[0].
void frmTree::setNodes(const QList<MenuNode> &nodes)
{
    // Removing the rows keeps the header label set in the constructor, which clear() would drop as
    // well.
    m_model->removeRows(0, m_model->rowCount());
    QList<QStandardItem *> items;
    items.reserve(nodes.size());
    for (const MenuNode &node : nodes) {
        auto *item = new QStandardItem(node.caption);
        item->setData(node.key, kKeyRole);
        item->setToolTip(node.caption);
        items.append(item);
        if (node.parent < 0)
            m_model->appendRow(item);
        else
            items[node.parent]->appendRow(item);
    }
    // Whether an entry is a leaf is known only once all nodes are placed, so this needs a second
    // pass. Entries with children are not asked about and stay enabled.
    for (QStandardItem *item : std::as_const(items))
        if (!item->hasChildren())
            item->setEnabled(m_logic.leafEnabled(item->data(kKeyRole).toString()));
    // Fresh rows start closed, so the next double click on the header opens them all.
    m_allExpanded = false;
}

void frmTree::activate(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (m_model->hasChildren(index)) {
        const ui::BusyCursor busy;
        const ui::UpdateLock lock(this);
        m_tree->setExpanded(index, !m_tree->isExpanded(index));
        return;
    }
    if (index.flags() & Qt::ItemIsEnabled)
        m_logic.runLeaf(index.data(kKeyRole).toString());
}

void frmTree::toggleAll()
{
    const ui::BusyCursor busy;
    const ui::UpdateLock lock(this);
    // While this is set, widen ignores signals from single entries, so the band is not resized
    // once for each of them.
    m_togglingAll = true;
    if (m_allExpanded)
        m_tree->collapseAll();
    else
        m_tree->expandAll();
    m_togglingAll = false;
    m_allExpanded = !m_allExpanded;
    // Must follow the reset of the flag, or widen would return at once. With no index and sign 0
    // nothing is added; the present width is only brought within its bounds.
    widen({}, 0);
}

bool frmTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // On an entry with entries beneath it, Enter opens or closes it once.
            activate(m_tree->currentIndex());
            // Reporting the key as handled keeps it from the tree view, whose own handling would
            // otherwise follow.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Called in three ways: a valid index with 1 or -1 for an entry opened or closed, no index with 1
// when the tree is shown, and no index with 0 after toggleAll.
void frmTree::widen(const QModelIndex &index, int sign)
{
    if (m_togglingAll)
        return;
    // An opened entry widens the band by 300 twips a level, a closed one narrows it as much,
    // within the bounds of the band's width.
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    // A top-level entry has level 0 and gives 300 twips; one two levels down gives 900 when opened
    // and -900 when closed.
    int delta = index.isValid() ? sign * 300 * (level + 1) : 0;
    auto *dock = qobject_cast<QDockWidget *>(parentWidget());
    auto *main = dock ? qobject_cast<QMainWindow *>(dock->parentWidget()) : nullptr;
    QWidget *band = dock ? static_cast<QWidget *>(dock) : window();
    if (!band || band->isMinimized() || (main && main->isMinimized()))
        return;
    const int mainWidth = (main ? main->width() : band->screen()->availableGeometry().width())
                          * client::kTwipsPerPixel;
    if (!index.isValid() && sign > 0) {
        // Shown: at least as wide as the caption and the top-level entries.
        const QFontMetrics fm(m_tree->font());
        int text = fm.horizontalAdvance(m_logic.caption());
        for (int r = 0; r < m_model->rowCount(); ++r)
            text = std::max(text,
                            fm.horizontalAdvance(m_model->item(r)->text()) + m_tree->indentation());
        // This can only widen: text of 200 pixels in a band of 180 asks for 60 more, while a band
        // of 300 gives 0.
        delta = std::max(0, (text + 40 - band->width()) * client::kTwipsPerPixel);
    }
    const int wanted = band->width() * client::kTwipsPerPixel + delta;
    // The grid fills the band here, so only the wanted width can exceed it.
    const int w = MenuTreeLogic::bandWidth(band->width() * client::kTwipsPerPixel,
                                           std::max(wanted, 0), 0, mainWidth);
    // In a main window the dock is resized through it; otherwise the tree resizes itself only when
    // it is a window of its own.
    if (main)
        main->resizeDocks({dock}, {w / client::kTwipsPerPixel}, Qt::Horizontal);
    else if (band == this && isWindow())
        resize(w / client::kTwipsPerPixel, height());
}

void frmTree::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once docked and laid out, so that the band's and the main window's widths are known.
    QTimer::singleShot(0, this, [this] { widen({}, 1); });
}

// Runs for the user's dragging as well as for widen's changes, so both end up saved. When docked,
// the dock's width counts, the same one widen starts from.
void frmTree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    auto *dock = qobject_cast<QDockWidget *>(parentWidget());
    m_logic.saveWidth((dock ? dock->width() : width()) * client::kTwipsPerPixel);
}

namespace {

// The main window docks the tree in its menu map; nullptr when the user's entries cannot be
// read (the menu map stays empty).
QWidget *openTree(const MenuTreeLogic::Services &services)
{
    // Nothing owns the tree until it is returned, so a failed load has to delete it here.
    auto *tree = new frmTree(services);
    try {
        tree->load();
    } catch (...) {
        delete tree;
        return nullptr;
    }
    return tree;
}

} // namespace

void registerMenuTree(FormRegistry &forms, std::function<MenuTreeLogic::Services()> services)
{
    // The services function is called at each opening, so every tree starts with what it returns
    // then, not with a set made at registration.
    forms.add(QStringLiteral("frmTree"),
              [services](const OpenRequest &) { return openTree(services()); });
}

} // namespace quiv::desk
