// One clerk at one workstation of the site test: starts as quivdesk does (its connection file and
// settings, the data-server objects, the sign-in window's logic), signs in, then does one job
// through the forms' logic classes.
//
//   quiv_site_client signin USER PASSWORD [NEW_PASSWORD]
//   quiv_site_client receive USER PASSWORD DONOR PRODUCT QUANTITY
//   quiv_site_client order USER PASSWORD AGENCY PRODUCT QUANTITY
//   quiv_site_client local SERVER
//
// signin changes a password that must be changed when NEW_PASSWORD is given; receive saves a
// receipt of the donor with a line of the product, which places its stock; order reads the
// product's available stock on a new order of the agency and commits the quantity to it; local
// starts as quivdesk does and, when the server cannot be reached, answers Yes to "Set to run
// dataserver locally?" with SERVER, then prints the connection stored for the next start
// ("stored=...").
// Every message the program shows is printed as "message: ..." and every question as
// "question: ..." (answered No); results as "name=value" lines. Exit 0 when the job was done.
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Services.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/order/OrderLogic.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "desk/receiving/receipt/frmReceipt.h"
#include "desk/shell/Globals.h"
#include "desk/shell/LoginLogic.h"
#include "desk/shell/Startup.h"
#include "desk/shell/Workstation.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/ProgramContext.h"

#include <QApplication>

#include <cstdio>

using namespace quiv;
using namespace quiv::desk;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The clerk reads every message; every question is answered No, as a clerk who only came to do
// this one job would.
class ClerkDialogs : public Dialogs
{
public:
    // The one question answered Yes, and what is typed into the input box that follows.
    QString yesTo;
    QString typed;

    bool askYesNo(const QString &text, const QString &) override
    {
        say(QStringLiteral("question: ") + oneLine(text));
        return !yesTo.isEmpty() && text == yesTo;
    }
    Answer askYesNoCancel(const QString &text, const QString &) override
    {
        say(QStringLiteral("question: ") + oneLine(text));
        return Answer::No;
    }
    void inform(const QString &text, const QString &, Icon) override
    {
        say(QStringLiteral("message: ") + oneLine(text));
    }
    QString input(const QString &prompt, const QString &, const QString &) override
    {
        say(QStringLiteral("question: ") + oneLine(prompt));
        return typed;
    }

private:
    static QString oneLine(QString text)
    {
        return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
};

QString transportOf(const PgConnection &c)
{
    const PgConnection::Transport t = c.transport();
    return QStringLiteral("%1 %2").arg(
        t.encrypted ? QStringLiteral("tls") : QStringLiteral("plain"), t.host);
}

bool signIn(ClerkDialogs &dialogs, const QString &user, const QString &password,
            const QString &newPassword)
{
    StartEnv env = StartEnv::standard();
    env.startDetached = [](const QString &, const QStringList &) { return false; };
    if (Main(g(), dialogs, env, {}) != StartResult::SignIn)
        return false;

    LoginLogic::Services s;
    s.values = signInValues(g());
    s.dialogs = &dialogs;
    s.revision = env.revision;
    s.userFolder = &common::Get_UserFolder;
    s.machineName = &Get_MachineName;
    s.hasPermission = [](const QString &) { return true; };
    s.showMainWindow = [] {};
    s.showReminders = [] {};
    LoginLogic login(s);
    login.Form_Load();
    const std::optional<long> sysID = login.selectedSysID().value_or(g().gSysID);
    if (login.warehouses().isEmpty()) {
        say(QStringLiteral("no warehouse to sign in to"));
        return false;
    }
    const WarehouseChoice warehouse = login.warehouses().first();

    LoginLogic::Result result = login.cmdOK(user, password, sysID, warehouse);
    if (result == LoginLogic::Result::Stay && !newPassword.isEmpty()) {
        if (!login.beginPasswordChange(sysID))
            return false;
        if (login.confirmPasswordChange(user, password, newPassword, newPassword, sysID)
            != LoginLogic::ChangeResult::Changed)
            return false;
        login.passwordChanged();
        result = login.cmdOK(user, newPassword, sysID, warehouse);
    }
    if (result != LoginLogic::Result::SignedIn)
        return false;
    say(QStringLiteral("signed-in=") + g().gUserName);
    say(QStringLiteral("system-session=") + transportOf(g().gSysServer->connection()));
    say(QStringLiteral("business-session=") + transportOf(g().gDataServer->connection()));
    return true;
}

long receive(const QString &donor, const QString &product, const QString &quantity)
{
    receiving::ReceiptLogic::Services rs =
        receiving::programReceiptServices(test::programContext());
    rs.hasForm = [](const QString &) { return false; };
    rs.hasLineForm = [] { return false; };
    receiving::ReceiptLogic receipt(rs);
    receipt.Form_Load();
    OpenRequest open;
    open.selected = Variant(QStringLiteral("NewLog"));
    if (!receipt.Pop_frmForm(open))
        return 0;
    receipt.cmbFields_Change(1, donor);
    receipt.cmbFields_LostFocus(1);
    if (!receipt.Save_frmLog())
        return 0;
    const long logID = long(receipt.logID());
    say(QStringLiteral("receipt=") + receipt.header().txtFields[0]);

    receiving::LogDetLogic::Services ls;
    ls.common = test::programContext().services();
    ls.hasForm = [](const QString &) { return false; };
    receiving::LogDetLogic line(ls);
    if (!line.Pop_frmForm({Variant(qint64(logID)), Variant(QStringLiteral("NewLogDet"))}))
        return 0;
    line.cmbFields0_LostFocus(product);
    line.txtFields_Change(12, quantity);
    line.txtFields_LostFocus(12);
    const bool saved = line.Save_frmLogDet();
    line.Form_Unload();
    receipt.Form_Unload();
    return saved ? logID : 0;
}

long order(const QString &agency, const QString &product, const QString &quantity)
{
    orders::OrderLogic::Services os;
    os.common = test::programContext().services();
    os.hasForm = [](const QString &) { return false; };
    orders::OrderLogic header(os);
    header.Form_Load();
    if (!header.open(Variant(QStringLiteral("NewOrder"))))
        return 0;
    header.cmbFields_Change(1, agency);
    header.cmbFields_LostFocus(1);
    if (!header.SaveOrder())
        return 0;
    const long orderID = header.orderID();

    orders::line::OrderDetLogic::Services ls;
    ls.common = test::programContext().services();
    orders::line::OrderDetLogic line(ls);
    line.setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(orderID)),
                 Variant(QString::number(g().gWarehouseID)));
    if (!line.Pop_frmForm() || !line.enterProduct(product))
        return 0;
    // What the clerk reads beside the product before committing, then on the Committed page.
    say(QStringLiteral("available=") + line.draft().box.facts[5]);
    line.setText(desk::orders::line::kQuantity, quantity);
    line.changed();
    const bool saved = line.SaveOrderDet();
    if (saved) {
        long committed = 0;
        for (Recordset pieces = line.piecesRecordset(2); !pieces.eof(); pieces.MoveNext())
            committed += pieces.Fields(QStringLiteral("Quantity")).toLong();
        say(QStringLiteral("committed=%1").arg(committed));
    }
    line.Form_Unload();
    header.Form_Unload();
    return saved ? orderID : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProgramTitle);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString job = args.value(0);
    const int wanted = job == QLatin1String("signin") ? 3 : job == QLatin1String("local") ? 2 : 6;
    if (!(args.size() == wanted || (job == QLatin1String("signin") && args.size() == 4))
        || !QStringList{QStringLiteral("signin"), QStringLiteral("receive"),
                        QStringLiteral("order"), QStringLiteral("local")}
                .contains(job)) {
        std::fputs("usage: quiv_site_client signin USER PASSWORD [NEW_PASSWORD]\n"
                   "       quiv_site_client receive USER PASSWORD DONOR PRODUCT QUANTITY\n"
                   "       quiv_site_client order USER PASSWORD AGENCY PRODUCT QUANTITY\n"
                   "       quiv_site_client local SERVER\n",
                   stderr);
        return 2;
    }
    ClerkDialogs dialogs;
    setDialogs(&dialogs);
    if (job == QLatin1String("local")) {
        dialogs.yesTo = QStringLiteral("Set to run dataserver locally?");
        dialogs.typed = args[1];
        StartEnv env = StartEnv::standard();
        env.startDetached = [](const QString &, const QStringList &) { return false; };
        const StartResult result = Main(g(), dialogs, env, {});
        say(QStringLiteral("stored=")
            + ConnectionString::masked(settings::getSetting(QStringLiteral("QUIVDataServer"),
                                                            QStringLiteral("Settings"),
                                                            QStringLiteral("SYSDBPath"))));
        return result == StartResult::EndProgram ? 0 : 1;
    }
    try {
        const QString newPassword = job == QLatin1String("signin") ? args.value(3) : QString();
        if (!signIn(dialogs, args[1], args[2], newPassword))
            return 1;
        if (job == QLatin1String("receive")) {
            const long logID = receive(args[3], args[4], args[5]);
            if (logID == 0)
                return 1;
            say(QStringLiteral("receipt-id=%1").arg(logID));
        } else if (job == QLatin1String("order")) {
            const long orderID = order(args[3], args[4], args[5]);
            if (orderID == 0)
                return 1;
            say(QStringLiteral("order-id=%1").arg(orderID));
        }
    } catch (const DataServerError &e) {
        say(QStringLiteral("error: ") + e.display());
        return 1;
    }
    return 0;
}
