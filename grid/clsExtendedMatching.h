#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace quiv::grid {

class GridView;
class TypeAheadRows;

// Type-ahead of the list grids: characters typed in quick succession are collected and the
// first row whose text in the search column begins with them becomes the active row, marked
// yellow. The search column is the column sorted on, else the grid's first column, shown or not.
// SearchStyle 1 starts every new search at the top; 0 starts it after the active row, steps on
// to the next row that begins with a key typed again, and wraps to the top.
// While the grid's rows are still arriving, the keys typed are searched again as more arrive and
// once every row has its sorted place, until the load ends, a key that is not typing is pressed,
// another row is made active or another sort or filter is chosen: they land on the row they land
// on in the whole list, the window never waiting.
//
// A key costs the window a search of the grid's prepared, case-folded texts of the column (see
// GridView::findRowBeginning), not a walk that shows every row: on a list of 100,000 rows a clerk
// typing quickly is never held up.
class clsExtendedMatching : public QObject
{
    Q_OBJECT

public:
    // Key codes of ProcessKeycode, as the original's keyboard events number them.
    enum KeyCode {
        vbKeyBack = 8,
        vbKeyTab = 9,
        vbKeyEscape = 27,
        vbKeyPageUp = 33,
        vbKeyPageDown = 34,
        vbKeyLeft = 37,
        vbKeyUp = 38,
        vbKeyRight = 39,
        vbKeyDown = 40,
    };

    // The threshold is taken from the setting "KeyDelay" (section "Settings") of the
    // program's title when it holds a number.
    explicit clsExtendedMatching(const QString &programTitle = {}, QObject *parent = nullptr);

    bool CaseSensitive = false;
    int SearchStyle = 1;
    int Threshold = 750; // milliseconds

    // Clears the collected text on navigation and editing keys; other keys do nothing.
    void ProcessKeycode(int keyCode);
    // A typed character.
    void ProcessKeypress(GridView &grid, int KeyAscii);
    // The same on any grid that lays its rows out for type-ahead; the search column is the
    // one it names (the active column of the editable grids).
    void ProcessKeypress(TypeAheadRows &rows, int KeyAscii);

    QString searchText() const { return m_text; }
    // Milliseconds from any fixed point; tests replace the clock.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The Qt key of a key event as a KeyCode number (0 for keys that have none).
    static int keyCodeOf(int qtKey);

private:
    // Where a key's search starts: the top, the active row, or the row after it (the top when
    // there is none).
    enum class Start { Top, AtActive, AfterActive };
    // Collects the typed character; false when the key only cleared the text.
    bool collect(int KeyAscii, Start &start);
    static int startRow(Start start, int activeRow, int rowCount);
    // A search that found nothing below its start is tried again from the top.
    bool wrapsToTop() const;
    // The keys since the one that started them, searched from the row active then.
    void search(GridView &grid);
    void dropPending();

    struct Key
    {
        QString text; // collected so far
        Start start;
        bool wraps;
        // The last search in the order the rows came: its start, the rows it looked at, the
        // row it found (-1 none) and the one from the top (-1 none, -2 not looked for).
        int from = -1;
        int searched = 0;
        int row = -1;
        int top = -2;
    };
    QString m_text;
    QList<Key> m_keys;
    int m_anchor = -1;         // the model row active before the first of m_keys, -1 for none
    int m_searchedColumn = -1; // of the keys' last searches when they hold, else -1
    bool m_pending = false;
    QMetaObject::Connection m_pendingRows;
    QMetaObject::Connection m_pendingEnd;
    QMetaObject::Connection m_pendingSort;
    QMetaObject::Connection m_pendingReset;
    QMetaObject::Connection m_pendingMove;
    QMetaObject::Connection m_pendingResort;
    QMetaObject::Connection m_pendingFilter;
    bool m_activating = false; // the active row is the search's
    qint64 m_lastKey = -1;
    std::function<qint64()> m_clock;
};

} // namespace quiv::grid
