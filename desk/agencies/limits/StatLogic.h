#pragma once

#include "desk/common/Services.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace quiv {
class Dialogs;
class PgConnection;
} // namespace quiv

namespace quiv::desk::agencies::limits {

// "Agency Statistics" without its widgets: one survey of an agency (a tblAgencyStats header per
// agency and survey date, one tblAgencyStatsDetl row per statistic category of the agency's stat
// group). A date without a survey is shown as a new one and written at its first save, so
// looking at a date writes nothing.
class StatLogic
{
public:
    enum Box { kMeals = 0, kPeople = 1, kMales = 2, kFemales = 3, kComment = 4 };

    struct Services
    {
        common::Services common;
    };
    explicit StatLogic(Services services);

    qint64 PassAgencyID = 0;
    QDate PassStatsDate;

    // ---- What the form shows
    QString agencyName;
    QString phone;
    QDate effectiveDate;
    std::array<QString, 5> txtFields; // Meals, People, Males, Females, Comment
    struct Detail
    {
        QString statCatID;
        QString category;
        QString statGroup;
        QString quantity; // as shown; empty: none
        QString comment;
        bool stored = false;
    };
    QList<Detail> details;
    bool booChanged = false;
    // Whether the survey is on file (false until a new one's first save).
    bool exists() const { return m_exists; }

    // False when the agency is not on file: the form is then not shown.
    bool Pop_frmForm();
    void LoadAgencyStat();
    bool SaveAgencyStat();

    void txtFields_Change(int index, const QString &text);
    void dtpFields_Change(const QDate &date);
    // A detail cell ("Quantity" or "Comment"); a stored survey's row is written at once.
    // A quantity that is not a number is refused with a message.
    bool setDetail(int row, const QString &column, const QString &value);

    // 0 Save and Close, 1 Delete.
    enum class After { Stay, Hide };
    After cmdAction_Click(int index);
    // The close box: true when the form may close.
    bool Form_Unload();
    // Leaving the form saves a changed survey without asking.
    void Form_Deactivate();

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    void releaseLocks();

    Services m_s;
    QString m_statGroup;
    bool m_exists = false;
};

} // namespace quiv::desk::agencies::limits
