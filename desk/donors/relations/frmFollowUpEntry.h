#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/donors/relations/FollowUpLogic.h"

namespace quiv::desk::common {
class KeptWindows;
} // namespace quiv::desk::common

namespace quiv::desk::donors::relations {

// "Follow Entry": the widgets of one reminder over FollowUpLogic. Opened by name
// ("frmFollowUpEntry"): PassSelected "NewReminders" makes a new window, anything else reuses
// the shared one. A right click saves and raises the reminder commands.
class frmFollowUpEntry : public common::ClosingForm<FollowUpLogic>
{
    Q_OBJECT

public:
    explicit frmFollowUpEntry(FollowUpLogic::Services services, QWidget *parent = nullptr);
    static FollowUpLogic::Services servicesFrom(common::ClientContext &context);

    // Takes the Pass properties of a request and loads; false when it must not be shown.
    bool open(const OpenRequest &request);
    // Before another reminder replaces the one shown: asks about its edits and gives back its
    // lock; false when the user keeps it.
    bool leaveShown();
    void refresh() override;

    // PassTrans of the window whose right click raised the reminder commands; 0 for none.
    static long reminderOfRaisingWindow(const common::KeptWindows &windows);

private:
    void pull() override;
    After command(int index) override;
    void rightClick(QWidget *where) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_filling = false;
    common::DatePicker *m_date = nullptr;
    QComboBox *m_action = nullptr;
    QComboBox *m_noteTo = nullptr;
    QLineEdit *m_ccTo = nullptr;
    QListWidget *m_ccChooser = nullptr;
    QLineEdit *m_synopsis = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    QCheckBox *m_completed = nullptr;
    QList<QLabel *> m_hideable; // labels a reminder of another user hides
};

// The reminder form "frmFollowUpEntry" (frmFollowUpEntry.cpp).
void registerFollowUpForm(common::ClientContext &context);

} // namespace quiv::desk::donors::relations
