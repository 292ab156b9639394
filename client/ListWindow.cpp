/*
 * Builds the button strip and grid of a list window and routes their events to the hooks a derived
 * list fills in. Clicks go to the click hooks, a double click or Enter to openChosenRow(), and
 * typed characters to the type-ahead. The grid asks for its columns through initialiseLayout() and
 * reports user changes, which are saved under layoutFilePath(). Loading belongs to the derived
 * class, while closing() resets m_loaded.
 */
#include "client/ListWindow.h"

#include "client/ListKeys.h"
#include "client/ListLayout.h"
#include "client/Twips.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/ui/CommandGuard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::client {
ListWindow::ListWindow(ActionStrip::Height height, const QString &fontFamily, QWidget *parent)
    : EntryWindow(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));

    const ActionStrip strip = ActionStrip::build(
        this, height, [this](int i) { cmdAction_Click(i); },
        [this](int i) { cmdSeparator_Click(i); });
    Picture1 = strip.picture;
    cmdAction = strip.actions;
    cmdSeparator = strip.separators;

    gridSearch = new grid::GridView(this);
    gridSearch->setObjectName(QStringLiteral("gridSearch"));
    // An empty family keeps the grid's own font, whose size may differ, so the size is set again
    // for both cases.
    QFont font = fontFamily.isEmpty() ? gridSearch->font() : QFont(fontFamily, 10);
    font.setPointSize(10);
    font.setBold(true);
    gridSearch->setFont(font);
    gridSearch->installEventFilter(this);
    connect(gridSearch, &grid::GridView::layoutInitialising, this, [this] { initialiseLayout(); });
    connect(gridSearch, &grid::GridView::rowOpened, this,
            ui::guarded(QStringLiteral("gridSearch_DblClick"), [this] { openChosenRow(); }));
    connect(gridSearch, &grid::GridView::userLayoutChanged, this, [this] { saveLayout(); });

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(Picture1);
    m_layout->addWidget(gridSearch, 1);
    resize(8070 / kTwipsPerPixel, 4290 / kTwipsPerPixel);
}

ListWindow::~ListWindow() = default;

void ListWindow::setAction(int index, bool visible, const QString &caption)
{
    // An index outside the five buttons is ignored before the window is made to load.
    if (index < 0 || index > 4)
        return;
    ensureLoaded();
    cmdAction[size_t(index)]->setVisible(visible);
    if (!caption.isEmpty())
        cmdAction[size_t(index)]->setText(caption);
    actionsChanged();
}

void ListWindow::closing()
{
    // The load is cancelled before the flag is cleared, so the next ensureLoaded() can start from
    // a stopped grid.
    gridSearch->cancelLoad();
    m_loaded = false;
}

bool ListWindow::listKey(const QKeyEvent &key, QWidget &view, Dialogs *dialogs,
                         const std::function<void(int character)> &press)
{
    const auto run = [dialogs](const QString &name, const std::function<void()> &command) {
        if (dialogs)
            ui::runCommand(name, command, *dialogs);
        else
            ui::runCommand(name, command);
    };
    // The mask drops flags such as the keypad's, so that Enter or Ctrl+F compares alike wherever
    // the key sits.
    const Qt::KeyboardModifiers mods =
        key.modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && key.key() == Qt::Key_F) {
        run(QStringLiteral("gridSearch Ctrl+F"), [this] { find(); });
        return true;
    }
    // This matches exactly one of the two modifiers. Ctrl and Alt together, as some keyboards
    // report AltGr, pass on, so characters typed that way can still reach the type-ahead.
    if (mods == Qt::ControlModifier || mods == Qt::AltModifier) {
        view.setFocus();
        return true;
    }
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        run(QStringLiteral("gridSearch Enter"), [this] { openChosenRow(); });
        return true;
    }
    // Without a matcher the key is left to the grid.
    if (!m_typeAhead)
        return false;
    return feedTypeAhead(*m_typeAhead, key, press);
}

void ListWindow::saveLayout() { saveListLayout(*gridSearch, layoutFilePath()); }

} // namespace quiv::client
