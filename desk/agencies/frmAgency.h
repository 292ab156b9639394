#pragma once

#include "desk/agencies/AgencyLogic.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/DatePicker.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/MasterRecordForm.h"
#include "desk/lists/PickListLogic.h"
#include "grid/GridFwd.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;

namespace quiv::desk::agencies::tabs {
class AgencyGrantsTab;
}

namespace quiv::desk::agencies {

using common::DatePicker;

// "Agency Maintenance": the widgets of one agency. AgencyLogic does the work; the window shows
// its values and hands every edit, key and command to it. One window serves every opening
// (FormRegistry name "frmAgency").
class frmAgency : public common::MasterRecordForm
{
    Q_OBJECT

public:
    // Services default to the running client's.
    explicit frmAgency(common::ClientContext &context, QWidget *parent = nullptr);
    explicit frmAgency(AgencyLogic::Services services, QWidget *parent = nullptr);

    AgencyLogic &logic() { return m_logic; }
    qlonglong passSelected() const override { return m_logic.agencyID(); }

    // Lists, settings and relabelling; no agency yet.
    void Form_Load();
    // Opens the agency the request names; false when the window must not be shown (it is then
    // hidden).
    bool Pop_frmForm(const OpenRequest &request);
    // Shows the values the logic holds.
    void display();
    // The shared pick list's write-back into a code combo (see AgencyLogic::pickListWrite); the
    // window then shows the choice.
    Q_INVOKABLE bool pickListWrite(const QString &control, int index, bool held,
                                   const QString &value);

    QPointer<QWidget> PassParent;

    std::array<QWidget *, AgencyLogic::kTxt> txtFields{}; // QLineEdit, or QPlainTextEdit
    std::array<QCheckBox *, AgencyLogic::kChk> chkFields{};
    std::array<QComboBox *, AgencyLogic::kCmb> cmbFields{};
    std::array<QLineEdit *, AgencyLogic::kMsk> mskFields{};
    std::array<DatePicker *, AgencyLogic::kDtp> dtpFields{};
    QComboBox *cmbFields1 = nullptr;
    std::array<QComboBox *, 2> cmbFields2{};
    // On Contacts, beside the add button: the portal password command.
    QPushButton *passwordButton = nullptr;
    // The add button of the grid's second band: a dated entry under a user-defined group; on
    // Inventory "&Add Inventory Detail", which stays greyed (lines are added in the report).
    QPushButton *addChildButton = nullptr;
    // The statistics tab's frame: the "Stat Group" drop-down (cmbFields[kStatGroup]),
    // "&Add Statistic" and the survey date beside it.
    QWidget *Frame1 = nullptr;
    QPushButton *cmdAddStat = nullptr;
    QDateTimeEdit *dtpStatDate = nullptr;
    // Captions by control: "txtFields:1", "cmbFields:13", ...
    QHash<QString, QLabel *> labels;

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override;
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(); }
    void activated() override;
    void rightClick(QWidget *where) override;

    void build();
    QWidget *buildHeader();
    void buildGeneral1(QWidget *page);
    void buildGeneral2(QWidget *page);
    void buildStatus3(QWidget *page);
    void buildHours(QWidget *page);
    void buildAccounting(QWidget *page);
    // The boxes of the field arrays, each watched and tied to its logic's change step.
    QLineEdit *line(int i, int width = 0);
    QPlainTextEdit *multi(int i);
    QCheckBox *check(int i, const QString &caption);
    QComboBox *combo(int i);
    QLineEdit *masked(int i);
    DatePicker *picker(int i, const QString &format);
    // A date box of the field array with its caption, side by side in a cell pair of the grid.
    void datePair(QGridLayout *g, int row, int col, const QString &caption, int i);
    void buildGrid();
    void placeGrid();
    void fillLists();
    void applyFocus();
    void showContextMenu();

    QLabel *label(const QString &caption, const QString &array, int index);
    QLabel *captionLabel(const QString &array, int index) const override;
    QWidget *control(const QString &array, int index) const override;
    void boxLeft(QObject *box) override;
    bool boxKey(QObject *box, const QKeyEvent &key) override;
    bool openPickList(QObject *box) override;
    int tabOf(QWidget *w) const;
    int txtIndex(QObject *o) const;
    int cmbIndex(QObject *o) const;

    AgencyLogic m_logic;
    // Takes the shared pick list's choice while the form is open.
    lists::PickTarget m_pick{QStringLiteral("frmAgency"),
                             [this](const lists::PickWrite &w) {
                                 return pickListWrite(w.control, w.index,
                                                      w.property == lists::PickWrite::Property::Tag,
                                                      w.value);
                             },
                             m_logic.entryServices().pickTargets};
    QWidget *m_hidden = nullptr; // holds the controls of the tabs that are not built here
    QLabel *m_statGroupLabel = nullptr;
    tabs::AgencyGrantsTab *m_grants = nullptr;
};

} // namespace quiv::desk::agencies
