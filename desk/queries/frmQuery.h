#pragma once

#include "desk/queries/QueryLogic.h"

#include <QDialog>

#include <array>
#include <memory>

class QPushButton;

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::queries {

class frmAddingNewQuery;

// "Query Setup": the queries of one group with the conditions of the active one, and the
// commands over them. RunUserQuery sets PassGroup, calls Form_Load and shows it modally.
class frmQuery : public QDialog
{
    Q_OBJECT

public:
    explicit frmQuery(UserQueryServices services, QWidget *parent = nullptr);
    ~frmQuery() override;

    QString PassGroup;
    QueryLogic &logic() { return m_logic; }

    void Form_Load();
    // 0 "&New Query", 1 "&Change", 2 "&Delete" (query), 3 "&New Condition", 4 "Close",
    // 5 "&Delete" (condition).
    void cmdAction_Click(int index);
    // Double click on a query: its name and privacy.
    void renameQuery();
    void refreshQueries();
    void refreshConditions();

    // Keys of the active rows; 0 when there is none.
    long activeQuery() const;
    long activeSection() const;

    grid::GridView *gridOpen = nullptr;
    grid::GridView *gridConditions = nullptr;
    std::array<QPushButton *, 6> cmdAction{};
    // The rename dialog, kept between uses.
    frmAddingNewQuery *renameDialog();

private:
    void newQuery();
    void editCondition(bool change);
    // Runs a list's read; a failure is told and the list stays empty.
    void fill(grid::GridView *grid, const std::function<Recordset()> &read);

    QueryLogic m_logic;
    frmAddingNewQuery *m_rename = nullptr;
};

} // namespace quiv::desk::queries
