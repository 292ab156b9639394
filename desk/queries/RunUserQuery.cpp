#include "desk/queries/RunUserQuery.h"

#include "desk/common/ClientContext.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/queries/Registration.h"
#include "desk/queries/UserQueryStatement.h"
#include "desk/queries/frmQuery.h"
#include "desk/queries/frmQueryFields.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>

namespace quiv::desk::queries {
namespace {

const QString kEditPrefix = QStringLiteral("mnuQueryEdit");

// The query's key in a run key; 0 when the rest is not a key.
long queryKeyOf(const QString &key)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString id = key.mid(MenuCommands::kUserQueryPrefix.size());
    return digits.match(id).hasMatch() ? id.toLong() : 0;
}

void closeResultWindow(lists::frmSearchIrop *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

lists::frmSearchIrop *openResult(const UserQueryServices &s, const QString &key,
                                 const QueryHeader &h, const QString &sql)
{
    auto *w = new lists::frmSearchIrop(s.resultListServices());
    lists::ListProperties l = w->logic().list();
    l.PassName = key;
    l.PassCAP[0] = QStringLiteral("Query: ") + h.name;
    l.PassColID = h.idField;
    l.PassForm = entryFormOf(h.group);
    l.PassSQL[0] = sql;
    l.PassConnect = s.connectData;
    w->logic().setList(std::move(l));
    // Neither other queries nor a new record: the whole strip goes.
    for (int i = 0; i < 5; ++i)
        w->setAction(i, false);
    for (QPushButton *separator : w->cmdSeparator)
        separator->setVisible(false);
    w->Picture1->setVisible(false);
    w->setReadFrame(readOnlyFrame(s.conn(), s.timeoutSeconds));

    const QString name = h.name;
    const int seconds = s.timeoutSeconds;
    Dialogs *dialogs = &s.dlg();
    QObject::connect(
        w, &lists::frmSearchIrop::loadFailed, w,
        [name, seconds, dialogs](const QString &state, const QString &description) {
            const QString text = state == kStatementTimeout
                                     ? QStringLiteral("The query \"%1\" ran longer than %2 seconds "
                                                      "and was stopped. Narrow it down with "
                                                      "conditions or ranges and run it again.")
                                           .arg(name)
                                           .arg(seconds)
                                     : QStringLiteral("The query \"%1\" could not be read: %2")
                                           .arg(name, description);
            dialogs->inform(text, QStringLiteral("Query: ") + name, Dialogs::Icon::Warning);
        });
    s.registry().host(w);
    if (!qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w->setAttribute(Qt::WA_DeleteOnClose);
    w->Setup_Grid();
    w->raise();
    w->LoadQuery(sql);
    return w;
}

} // namespace

lists::frmSearchIrop *RunUserQuery(const UserQueryServices &s, const QString &key)
{
    if (key.startsWith(kEditPrefix)) {
        frmQuery setup(s, QApplication::activeWindow());
        setup.PassGroup = key.mid(kEditPrefix.size());
        setup.Form_Load();
        s.exec(setup);
        return nullptr;
    }
    PgConnection &conn = s.conn();
    const long id = queryKeyOf(key);
    const std::optional<QueryHeader> header =
        id > 0 ? readHeader(conn, id, s.userName) : std::nullopt;
    if (!header) {
        s.dlg().inform(QStringLiteral("Bad"), s.programTitle, Dialogs::Icon::None);
        return nullptr;
    }
    const QueryStatement statement =
        buildStatement(*header, readView(conn, header->queryName), readDisplayFields(conn, id),
                       readRows(conn, id));
    if (!statement.ok()) {
        s.dlg().inform(statement.refusal, QStringLiteral("Query: ") + header->name,
                       Dialogs::Icon::Warning);
        return nullptr;
    }
    return openResult(s, key, *header, statement.sql);
}

void editQueryColumns(const UserQueryServices &s, const QString &key, lists::frmSearchIrop *shown)
{
    frmQueryFields fields(s, QApplication::activeWindow());
    fields.PassUserQuery = key;
    if (!fields.Form_Load())
        return;
    s.exec(fields);
    if (!fields.PassOKPaintQuery())
        return;
    QString listKey = key;
    if (shown && shown->logic().list().PassName.startsWith(MenuCommands::kUserQueryPrefix)) {
        listKey = shown->logic().list().PassName;
        closeResultWindow(shown);
    }
    RunUserQuery(s, listKey);
}

void registerUserQueries(common::ClientContext &context)
{
    context.menu().addPrefix(MenuCommands::kUserQueryPrefix, [&context](const QString &key) {
        RunUserQuery(userQueryServices(context), key);
    });
    addContextServices([&context](ContextServices &c) {
        c.editQueryColumns = [&context](const QString &key) {
            editQueryColumns(userQueryServices(context), key,
                             lists::activeInteropList(context.keptWindows()));
        };
    });
}

} // namespace quiv::desk::queries
