#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "grid/GridFwd.h"
#include "grid/clsExtendedMatching.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <array>

class QKeyEvent;

namespace quiv::desk::receiving {

// A date picker that may hold no date: the box beside it says whether there is one.
class ReceiptDatePicker : public QWidget
{
    Q_OBJECT

public:
    ReceiptDatePicker(const QString &format, bool optional, QWidget *parent = nullptr);
    void setValue(const QDateTime &value);
    QDateTime value() const;

signals:
    void edited(const QDateTime &value);

private:
    QCheckBox *m_box = nullptr;
    QDateTimeEdit *m_edit = nullptr;
    bool m_setting = false;
};

// "Receipt Maintenance": the widgets of one receipt header and its lines. ReceiptLogic does the
// work; the window shows its values and hands every edit, key and command to it. One window
// serves every opening (FormRegistry names "frmReceipt" and "frmLog").
class frmReceipt : public common::ClosingForm<ReceiptLogic>
{
    Q_OBJECT

public:
    explicit frmReceipt(ReceiptLogic::Services services, QWidget *parent = nullptr);

    void Form_Load();
    bool Pop_frmForm(const OpenRequest &request);
    // Shows the logic's values.
    void display();

    std::array<QLineEdit *, ReceiptLogic::kTxt> txtFields{};
    QPlainTextEdit *comments = nullptr; // txtFields(6)
    std::array<QCheckBox *, ReceiptLogic::kChk> chkFields{};
    std::array<QComboBox *, ReceiptLogic::kCmb> cmbFields{};
    std::array<QComboBox *, ReceiptLogic::kCmb1> cmbFields1{};
    std::array<ReceiptDatePicker *, ReceiptLogic::kDtp> dtpFields{};
    QTabWidget *SSTab1 = nullptr;
    grid::GridView *gridLogDets = nullptr;
    QPushButton *addLine = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    After command(int index) override;
    bool unload() override;
    void activated() override;
    void rightClick(QWidget *where) override;
    // What a step of the logic asks of the window.
    After closing(ReceiptLogic::After a);

    void build();
    QWidget *buildDetailsTab();
    QWidget *buildOperationsTab();
    void fillLists();
    void showLines();
    QString layoutPath() const;
    void applyFocus();
    int txtIndex(QObject *o) const;
    bool gridKey(QKeyEvent *key);

    grid::clsExtendedMatching m_typeAhead;
    QLabel *m_status = nullptr;
    QLabel *m_order = nullptr;
    QLabel *m_totalsHeading = nullptr;
    QLabel *m_approvedBy = nullptr;
    QMap<int, QLabel *> m_labels; // Label1(i) that the site may relabel
    bool m_showing = false;
    bool m_donorLeavePending = false;
    bool m_freightLeavePending = false; // a check of the freight box left waits for its turn
    bool m_built = false;
    int m_listsVersion = -1;
    int m_shownTab = 0;
};

// The receipt logic's services in the running client: its servers and user, the closed-period
// right, the user's right to delete lines and the hooks other folders fill.
ReceiptLogic::Services programReceiptServices(common::ClientContext &context,
                                              const ReceiptHooks &hooks = {});

} // namespace quiv::desk::receiving
