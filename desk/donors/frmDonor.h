#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/DatePicker.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/MasterRecordForm.h"
#include "desk/donors/DonorLogic.h"
#include "desk/lists/PickListLogic.h"
#include "grid/GridFwd.h"

#include <QHash>
#include <QPointer>

#include <array>

namespace quiv::desk::donors {

// "Donor Maintenance": the header fields above ten tabs, the detail tabs sharing one grid, and
// the bar of commands. DonorLogic does the work; the window shows its values and hands every
// edit, key and command to it. One window serves the whole run (registered as "frmDonor");
// closing it hides it.
class frmDonor : public common::MasterRecordForm
{
    Q_OBJECT

public:
    // Services default to the running client's.
    explicit frmDonor(common::ClientContext &context, QWidget *parent = nullptr);
    explicit frmDonor(DonorLogic::Services services, QWidget *parent = nullptr);
    ~frmDonor() override;

    DonorLogic &logic() { return m_logic; }
    qlonglong passSelected() const override { return m_logic.donorID(); }

    // Lists, settings and relabelling; no donor yet.
    void Form_Load();
    // Opens the donor the request names; false when the window must not be shown (it is then
    // hidden).
    bool open(const OpenRequest &request);
    // The shared pick list's write-back; the window then shows the choice.
    bool pickListWrite(const QString &control, int index, const QString &value);

    std::array<QWidget *, DonorLogic::kTxt> txtFields{}; // QLineEdit, or QPlainTextEdit
    std::array<QCheckBox *, DonorLogic::kChk> chkFields{};
    std::array<QLineEdit *, DonorLogic::kMsk> mskFields{};
    std::array<QComboBox *, DonorLogic::kCmb> cmbFields1{};
    std::array<common::DatePicker *, DonorLogic::kDtp> dtpFields{};
    QComboBox *cmbFields = nullptr;        // State
    QPushButton *addEntryButton = nullptr; // tab 9: a dated entry of the active row's group
    // Captions by their index in the label array.
    QHash<int, QLabel *> Label1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override;
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(); }
    void rightClick(QWidget *where) override;

    void build();
    QWidget *buildGeneral();
    QWidget *buildComments();
    void buildGrids();
    QLabel *label(int index, const QString &caption);
    QLineEdit *line(int index);
    QPlainTextEdit *multi(int index);
    QCheckBox *check(int index, const QString &caption);
    QComboBox *combo(int index);
    common::DatePicker *picker(int index, bool canBeEmpty = true);
    void fillLists();
    void applyFocus();
    void placeGrid();
    void tabChanged(int tab);
    int txtIndex(QObject *o) const;
    int comboIndex(QObject *o) const;
    QLabel *captionLabel(const QString &array, int index) const override;
    QWidget *control(const QString &array, int index) const override;
    void boxLeft(QObject *box) override;
    bool boxKey(QObject *box, const QKeyEvent &key) override;
    bool openPickList(QObject *box) override;

    DonorLogic m_logic;
    // Takes the shared pick list's choice while the form is open.
    lists::PickTarget m_pick{
        QStringLiteral("frmDonor"),
        [this](const lists::PickWrite &w) { return pickListWrite(w.control, w.index, w.value); },
        m_logic.entryServices().pickTargets};
    QPointer<QWidget> m_pendingFocus; // the box that takes the focus when the window shows
    bool m_loaded = false;
};

} // namespace quiv::desk::donors
