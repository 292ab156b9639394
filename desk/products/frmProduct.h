#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/lists/PickListLogic.h"
#include "desk/products/ProductLogic.h"
#include "grid/GridFwd.h"

#include <QHash>
#include <QSet>

#include <array>

namespace quiv::desk::products {

// "Product Maintenance": the header fields above eight tabs, the detail tabs sharing one grid,
// and the bar of commands. One instance serves the whole run; closing it hides it.
class frmProduct : public common::ClosingForm<ProductLogic>
{
    Q_OBJECT

public:
    explicit frmProduct(ProductLogic::Services services, QWidget *parent = nullptr);
    ~frmProduct() override;

    // Takes the opener's request (PassSelected, the interop context) and runs the opening; true
    // when the form is to be shown.
    bool open(const OpenRequest &request);

    // Controls, as the form's arrays index them (tests drive them).
    QWidget *txtFields(int index) const { return m_txt[index]; }
    QCheckBox *chkFields(int index) const { return m_chk[index]; }
    QComboBox *cmbFields(int index) const { return m_cmb[index]; }
    QTabWidget *SSTab1() const { return m_tabs; }
    grid::EditableTreeView *gridOpen() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *addEntryButton() const { return m_addEntry; }

    // Shows the logic's values in the controls.
    void refresh() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    After command(int index) override;
    void rightClick(QWidget *where) override;

    void build();
    QWidget *buildGeneral1();
    QWidget *buildGeneral2();
    QLineEdit *line(int index);
    QCheckBox *check(int index, const QString &caption);
    QComboBox *combo(int index);
    void tabChanged(int tab);
    void placeGrid();
    // The site's captions and hidden fields (read by the logic's set-up).
    void applyFieldChanges();
    void applyFocus();
    int txtIndex(QObject *o) const;

    std::array<QWidget *, ProductLogic::kTexts> m_txt{};
    std::array<QCheckBox *, ProductLogic::kChecks> m_chk{};
    std::array<QComboBox *, ProductLogic::kCombos> m_cmb{};
    QComboBox *m_cmb2 = nullptr;
    QLabel *m_tiLabel = nullptr;
    QLabel *m_hiLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    grid::EditableTreeView *m_grid = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_addEntry = nullptr; // tab 7: a dated entry of the active row's group
    QWidget *m_gridBox = nullptr;
    QHash<QLabel *, QString> m_captions; // relabelled by the site
    QSet<QLabel *> m_hiddenLabels;
    bool m_filling = false;
    bool m_loaded = false;
    // Takes the shared pick lists' choice while the form lives.
    lists::PickTarget m_pick{QStringLiteral("frmProduct"),
                             [this](const lists::PickWrite &w) { return pickListWrite(w); },
                             m_logic.entryServices().pickTargets};
    bool pickListWrite(const lists::PickWrite &w);
};

} // namespace quiv::desk::products
