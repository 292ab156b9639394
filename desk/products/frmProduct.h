#pragma once

#include "desk/products/ProductLogic.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quiv::grid {
class EditableTreeView;
}

namespace quiv::desk::products {

// "Product Maintenance": the header fields above eight tabs, the detail tabs sharing one grid,
// and the bar of commands. One instance serves the whole run; closing it hides it.
class frmProduct : public QWidget
{
    Q_OBJECT

public:
    explicit frmProduct(ProductLogic::Services services, QWidget *parent = nullptr);
    ~frmProduct() override;

    // The form of the run, made at its first opening.
    static frmProduct *instance();
    // Takes the opener's request (PassSelected, the interop context) and runs the opening; true
    // when the form is to be shown.
    bool open(const OpenRequest &request);

    ProductLogic &logic() { return m_logic; }
    // Controls, as the form's arrays index them (tests drive them).
    QWidget *txtFields(int index) const { return m_txt[index]; }
    QCheckBox *chkFields(int index) const { return m_chk[index]; }
    QComboBox *cmbFields(int index) const { return m_cmb[index]; }
    QPushButton *cmdAction(int index) const { return m_cmd[index]; }
    QTabWidget *SSTab1() const { return m_tabs; }
    grid::EditableTreeView *gridOpen() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *addEntryButton() const { return m_addEntry; }

    // Shows the logic's values in the controls.
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildGeneral1();
    QWidget *buildGeneral2();
    QLineEdit *line(int index);
    QCheckBox *check(int index, const QString &caption);
    QComboBox *combo(int index);
    void command(int index);
    void tabChanged(int tab);
    void placeGrid();
    // The site's captions and hidden fields (read by the logic's set-up).
    void applyFieldChanges();
    void hideForm();
    void applyFocus();
    int txtIndex(QObject *o) const;

    ProductLogic m_logic;
    std::array<QWidget *, ProductLogic::kTexts> m_txt{};
    std::array<QCheckBox *, ProductLogic::kChecks> m_chk{};
    std::array<QComboBox *, ProductLogic::kCombos> m_cmb{};
    std::array<QPushButton *, 6> m_cmd{};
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
    bool m_hooked = false;
};

} // namespace quiv::desk::products
