#pragma once

#include "desk/lists/UserDefinedLogic.h"

#include <QDialog>
#include <QMap>

#include <array>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quiv::desk::lists {

// The user-defined field editor ("User Defined"): links a group to an entity or makes the link
// inactive (header mode), or creates and edits one dated entry of a group (detail mode). The
// entity forms open it modally through the registry as "frmUserDefined" and re-read their grid
// when it has closed.
class frmUserDefined : public QDialog
{
    Q_OBJECT

public:
    explicit frmUserDefined(common::Services services, QWidget *parent = nullptr);

    UserDefinedLogic &logic() { return m_logic; }

    // Builds the window for the opening properties; showing it runs this once.
    void Form_Load();
    void cmdAction_Click(int index);

    // Header mode.
    QLabel *Label1 = nullptr;
    QComboBox *cmbFieldsGrp = nullptr;
    // Detail mode.
    QLabel *Label10 = nullptr;
    QLineEdit *txtFields1 = nullptr;
    QLabel *Label11 = nullptr;
    QDateTimeEdit *dtpFields1 = nullptr;
    QScrollArea *Picture1 = nullptr;
    QWidget *Picture2 = nullptr;
    std::array<QPushButton *, 3> cmdAction{};

    // The row controls, by row index from 1.
    QMap<int, QLineEdit *> txtFields2, txtFields3, txtFields4, txtFields5, txtFields6;
    QMap<int, QDateTimeEdit *> dtpFields;
    QMap<int, QCheckBox *> Check1, Check2;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildRows();
    void clearRows();
    void collectRows();
    void showRows();
    void restorePosition();
    QString positionKey(const char *what) const;

    UserDefinedLogic m_logic;
    QList<QLabel *> m_titles;
    bool m_loaded = false;
    bool m_rowsLoaded = false; // the True/False pair reacts only once the rows are built
};

} // namespace quiv::desk::lists
