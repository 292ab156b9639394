/*
 * Shows a query's rows in a dialog grid and turns a double click or Enter into a key for the
 * shared logic. Form_Load binds the rows, applies the user's stored layout and hides the key
 * column ReturnID, which choose() later reads from the active row. While m_loading is set, layout
 * changes are not written back. Keys pressed in the grid pass through eventFilter, which takes
 * Enter and feeds printable characters to the type-ahead search.
 */
#include "desk/lists/frmInquiry2.h"

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "desk/common/Access.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QFileInfo>
#include <QKeyEvent>

namespace quiv::desk::lists {
namespace {

const QString kWidthKey = QStringLiteral("Inquiry2Width");
const QString kHeightKey = QStringLiteral("Inquiry2Height");

int px(int twips) { return twips / client::kTwipsPerPixel; }

} // namespace

frmInquiry2::frmInquiry2(PickListLogic &logic, QWidget *parent)
    : PickListWindow(logic, parent, QStringLiteral("frmInquiry2"), QStringLiteral("Grid1"),
                     kWidthKey, kHeightKey)
{
    Grid1 = &grid();
    connect(Grid1, &grid::GridView::layoutInitialising, this, [this] {
        Grid1->spellCaptions(m_logic.opening().PassSQL0);
        const int key = Grid1->columnIndex(QStringLiteral("ReturnID"));
        if (key >= 0)
            Grid1->setColumnHidden(key, true);
    });
    connect(Grid1, &grid::GridView::rowOpened, this,
            ui::guarded(QStringLiteral("Grid1_Choice"), [this] { choose(); }));
    connect(Grid1, &grid::GridView::userLayoutChanged, this, &frmInquiry2::saveLayout);
    resize(px(9900), px(6300));
}

QString frmInquiry2::layoutFilePath() const
{
    const PickListServices &s = m_logic.services();
    const QString folder =
        s.layoutFolder.isEmpty() ? common::Get_UserFolder(s.userName) : s.layoutFolder;
    const QString &name = m_logic.opening().PassName;
    // The name becomes part of a file name, so one with a path separator gets no layout. An empty
    // path makes Form_Load skip the stored layout. The name "Vendors" gives the file
    // "Inquiry2Vendors.ugd".
    if (folder.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return folder + QStringLiteral("/Inquiry2") + name + QStringLiteral(".ugd");
}

void frmInquiry2::Form_Load()
{
    m_loaded = true;
    m_loading = true;
    // Clears the flag on every way out, so saveLayout() works again even after a failed load.
    const auto done = qScopeGuard([this] { m_loading = false; });
    startTypeAhead();
    setWindowTitle(m_logic.opening().PassName);
    try {
        bindRows(m_logic.opening().PassSQL0);
        const QString path = layoutFilePath();
        if (!path.isEmpty() && QFileInfo::exists(path))
            Grid1->loadLayout(path);
        // Hidden again after loadLayout, since a stored layout could bring the key column back
        // into view.
        const int key = Grid1->columnIndex(QStringLiteral("ReturnID"));
        if (key >= 0)
            Grid1->setColumnHidden(key, true);
        // Forgets the key of an earlier choice, so closing without choosing leaves 0.
        m_logic.services().selected() = 0;
    } catch (const DataServerError &e) {
        showError(m_logic.services().dlg(), e, Dialogs::Icon::None,
                  QStringLiteral("frmInquiry2 Form_Load"));
    } catch (const std::exception &e) {
        m_logic.services().dlg().inform(numberedText(e), QStringLiteral("frmInquiry2 Form_Load"),
                                        Dialogs::Icon::None);
    }
    restoreSize();
    Grid1->setFocus();
}

void frmInquiry2::choose()
{
    const int row = Grid1->activeRow();
    const int column = Grid1->columnIndex(QStringLiteral("ReturnID"));
    if (row >= 0 && column >= 0) {
        const Variant v = Grid1->cellValue(row, column);
        bool ok = false;
        // A null cell leaves ok false, as does text that is no number: "17" is handed on as 17,
        // "A1" is not.
        const long key = v.isNull() ? 0 : v.toString().toLong(&ok);
        if (ok) {
            try {
                m_logic.chooseKey(key);
            } catch (...) {
                ui::journal(QStringLiteral("frmInquiry2 choose: ")
                            + ui::describeFailure(std::current_exception()));
            }
        }
    }
    // Reached with or without a usable key, and after a failed choice, which is only journalled.
    accept();
}

void frmInquiry2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Grid1->setGeometry(0, px(360), width(), qMax(0, height() - px(360)));
}

void frmInquiry2::saveLayout()
{
    if (!m_loading)
        saveGridLayout(layoutFilePath());
}

bool frmInquiry2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Grid1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ui::runCommand(QStringLiteral("Grid1 Enter"), [this] { choose(); });
        return true;
    }
    if (!m_typeAhead)
        return false;
    // Told of the key code before its character; keys without a printable character stop here and
    // go on to the grid.
    m_typeAhead->ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    const QString text = key->text();
    const char32_t ch = text.isEmpty() ? 0 : text.toUcs4().value(0);
    if (ch < 32 || ch == 127 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    m_typeAhead->ProcessKeypress(*Grid1, int(ch));
    return true;
}

} // namespace quiv::desk::lists
