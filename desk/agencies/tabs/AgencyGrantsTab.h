#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/Services.h"
#include "grid/GridFwd.h"

#include <QWidget>

namespace quiv::desk::agencies::tabs {

// The agency form's Grants tab: the grants the agency can be paid from, with what is left of
// them in all. The check boxes act when Calculate is pressed or the tab is entered again.
class AgencyGrantsTab : public QWidget
{
    Q_OBJECT

public:
    explicit AgencyGrantsTab(common::Services services, QWidget *parent = nullptr);

    // Fills the grid and the total for the agency.
    void ShowAgencyGrants(qint64 agencyID);
    // Opens the grant of the active row (double click or Enter).
    void openGrant();

    // The statements, by the check boxes' state; `today` as the date literal.
    static QString totalSQL(qint64 agencyID, bool includeInactive, bool includeExpired,
                            const QString &today);
    static QString gridSQL(qint64 agencyID, bool includeInactive, bool includeExpired,
                           const QString &today);

    grid::GridView *gridGrants = nullptr;
    QCheckBox *chkExpired = nullptr;
    QCheckBox *chkActive = nullptr;
    QPushButton *cmdTotal = nullptr;
    QLineEdit *txtTotal = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveLayout() const;

    common::Services m_s;
    qint64 m_agencyID = 0;
    QString m_shownSQL; // the grid's, whose aliases give the captions their letter case
};

} // namespace quiv::desk::agencies::tabs
