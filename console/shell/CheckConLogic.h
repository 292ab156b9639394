#pragma once

#include "console/shell/CheckConFields.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QString>

#include <array>
#include <functional>

namespace quiv::console {

// The connection records editor without its widgets: one row of tblSystem1, its defaults for a
// new record, the connection test, the save (with the signed-in administrator's user rows for a
// new connection) and the password-change switch for a connection's users.
class CheckConLogic
{
public:
    static constexpr int kTexts = 16;
    static constexpr int kChecks = 2;
    // Column of each text box and check box.
    static const std::array<const char *, kTexts> kTextColumns;
    static const std::array<const char *, kChecks> kCheckColumns;
    static const std::array<const char *, kTexts> kTextLabels;
    // Text boxes that hold connection strings: their passwords are shown masked.
    static bool holdsConnectString(int index);

    static inline const QString kNewVerb = QStringLiteral("NewCheckCon");

    struct Services
    {
        clsSYSServer *sys = nullptr;
        QString connectSys; // the system connection string; new records take its server
        Dialogs *dialogs = nullptr;
        QString userName; // signed-in administrator
        long sysID = 1;   // connection the administrator signed in to
        // The system-database check that completes each connection's rows.
        std::function<void()> checkSystemDatabase;
        // Opens (and drops) a connection; raises DataServerError when it cannot.
        std::function<void(const QString &connect, int timeoutSeconds)> openConnection;
    };

    explicit CheckConLogic(Services services);

    // What the opening is asked for: a key of tblSystem1, or "NewCheckCon".
    const Variant &passSelected() const { return m_passSelected; }
    void setPassSelected(const Variant &value) { m_passSelected = value; }
    // Loads the record PassSelected names (or a new one); raises when it cannot be read.
    bool Pop_frmForm();

    void AddNewConnection();
    void LoadConnection();
    // False without writing when nothing changed, a box is blank or a rule is no whole number,
    // or the write failed (reported); the record then stays marked changed.
    bool SaveConnection();
    bool CheckConnection(bool quiet);

    // The user typed in a box; `shown` is the box's text, passwords masked as displayed.
    void textEdited(int index, const QString &shown);
    // The user clicked a check box.
    void checkClicked(int index, bool checked);
    // Closing the window: true when it may close (after saving when the user asks to).
    bool queryUnload();

    // The text a box shows for a value: connection-string passwords masked.
    static QString displayText(int index, const QString &value);

    const QString &text(int index) const { return m_text[index]; }
    void setText(int index, const QString &value) { m_text[index] = value; }
    bool check(int index) const { return m_check[index]; }
    const QString &caption() const { return m_caption; }
    const QString &editMode() const { return m_editMode; }
    const QString &statement() const { return m_statement; }
    bool changed() const { return m_changed; }
    bool loading() const { return m_loading; }
    // Box to put the focus on after a refused save, -1 when none.
    int focusField() const { return m_focus; }
    // Puts the focus on a box before a message about it is shown.
    void setFocusBox(std::function<void(int index)> focus) { m_focusBox = std::move(focus); }

private:
    Dialogs &dlg() const;
    bool validate(std::array<int, 5> &rules);
    void report(const std::exception &e) const;
    QString keyText() const;

    Services m_s;
    Variant m_passSelected;
    std::function<void(int index)> m_focusBox;
    std::array<QString, kTexts> m_text;
    std::array<bool, kChecks> m_check{};
    Recordset m_record;
    // Key of the record shown. The list hands PassSelected over whenever its active row
    // changes, so the statements about this record use the key it was opened with.
    qint64 m_key = 0;
    QString m_statement;
    QString m_editMode;
    QString m_caption = QStringLiteral("Check Database Connection");
    bool m_changed = false;
    bool m_loading = false;
    int m_focus = -1;
};

} // namespace quiv::console
