#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/common/Services.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace quiv::desk::agencies::limits {

// "Agency Statistics" without its widgets: one survey of an agency (a tblAgencyStats header per
// agency and survey date, one tblAgencyStatsDetl row per statistic category of the agency's stat
// group). Opening a date writes what is missing at once: the header of a date without a survey,
// and a row for each active category of the agency's group that the survey lacks; rows already
// there are kept as they are, whatever group they were made for.
// One survey as the form shows it.
struct StatSurvey
{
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
    };
    QList<Detail> details;
};

class StatLogic
{
public:
    enum Box { kMeals = 0, kPeople = 1, kMales = 2, kFemales = 3, kComment = 4 };
    // The form's shown-only boxes (txtDisplay); its commands (cmdAction) are the bar's Save and
    // Close and Delete (common::RecordCommand).
    enum Display : int { kAgency = 0, kEntered = 1 };

    struct Services
    {
        common::Services common;
    };
    explicit StatLogic(Services services);

    // ---- What the form shows
    using Detail = StatSurvey::Detail;
    const StatSurvey &survey() const { return m_v; }
    // The date of the survey shown.
    const QDate &statsDate() const { return PassStatsDate; }

    // Opens the survey of the agency on the date. False when the agency is not on file: the
    // form is then not shown. Raises DataServerError when the survey cannot be read or made.
    bool Pop_frmForm(qint64 agencyID, const QDate &date);
    void LoadAgencyStat();
    bool SaveAgencyStat();

    void txtFields_Change(int index, const QString &text);
    void dtpFields_Change(const QDate &date);
    // A detail cell ("Quantity" or "Comment"), written to its row at once. A quantity that is
    // not a number is refused with a message.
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
    qint64 PassAgencyID = 0;
    QDate PassStatsDate;
    StatSurvey m_v;
    bool booChanged = false;
    QString m_statGroup;
};

} // namespace quiv::desk::agencies::limits
