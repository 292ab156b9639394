#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "grid/GridFwd.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv::desk::finance::grants {

// The rows of one of the grant form's tabs that are edited in place: categories, agency
// allotments, memos and user codes. The grid writes a row when it is left; here the row gets its
// grant, its defaults, its before-image (categories and allotments) and, for an allotment, the
// recomputed balance, all in the row's own transaction. The user's column layout is kept in
// frmGrantTab<n>.ugd.
class GrantTabRows
{
public:
    // What the rows need of the grant: its key, pooling and category defaults as last read.
    struct Grant
    {
        long id = 0;
        bool pooled = false, coversFees = false, coversCosts = false;
    };

    GrantTabRows(common::Services services, int tab);
    ~GrantTabRows();

    int tab() const { return m_tab; }
    grid::EditableTreeModel &grid() { return *m_grid; }

    // Reads the grant's rows, lays them out as the user left them, then the tab's own settings.
    void bind(const Grant &grant);
    bool isBound() const;
    // Writes the active row's pending change; true when there was none or it was written.
    bool commit();
    bool writeRow(const QModelIndex &row);
    // A new row for the user to fill in (categories, memos, user codes); the row before it is
    // written first. Invalid when nothing was added.
    QModelIndex addRow();
    // Deletes the selected rows (or the active one) after the question; allotments are removed
    // in their own window only.
    bool deleteSelected();
    // Adds every product category the grant lacks, with the grant's category defaults.
    bool AddAllCategories();

    QString layoutFile() const { return layoutFileOf(m_s.userName, m_tab); }
    // frmGrantTab<n>.ugd in the user's folder.
    static QString layoutFileOf(const QString &userName, int tab);
    void saveLayout();
    void moveColumn(const QStringList &order);
    void sortColumn(const QString &key, bool descending);

    // Puts an open cell editor's text into the model (the view's; empty headless).
    std::function<void()> commitEdit;

private:
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    // Whether another row of the grid or of the grant on file has the category.
    bool categoryTaken(const QModelIndex &row, const QString &category) const;
    void beforeRowUpdate(const QModelIndex &row);
    void afterRowInsert(const QModelIndex &row);
    QString source() const;
    Dialogs &dlg() const;

    common::Services m_s;
    int m_tab;
    Grant m_grant;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    QString m_error;
};

} // namespace quiv::desk::finance::grants
