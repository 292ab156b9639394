#pragma once

#include "client/EntryWindow.h"
#include "console/shell/CheckConLogic.h"
#include "console/shell/EntryForm.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QLineEdit;

namespace quiv::console {

class ClientContext;

// "Check Database Connection": the editor of one connection record, opened from the
// connections list. Its work is done by CheckConLogic.
class frmCheckCon : public client::EntryWindow<QWidget>, public EntryForm
{
    Q_OBJECT

public:
    // The context's system server and signed-in user, the program's dialogs.
    explicit frmCheckCon(ClientContext &context, QWidget *parent = nullptr);
    explicit frmCheckCon(CheckConLogic::Services services, QWidget *parent = nullptr);

    // Entry form
    Variant PassSelected() const override { return m_logic.passSelected(); }
    void setPassSelected(const Variant &value) override { m_logic.setPassSelected(value); }
    void setPassSelectedRow(int row) override { m_passSelectedRow = row; }
    void setPassParent(frmSearch *parent) override;
    bool Pop_frmForm() override;
    void showForm() override;

    CheckConLogic &logic() { return m_logic; }

    // "Save and Close" and "Check Connection".
    void cmdAction_Click(int index);

    std::array<QLineEdit *, CheckConLogic::kTexts> txtFields{};
    std::array<QCheckBox *, CheckConLogic::kChecks> chkFields{};
    std::array<QAction *, 2> cmdAction{};

protected:
    bool mayClose() override;
    void closeRefused() override;

private:
    void build();
    void display();
    void displayChecks();

    CheckConLogic m_logic;
    QPointer<QWidget> m_passParent;
    int m_passSelectedRow = -1;
    bool m_placed = false;
};

} // namespace quiv::console
