#include "grid/RecordsetModel.h"

#include "dataserver/PagedQuery.h"
#include "grid/ColumnCaptions.h"

#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace quiv::grid {

QString formatValue(const Variant &value, DisplayFormat format)
{
    if (value.isNull() || value.isEmpty())
        return {};
    switch (format) {
    case DisplayFormat::Plain:
        break;
    case DisplayFormat::Currency:
        if (value.isNumeric()) {
            const QLocale locale;
            return locale.toCurrencyString(value.toDouble(), locale.currencySymbol(), 2);
        }
        break;
    case DisplayFormat::Date:
    case DisplayFormat::DateOnly:
    case DisplayFormat::DateTime:
        if (value.type() == Variant::Type::Date || value.type() == Variant::Type::String) {
            const QDateTime d = value.toDate();
            // A value that holds a time of day shows it, unless the column shows dates only.
            if (!d.isValid())
                break;
            if (d.time() == QTime(0, 0) || format == DisplayFormat::DateOnly)
                return d.toString(QStringLiteral("MM/dd/yyyy"));
            return d.toString(format == DisplayFormat::DateTime
                                  ? QStringLiteral("MM/dd/yyyy h:mm:ss AP")
                                  : QStringLiteral("MM/dd/yyyy h:mm AP"));
        }
        break;
    case DisplayFormat::Phone: {
        QString digits;
        for (const QChar c : value.toString())
            if (c.isDigit())
                digits += c;
        if (digits.isEmpty())
            break;
        QString out;
        qsizetype d = 0;
        for (const QChar m : QStringLiteral("(###) ###-####"))
            out += m != QLatin1Char('#') ? m
                   : d < digits.size()   ? digits[d++]
                                         : QLatin1Char('_');
        return out;
    }
    }
    return value.toString();
}

namespace {

QVariant natural(const Variant &v)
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

// What a sort compares for one value (see sortKey).
QVariant sortKeyOf(const Variant &v)
{
    QVariant key = natural(v);
    // Folded once here, so that each comparison is a plain one.
    if (key.userType() == QMetaType::QString)
        key = key.toString().toCaseFolded();
    return key;
}

} // namespace

// The background part of a load: the worker thread and what it works with. The connection is
// the worker's until the thread has ended.
struct RecordsetModel::Loader
{
    std::shared_ptr<PgConnection> connection;
    std::unique_ptr<PagedQuery> query;
    std::function<void()> stopStatement;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<QThread> thread;
    int generation = 0;
    // The column whose sort keys the worker makes for each page, -1 for none: a sorted view
    // needs them, and making them on the window's thread held it a good part of a page's
    // arrival.
    std::atomic<int> keyColumn{-1};
};

namespace {

// Pages after the first grow to this many rows: few round trips, and rows keep arriving often
// enough that the list fills visibly.
constexpr int kLargestPage = 20000;
constexpr int kSlice = 2000;

} // namespace

RecordsetModel::RecordsetModel(QObject *parent) : QAbstractTableModel(parent) {}

RecordsetModel::~RecordsetModel() { stopLoader(false); }

void RecordsetModel::bind(const Recordset &first)
{
    beginResetModel();
    const int oldFields = fieldCount();
    m_pages.clear();
    m_sortKeys.clear();
    setSortRanks(-1, {});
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
    for (int c = 0; c < columns; ++c) {
        m_captions.append(columnCaption(first.FieldName(c)));
        m_formats.append(DisplayFormat::Plain);
    }
    // Check columns stay, editable as they were; the query's columns are read-only again.
    QSet<int> editable;
    for (int i = 0; i < m_checkColumns.size(); ++i) {
        if (m_editable.contains(oldFields + i))
            editable.insert(columns + i);
    }
    for (const auto &check : std::as_const(m_checkColumns)) {
        m_captions.append(check.caption);
        m_formats.append(DisplayFormat::Plain);
    }
    m_editable = editable;
    m_fetched = qMin(m_loaded, m_batch);
    endResetModel();
}

void RecordsetModel::setRecordset(const Recordset &rs)
{
    stopLoader(true);
    m_loadFailure.clear();
    m_loadFailureState.clear();
    m_complete = true;
    bind(rs);
}

void RecordsetModel::load(std::shared_ptr<PgConnection> connection, const QString &sql,
                          int firstPage, const QStringList &frame)
{
    stopLoader(true);
    m_loadFailure.clear();
    m_loadFailureState.clear();
    m_complete = true;
    firstPage = qMax(firstPage, 1);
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
        emit loadFinished(true);
        return;
    }

    auto loader = std::make_unique<Loader>();
    Loader *l = loader.get();
    l->connection = std::move(connection);
    l->query = std::move(query);
    l->stopStatement = l->connection->canceller();
    l->generation = ++m_generation;
    l->thread.reset(QThread::create([this, l, firstPage] {
        QString failure;
        QString state;
        int rows = qMin(qMax(firstPage * 10, 2000), kLargestPage);
        try {
            while (!l->cancelled && !l->query->atEnd()) {
                const Recordset page = l->query->fetch(rows);
                rows = qMin(rows * 2, kLargestPage);
                if (page.RecordCount() <= 0)
                    continue;
                const int column = l->keyColumn.load();
                QList<QVariant> keys;
                if (column >= 0 && column < page.FieldCount()) {
                    keys.reserve(page.RecordCount());
                    for (int r = 0; r < page.RecordCount(); ++r)
                        keys.append(sortKeyOf(page.value(r, column)));
                }
                QMetaObject::invokeMethod(
                    this,
                    [this, page, column, keys = std::move(keys), g = l->generation] {
                        appendPage(page, g, column, keys);
                    },
                    Qt::QueuedConnection);
            }
        } catch (const DataServerError &e) {
            failure = QString::fromUtf8(e.what());
            state = e.sqlState();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        l->query.reset(); // closes the cursor here, on the thread that used the connection
        if (l->cancelled)
            return; // the one who cancelled cleans up
        QMetaObject::invokeMethod(
            this, [this, failure, state, g = l->generation] { finishLoad(failure, state, g); },
            Qt::QueuedConnection);
    }));
    m_loader = std::move(loader);
    l->thread->start();
}

void RecordsetModel::appendPage(const Recordset &page, int generation, int keyColumn,
                                const QList<QVariant> &keys)
{
    if (!m_loader || generation != m_loader->generation)
        return;
    // The page's keys join the column's only where those reach this page's first row.
    if (!keys.isEmpty()) {
        const auto made = m_sortKeys.find(keyColumn);
        if (made != m_sortKeys.end() && made->size() == m_loaded)
            made->append(keys);
    }
    m_pages.append(page);
    m_pageStart.append(m_loaded);
    m_loaded += page.RecordCount();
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
    std::unique_ptr<Loader> l = std::move(m_loader);
    l->thread->wait();
    m_loadFailure = failure;
    m_loadFailureState = state;
    m_complete = failure.isEmpty();
    emit loadFinished(m_complete);
}

void RecordsetModel::stopLoader(bool notify)
{
    if (!m_loader)
        return;
    std::unique_ptr<Loader> l = std::move(m_loader);
    l->cancelled = true;
    l->stopStatement();
    l->thread->wait();
    l->connection->settleAfterCancel();
    m_complete = false;
    if (notify)
        emit loadFinished(false);
}

void RecordsetModel::cancelLoad() { stopLoader(true); }

bool RecordsetModel::waitForLoad()
{
    if (m_loader) {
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

int RecordsetModel::pageOf(int row) const
{
    const int pages = int(m_pages.size());
    if (pages <= 1)
        return 0;
    const int last = m_lastPage;
    if (last < pages && row >= m_pageStart[last]
        && (last + 1 == pages || row < m_pageStart[last + 1]))
        return last;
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
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    if (a.userType() == QMetaType::QString && b.userType() == QMetaType::QString)
        return *static_cast<const QString *>(a.constData())
               < *static_cast<const QString *>(b.constData());
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

bool RecordsetModel::lessThan(int leftRow, int rightRow, int column) const
{
    if (column == m_rankColumn && leftRow >= 0 && rightRow >= 0 && leftRow < m_ranks.size()
        && rightRow < m_ranks.size())
        return m_ranks[leftRow] < m_ranks[rightRow];
    return keyLess(sortKey(leftRow, column), sortKey(rightRow, column));
}

QList<QVariant> RecordsetModel::sortKeys(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (m_loaded > 0)
        sortKey(m_loaded - 1, column); // fills the column's keys up to the last row
    if (m_loader)
        m_loader->keyColumn = column < fieldCount() ? column : -1; // pages still to come
    return m_sortKeys.value(column);
}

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

void RecordsetModel::setSortRanks(int column, QList<int> ranks)
{
    m_rankColumn = column;
    m_ranks = std::move(ranks);
}

QString RecordsetModel::displayText(int row, int column) const
{
    return formatValue(value(row, column), displayFormat(column));
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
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
        return natural(value(index.row(), index.column()));
    case RawRole:
        return natural(value(index.row(), index.column()));
    case Qt::BackgroundRole: {
        const QColor c = m_backgrounds.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = m_foregrounds.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        switch (columnKind(index.column())) {
        case Recordset::FieldKind::Long:
        case Recordset::FieldKind::Double:
        case Recordset::FieldKind::Currency:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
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
        return m_captions[section];
    if (role == KeyRole)
        return columnKey(section);
    return {};
}

bool RecordsetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                   int role)
{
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

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_fetched || !m_editable.contains(index.column()))
        return false;
    if (isCheckColumn(index.column())) {
        if (role != Qt::CheckStateRole)
            return false;
        setValue(index.row(), index.column(),
                 Variant(value.toInt() == int(Qt::Checked) || value.toInt() == 1));
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString().trimmed();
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

int RecordsetModel::addUnbound(const QString &key, const QString &caption, bool check)
{
    if (key.isEmpty() || columnOf(key) >= 0)
        return -1;
    const int column = columnCount();
    beginInsertColumns({}, column, column);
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

void RecordsetModel::setValue(int row, int column, const Variant &value)
{
    if (row < 0 || row >= totalRows() || column < 0 || column >= columnCount())
        return;
    m_edits.insert({row, column}, value);
    m_sortKeys.remove(column);
    if (column == m_rankColumn)
        setSortRanks(-1, {});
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

bool RecordsetModel::fetchSome(int rows)
{
    fetchUpTo(m_fetched + qMax(rows, 1));
    return m_fetched < m_loaded;
}

void RecordsetModel::fetchUpTo(int rows)
{
    rows = qMin(rows, m_loaded);
    if (rows <= m_fetched)
        return;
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

// A sorted or filtered view places each row it is given; a page of many thousand rows at once
// kept the window from its events for a good part of a second, so rows go in slices, one per
// turn of the event loop.
void RecordsetModel::feedArrivedRows()
{
    if (!m_fetchAllAsLoaded || m_fetched >= m_loaded)
        return;
    fetchUpTo(qMin(m_loaded, m_fetched + kSlice));
    if (m_fetched < m_loaded && !m_feedPending) {
        m_feedPending = true;
        QTimer::singleShot(0, this, [this] {
            m_feedPending = false;
            feedArrivedRows();
        });
    }
}

int RecordsetModel::columnOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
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
    if (m_fetched > 0)
        emit dataChanged(index(0, column), index(m_fetched - 1, column), {Qt::DisplayRole});
}

DisplayFormat RecordsetModel::displayFormat(int column) const
{
    return column >= 0 && column < columnCount() ? m_formats[column] : DisplayFormat::Plain;
}

void RecordsetModel::setRowBackground(int row, const QColor &colour)
{
    if (row < 0 || row >= totalRows())
        return;
    if (colour.isValid())
        m_backgrounds.insert(row, colour);
    else if (!m_backgrounds.remove(row))
        return;
    if (row < m_fetched)
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)),
                         {Qt::BackgroundRole});
}

void RecordsetModel::setRowForeground(int row, const QColor &colour)
{
    if (row < 0 || row >= totalRows())
        return;
    if (colour.isValid())
        m_foregrounds.insert(row, colour);
    else if (!m_foregrounds.remove(row))
        return;
    if (row < m_fetched)
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)),
                         {Qt::ForegroundRole});
}

} // namespace quiv::grid
