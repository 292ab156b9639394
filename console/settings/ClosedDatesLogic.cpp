/*
 * Works as a small state machine whose state is the pair of button captions: cmdAction_Click()
 * chooses the action by comparing their text, so rewording a caption changes behaviour.
 * LoadClosedDates() refills m_rows and resets m_position, and ShowClosedDate() then derives
 * captions, inputs and key from them, so the two run in that order. A completed insert or update,
 * and Cancel, go through endCommand(), which reloads the list.
 */
#include "console/settings/ClosedDatesLogic.h"

#include "client/GivenServers.h"
#include "console/settings/FoodBankQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::console {

namespace Q = FoodBankQueries;

ClosedDatesLogic::ClosedDatesLogic(Services services) : m_s(std::move(services)) {}

Dialogs &ClosedDatesLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

QDate ClosedDatesLogic::today() const { return m_s.today ? m_s.today() : QDate::currentDate(); }

ClosedDatesLogic::Focus ClosedDatesLogic::takeFocus()
{
    // Reading clears the request, so a later repaint of the page does not pull the focus back.
    const Focus f = m_focus;
    m_focus = Focus::None;
    return f;
}

void ClosedDatesLogic::LoadClosedDates()
{
    m_rows = Q::closedDays(client::businessServer(m_s.data), today());
    // m_position mirrors the cursor of m_rows, counted from 1, and the two must move together.
    // Zero stands for an empty list and keeps ShowClosedDate() from reading fields of a missing
    // row.
    m_position = m_rows.RecordCount() > 0 ? 1 : 0;
    if (m_position)
        m_rows.MoveFirst();
}

void ClosedDatesLogic::ShowClosedDate()
{
    if (m_position == 0) {
        m_first = QStringLiteral("Insert");
        m_second = QStringLiteral("Cancel");
        m_navVisible = false;
        // This looks at the state before the call, so it must stay ahead of the assignment below,
        // which would make it true each time.
        if (m_inputsEnabled) {
            m_entry.closedDate = today();
            m_focus = Focus::ClosedDate;
        }
        m_entry.closedReason.clear();
        m_entry.closedThroughDate = QDate();
        m_inputsEnabled = true;
        m_positionVisible = false;
        m_key = Variant::null();
        return;
    }
    m_first = QStringLiteral("Edit");
    m_second = QStringLiteral("New");
    m_navVisible = true;
    m_inputsEnabled = false;
    m_positionText = QStringLiteral("Record %1 of %2").arg(m_position).arg(rowCount());
    m_positionVisible = true;
    m_entry.closedDate = m_rows.Fields(QStringLiteral("ClosedDate")).toDate().date();
    const Variant reason = m_rows.Fields(QStringLiteral("ClosedReason"));
    m_entry.closedReason = reason.isNull() ? QString() : reason.toString();
    const Variant through = m_rows.Fields(QStringLiteral("ClosedThroughDate"));
    m_entry.closedThroughDate = through.isNull() ? QDate() : through.toDate().date();
    // Kept apart from the inputs, so an update or delete still finds its row after the user has
    // changed the date.
    m_key = m_rows.Fields(QStringLiteral("ClosedID"));
}

bool ClosedDatesLogic::checkInputs()
{
    // The through date is not checked, so it may stay empty; an invalid QDate stands for that.
    if (!m_entry.closedDate.isValid()) {
        dlg().inform(QStringLiteral("Closed Date Must be Entered!"), {}, Dialogs::Icon::Critical);
        m_focus = Focus::ClosedDate;
        return false;
    }
    if (m_entry.closedReason.isEmpty()) {
        dlg().inform(QStringLiteral("Closed Reason Must be Entered!"), {}, Dialogs::Icon::Critical);
        m_focus = Focus::Reason;
        return false;
    }
    return true;
}

QString ClosedDatesLogic::usedMessage() const
{
    return text::localShortDate(m_entry.closedDate)
           + QStringLiteral(" has been used Entered, Edit or enter a different Closed Date!");
}

void ClosedDatesLogic::report(const std::exception &failure)
{
    dlg().inform(numberedText(failure), {}, Dialogs::Icon::Critical);
}

void ClosedDatesLogic::endCommand()
{
    // Undoes the lock set by Edit and New. The reload then shows the first listed day, not
    // necessarily the one just saved.
    m_navEnabled = true;
    LoadClosedDates();
    ShowClosedDate();
}

void ClosedDatesLogic::insertRow()
{
    if (!checkInputs())
        return;
    // On false the entry stays open with what was typed, and the focus goes to the date, so the
    // user can pick another one.
    if (!Q::insertClosedDay(*m_s.data, m_entry.closedDate, m_entry.closedReason,
                            m_entry.closedThroughDate)) {
        dlg().inform(usedMessage(), {}, Dialogs::Icon::Critical);
        m_focus = Focus::ClosedDate;
        return;
    }
    endCommand();
}

void ClosedDatesLogic::updateRow()
{
    if (!checkInputs())
        return;
    // A DataServerError leaves here past endCommand(), so the captions and typed values remain for
    // another try.
    Q::updateClosedDay(*m_s.data, m_key, m_entry.closedDate, m_entry.closedReason,
                       m_entry.closedThroughDate);
    endCommand();
}

void ClosedDatesLogic::cmdAction_Click(int index)
{
    try {
        switch (index) {
        case First:
            if (m_first == QLatin1String("Edit")) {
                m_inputsEnabled = true;
                m_focus = Focus::ClosedDate;
                m_first = QStringLiteral("Update");
                m_second = QStringLiteral("Cancel");
                // Moving to another row would overwrite m_entry and m_key in the middle of an
                // edit.
                m_navEnabled = false;
            } else if (m_first == QLatin1String("Insert")) {
                insertRow();
            } else if (m_first == QLatin1String("Update")) {
                updateRow();
            }
            break;
        case Second:
            if (m_second == QLatin1String("New")) {
                m_inputsEnabled = true;
                m_first = QStringLiteral("Insert");
                m_second = QStringLiteral("Cancel");
                // Only the inputs are blanked: m_position and m_key still belong to the row shown
                // before, and Cancel restores the display by reloading.
                m_entry.closedDate = today();
                m_entry.closedReason.clear();
                m_entry.closedThroughDate = QDate();
                m_focus = Focus::ClosedDate;
                m_navEnabled = false;
            } else if (m_second == QLatin1String("Cancel")) {
                endCommand();
            }
            break;
        case Delete:
            if (m_position > 0 && dlg().askYesNo(QStringLiteral("Do you want to delete?"))) {
                Q::deleteClosedDay(*m_s.data, m_key);
                LoadClosedDates();
                ShowClosedDate();
            }
            break;
        case Back:
            if (m_position > 1) {
                m_rows.MovePrevious();
                --m_position;
                ShowClosedDate();
            }
            break;
        case Next:
            // With three rows, position 3 is the last, so Next does nothing there; an empty list
            // stops at the first test.
            if (m_position > 0 && m_position < rowCount()) {
                m_rows.MoveNext();
                ++m_position;
                ShowClosedDate();
            }
            break;
        default:
            break;
        }
    } catch (const DataServerError &e) {
        // Data server failures from any button end here as a message; other exception types pass
        // on to the caller.
        report(e);
    }
}

} // namespace quiv::console
