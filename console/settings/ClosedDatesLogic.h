#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quiv::console {

// The inputs of the "Closed Dates" page: dtpFields(2), txtFields(64), dtpFields(3); an invalid
// date is an empty box.
struct ClosedDateEntry
{
    QDate closedDate;
    QString closedReason;
    QDate closedThroughDate;
};

// The "Closed Dates" page of the Food Bank Setup window without its widgets: the closed days
// from today on, one shown at a time, added, changed and deleted at once by the page's own
// buttons (cmdAction(9) to cmdAction(13)), apart from the settings' save.
class ClosedDatesLogic
{
public:
    // Index of the page's buttons in the window's cmdAction set.
    enum Button { First = 9, Second = 10, Delete = 11, Back = 12, Next = 13 };
    enum class Focus { None, ClosedDate, Reason };

    struct Services
    {
        clsDataServer *data = nullptr;
        Dialogs *dialogs = nullptr;
        std::function<QDate()> today; // empty: the workstation's date
    };

    explicit ClosedDatesLogic(Services services);

    // Reads the listed closed days; the first becomes the current one.
    void LoadClosedDates();
    // Shows the current closed day, or the blank entry when none is listed.
    void ShowClosedDate();
    void cmdAction_Click(int index);

    // The inputs as the page shows them, and the user's edits of them.
    const ClosedDateEntry &entry() const { return m_entry; }
    void closedDate_Change(const QDate &value) { m_entry.closedDate = value; }
    void closedReason_Change(const QString &value) { m_entry.closedReason = value; }
    void closedThroughDate_Change(const QDate &value) { m_entry.closedThroughDate = value; }

    // What the page shows.
    QString firstCaption() const { return m_first; }
    QString secondCaption() const { return m_second; }
    bool inputsEnabled() const { return m_inputsEnabled; }
    // "Delete", "< Back" and "Next >": visible and enabled apart.
    bool navigationVisible() const { return m_navVisible; }
    bool navigationEnabled() const { return m_navEnabled; }
    bool positionVisible() const { return m_positionVisible; }
    QString positionText() const { return m_positionText; }
    // The control that wants the focus after the last command; cleared by reading it.
    Focus takeFocus();

    int rowCount() const { return m_rows.RecordCount(); }
    int position() const { return m_position; } // 1-based; 0 when no row is listed
    Variant shownKey() const { return m_key; }

private:
    Dialogs &dlg() const;
    QDate today() const;
    bool checkInputs();
    void endCommand();
    void report(const std::exception &failure);
    void insertRow();
    void updateRow();
    QString usedMessage() const;

    Services m_s;
    ClosedDateEntry m_entry;
    Recordset m_rows;
    int m_position = 0;
    Variant m_key;
    QString m_first = QStringLiteral("Insert");
    QString m_second = QStringLiteral("Cancel");
    bool m_inputsEnabled = true;
    bool m_navVisible = false;
    bool m_navEnabled = true;
    bool m_positionVisible = false;
    QString m_positionText;
    Focus m_focus = Focus::None;
};

} // namespace quiv::console
