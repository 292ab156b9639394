#pragma once

#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

namespace quiv::console::sums {

// "Update Data" without its widgets: which recomputations to run, from which start date, run
// in the fixed order Agency, Order, Donor, Receipt, Grants, Product on a worker of their own;
// and the hidden date shift of demonstration databases.
class UpdateDataLogic
{
public:
    struct Services
    {
        clsDataServer *data = nullptr;
        Dialogs *dialogs = nullptr;
        qsizetype slice = 0; // rows per transaction; 0: each routine's own
    };

    static constexpr int kRows = 6;
    enum Row { kAgency, kOrder, kDonor, kReceipt, kGrants, kProduct };
    static const std::array<const char *, kRows> kCaptions; // the check boxes'

    // The menu command's question before the window opens: true for Yes.
    static bool confirmOpen(Dialogs &dialogs);

    explicit UpdateDataLogic(Services services);

    // What the window shows: each row's tick and its start date (the rows without a date use
    // none).
    struct Fields
    {
        std::array<bool, kRows> chkFields{};
        std::array<QDate, kRows> dtpFields;
    };

    // Load: every row ticked, every date 1 January 1991.
    void Form_Load();

    const Fields &fields() const { return m_f; }
    // The user ticks or clears a row, or picks its start date.
    void setTicked(Row row, bool ticked) { m_f.chkFields.at(row) = ticked; }
    void setStartDate(Row row, const QDate &date) { m_f.dtpFields.at(row) = date; }
    void setAllTicked(bool ticked) { m_f.chkFields.fill(ticked); }

    // Process: the ticked rows in order, then "Update Data Complete!" with a line for each
    // routine that ran: how many of the rows it looked at it changed. True when the window
    // closes: after the run, or after a routine failed (its message has been shown); false
    // after a cancel.
    bool cmdAction_Click();
    // The date shift, after two warnings and the number of days; true when the window closes
    // (the dates were moved).
    bool Form_DblClick();
    bool running() const { return m_running; }

    // The window's caption and status line as a run goes; called on the window's thread.
    void showProgressIn(std::function<void(const QString &)> caption,
                        std::function<void(const QString &)> status);

private:
    void caption(const QString &text) const;

    Services m_s;
    Fields m_f;
    std::function<void(const QString &)> m_onCaption;
    std::function<void(const QString &)> m_onStatus;
    bool m_running = false;
};

} // namespace quiv::console::sums
