#pragma once

#include "desk/queries/QueryDetLogic.h"

#include <QDialog>

#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quiv::desk::queries {

// "Query Conditions": one condition of a user query, its column, brackets, join word and, on the
// tab of the column's kind, its operator and value. The opener sets the Pass values on logic(),
// calls Form_Load and shows the window modally; Save writes the condition and closes it.
class frmQueryDet : public QDialog
{
    Q_OBJECT

public:
    explicit frmQueryDet(UserQueryServices services, QWidget *parent = nullptr);

    QueryDetLogic &logic() { return m_logic; }

    void Form_Load();
    // The column choice, as a click of the column box makes it.
    void cmbFields1_Click(int index);
    // Save.
    void cmdAction_Click(int index);
    // The controls as Save reads them.
    QueryDetLogic::Entry entry() const;

    std::array<QComboBox *, 3> cmbFields1{};    // 0 open, 1 close, 2 column
    std::array<QRadioButton *, 3> optFields1{}; // 1 And, 2 Or
    QTabWidget *SSTab1 = nullptr;
    std::array<QComboBox *, 3> cmbFields2{}; // operators of the Text, Date and List tabs
    std::array<QLineEdit *, 1> txtFields1{};
    std::array<QDateEdit *, 1> dtpFields{};
    std::array<QRadioButton *, 2> optFields{}; // True, False
    std::array<QComboBox *, 1> cmbFields3{};   // the list a statement fills
    std::array<QComboBox *, 1> cmbFields4{};   // the fixed list
    QLabel *Label4 = nullptr;
    std::array<QPushButton *, 1> cmdAction{};

private:
    void showLikeHint();
    void applyChoice(const QueryDetLogic::ColumnChoice &choice);
    void loadChange();

    QueryDetLogic m_logic;
};

} // namespace quiv::desk::queries
