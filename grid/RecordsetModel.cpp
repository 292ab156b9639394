/*
 * Presents the pages of a query result as one table model. The first page is fetched inside the
 * call to load; a reader thread fetches the rest while a second thread makes sort and search keys
 * and posts each page to the model's thread, where appendPage joins it on. Two row counts run side
 * by side: m_loaded is what has arrived, m_fetched is what views have been told of, and fetchUpTo
 * moves the second towards the first. Values set by hand lie in m_edits over the pages. Keys are
 * cached per column in row order, and m_keyVersion with m_cellsSet tells whether a background
 * job's snapshot still holds. bind starts all of this afresh, so a running loader has to be
 * stopped before it.
 */
#include "grid/RecordsetModel.h"

#include "dataserver/PagedQuery.h"
#include "grid/ColumnCaptions.h"
#include "grid/Spelling.h"

#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>
#include <numeric>

namespace quiv::grid {

namespace {

// What a sort compares for one value (see sortKey).
QVariant sortKeyOf(const Variant &v)
{
    // Built on the natural value, not the shown text, so numbers and dates compare as such: 9
    // comes before 10, where as text it would come after.
    QVariant key = naturalValue(v);
    // Folded once here, so that each comparison is a plain one.
    if (key.userType() == QMetaType::QString)
        key = key.toString().toCaseFolded();
    return key;
}

// What type-ahead and the filters compare for one value (see matchKey).
QString matchKeyOf(const Variant &v, DisplayFormat format)
{
    // Built on the text as formatted, so a search meets what the user sees. The key therefore
    // holds for one format only, and a change of format makes it void.
    return formatValue(v, format).toCaseFolded();
}

} // namespace

// Empty and Null both become an invalid QVariant, which keyLess places after every valid key.
// Currency goes through double, so it compares and edits as a plain number.
QVariant naturalValue(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return {};
    case Variant::Type::Boolean:
        return v.toBool();
    case Variant::Type::Long:
        return v.toLong();
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return v.toDouble();
    case Variant::Type::Date:
        return v.toDate();
    case Variant::Type::String:
        return v.toString();
    }
    return {};
}

// The keys the worker made for one page: the sort column's and those of the columns searched.
struct RecordsetModel::PageKeys
{
    int sortColumn = -1;
    QList<QVariant> sortKeys;
    // The format goes along with the keys because the column's format may change while the page
    // waits in the event queue; appendPage drops keys whose format is no longer the one shown.
    struct Match
    {
        int column;
        DisplayFormat format;
        QList<QString> keys;
    };
    QList<Match> match;
};

// The background part of a load: the thread that reads the pages, and the one that makes their
// keys and hands them to the model, so that the next page is read while the last one's keys are
// made. The connection is the reader's until that thread has ended.
struct RecordsetModel::Loader
{
    // Declared before the query, so it is destroyed after it: members go in reverse order, and the
    // query was opened on this connection.
    std::shared_ptr<PgConnection> connection;
    std::unique_ptr<PagedQuery> query;
    std::function<void()> stopStatement;
    // Set by the model's thread and read by both workers: the reader tests it between fetches, the
    // key thread whenever it looks at the queue.
    std::atomic<bool> cancelled{false};
    std::unique_ptr<QThread> thread;    // reads
    std::unique_ptr<QThread> keyThread; // makes keys, hands pages on
    // The number of this load. Calls posted by the key thread carry it, so one that is still
    // queued when another load has begun is recognised and ignored.
    int generation = 0;
    // The column whose sort keys are made for each page, -1 for none: a sorted view needs them,
    // and making them on the window's thread held it a good part of a page's arrival.
    std::atomic<int> keyColumn{-1};
    // The columns whose match keys are made, each in the format it shows.
    QMutex matchMutex;
    // Guarded by matchMutex: the model's thread changes the list while the key thread copies it
    // for each page.
    QList<std::pair<int, DisplayFormat>> matchColumns;
    // Pages read and not yet handed on, in their order; `read` once the reader has ended, with
    // why it failed.
    QMutex queueMutex;
    // Woken for each page queued, at the reader's end and on waiting for the threads; the key
    // thread sleeps on it with queueMutex.
    QWaitCondition queued;
    std::deque<Recordset> pages;
    bool read = false;
    QString failure;
    QString failureState;

    // Has to run before a Loader is destroyed: both threads use it through a bare pointer, and a
    // QThread must not be destroyed while it runs.
    void waitForThreads()
    {
        thread->wait();
        {
            // The lock is needed for the wake to count. The key thread tests `cancelled` and goes
            // to sleep under the same mutex, so the wake cannot fall between its test and its wait
            // and be lost.
            QMutexLocker lock(&queueMutex);
            queued.wakeAll();
        }
        keyThread->wait();
    }
};

namespace {

// Pages after the first grow to this many rows: few round trips, and rows keep arriving often
// enough that the list fills visibly.
constexpr int kLargestPage = 20000;

} // namespace

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

RecordsetModel::~RecordsetModel()
{
    // Without a signal, as the object is on its way out. The wait inside also ensures that the key
    // thread, which posts calls to this model, has ended before the model goes.
    stopLoader(false);
    // A thread still making keys ends on its own and goes then.
    for (QThread *thread : std::as_const(m_matchJobs)) {
        // The handler made in prepareMatchKeys is tied to this model and goes with it, so the
        // thread is given its own deletion here. The test after it covers a thread that finished
        // before this connection was made. The job owns its copy of the cells and needs nothing
        // from the model.
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            thread->deleteLater();
    }
}

// Replaces all rows and query columns within one model reset. Captions, formats, colours, set
// values and cached keys start anew; unbound columns are kept and placed after the new query's
// columns. A recordset that is not open leaves only the unbound columns.
void RecordsetModel::bind(const Recordset &first)
{
    beginResetModel();
    // Taken before the pages are cleared, since fieldCount reads the first page; it is needed
    // below to find where the unbound columns used to stand.
    const int oldFields = fieldCount();
    m_pages.clear();
    m_sortKeys.clear();
    m_matchKeys.clear();
    m_cellsSet.clear();
    // Tells key jobs started on the rows before that their result belongs to another set of rows.
    ++m_keyVersion;
    // Jobs of the rows before go on to their end; their keys are not taken.
    for (QThread *thread : std::as_const(m_matchJobs))
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Emptying the map is what disowns the jobs: their finished handler looks itself up here and
    // leaves when it is not found.
    m_matchJobs.clear();
    m_pageStart.clear();
    m_lastPage = 0;
    m_loaded = 0;
    if (first.isOpen()) {
        m_pages.append(first);
        m_pageStart.append(0);
        m_loaded = first.RecordCount();
    }
    m_backgrounds.clear();
    m_foregrounds.clear();
    m_edits.clear();
    const int columns = first.isOpen() ? first.FieldCount() : 0;
    m_captions.clear();
    m_formats.clear();
    // A column shown under another name shows its values as the column does.
    const QHash<QString, QString> sources = aliasSources(m_statement);
    for (int c = 0; c < columns; ++c) {
        const QString name = first.FieldName(c);
        m_captions.append(columnCaption(name));
        m_formats.append(defaultFormat(first.fieldKind(c), sources.value(name.toLower(), name)));
    }
    // Check columns stay, editable as they were; the query's columns are read-only again.
    QSet<int> editable;
    // Unbound columns shift with the number of query columns. Going from 3 fields to 5, the first
    // one moves from column 3 to column 5, and its editable mark has to move with it.
    for (int i = 0; i < m_checkColumns.size(); ++i) {
        if (m_editable.contains(oldFields + i))
            editable.insert(columns + i);
    }
    for (const auto &check : std::as_const(m_checkColumns)) {
        m_captions.append(check.caption);
        m_formats.append(DisplayFormat::Plain);
    }
    m_editable = editable;
    // Views start with one batch at most; the other loaded rows follow through fetchMore, or at
    // once through feedArrivedRows.
    m_fetched = qMin(m_loaded, m_batch);
    endResetModel();
}

void RecordsetModel::setRecordset(const Recordset &rs)
{
    // Comes first because stopping a load sets m_complete to false and emits loadFinished(false);
    // the lines below then set the state of the new rows.
    stopLoader(true);
    m_statement.clear();
    m_loadFailure.clear();
    m_loadFailureState.clear();
    m_complete = true;
    bind(rs);
}

// Fetches the first page on the calling thread, so rows are there on return, and leaves the rest
// to the loader. If the first fetch fails, the model is left without rows and the exception goes
// on to the caller.
void RecordsetModel::load(std::shared_ptr<PgConnection> connection, const QString &sql,
                          int firstPage, const QStringList &frame)
{
    stopLoader(true);
    m_loadFailure.clear();
    m_loadFailureState.clear();
    m_complete = true;
    firstPage = qMax(firstPage, 1);
    // Set before bind, which reads the statement to find the column behind each alias.
    m_statement = sql;
    std::unique_ptr<PagedQuery> query;
    Recordset first;
    try {
        query = std::make_unique<PagedQuery>(*connection, sql, QList<Variant>{}, frame);
        first = query->fetch(firstPage);
    } catch (...) {
        query.reset();
        bind(Recordset());
        throw;
    }
    bind(first);
    if (query->atEnd()) {
        // Emitted from within load when the first page was all there is, so a listener has to be
        // connected before the call.
        emit loadFinished(true);
        return;
    }

    auto loader = std::make_unique<Loader>();
    Loader *l = loader.get();
    l->connection = std::move(connection);
    l->query = std::move(query);
    // Taken before the reader starts, so that stopLoader has it at hand while the reader is busy
    // on the connection.
    l->stopStatement = l->connection->canceller();
    l->generation = ++m_generation;
    // The reader. It touches the Loader and not the model, and hands pages over through the queue.
    l->thread.reset(QThread::create([l, firstPage] {
        QString failure;
        QString state;
        // Pages double up to the largest size. With a first page of 100 the next ones ask for
        // 2000, 4000, 8000, 16000 and then 20000 rows each; with 500 they begin at 5000.
        int rows = qMin(qMax(firstPage * 10, 2000), kLargestPage);
        try {
            while (!l->cancelled && !l->query->atEnd()) {
                const Recordset page = l->query->fetch(rows);
                rows = qMin(rows * 2, kLargestPage);
                // An empty page would add a page start equal to the next one's and give the key
                // thread nothing to do; the loop goes on until the query says it is at its end.
                if (page.RecordCount() <= 0)
                    continue;
                QMutexLocker lock(&l->queueMutex);
                l->pages.push_back(page);
                l->queued.wakeAll();
            }
        } catch (const DataServerError &e) {
            failure = QString::fromUtf8(e.what());
            state = e.sqlState();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        l->query.reset(); // closes the cursor here, on the thread that used the connection
        QMutexLocker lock(&l->queueMutex);
        // Set in the same locked step as the failure, so whoever sees `read` also sees why the
        // reading ended.
        l->read = true;
        l->failure = failure;
        l->failureState = state;
        l->queued.wakeAll();
    }));
    // The key maker. It takes pages in the order read, makes keys without holding a lock, and
    // posts each page to the model's thread.
    l->keyThread.reset(QThread::create([this, l] {
        for (;;) {
            Recordset page;
            {
                QMutexLocker lock(&l->queueMutex);
                // A loop and not a single test, since a wait may end without a page having come.
                while (l->pages.empty() && !l->read && !l->cancelled)
                    l->queued.wait(&l->queueMutex);
                if (l->cancelled)
                    return; // the one who cancelled cleans up
                // Neither cancelled nor holding pages means the reader has ended. Testing the
                // queue before `read` matters: pages read before a failure are still handed on.
                if (l->pages.empty())
                    break;
                page = l->pages.front();
                l->pages.pop_front();
            }
            PageKeys keys;
            // Read once per page, as the view may turn to another column meanwhile; the page's
            // keys are then all of one column, and sortColumn says which.
            const int column = l->keyColumn.load();
            if (column >= 0 && column < page.FieldCount()) {
                keys.sortColumn = column;
                keys.sortKeys.reserve(page.RecordCount());
                for (int r = 0; r < page.RecordCount(); ++r)
                    keys.sortKeys.append(sortKeyOf(page.value(r, column)));
            }
            QList<std::pair<int, DisplayFormat>> searched;
            {
                // Copied under the lock and used after it, so the model's thread is not held up
                // while the keys are made.
                QMutexLocker lock(&l->matchMutex);
                searched = l->matchColumns;
            }
            for (const auto &[c, format] : searched) {
                if (c >= page.FieldCount())
                    continue;
                PageKeys::Match m{c, format, {}};
                m.keys.reserve(page.RecordCount());
                for (int r = 0; r < page.RecordCount(); ++r)
                    m.keys.append(matchKeyOf(page.value(r, c), format));
                keys.match.append(std::move(m));
            }
            // Queued, so that the model changes on its own thread and the pages arrive in order.
            // The page and its keys are captured by value because this loop's variables are gone
            // by then.
            QMetaObject::invokeMethod(
                this,
                [this, page, keys = std::move(keys), g = l->generation] {
                    appendPage(page, g, keys);
                },
                Qt::QueuedConnection);
        }
        QString failure;
        QString state;
        {
            QMutexLocker lock(&l->queueMutex);
            failure = l->failure;
            state = l->failureState;
        }
        // Posted after the last page through the same queue, so finishLoad runs when all pages
        // have been through appendPage.
        QMetaObject::invokeMethod(
            this, [this, failure, state, g = l->generation] { finishLoad(failure, state, g); },
            Qt::QueuedConnection);
    }));
    m_loader = std::move(loader);
    l->thread->start();
    l->keyThread->start();
}

// Joins one page to the model, on the model's thread. Keys go first, while m_loaded is still the
// page's first row.
void RecordsetModel::appendPage(const Recordset &page, int generation, const PageKeys &keys)
{
    if (!m_loader || generation != m_loader->generation)
        return;
    // The page's keys join the column's only where those reach this page's first row.
    if (!keys.sortKeys.isEmpty()) {
        // If the cache holds 100 keys and this page starts at row 100, its keys go on the end. If
        // it starts at row 2100, appending would put them on the wrong rows, so they are dropped
        // and sortKey makes the missing ones later.
        const auto made = m_sortKeys.find(keys.sortColumn);
        if (made != m_sortKeys.end() && made->size() == m_loaded)
            made->append(keys.sortKeys);
    }
    for (const PageKeys::Match &m : keys.match) {
        const auto made = m_matchKeys.find(m.column);
        if (made != m_matchKeys.end() && made->size() == m_loaded
            && displayFormat(m.column) == m.format)
            made->append(m.keys);
    }
    m_pages.append(page);
    // The start is the count before this page is added: pages of 100 and 2000 rows give starts 0
    // and 100, and the next page starts at 2100.
    m_pageStart.append(m_loaded);
    m_loaded += page.RecordCount();
    // Otherwise rows are given to views only until the first batch is full; beyond that they are
    // fetched as views ask for them.
    if (m_fetchAllAsLoaded)
        feedArrivedRows();
    else if (m_fetched < m_batch)
        fetchUpTo(m_batch);
    emit rowsLoaded(m_loaded);
}

void RecordsetModel::finishLoad(const QString &failure, const QString &state, int generation)
{
    if (!m_loader || generation != m_loader->generation)
        return;
    // Taken out of the member before the signal below, so a listener that starts a new load finds
    // no loader in its way.
    std::unique_ptr<Loader> l = std::move(m_loader);
    l->waitForThreads();
    m_loadFailure = failure;
    m_loadFailureState = state;
    // Pages that came before a failure stay in the model; m_complete being false is what tells
    // that rows are lacking.
    m_complete = failure.isEmpty();
    emit loadFinished(m_complete);
}

// Ends a running load and returns when both threads are done; does nothing when none runs. Rows
// that have already arrived stay.
void RecordsetModel::stopLoader(bool notify)
{
    if (!m_loader)
        return;
    // With the member empty, page calls still waiting in the event queue are ignored by
    // appendPage.
    std::unique_ptr<Loader> l = std::move(m_loader);
    // Set before the statement is stopped, so that the reader, once its fetch returns, does not
    // begin another. The connection is settled only after the wait, when the reader has let go of
    // it.
    l->cancelled = true;
    l->stopStatement();
    l->waitForThreads();
    l->connection->settleAfterCancel();
    m_complete = false;
    if (notify)
        emit loadFinished(false);
}

void RecordsetModel::cancelLoad() { stopLoader(true); }

bool RecordsetModel::waitForLoad()
{
    if (m_loader) {
        // Events run by the loop may delete this model; the guarded pointer tells, and no member
        // is read after that.
        QPointer<RecordsetModel> self(this);
        QEventLoop loop;
        connect(this, &RecordsetModel::loadFinished, &loop, [&loop] { loop.quit(); });
        // No user input meanwhile: a click could close the window that owns this model.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!self)
            return false;
    }
    return m_complete;
}

// Finds the page that holds a row. Rows are mostly asked for in runs, so the page found last is
// tried first and the search is needed only on leaving it.
int RecordsetModel::pageOf(int row) const
{
    const int pages = int(m_pages.size());
    if (pages <= 1)
        return 0;
    const int last = m_lastPage;
    if (last < pages && row >= m_pageStart[last]
        && (last + 1 == pages || row < m_pageStart[last + 1]))
        return last;
    // The first start beyond the row, less one, is its page. With starts 0, 100 and 2100, row 150
    // finds 2100 at index 2 and so lies on page 1; row 100 lies there too.
    const auto it = std::upper_bound(m_pageStart.cbegin(), m_pageStart.cend(), row);
    m_lastPage = int(it - m_pageStart.cbegin()) - 1;
    return m_lastPage;
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

int RecordsetModel::fieldCount() const { return isBound() ? m_pages.first().FieldCount() : 0; }

// The one way to a cell on the model's thread: a set value hides the page's own, and an unbound
// cell never set reads false in a check column and null in a blank one. Out of range gives null.
Variant RecordsetModel::value(int row, int column) const
{
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount())
        return Variant::null();
    const auto edit = m_edits.constFind({row, column});
    if (edit != m_edits.cend())
        return *edit;
    if (column >= fieldCount())
        return isCheckColumn(column) ? Variant(false) : Variant::null();
    const int page = pageOf(row);
    return m_pages[page].value(row - m_pageStart[page], column);
}

// Asking for one row makes the keys of every loaded row that lacks one, so the first call on a
// large column is the costly one. The reference points into the cache and holds only until that
// changes.
const QVariant &RecordsetModel::sortKey(int row, int column) const
{
    static const QVariant none;
    if (row < 0 || row >= m_loaded || column < 0 || column >= columnCount())
        return none;
    QList<QVariant> &keys = m_sortKeys[column];
    if (keys.size() <= row) {
        keys.reserve(m_loaded);
        for (int r = int(keys.size()); r < m_loaded; ++r)
            keys.append(sortKeyOf(value(r, column)));
    }
    return keys[row];
}

namespace {

bool keyLess(const QVariant &a, const QVariant &b)
{
    // Blanks go last, and two blanks count as equal. Answering true for a pair of them would break
    // the strict order that the sort relies on.
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    // Strings are compared in place, without taking a copy of each out of its QVariant.
    if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString)
        return *static_cast<const QString *>(a.constData())
               < *static_cast<const QString *>(b.constData());
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

bool RecordsetModel::lessThan(int leftRow, int rightRow, int column) const
{
    return keyLess(sortKey(leftRow, column), sortKey(rightRow, column));
}

QList<QVariant> RecordsetModel::sortKeys(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (m_loaded > 0)
        sortKey(m_loaded - 1, column); // fills the column's keys up to the last row
    // The key thread serves one sort column at a time, the one asked for last. Unbound columns are
    // not in the pages, so for them it makes none.
    if (m_loader)
        m_loader->keyColumn = column < fieldCount() ? column : -1; // pages still to come
    return m_sortKeys.value(column);
}

// Gives each row its place in the ascending order, with equal keys sharing a rank, so a view can
// compare plain numbers. Keys b, a, blank, a give ranks 1, 0, 2, 0.
QList<int> RecordsetModel::rankKeys(const QList<QVariant> &keys)
{
    QList<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keyLess(keys[a], keys[b]); });
    QList<int> ranks(keys.size());
    int rank = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && keyLess(keys[order[i - 1]], keys[order[i]]))
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

// Copies what is needed to work out a column's values, so that another thread can do it while the
// model goes on changing. An invalid column leaves the job's own column unset, which callers test
// for.
RecordsetModel::SortKeyJob RecordsetModel::cellsOf(int column) const
{
    SortKeyJob job;
    if (column < 0 || column >= columnCount())
        return job;
    job.column = column;
    job.rows = m_loaded;
    job.pages = m_pages;
    job.pageStart = m_pageStart;
    job.field = column < fieldCount();
    job.check = isCheckColumn(column);
    for (auto e = m_edits.cbegin(); e != m_edits.cend(); ++e)
        if (e.key().second == column)
            job.edits.insert(e.key().first, e.value());
    // These two stamps are compared when the result comes back: the version changes with each
    // bind, the count with each cell set in this column.
    job.version = m_keyVersion;
    job.cellsSet = m_cellsSet.value(column);
    return job;
}

RecordsetModel::SortKeyJob RecordsetModel::sortKeyJob(int column) const
{
    SortKeyJob job = cellsOf(column);
    if (job.column < 0)
        return job;
    // The keys already made go along, so the job makes only those of the rows after them.
    job.made = m_sortKeys.value(column);
    if (m_loader)
        m_loader->keyColumn = job.field ? column : -1; // pages still to come
    return job;
}

// The model's value() over the job's copies. `page` is the caller's place in the pages and only
// moves forward, so rows have to be asked for in ascending order, beginning with page 0.
Variant RecordsetModel::SortKeyJob::valueAt(int row, int &page) const
{
    const auto edit = edits.constFind(row);
    if (edit != edits.cend())
        return *edit;
    if (!field)
        return check ? Variant(false) : Variant::null();
    while (page + 1 < pageStart.size() && pageStart[page + 1] <= row)
        ++page;
    return pages[page].value(row - pageStart[page], column);
}

QList<QVariant> RecordsetModel::SortKeyJob::keys() const
{
    QList<QVariant> keys = made;
    keys.reserve(rows);
    int page = 0;
    for (int r = int(keys.size()); r < rows; ++r)
        keys.append(sortKeyOf(valueAt(r, page)));
    return keys;
}

// Returns keys for rows `from` up to the snapshot's end, not from row 0; the caller appends them
// to the `from` keys it has.
QList<QString> RecordsetModel::SortKeyJob::matchKeys(int from, DisplayFormat format) const
{
    QList<QString> keys;
    keys.reserve(qMax(rows - from, 0));
    int page = 0;
    for (int r = from; r < rows; ++r)
        keys.append(matchKeyOf(valueAt(r, page), format));
    return keys;
}

// Takes a job's keys into the cache, unless other rows were bound or a cell of the column was set
// since the snapshot. Rows that arrived meanwhile do no harm: sortKey adds their keys.
bool RecordsetModel::adoptSortKeys(const SortKeyJob &job, QList<QVariant> keys)
{
    if (job.column < 0 || job.version != m_keyVersion
        || job.cellsSet != m_cellsSet.value(job.column) || keys.size() > m_loaded)
        return false;
    // The cache may have grown past the job by now; the longer list then stays, and the answer is
    // still true.
    QList<QVariant> &made = m_sortKeys[job.column];
    if (keys.size() > made.size())
        made = std::move(keys);
    return true;
}

// Extends the column's match keys to at least `rows` and returns the cache itself. It works on the
// calling thread; prepareMatchKeys is the way to have a long column done in the background.
QList<QString> &RecordsetModel::matchKeysUpTo(int column, int rows) const
{
    QList<QString> &keys = m_matchKeys[column];
    if (keys.size() >= rows)
        return keys;
    {
        const DisplayFormat format = displayFormat(column);
        // A text column shown as it is folds as it sorts: its sort keys serve, shared.
        const auto sorted = m_sortKeys.constFind(column);
        const bool shared = sorted != m_sortKeys.cend() && sortsAsShown(column);
        keys.reserve(m_loaded);
        for (int r = int(keys.size()); r < rows; ++r) {
            // The type is tested per row because a blank has an invalid sort key; its match key
            // comes from the formatted text instead.
            if (shared && r < sorted->size() && sorted->at(r).userType() == QMetaType::QString)
                keys.append(*static_cast<const QString *>(sorted->at(r).constData()));
            else
                keys.append(matchKeyOf(value(r, column), format));
        }
    }
    askMatchKeysOfPages(column);
    return keys;
}

// The pages still to come bring the column's match keys along (kept to one format each).
void RecordsetModel::askMatchKeysOfPages(int column) const
{
    if (!m_loader || column >= fieldCount())
        return;
    QMutexLocker lock(&m_loader->matchMutex);
    auto &wanted = m_loader->matchColumns;
    const auto known = std::find_if(wanted.begin(), wanted.end(),
                                    [column](const auto &w) { return w.first == column; });
    if (known == wanted.end())
        wanted.append({column, displayFormat(column)});
    else
        known->second = displayFormat(column);
}

// Gets the match keys ready ahead of a search. Few missing rows, or keys that the sort keys can
// supply, are done at once; more go to a thread, one per column at a time.
void RecordsetModel::prepareMatchKeys(int column)
{
    if (column < 0 || column >= columnCount() || m_matchJobs.contains(column))
        return;
    const auto made = m_matchKeys.constFind(column);
    const int from = made == m_matchKeys.cend() ? 0 : int(made->size());
    const auto sorted = m_sortKeys.constFind(column);
    const bool shared =
        sorted != m_sortKeys.cend() && sortsAsShown(column) && sorted->size() >= m_loaded;
    if (from >= m_loaded || shared || m_loaded - from <= kMatchKeysHere) {
        matchKeysUpTo(column, m_loaded);
        return;
    }
    askMatchKeysOfPages(column);
    struct Job
    {
        SortKeyJob cells;
        int from = 0;
        DisplayFormat format = DisplayFormat::Plain;
        QList<QString> keys;
    };
    // Shared by the thread's function and the finished handler, so it lives until both are done,
    // even if the model goes first.
    auto job = std::make_shared<Job>();
    job->cells = cellsOf(column);
    job->from = from;
    job->format = displayFormat(column);
    QThread *worker =
        QThread::create([job] { job->keys = job->cells.matchKeys(job->from, job->format); });
    m_matchJobs.insert(column, worker);
    // With the model as context the handler runs on the model's thread, so it may touch the caches
    // without a lock.
    connect(worker, &QThread::finished, this, [this, worker, job] {
        worker->deleteLater();
        const int c = job->cells.column;
        // A bind may have disowned this job, and a newer one may stand in its place; either way
        // the entry is not this job's to remove.
        if (m_matchJobs.value(c) != worker)
            return;
        m_matchJobs.remove(c);
        // Other rows bound meanwhile have a preparation of their own; keys a set cell or
        // another format made void are made again from the cells as they are now.
        if (job->cells.version != m_keyVersion)
            return;
        if (job->cells.cellsSet != m_cellsSet.value(c) || displayFormat(c) != job->format) {
            prepareMatchKeys(c);
            return;
        }
        QList<QString> &keys = m_matchKeys[c];
        // A search may have filled the keys directly while the job ran. Appending then would give
        // rows a second set of keys and shift all that follow.
        if (keys.size() != job->from)
            return;
        keys.append(std::move(job->keys));
        // Rows that arrived meanwhile came without this column's keys.
        if (keys.size() < m_loaded)
            prepareMatchKeys(c);
    });
    worker->start(QThread::LowPriority);
}

const QString &RecordsetModel::matchKey(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= m_loaded || column < 0 || column >= columnCount())
        return none;
    return matchKeysUpTo(column, m_loaded)[row];
}

// The first loaded row at or after `from` whose shown text begins with the text, or -1. It does
// not wrap round to the top, and the row may lie beyond m_fetched, so a view may have to fetch up
// to it first.
int RecordsetModel::findPrefix(int column, const QString &text, Qt::CaseSensitivity cs,
                               int from) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    from = qMax(from, 0);
    // Match keys are case-folded and cannot tell case apart, so this way formats each row anew and
    // is the slower one.
    if (cs == Qt::CaseSensitive) {
        for (int r = from; r < m_loaded; ++r)
            if (displayText(r, column).startsWith(text, Qt::CaseSensitive))
                return r;
        return -1;
    }
    const QString folded = text.toCaseFolded();
    const QList<QString> &keys = matchKeysUpTo(column, m_loaded);
    for (int r = from; r < m_loaded; ++r)
        if (keys[r].startsWith(folded))
            return r;
    return -1;
}

// True where the sort key and the match key of a non-blank value are the same folded string.
bool RecordsetModel::sortsAsShown(int column) const
{
    return column >= 0 && column < fieldCount()
           && columnKind(column) == Recordset::FieldKind::String
           && displayFormat(column) == DisplayFormat::Plain;
}

QString RecordsetModel::displayText(int row, int column) const
{
    return formatValue(value(row, column), displayFormat(column));
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    // Rows loaded but not yet given to views do not exist for them, hence m_fetched and not
    // m_loaded.
    if (!index.isValid() || index.row() >= m_fetched)
        return {};
    const bool check = isCheckColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::CheckStateRole:
        if (!check)
            return {};
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
        return naturalValue(value(index.row(), index.column()));
    case RawRole:
        return naturalValue(value(index.row(), index.column()));
    case Qt::BackgroundRole: {
        const QColor c = m_backgrounds.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = m_foregrounds.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a =
            alignmentOf(columnKind(index.column()), displayFormat(index.column()));
        // Left is left unsaid, so the view's own default applies.
        return a & Qt::AlignLeft ? QVariant() : QVariant(a);
    }
    default:
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return shownCaption(m_captions[section]);
    if (role == KeyRole)
        return columnKey(section);
    return {};
}

bool RecordsetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role)
{
    // Both roles are taken because setCaption relies on the default role, which is EditRole. The
    // new text lasts until the next bind builds the captions anew.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_editable.contains(index.column()))
        f |= isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// The user's way to change a cell: unlike setValue it heeds m_editable and checks the text against
// the column's kind. False leaves the cell as it was.
bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_fetched || !m_editable.contains(index.column()))
        return false;
    if (isCheckColumn(index.column())) {
        if (role != Qt::CheckStateRole)
            return false;
        // Qt::Checked is 2, while a plain true arrives as 1; both tick the box and other numbers
        // clear it.
        setValue(index.row(), index.column(),
                 Variant(value.toInt() == int(Qt::Checked) || value.toInt() == 1));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString().trimmed();
    // Blank text means null for every kind. In a Long column " 42 " is stored as the number 42,
    // and "12a" is refused.
    Variant v = text.isEmpty() ? Variant::null() : Variant(text);
    switch (columnKind(index.column())) {
    case Recordset::FieldKind::Long: {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!text.isEmpty() && !ok)
            return false;
        if (ok)
            v = Variant(qint64(n));
        break;
    }
    case Recordset::FieldKind::Double:
    case Recordset::FieldKind::Currency: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!text.isEmpty() && !ok)
            return false;
        if (ok)
            v = Variant(d);
        break;
    }
    default:
        break;
    }
    setValue(index.row(), index.column(), v);
    return true;
}

int RecordsetModel::addCheckColumn(const QString &key, const QString &caption)
{
    return addUnbound(key, caption, true);
}

int RecordsetModel::addBlankColumn(const QString &key, const QString &caption)
{
    return addUnbound(key, caption, false);
}

// Adds a column the query knows nothing of, at the right end. An empty key, or one that a column
// already has, gives -1.
int RecordsetModel::addUnbound(const QString &key, const QString &caption, bool check)
{
    if (key.isEmpty() || columnOf(key) >= 0)
        return -1;
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    // The three lists grow together: captions and formats are indexed by column, m_checkColumns by
    // column less fieldCount().
    m_checkColumns.append({key, caption, check});
    m_captions.append(caption);
    m_formats.append(DisplayFormat::Plain);
    endInsertColumns();
    return column;
}

bool RecordsetModel::isUnboundColumn(int column) const
{
    return column >= fieldCount() && column < columnCount();
}

bool RecordsetModel::isCheckColumn(int column) const
{
    // The range test has to come first, as it keeps the index below within the list.
    return isUnboundColumn(column) && m_checkColumns[column - fieldCount()].check;
}

void RecordsetModel::setColumnEditable(int column, bool editable)
{
    if (column < 0 || column >= columnCount())
        return;
    if (editable)
        m_editable.insert(column);
    else
        m_editable.remove(column);
}

bool RecordsetModel::isColumnEditable(int column) const { return m_editable.contains(column); }

// Sets a cell in the model alone, whether or not the column is editable; the page keeps the value
// it was read with. The set value hides it until the next bind.
void RecordsetModel::setValue(int row, int column, const Variant &value)
{
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount())
        return;
    m_edits.insert({row, column}, value);
    // Makes key jobs under way for this column void, since they copied the cell before this
    // change.
    ++m_cellsSet[column];
    // The keys made already stay; the cell's own follow its value.
    if (auto keys = m_sortKeys.find(column); keys != m_sortKeys.end() && row < keys->size())
        (*keys)[row] = sortKeyOf(value);
    if (auto keys = m_matchKeys.find(column); keys != m_matchKeys.end() && row < keys->size())
        (*keys)[row] = matchKeyOf(value, displayFormat(column));
    // A row not yet given to views has no index to report; it shows the new value once it is
    // fetched.
    if (row < m_fetched) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
}

bool RecordsetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_fetched < totalRows();
}

void RecordsetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetchUpTo(m_fetched + m_batch);
}

void RecordsetModel::fetchAll() { fetchUpTo(m_loaded); }

// Gives views a further slice, of one row at least, and tells whether loaded rows are still
// waiting, so a caller can repeat it in steps.
bool RecordsetModel::fetchSome(int rows)
{
    fetchUpTo(m_fetched + qMax(rows, 1));
    return m_fetched < m_loaded;
}

// The one place where m_fetched grows between binds. With 200 rows given, 2100 loaded and 400
// asked for, it announces rows 200 to 399. Asking for more than is loaded is cut down, and asking
// for fewer than are given does nothing.
void RecordsetModel::fetchUpTo(int rows)
{
    rows = qMin(rows, m_loaded);
    if (rows <= m_fetched)
        return;
    // m_fetched changes between the begin and end calls, as Qt requires rowCount to grow exactly
    // there.
    beginInsertRows({}, m_fetched, rows - 1);
    m_fetched = rows;
    endInsertRows();
}

void RecordsetModel::setFetchAllAsLoaded(bool on)
{
    m_fetchAllAsLoaded = on;
    if (on)
        feedArrivedRows();
}

// A sorted or filtered view takes every row as it arrives, in one step: its rows are appended
// and ranked away from the window's thread, so each step costs the view one placement and one
// repaint, where rows given in slices cost one of each per slice.
void RecordsetModel::feedArrivedRows()
{
    if (m_fetchAllAsLoaded)
        fetchAll();
}

int RecordsetModel::columnOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    // The query's own fields are looked up first, so a field hides an unbound column of the same
    // key.
    const int field = isBound() ? m_pages.first().fieldIndex(key) : -1;
    if (field >= 0)
        return field;
    for (int i = 0; i < m_checkColumns.size(); ++i)
        if (m_checkColumns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return fieldCount() + i < columnCount() ? fieldCount() + i : -1;
    return -1;
}

QString RecordsetModel::columnKey(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    const int fields = fieldCount();
    return column < fields ? m_pages.first().FieldName(column)
                           : m_checkColumns.value(column - fields).key;
}

Recordset::FieldKind RecordsetModel::columnKind(int column) const
{
    if (column < 0 || column >= columnCount())
        return Recordset::FieldKind::Other;
    if (column < fieldCount())
        return m_pages.first().fieldKind(column);
    return isCheckColumn(column) ? Recordset::FieldKind::Boolean : Recordset::FieldKind::Other;
}

QString RecordsetModel::caption(int column) const
{
    return column >= 0 && column < columnCount() ? m_captions[column] : QString();
}

void RecordsetModel::setCaption(int column, const QString &caption)
{
    setHeaderData(column, Qt::Horizontal, caption);
}

void RecordsetModel::setDisplayFormat(int column, DisplayFormat format)
{
    if (column < 0 || column >= columnCount() || m_formats[column] == format)
        return;
    m_formats[column] = format;
    // Match keys are made from the formatted text and have to go; sort keys come from the value
    // and stay. A match job under way notices the new format when it ends and starts again.
    m_matchKeys.remove(column);
    if (m_fetched > 0)
        emit dataChanged(index(0, column), index(m_fetched - 1, column), {Qt::DisplayRole});
}

DisplayFormat RecordsetModel::displayFormat(int column) const
{
    return column >= 0 && column < columnCount() ? m_formats[column] : DisplayFormat::Plain;
}

void RecordsetModel::setRowBackground(int row, const QColor &colour)
{
    setRowColour(m_backgrounds, row, colour, Qt::BackgroundRole);
}

void RecordsetModel::setRowForeground(int row, const QColor &colour)
{
    setRowColour(m_foregrounds, row, colour, Qt::ForegroundRole);
}

// An invalid colour takes the row's colour away; where there was none, nothing is signalled.
void RecordsetModel::setRowColour(QHash<int, QColor> &colours, int row, const QColor &colour,
                                  int role)
{
    if (row < 0 || row >= totalRows())
        return;
    if (colour.isValid())
        colours.insert(row, colour);
    else if (!colours.remove(row))
        return;
    // The colour belongs to the whole row, so the change is reported from the first column to the
    // last, and for its role alone.
    if (row < m_fetched)
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)), {role});
}

} // namespace quiv::grid
