#pragma once

#include "client/ListWindow.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace quiv::console {

class ClientContext;
class EntryForm;

// The list window of the administration program (client::ListWindow): up to four queries on one
// connection, a find box, per-user column layouts, and an entry form opened for the chosen row
// or for a new record.
//
// An opener sets the Pass properties, then the buttons, then calls Setup_Grid.
class frmSearch : public client::ListWindow
{
    Q_OBJECT

public:
    // Made for the context's signed-in user; drawing of the context's main window stops while
    // the list is rebound.
    explicit frmSearch(ClientContext &context, QWidget *parent = nullptr,
                       Dialogs *dialogs = nullptr);
    ~frmSearch() override;

    QString PassName;               // list key; "New" + PassName opens a new record
    std::array<QString, 4> PassSQL; // the queries
    std::array<QString, 4> PassCAP; // their captions
    QString PassColID;              // key column
    QString PassConnect;            // connection string the queries run on
    QPointer<QWidget> PassForm;     // entry form (a widget that is an EntryForm)
    QPointer<QWidget> PassForm1;    // kept only

    // Binds and shows the current query, loads the saved layout and focuses the grid. A wrong
    // connection or query leaves the grid empty.
    void Setup_Grid();

    // Buttons 0 to 3 show queries 0 to 3; button 4 opens the entry form for a new record.
    void cmdAction_Click(int index) override;
    // Separator 0 shows the record count.
    void cmdSeparator_Click(int index) override;

    // Ctrl+F: asks for a text and makes the next row that contains it the active row.
    void find() override;
    // Double click or Enter: opens the remembered row in the entry form.
    void openChosenRow() override;

    int currentQuery() const { return m_query; }
    // Key value and source row remembered at the last row activation.
    Variant rememberedKey() const { return m_key; }
    int rememberedRow() const { return m_row; }

    // Layout name from a caption: the text up to two characters before the first colon (the
    // whole caption when that leaves nothing), without blanks.
    static QString Get_LayoutName(const QString &caption);
    // The signed-in user's folder of layout files, in the user's data folder.
    static QString layoutFolder(const QString &userName);
    // Layout file of the shown query; empty when there is no signed-in user.
    QString layoutFilePath() const override;
    void setUserName(const QString &userName) { m_userName = userName; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void ensureLoaded() override;
    void initialiseLayout() override;

private:
    void rowActivated(int row);
    void newRecord();
    EntryForm *entryForm() const;
    Dialogs &dlg() const;

    ClientContext &m_context;
    Dialogs *m_dialogs;
    QString m_userName;
    std::shared_ptr<PgConnection> m_conn;
    int m_query = 0;
    Variant m_key;
    int m_row = -1;
    QString m_findText;
    QString m_previousFind;
};

} // namespace quiv::console
