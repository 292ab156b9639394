/*
 * Shows one of up to four queries in a grid and ties the chosen row to an entry form. An opener
 * fills the Pass members, and the first show, button press or Setup_Grid call then runs the
 * one-time preparation in ensureLoaded. Switching queries changes the query number and the caption
 * before Setup_Grid binds again, because the SQL and the layout file are both picked from them.
 * Activating a row stores its source position and key, which a later double click or Enter passes
 * to the form. Several steps let events run, and the window can be destroyed meanwhile, so they
 * hold a QPointer to it and test that before touching members again.
 */
#include "console/shell/frmSearch.h"

#include "client/ActionStrip.h"
#include "client/GivenServers.h"
#include "client/ListLayout.h"
#include "client/Twips.h"
#include "console/core/ClientContext.h"
#include "console/core/Program.h"
#include "console/shell/EntryForm.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/UpdateLock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>

namespace quiv::console {
namespace {

// Seconds a list waits for its connection, as the data control did.
constexpr int kConnectTimeout = 15;

// A user name as one folder name: no separators, no "." or "..".
QString folderName(const QString &name)
{
    QString s = name;
    for (QChar &c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    // These two names pass the loop unchanged but would lead to the folder itself or its parent.
    // With both steps "a/b" becomes "a_b" and ".." becomes "_".
    if (s == QLatin1String(".") || s == QLatin1String(".."))
        s = QStringLiteral("_");
    return s;
}

// Currency is tested before the key, so a money column stays money even if its name contains
// "date". A column whose kind is not Date still gets the date format when its key has "date" in
// it, in upper or lower case, as in "EndDate".
grid::DisplayFormat dataFilterFormat(Recordset::FieldKind kind, const QString &key)
{
    if (kind == Recordset::FieldKind::Currency)
        return grid::DisplayFormat::Currency;
    if (kind == Recordset::FieldKind::Date
        || key.contains(QLatin1String("DATE"), Qt::CaseInsensitive))
        return grid::DisplayFormat::Date;
    return grid::defaultFormat(kind, key);
}

QString errorText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const DataServerError *>(&e))
        return d->display();
    return QString::fromUtf8(e.what());
}

} // namespace

frmSearch::frmSearch(ClientContext &context, QWidget *parent, Dialogs *dialogs)
    : ListWindow(client::ActionStrip::Height::Fixed, QStringLiteral("MS Sans Serif"), parent),
      m_context(context), m_dialogs(dialogs), m_userName(context.values().userName)
{
    // Closing the widget itself does not destroy it. The opener says through addChild whether the
    // window is deleted on close, and a kept list must survive to be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(gridSearch, &grid::GridView::activeRowChanged, this, &frmSearch::rowActivated);
    connect(gridSearch, &grid::GridView::loadFinished, this, [this] {
        // The rows that came stay, as a wrong query always left what it had.
        const QString failure = gridSearch->recordsetModel()->loadFailure();
        // Rows arrive after Setup_Grid has returned, so a failure during loading reaches this
        // handler and not the catch block there. An empty text means that the load went through.
        if (!failure.isEmpty())
            qWarning("list \"%s\": %s", qPrintable(windowTitle()), qPrintable(failure));
    });
}

frmSearch::~frmSearch() = default;

Dialogs &frmSearch::dlg() const { return client::dialogsOf(m_dialogs); }

EntryForm *frmSearch::entryForm() const { return dynamic_cast<EntryForm *>(PassForm.data()); }

// Runs its body once, from whichever comes first of showing, binding or a button press. The
// caption is taken from PassCAP[0], so the opener must have set the captions by then.
void frmSearch::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the work, so that a nested call, for instance from an event raised by the
    // resizing below, returns at once.
    m_loaded = true;
    const ui::UpdateLock lock(m_context.mainWindow());
    m_typeAhead = std::make_unique<grid::clsExtendedMatching>(kProgramTitle);
    m_query = 0;
    setWindowTitle(PassCAP[0]);
    // Inside an MDI area the sub-window is what has to be resized; standing alone, the form is its
    // own frame. The size is only ever raised to the minimum: at 15 twips to a pixel that would be
    // 546 by 381, and a frame 700 wide keeps its width.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    if (!frame->isMaximized() && !frame->isMinimized()) {
        QSize size = frame->size();
        size.setWidth(qMax(size.width(), 8190 / client::kTwipsPerPixel));
        size.setHeight(qMax(size.height(), 5715 / client::kTwipsPerPixel));
        frame->resize(size);
    }
}

void frmSearch::showEvent(QShowEvent *event)
{
    ensureLoaded();
    QWidget::showEvent(event);
}

void frmSearch::Setup_Grid()
{
    ensureLoaded();
    // The connection is the running load's until it has stopped.
    gridSearch->cancelLoad();
    // The remembered row belongs to the rows about to be replaced. With -1 here openChosenRow does
    // nothing until a row is activated in the new list.
    m_key = Variant();
    m_row = -1;
    try {
        // Switching between queries reuses the open connection. A changed PassConnect or a closed
        // connection gets a new one.
        if (!m_conn || m_conn->connectionString() != PassConnect || !m_conn->isOpen())
            m_conn = PgConnection::connect(PassConnect, kConnectTimeout);
        // The first screen now, the other rows as they arrive.
        gridSearch->setQuery(m_conn, PassSQL[m_query]);
    } catch (const std::exception &e) {
        // The list stays empty, as a wrong query always left it.
        qWarning("list \"%s\": %s", qPrintable(windowTitle()), e.what());
        // Clears the rows of the query shown before, which would otherwise stand under the new
        // caption.
        gridSearch->setRecordset(Recordset());
    }
    // The path depends on the window title and the query number, so both must be current before
    // this method is called. Without a user name it is empty and no layout is loaded.
    const QString path = layoutFilePath();
    if (!path.isEmpty())
        gridSearch->loadLayout(path);
    gridSearch->setFocus();
}

void frmSearch::initialiseLayout()
{
    // PostgreSQL folds unquoted column names to lower case, so the spelling of a name like
    // ConnectionName has to come from the query text.
    gridSearch->spellCaptions(PassSQL[m_query]);
    for (int c = 0; c < gridSearch->columnCount(); ++c)
        gridSearch->recordsetModel()->setDisplayFormat(
            c, dataFilterFormat(gridSearch->recordsetModel()->columnKind(c),
                                gridSearch->columnKey(c)));
    gridSearch->hideIdColumns();
}

QString frmSearch::Get_LayoutName(const QString &caption)
{
    return client::Get_LayoutName(caption);
}

QString frmSearch::layoutFolder(const QString &userName)
{
    if (userName.isEmpty())
        return {};
    return paths::userDataDir() + QStringLiteral("/quivconsole/") + folderName(userName);
}

QString frmSearch::layoutFilePath() const
{
    const QString folder = layoutFolder(m_userName);
    if (folder.isEmpty())
        return {};
    // The query number keeps apart the layouts of queries that share a caption: "Usage" gives
    // Usage0.ugd for query 0 and Usage2.ugd for query 2.
    return folder + QLatin1Char('/') + folderName(Get_LayoutName(windowTitle()))
           + QString::number(m_query) + QStringLiteral(".ugd");
}

void frmSearch::cmdAction_Click(int index)
{
    // Keeps the index within the four captions and queries, plus the button for a new record.
    if (index < 0 || index > client::ActionStrip::kNewRecord)
        return;
    // Must come before m_query is set, since the first run of ensureLoaded puts it back to 0.
    ensureLoaded();
    if (index == client::ActionStrip::kNewRecord) {
        newRecord();
        return;
    }
    const ui::BusyCursor busy;
    const ui::UpdateLock lock(m_context.mainWindow());
    m_query = index;
    setWindowTitle(PassCAP[index]);
    Setup_Grid();
}

void frmSearch::newRecord()
{
    const ui::BusyCursor busy;
    const ui::UpdateLock lock(m_context.mainWindow());
    EntryForm *form = entryForm();
    if (!form)
        return;
    try {
        // This replaces the key the form held. When an existing row is opened afterwards,
        // openChosenRow sees the difference and passes the row's key again. A list named
        // "CheckCon" sends "NewCheckCon".
        form->setPassSelected(QStringLiteral("New") + PassName);
        form->setPassSelectedRow(gridSearch->sourceRow(gridSearch->activeRow()));
        form->setPassParent(this);
        form->Pop_frmForm();
        form->showForm();
    } catch (const std::exception &e) {
        qWarning("new record: %s", e.what());
    }
}

void frmSearch::cmdSeparator_Click(int index)
{
    if (index == 0) {
        {
            // The wait makes the count include rows still arriving. The inner block ends the busy
            // pointer before the message opens.
            const ui::BusyCursor busy;
            gridSearch->waitForLoad();
        }
        dlg().inform(QStringLiteral("Records = ") + QString::number(gridSearch->totalRowCount()));
    }
    // Separator 1 would expand or collapse child rows; these lists have none.
}

void frmSearch::rowActivated(int row)
{
    // The position is kept as a source row, the form in which openChosenRow hands it on. Without a
    // row or a key column the entry form's selection is left as it is.
    m_row = gridSearch->sourceRow(row);
    const int column = gridSearch->columnIndex(PassColID);
    if (row < 0 || column < 0)
        return;
    m_key = gridSearch->cellValue(row, column);
    if (EntryForm *form = entryForm())
        form->setPassSelected(m_key);
}

void frmSearch::openChosenRow()
{
    if (m_row < 0 || !PassForm)
        return;
    EntryForm *form = entryForm();
    // A list whose entry form cannot open a record (the signed-in users name the main window)
    // says so, as a form without those members always answered.
    if (!form) {
        dlg().inform(QStringLiteral("438 ' Object doesn't support this property or method"));
        return;
    }
    ui::showHourglass();
    // Processing events can carry out a pending close that destroys this window, after which no
    // member may be used.
    QPointer<frmSearch> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return;
    form->setPassSelectedRow(m_row);
    try {
        // The form may hold another key by now, from newRecord or from another list that shares
        // the same form.
        if (form->PassSelected() != m_key) {
            form->setPassSelected(m_key);
            form->setPassParent(this);
        }
        if (!form->Pop_frmForm()) {
            ui::restorePointer();
            return;
        }
        form->showForm();
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        // The pointer is restored first, so that the hourglass does not stay over the message.
        ui::restorePointer();
        dlg().inform(errorText(e));
        return;
    }
    ui::restorePointer();
}

void frmSearch::find()
{
    const QString text = dlg().input(QStringLiteral("Find What?"), windowTitle(), m_findText);
    if (text.isEmpty())
        return;
    m_findText = text;
    {
        // Every row is searched: the rows still on their way first.
        const ui::BusyCursor busy;
        QPointer<frmSearch> self(this);
        gridSearch->waitForLoad();
        if (!self)
            return;
    }
    gridSearch->fetchAll();
    const int rows = gridSearch->rowCount();
    int row = 0;
    // The same text again goes on below the active row: with row 4 active of 10, the search starts
    // at row 5. A different text starts at row 0, and -1 stands for no active row.
    if (text == m_previousFind) {
        const int active = gridSearch->activeRow();
        row = active < 0 ? -1 : (active + 1 < rows ? active + 1 : active);
    }
    // Stored after the comparison above; the other way round every search would count as a
    // repeated one.
    m_previousFind = text;
    if (rows == 0) {
        dlg().inform(QStringLiteral("There are no rows to search."), windowTitle());
        return;
    }
    if (row < 0) {
        dlg().inform(QStringLiteral("Select a row to search from."), windowTitle());
        return;
    }

    const QString needle = text.toLower();
    QPointer<frmSearch> self(this);
    gridSearch->setFocus();
    // Every pass that finds nothing offers to start again from the top, until the user says No.
    for (;;) {
        ui::showHourglass();
        QCoreApplication::processEvents();
        if (!self) {
            ui::restorePointer();
            return;
        }
        // The row count is read anew on each step, because events processed since the first count
        // may have changed the list.
        for (; row < gridSearch->rowCount(); ++row) {
            for (int c = 0; c < gridSearch->columnCount(); ++c) {
                if (gridSearch->cellValue(row, c).isNull())
                    continue;
                if (gridSearch->cellText(row, c).toLower().contains(needle)) {
                    // Making the row active also triggers rowActivated, so Enter then opens the
                    // row that was found.
                    gridSearch->setActiveRow(row);
                    gridSearch->markRow(row);
                    ui::restorePointer();
                    return;
                }
            }
        }
        ui::restorePointer();
        if (!dlg().askYesNo(QStringLiteral("Do you want to start from the top? "))) {
            if (self)
                gridSearch->setFocus();
            return;
        }
        if (!self)
            return;
        row = 0;
    }
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != gridSearch || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The lambda needs m_typeAhead, which ensureLoaded creates. A window that receives keys has
    // been shown and has therefore been through it.
    return listKey(*static_cast<QKeyEvent *>(event), *gridSearch, nullptr,
                   [this](int c) { m_typeAhead->ProcessKeypress(*gridSearch, c); });
}

} // namespace quiv::console
