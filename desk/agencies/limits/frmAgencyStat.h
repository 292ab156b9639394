#pragma once

#include "desk/agencies/limits/StatLogic.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"

#include <QDialog>

#include <array>

class QStandardItemModel;

namespace quiv::desk::agencies::limits {

// "Agency Statistics": one survey, shown modally by the agency form.
class frmAgencyStat : public QDialog
{
    Q_OBJECT

public:
    explicit frmAgencyStat(StatLogic::Services services, QWidget *parent = nullptr);

    StatLogic &logic() { return m_logic; }
    // Opens the survey of the agency and date; false when the agency is not on file.
    bool Pop_frmForm(qint64 agencyID, const QDate &date);
    void display();

    std::array<QLineEdit *, 2> txtDisplay{}; // Agency, Entered
    QLineEdit *mskFields0 = nullptr;         // Phone
    QDateEdit *dtpFields0 = nullptr;
    std::array<QLineEdit *, 4> txtFields{}; // Meals, People, Males, Females
    QPlainTextEdit *txtComment = nullptr;
    QTableView *gridOpen = nullptr;
    std::array<QPushButton *, 2> cmdAction{};

protected:
    void reject() override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The next cell the clerk types in, in edit: the row's comment after its quantity, the next
    // row's quantity after a comment.
    void nextCell();
    void run(const QString &name, const std::function<void()> &work);

    StatLogic m_logic;
    QStandardItemModel *m_details = nullptr;
    bool m_showing = false;
    bool m_leaving = false;
};

// "ShowAgencyStat": the survey of pass["PassAgencyID"] on pass["PassStatsDate"], modally.
void registerAgencyStat(common::ClientContext &context);

} // namespace quiv::desk::agencies::limits
