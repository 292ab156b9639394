#include "desk/batch/BatchFrame.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/Reports.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportComponent.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPushButton>

namespace quiv::desk::batch {
namespace {

// Each kind's queries as its window was first made with them, kept for the program run: a window
// closed and made again lists by the query of its first opening. The windows themselves are the
// services' kept windows.
struct KeptQueries
{
    QString query;
    std::array<QString, 3> more;
    bool made = false;
};

QHash<QString, KeptQueries> &kept()
{
    static QHash<QString, KeptQueries> kinds;
    return kinds;
}

// The name a kind's window is kept under, apart from the names of the other lists.
QString windowName(const QString &kind) { return QStringLiteral("Batch ") + kind; }

bool empty(const Variant &v) { return v.isNull() || v.isEmpty() || v.toString().isEmpty(); }

} // namespace

bool BatchServices::print(const QString &reportFile, const QString &formula) const
{
    if (printReport)
        return printReport(reportFile, formula);
    const common::Services &s = common();
    if (!common::Run_Report(s, QStringLiteral("Print with Dialog"), reportFile, formula))
        return false;
    return s.report && s.report->lastOutput() != QLatin1String("cancelled");
}

bool BatchServices::permitted(const QString &key) const
{
    if (checkPermission)
        return checkPermission(key);
    return common::Check_Permission(common(), key, true);
}

BatchServices batchServices(common::ClientContext &context)
{
    BatchServices s;
    s.list = lists::searchServices(context);
    s.transDatesOverride = s.list.transDatesOverride;
    s.reloadSettings = s.list.reloadSettings;
    return s;
}

lists::frmSearch *openBatchList(const BatchListDef &def, const lists::SearchServices &s,
                                QWidget *parent)
{
    s.setPointer(true);
    QCoreApplication::processEvents();
    if (!def.layoutFile.isEmpty()) {
        const QString folder =
            s.layoutFolder.isEmpty() ? common::Get_UserFolder(s.userName) : s.layoutFolder;
        if (!folder.isEmpty())
            QFile::remove(folder + QLatin1Char('/') + def.layoutFile);
    }

    common::KeptWindows &windows = s.keptWindows();
    lists::frmSearch *w = windows.find<lists::frmSearch>(windowName(def.name));
    KeptQueries &k = kept()[def.name];
    if (def.freshQuery && k.made && def.query) {
        k.query = def.query();
        if (w)
            w->logic().setPassSQL(0, k.query);
    }
    if (!k.made) {
        k.query = def.query ? def.query() : QString();
        if (def.moreQueries)
            k.more = def.moreQueries();
        k.made = true;
    }
    // A window still open keeps the query its buttons gave it (such as another date bound).
    const bool open = !def.freshQuery && w && !w->isHidden() && !w->shownStatement().isEmpty();
    if (!w) {
        w = new lists::frmSearch(s, parent);
        lists::ListProperties l = w->logic().list();
        l.PassName = def.name;
        l.PassColID = def.keyColumn;
        l.PassCAP = {def.caption, def.moreCaptions[0], def.moreCaptions[1], def.moreCaptions[2]};
        l.PassSQL = {k.query, k.more[0], k.more[1], k.more[2]};
        l.PassConnect = s.connectData;
        l.PassForm = def.form;
        w->logic().setList(std::move(l));
        w->setWindowTitle(def.caption);
        windows.put(windowName(def.name), w);
        if (!parent)
            s.registry().host(w);
    }
    for (int i = 0; i < 5; ++i) {
        const QString &caption = def.buttons[size_t(i)];
        w->setAction(i, !caption.isEmpty(), caption);
        // No pictures: the caption's digit is the button's key.
        w->cmdAction[size_t(i)]->setIcon(QIcon());
        if (i > 0 && i < 4)
            w->cmdSeparator[size_t(i)]->setVisible(!caption.isEmpty());
    }

    QWidget *frame = w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame = sub;
    frame->show();
    w->show();
    w->setWindowTitle(w->logic().currentCaption());
    if (open)
        w->showStatement(w->shownStatement());
    else
        w->Setup_Grid();
    if (!def.checkCaption.isEmpty())
        w->addCheckColumn(def.checkCaption);
    grid::GridView &g = *w->gridSearch;
    if (def.hideConfirmed) {
        const int confirmed = g.columnIndex(QStringLiteral("Confirmed"));
        if (confirmed >= 0)
            g.setColumnHidden(confirmed, true);
    }
    if (def.initialTicks)
        lists::SearchLogic::setChecks(w->rows(), *def.initialTicks);
    if (!def.emptyHint.isEmpty()) {
        // Once the rows are read: a list that stays empty says what would fill it.
        const auto tell = [hint = def.emptyHint, &g, dlg = &s.dlg()](bool complete) {
            if (complete && g.rowCount() == 0)
                dlg->inform(hint, {}, Dialogs::Icon::Information);
        };
        if (g.isLoading())
            QObject::connect(&g, &grid::GridView::loadFinished, w, tell, Qt::SingleShotConnection);
        else
            tell(true);
    }
    frame->raise();
    frame->activateWindow();
    s.setPointer(false);
    return w;
}

lists::frmSearch *batchList(const common::KeptWindows &windows, const QString &name)
{
    return windows.find<lists::frmSearch>(windowName(name));
}

void forgetBatchLists(common::KeptWindows &windows)
{
    for (const QString &kind : kept().keys())
        delete batchList(windows, kind);
    kept().clear();
}

QList<TickedRow> tickedRows(lists::frmSearch &list, const QString &keyColumn,
                            const QString &labelColumn, const QStringList &cells)
{
    QList<TickedRow> out;
    lists::SearchRows &rows = list.rows();
    const int key = rows.columnOf(keyColumn);
    if (key < 0)
        return out;
    const int label = rows.columnOf(labelColumn);
    for (int row : list.checkedRows()) {
        const Variant k = rows.value(row, key);
        bool ok = false;
        const qint64 id = empty(k) ? 0 : k.toString().toLongLong(&ok);
        if (!ok || id == 0)
            continue;
        TickedRow t;
        t.key = id;
        t.label = label < 0 ? k.toString() : rows.text(row, label);
        for (const QString &name : cells) {
            const int c = rows.columnOf(name);
            t.cells.insert(name, c < 0 ? Variant::null() : rows.value(row, c));
        }
        out.append(t);
    }
    return out;
}

QString selectionFormula(const QString &column, const QList<qint64> &keys)
{
    QStringList conditions;
    conditions.reserve(keys.size());
    for (qint64 key : keys)
        conditions.append(QLatin1Char('{') + column + QStringLiteral("} = ")
                          + QString::number(key));
    return conditions.join(QStringLiteral(" OR "));
}

bool withinRowLimit(Dialogs &dialogs, qsizetype ticked, const QString &records, const QString &rows)
{
    if (ticked <= kRowLimit)
        return true;
    dialogs.inform(QStringLiteral("Cannot process more than %1 %2 at a time!\r\n\r\nPlease "
                                  "unselect %3 %4")
                       .arg(kRowLimit)
                       .arg(records)
                       .arg(ticked - kRowLimit)
                       .arg(rows.isEmpty() ? records : rows),
                   {}, Dialogs::Icon::Warning);
    return false;
}

} // namespace quiv::desk::batch
