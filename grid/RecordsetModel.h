#pragma once

#include "dataserver/Recordset.h"
#include "grid/ColumnLook.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

class QThread;

namespace quiv {
class PgConnection;
}

namespace quiv::grid {

// A recordset value as Qt's own type, as a grid's cells hold it for display and edit roles: null
// and empty as an invalid QVariant, every other type as itself.
QVariant naturalValue(const Variant &v);

// The one table model over a Recordset. Read-only: the rows are the recordset's, fetched into
// the view in batches so the first screen of a long list shows at once.
//
// A list read from the server (load) comes in pages: the first before load returns, the rest
// from a worker thread that has the list's connection to itself until the load ends. The rows
// that have arrived are the model's rows; more arrive as rowsLoaded says.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        RawRole = Qt::UserRole + 1, // the value as a QVariant of its natural type, for sorting
        KeyRole,                    // header: the column's key (field name)
    };

    explicit RecordsetModel(QObject *parent = nullptr);
    ~RecordsetModel() override;

    // Rows read already (any load running is cancelled first).
    void setRecordset(const Recordset &rs);
    void clear() { setRecordset(Recordset()); }
    // Rows of a query on `connection`, read in the background after the first `firstPage`.
    // A failure of the statement is raised here, and the model is then empty. `frame`: see
    // PagedQuery.
    void load(std::shared_ptr<PgConnection> connection, const QString &sql, int firstPage = 200,
              const QStringList &frame = {});
    // Columns are bound (a result, even without rows).
    bool isBound() const { return !m_pages.isEmpty() && m_pages.first().isOpen(); }

    bool isLoading() const { return m_loader != nullptr; }
    // Stops a running load and waits for its worker; the rows so far stay. The connection is
    // the caller's again when this returns.
    void cancelLoad();
    // Lets events run until the load has ended; false when it failed or was cancelled.
    bool waitForLoad();
    // Every row of the last load has arrived (so far, while it runs).
    bool loadComplete() const { return m_complete && !m_loader; }
    // Why the last load failed; empty when it read every row or was cancelled.
    QString loadFailure() const { return m_loadFailure; }
    // Its SQLSTATE; empty when it has none.
    QString loadFailureState() const { return m_loadFailureState; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Into the view: every row that has arrived.
    void fetchAll();
    // Into the view: up to `rows` more of the rows that have arrived; true while some are left.
    bool fetchSome(int rows);
    void setBatchSize(int rows) { m_batch = rows > 0 ? rows : 1; }
    // While set, rows that arrive go into the view at once (a sorted view needs them all).
    void setFetchAllAsLoaded(bool on);
    // Rows that have arrived, in the view or not.
    int totalRows() const { return m_loaded; }

    // Columns by key (field name, letter case ignored); -1 when unknown.
    int columnOf(const QString &key) const;
    QString columnKey(int column) const;
    Recordset::FieldKind columnKind(int column) const;
    QString caption(int column) const;
    void setCaption(int column, const QString &caption);

    void setDisplayFormat(int column, DisplayFormat format);
    DisplayFormat displayFormat(int column) const;

    Variant value(int row, int column) const;
    QString displayText(int row, int column) const;
    // What a sort compares: the value as RawRole gives it (text case-folded), kept per column
    // once asked for, since a sort looks at every row many times.
    const QVariant &sortKey(int row, int column) const;
    // Sort order of two rows by a column: Null after every value, text without regard to case.
    bool lessThan(int leftRow, int rightRow, int column) const;
    // The sort keys of a column for every row that has arrived (a shared copy, safe to read on
    // another thread). While rows load, the worker then makes the column's keys of the pages
    // still to come.
    QList<QVariant> sortKeys(int column) const;
    // Each row's place among the keys in lessThan's order, equal keys sharing one (on any
    // thread).
    static QList<int> rankKeys(const QList<QVariant> &keys);
    // What a worker thread needs to make a column's sort keys of the first `rows` rows: the pages,
    // the cells set since reading and the keys made already, all shared copies.
    struct SortKeyJob
    {
        QList<Recordset> pages;
        QList<int> pageStart;
        QHash<int, Variant> edits; // row -> value, this column's only
        QList<QVariant> made;
        int column = -1;
        int rows = 0;
        bool field = true;  // one of the query's columns, not the program's own
        bool check = false; // a check column: False where nothing was set
        quint64 version = 0;
        quint64 cellsSet = 0;
        QList<QVariant> keys() const; // on any thread
        // The match keys of rows [from, rows) in a format (on any thread).
        QList<QString> matchKeys(int from, DisplayFormat format) const;
        // The cell's value; `page` is where the last look-up found its row, for the next one.
        Variant valueAt(int row, int &page) const;
    };
    SortKeyJob sortKeyJob(int column) const;
    // Keys a job made, kept when no row or cell of the column changed since the job was taken;
    // false when one did (the keys no longer hold).
    bool adoptSortKeys(const SortKeyJob &job, QList<QVariant> keys);

    // What type-ahead and the filters compare: the text a cell shows, case-folded; kept per
    // column once asked for, the loading worker making it for the pages still to come. Dropped
    // when the rows are bound again or the column's format changes; a changed cell updates it.
    const QString &matchKey(int row, int column) const;
    // Makes a column's match keys ahead of their first use (the column type-ahead will search):
    // those of many rows on a worker thread, those of the pages still to come on the loading
    // worker. Keys a cell or a format changed meanwhile are not taken.
    void prepareMatchKeys(int column);
    // How many rows' match keys of the column are made, and whether a worker makes more.
    int matchKeysMade(int column) const { return int(m_matchKeys.value(column).size()); }
    bool isMakingMatchKeys(int column) const { return m_matchJobs.contains(column); }
    // Up to this many rows' match keys are made at once on the window's thread.
    static constexpr int kMatchKeysHere = 5000;
    // The first row from `from` on, among the rows that have arrived, whose text in the column
    // begins with `text` (letter case as `cs` says); -1 when none does.
    int findPrefix(int column, const QString &text, Qt::CaseSensitivity cs, int from) const;
    // Whether the column sorts as its cells' text reads (text shown as it is), so that the rows
    // whose text begins alike sit together once sorted on it.
    bool sortsAsShown(int column) const;
    // Into the view: the rows up to and including `row` (one that has arrived).
    void fetchThrough(int row) { fetchUpTo(row + 1); }

    // A check-box column of the program's own after the query's columns (Boolean, False in every
    // row at first); it stays through later binds, its ticks do not. -1 when the key is taken.
    int addCheckColumn(const QString &key, const QString &caption);
    bool isCheckColumn(int column) const;
    // An empty read-only column of the program's own after the query's columns (an entry grid's
    // last column); it stays through later binds. -1 when the key is taken.
    int addBlankColumn(const QString &key, const QString &caption);
    // A column of the program's own, check or blank, rather than one of the query's.
    bool isUnboundColumn(int column) const;
    // Whether the user may change a column's cells (a check column is ticked by a click). The
    // query's columns are read-only again after every bind.
    void setColumnEditable(int column, bool editable);
    bool isColumnEditable(int column) const;
    // A cell's value as the program or the user set it; the query's row keeps its own.
    void setValue(int row, int column, const Variant &value);

    // Back colour of one row (the yellow mark of a found row); an invalid colour removes it.
    void setRowBackground(int row, const QColor &colour);
    QColor rowBackground(int row) const { return m_backgrounds.value(row); }
    // Text colour of one row; an invalid colour removes it.
    void setRowForeground(int row, const QColor &colour);
    QColor rowForeground(int row) const { return m_foregrounds.value(row); }

signals:
    // More rows arrived; `rows` have arrived in all.
    void rowsLoaded(int rows);
    // The load ended: every row read, or stopped by a failure or a cancel (then loadFailure()).
    void loadFinished(bool complete);

private:
    struct Loader;
    void bind(const Recordset &first);
    struct PageKeys;
    void appendPage(const Recordset &page, int generation, const PageKeys &keys);
    void finishLoad(const QString &failure, const QString &state, int generation);
    void stopLoader(bool notify);
    void fetchUpTo(int rows);
    void feedArrivedRows();
    // A row's colour of `role` kept in `colours` (an invalid colour: none), shown at once when
    // the row is fetched.
    void setRowColour(QHash<int, QColor> &colours, int row, const QColor &colour, int role);
    int pageOf(int row) const;

    QList<Recordset> m_pages; // the rows in arrival order; the first one names the columns
    mutable QHash<int, QList<QVariant>> m_sortKeys;
    mutable QHash<int, QList<QString>> m_matchKeys;
    // Counts binds and changed cells, so that keys made away from the window's thread are taken
    // only while they still hold.
    quint64 m_keyVersion = 0;
    QHash<int, quint64> m_cellsSet; // column -> cells set so far
    QList<QString> &matchKeysUpTo(int column, int rows) const;
    void askMatchKeysOfPages(int column) const;
    SortKeyJob cellsOf(int column) const; // the column's cells, shared copies
    QHash<int, QThread *> m_matchJobs;    // column -> the thread making its match keys
    QList<int> m_pageStart;               // first row of each page
    int m_loaded = 0;
    mutable int m_lastPage = 0;
    std::unique_ptr<Loader> m_loader;
    int m_generation = 0;
    QString m_loadFailure;
    QString m_loadFailureState;
    bool m_complete = true;
    bool m_fetchAllAsLoaded = false;
    int m_fetched = 0;
    int m_batch = 256;
    QString m_statement; // of the last load; empty for rows handed in
    QList<QString> m_captions;
    QList<DisplayFormat> m_formats;
    QHash<int, QColor> m_backgrounds;
    QHash<int, QColor> m_foregrounds;
    struct UnboundColumn
    {
        QString key;
        QString caption;
        bool check = true;
    };
    QList<UnboundColumn> m_checkColumns; // the program's own columns, in column order
    int addUnbound(const QString &key, const QString &caption, bool check);
    QSet<int> m_editable;
    QHash<QPair<int, int>, Variant> m_edits; // (row, column): values set after reading
    int fieldCount() const;
};

} // namespace quiv::grid
