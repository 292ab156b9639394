/*
 * Shows the rows of a RecordsetModel filtered and sorted, while the model keeps its own order.
 * m_order holds every source row in sort order, m_rows the accepted ones in that same order, and
 * m_viewOf leads back from a source row to its place in the view. Sorting puts ranks on a leading
 * part of m_order, m_rankedRows long; rows that arrive later wait behind it. Small sets are ranked
 * at once, larger ones on a thread whose result is placed when it finishes, and a job number tells
 * a current result from a dropped one.
 */
#include "grid/GridRows.h"

#include "grid/RecordsetModel.h"

#include <QThread>

#include <algorithm>
#include <functional>

#include <memory>
#include <numeric>
#include <vector>

namespace quiv::grid {
namespace {

// Model rows [0, keys.size()) in the order of their keys; equal keys keep their own order, in a
// descending sort too.
QList<int> orderOf(const QList<QVariant> &keys, Qt::SortOrder order)
{
    // Ranks [1, 0, 1] give the rows [1, 0, 2] ascending and [0, 2, 1] descending: the rank is
    // mirrored as top - r instead of the result being reversed, which is what keeps equal rows 0
    // and 2 in row order.
    const QList<int> ranks = RecordsetModel::rankKeys(keys);
    int top = -1;
    for (int r : ranks)
        top = qMax(top, r);
    // A counting sort on the ranks: equal ranks stay in row order.
    std::vector<int> start(size_t(top + 2), 0);
    for (int r : ranks)
        ++start[size_t(order == Qt::AscendingOrder ? r : top - r) + 1];
    // After the sum, start[r] is the first free place for rank r; the loop below moves it on by
    // one for each row it places.
    std::partial_sum(start.begin(), start.end(), start.begin());
    QList<int> rows(keys.size());
    for (int row = 0; row < ranks.size(); ++row) {
        const int r = ranks[row];
        rows[start[size_t(order == Qt::AscendingOrder ? r : top - r)]++] = row;
    }
    return rows;
}

bool touchesValues(const QList<int> &roles)
{
    // An empty role list means, by Qt's convention, that any role may have changed.
    return roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)
           || roles.contains(Qt::CheckStateRole) || roles.contains(RecordsetModel::RawRole);
}

} // namespace

GridRows::GridRows(RecordsetModel *model, QObject *parent)
    : QAbstractProxyModel(parent), m_model(model)
{
    QAbstractProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &GridRows::sourceAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &GridRows::sourceReset);
    // The finished signal is used because accepts() reads the values of the new rows, which have
    // to be in the model by then.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this, &GridRows::sourceDataChanged);
    connect(
        model, &QAbstractItemModel::columnsAboutToBeInserted, this,
        [this](const QModelIndex &, int first, int last) { beginInsertColumns({}, first, last); });
    connect(model, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    emit headerDataChanged(orientation, first, last);
            });
    // Takes in the rows the model already holds.
    sourceReset();
}

GridRows::~GridRows()
{
    // A thread still ranking ends on its own and goes then.
    for (QThread *thread : std::as_const(m_threads)) {
        // The worker's code touches nothing of this object, so it may outlive it. The connection
        // covers a thread still running, the check after it one that finished before the
        // connection was made.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            thread->deleteLater();
    }
}

QModelIndex GridRows::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    const int row = sourceRow(proxyIndex.row());
    // The column passes through unchanged; only rows are rearranged.
    return row < 0 ? QModelIndex() : m_model->index(row, proxyIndex.column());
}

QModelIndex GridRows::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_model)
        return {};
    const int row = rowOf(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QModelIndex GridRows::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0
        || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridRows::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int GridRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridRows::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_model->columnCount();
}

bool GridRows::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.isEmpty() && columnCount() > 0;
}

QVariant GridRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers number the places in the view. The proxy's version would map to the source and
    // show the numbers out of order in a sorted view.
    if (orientation == Qt::Vertical)
        return QAbstractItemModel::headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

int GridRows::rowOf(int sourceRow) const
{
    // -1 stands both for a row that is filtered out and for one not taken in yet.
    return sourceRow >= 0 && sourceRow < m_viewOf.size() ? m_viewOf[sourceRow] : -1;
}

bool GridRows::isSortPending() const
{
    // Pending means that a thread is at work or that rows at the end of m_order still have no
    // rank.
    return m_sortColumn >= 0 && (m_worker || m_rankedRows < m_order.size());
}

void GridRows::rebuildViewOf()
{
    // Has to follow every change of m_rows, before the views are told, since they may map indexes
    // as soon as they hear of it.
    m_viewOf.fill(-1, m_order.size());
    for (int v = 0; v < m_rows.size(); ++v)
        m_viewOf[m_rows[v]] = v;
}

bool GridRows::accepts(int sourceRow) const
{
    // A row has to match the filters of all filtered columns; with no filter each row passes.
    for (auto f = m_folded.cbegin(); f != m_folded.cend(); ++f)
        if (!m_model->matchKey(sourceRow, f.key()).contains(f.value()))
            return false;
    return true;
}

void GridRows::sourceAboutToBeReset()
{
    beginResetModel();
    // A ranking still running was made for the rows that are going away, so its result must not be
    // placed.
    dropRanking();
}

void GridRows::sourceReset()
{
    const int rows = m_model->rowCount();
    m_order.resize(rows);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rows.clear();
    for (int r : std::as_const(m_order))
        if (accepts(r))
            m_rows.append(r);
    rebuildViewOf();
    // The new rows stand in source order and none has a rank yet.
    m_rankedRows = 0;
    endResetModel();
    // Ranking waits until the reset has ended, because placing ranks announces a layout change,
    // which must not fall inside a reset.
    if (m_sortColumn >= 0)
        rank();
}

void GridRows::sourceRowsInserted(int first, int last)
{
    // The model only ever adds rows at its end.
    QList<int> shown;
    for (int r = first; r <= last; ++r) {
        // Filtered rows join m_order too, so that a later filter change can bring them in.
        m_order.append(r);
        if (accepts(r))
            shown.append(r);
    }
    // The new entries start as hidden; those accepted get their place below.
    m_viewOf.resize(m_order.size(), -1);
    if (!shown.isEmpty()) {
        const int at = int(m_rows.size());
        beginInsertRows({}, at, at + int(shown.size()) - 1);
        m_rows.append(shown);
        for (int v = at; v < m_rows.size(); ++v)
            m_viewOf[m_rows[v]] = v;
        endInsertRows();
    }
    // Rows arriving in a sorted view wait at the end for their ranks.
    if (m_sortColumn >= 0)
        rankAway();
}

void GridRows::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                 const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const int left = topLeft.column(), right = bottomRight.column();
    if (touchesValues(roles)) {
        bool filteredColumn = false;
        for (auto f = m_filters.cbegin(); f != m_filters.cend(); ++f)
            filteredColumn = filteredColumn || (f.key() >= left && f.key() <= right);
        // Filtering comes first, so that the indexes reported at the end fit the rows then shown.
        if (filteredColumn)
            refilter();
        if (m_sortColumn >= left && m_sortColumn <= right) {
            // Several changed rows may break the order anywhere, so all ranks are given up. The
            // single row below needs just one search.
            if (topLeft.row() != bottomRight.row()) {
                m_rankedRows = 0;
                // A row without a rank is left where it is, as the coming ranking reads its new
                // value.
                rank();
            } else if (const int row = topLeft.row(), at = int(m_order.indexOf(row));
                       at >= 0 && at < m_rankedRows) {
                // One changed cell moves its row among the ranked ones.
                reorder([&] {
                    // The row has to be out of the list before the search, which needs an ordered
                    // range. Among ranked keys 3, 5, 5, 8, changing the 8 to 5 leaves 3, 5, 5 to
                    // search, and the row lands behind both fives.
                    m_order.removeOne(row);
                    --m_rankedRows;
                    const auto ranked = m_order.begin() + m_rankedRows;
                    const auto place =
                        m_sortOrder == Qt::AscendingOrder
                            ? std::upper_bound(m_order.begin(), ranked, row,
                                               [this](int a, int b) {
                                                   return m_model->lessThan(a, b, m_sortColumn);
                                               })
                            : std::upper_bound(m_order.begin(), ranked, row, [this](int a, int b) {
                                  // Swapped arguments turn the comparison round for a descending
                                  // order; equal keys still stay ahead of the row.
                                  return m_model->lessThan(b, a, m_sortColumn);
                              });
                    m_order.insert(place - m_order.begin(), row);
                    ++m_rankedRows;
                });
            }
        }
    }
    if (m_rows.isEmpty())
        return;
    if (topLeft.row() == bottomRight.row()) {
        const int v = rowOf(topLeft.row());
        if (v >= 0)
            emit dataChanged(index(v, left), index(v, right), roles);
        return;
    }
    // Neighbouring source rows may lie far apart in the view, so a change of several rows is
    // reported for all the shown ones.
    emit dataChanged(index(0, left), index(int(m_rows.size()) - 1, right), roles);
}

// Runs a change of m_order as one layout change. The change may move rows but not drop them, and
// which rows are shown stays the same, so filters are not asked again.
void GridRows::reorder(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views and selection models may create persistent indexes in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    // Each index is remembered by source row, the one number that means the same before and after
    // the change.
    QList<std::pair<int, int>> cells;
    cells.reserve(before.size());
    for (const QModelIndex &i : before)
        cells.append({sourceRow(i.row()), i.column()});
    std::vector<char> shown(size_t(m_order.size()), 0);
    for (int r : std::as_const(m_rows))
        shown[size_t(r)] = 1;
    change();
    m_rows.clear();
    for (int r : std::as_const(m_order))
        if (shown[size_t(r)])
            m_rows.append(r);
    rebuildViewOf();
    QModelIndexList after;
    after.reserve(cells.size());
    for (const auto &[row, column] : cells)
        after.append(index(rowOf(row), column));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void GridRows::refilter()
{
    QList<int> next;
    next.reserve(m_order.size());
    for (int r : std::as_const(m_order))
        if (accepts(r))
            next.append(r);
    // Equal lists send no signals, so typing that changes nothing leaves the views undisturbed.
    if (next == m_rows)
        return;
    std::vector<char> inNext(size_t(m_order.size()), 0), inOld(size_t(m_order.size()), 0);
    for (int r : std::as_const(next))
        inNext[size_t(r)] = 1;
    for (int r : std::as_const(m_rows))
        inOld[size_t(r)] = 1;
    // Rows removed and inserted in runs keep the current row and the selection; very many runs
    // are told as one reset.
    int runs = 0;
    // A run starts at a row that goes while the one before it stays. From rows 0 to 5 to rows 0,
    // 3, 5 there are two: 1 to 2, and 4.
    for (int v = 0; v < m_rows.size(); ++v)
        runs += !inNext[size_t(m_rows[v])] && (v == 0 || inNext[size_t(m_rows[v - 1])]);
    for (int v = 0; v < next.size(); ++v)
        runs += !inOld[size_t(next[v])] && (v == 0 || inOld[size_t(next[v - 1])]);
    if (runs > 64) {
        beginResetModel();
        m_rows = std::move(next);
        rebuildViewOf();
        endResetModel();
        return;
    }
    // Going from the end keeps the places still to be visited valid after each removal.
    for (int v = int(m_rows.size()) - 1; v >= 0;) {
        if (inNext[size_t(m_rows[v])]) {
            --v;
            continue;
        }
        int first = v;
        while (first > 0 && !inNext[size_t(m_rows[first - 1])])
            --first;
        // The announcement comes before the list changes, so listeners can still read the rows
        // that are going.
        beginRemoveRows({}, first, v);
        m_rows.remove(first, v - first + 1);
        rebuildViewOf();
        endRemoveRows();
        v = first - 1;
    }
    // What is left is the rows of both, in the order of both: the new ones go in between.
    int at = 0;
    for (int k = 0; k < next.size();) {
        if (at < m_rows.size() && m_rows[at] == next[k]) {
            ++at;
            ++k;
            continue;
        }
        // Both lists follow m_order, so a row that does not match here must be a new one and the
        // run holds at least one row. With 0, 3 left and 0, 1, 2, 3 wanted, rows 1 and 2 go in at
        // place 1.
        int end = k;
        while (end < next.size() && !inOld[size_t(next[end])])
            ++end;
        beginInsertRows({}, at, at + (end - k) - 1);
        // Zeros make room and are overwritten before anyone is told.
        m_rows.insert(at, end - k, 0);
        std::copy(next.begin() + k, next.begin() + end, m_rows.begin() + at);
        rebuildViewOf();
        endInsertRows();
        at += end - k;
        k = end;
    }
}

void GridRows::setFilter(int column, const QString &text)
{
    if (text.isEmpty()) {
        // Clearing a column that had no filter changes nothing and skips the pass over the rows.
        if (!m_filters.remove(column))
            return;
        m_folded.remove(column);
    } else {
        m_filters.insert(column, text);
        // The folded text is kept beside the typed one so that accepts() need not fold it again
        // for every row.
        m_folded.insert(column, text.toCaseFolded());
    }
    refilter();
}

bool GridRows::clearFilters()
{
    if (m_filters.isEmpty())
        return false;
    m_filters.clear();
    m_folded.clear();
    refilter();
    return true;
}

void GridRows::sort(int column, Qt::SortOrder order)
{
    // A column that does not exist means unsorted, just as a negative one does.
    if (column >= columnCount())
        column = -1;
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder))
        return;
    // The rows that have arrived but are not shown yet join first, so that they are ranked with
    // the others in one go instead of in a second ranking and placement of their own.
    if (column >= 0)
        m_model->fetchAll();
    // Asked after the fetch, since rows arriving there may start a ranking by the old column. That
    // one is dropped next, and whoever waits for it still has to hear sortSettled.
    const bool wasPending = isSortPending();
    dropRanking();
    m_sortColumn = column;
    m_sortOrder = order;
    m_rankedRows = 0;
    if (column < 0) {
        // Unsorted is the source order itself, so no ranking is needed.
        reorder([this] { std::iota(m_order.begin(), m_order.end(), 0); });
        if (wasPending)
            emit sortSettled();
        return;
    }
    if (m_order.size() <= kRankedAtOnce) {
        // Cut to the rows taken in here, as every rank must belong to a row in m_order.
        const QList<QVariant> keys = m_model->sortKeys(column).mid(0, m_order.size());
        placeRanked(orderOf(keys, order), int(keys.size()));
        if (wasPending)
            emit sortSettled();
        return;
    }
    rankAway();
}

void GridRows::rank()
{
    // With a thread at work even a small set goes through rankAway(), which notes that another
    // round is due. Placing ranks here would have them overwritten by the thread's result.
    if (m_sortColumn >= 0 && m_order.size() <= kRankedAtOnce && !m_worker) {
        const QList<QVariant> keys = m_model->sortKeys(m_sortColumn).mid(0, m_order.size());
        placeRanked(orderOf(keys, m_sortOrder), int(keys.size()));
        return;
    }
    rankAway();
}

void GridRows::rankAway()
{
    if (m_sortColumn < 0)
        return;
    if (m_worker) {
        // One ranking runs at a time; however many requests come meanwhile, they lead to one more
        // round.
        m_rankAgain = true;
        return;
    }
    struct Ranked
    {
        RecordsetModel::SortKeyJob job;
        QList<QVariant> keys;
        QList<int> order;
    };
    // Shared by the worker and the handler, so it lasts until both are done with it. The worker
    // fills it, and the handler reads it after the thread has finished.
    auto ranked = std::make_shared<Ranked>();
    ranked->job = m_model->sortKeyJob(m_sortColumn);
    // Fixed now, because rows may be added while the thread works; those get no rank in this
    // round.
    const int rows = int(m_order.size());
    const Qt::SortOrder order = m_sortOrder;
    const auto work = [ranked, rows, order] {
        ranked->keys = ranked->job.keys();
        ranked->order = orderOf(ranked->keys.mid(0, rows), order);
    };
    // If job 4 is running when the sort changes, dropRanking() makes the number 5 and the new job
    // gets 6. When 4 finishes it no longer matches, and its ranks are thrown away.
    const quint64 job = ++m_job;
    QThread *worker = QThread::create(work);
    // One handler both takes the ranks and lets the thread go, so that no order of two queued
    // calls can leave a job that is never taken.
    m_threads.append(worker);
    connect(worker, &QThread::finished, this, [this, worker, ranked, rows, job] {
        m_threads.removeOne(worker);
        worker->deleteLater();
        if (job != m_job || !m_worker)
            return;
        takeRanked(ranked->job, std::move(ranked->keys), ranked->order, rows);
    });
    m_worker = worker;
    worker->start(QThread::LowPriority);
    // A thread the system would not give: the ranks are worked out here instead.
    if (!worker->isRunning() && !worker->isFinished()) {
        m_worker = nullptr;
        m_threads.removeOne(worker);
        worker->deleteLater();
        // A new number keeps the handler from taking this job a second time.
        ++m_job;
        work();
        takeRanked(ranked->job, std::move(ranked->keys), ranked->order, rows);
    }
}

void GridRows::takeRanked(const RecordsetModel::SortKeyJob &job, QList<QVariant> keys,
                          const QList<int> &order, int rows)
{
    // Cleared first, or the call to rankAway() below would just set a flag instead of starting a
    // round.
    m_worker = nullptr;
    // A cell changed meanwhile: these ranks are placed, and the rows ranked again.
    const bool current = m_model->adoptSortKeys(job, std::move(keys));
    placeRanked(order, rows);
    // Rows that came during the work call for another round too, so sortSettled is sent once each
    // row has a rank.
    if (!current || m_rankAgain || m_rankedRows < m_order.size()) {
        m_rankAgain = false;
        if (!current)
            m_rankedRows = 0;
        rankAway();
        return;
    }
    emit sortSettled();
}

void GridRows::placeRanked(const QList<int> &order, int rows)
{
    reorder([&] {
        // The rows ranked first, then those that came since, as they came.
        QList<int> next = order;
        next.reserve(m_order.size());
        // With rows = 3, the order 2, 0, 1 and five rows in all, m_order becomes 2, 0, 1, 3, 4 and
        // the first three count as ranked.
        for (int r = rows; r < m_order.size(); ++r)
            next.append(r);
        m_order = std::move(next);
    });
    m_rankedRows = rows;
}

void GridRows::dropRanking()
{
    // The thread is not stopped. It runs to its end and stays in m_threads until then, but its
    // number no longer fits.
    ++m_job;
    m_worker = nullptr;
    m_rankAgain = false;
}

} // namespace quiv::grid
