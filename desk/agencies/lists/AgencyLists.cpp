#include "desk/agencies/lists/AgencyLists.h"

#include "client/ActionStrip.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/lists/AgencyListQueries.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/ReferenceQueries.h"
#include "desk/lists/InteropListLogic.h"
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>

namespace quiv::desk::agencies::lists {
namespace {

using desk::lists::frmSearchIrop;
using desk::lists::SearchServices;

// A new window with the agency list's settings; the site's customer type as it reads now
// decides the first list for the window's life.
frmSearchIrop *makeWindow(const SearchServices &services, QWidget *parent)
{
    desk::lists::InteropServices s = desk::lists::interopServices(services);
    const Recordset site = services.dataServer().connection().query(
        QStringLiteral("SELECT CustomerType FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
    const QString type =
        site.eof() || site.Fields(0).isNull() ? QString() : site.Fields(0).toString();
    auto *w = new frmSearchIrop(std::move(s), parent);
    desk::lists::ListProperties l = w->logic().list();
    l.PassName = QStringLiteral("Agency");
    l.PassColID = QStringLiteral("AgencyID");
    l.PassCAP = {QStringLiteral("Agencys - Active (Name and Address Fields)"),
                 QStringLiteral("Agencys - Inactive"),
                 QStringLiteral("Agencys With Account Receivable"),
                 QStringLiteral("Agencys - Active (All Fields)")};
    l.PassSQL = {activeAgenciesSQL(type), inactiveAgenciesSQL(), receivableAgenciesSQL(),
                 activeAgenciesAllFieldsSQL()};
    l.PassConnect = services.connectData;
    l.PassForm = QStringLiteral("frmAgency");
    // The routines behind the lists read the agencies.
    l.followTables = {QStringLiteral("tblAgency")};
    w->logic().setList(std::move(l));
    return w;
}

void setButtons(frmSearchIrop *w)
{
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Active"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("     &2 Inactive"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("     &3 A/R"));
    w->setAction(client::ActionStrip::kQuery4, true, QStringLiteral("  &4 Active All"));
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Agency"));
}

// The kept window, the wait pointer on, created at the first call; nullptr (after a message,
// the pointer off) when the settings row cannot be read.
frmSearchIrop *kept(const QString &name, const SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    try {
        return services.keptWindows().keep<frmSearchIrop>(name, [&] {
            frmSearchIrop *made = makeWindow(services, parent);
            if (!parent)
                services.registry().host(made);
            return made;
        });
    } catch (const DataServerError &e) {
        services.setPointer(false);
        showError(services.dlg(), e, Dialogs::Icon::Warning);
        return nullptr;
    }
}

} // namespace

frmSearchIrop *ShowAgencyList(const SearchServices &services, QWidget *parent)
{
    frmSearchIrop *w = kept(QStringLiteral("frmAgencyList"), services, parent);
    if (!w)
        return nullptr;
    setButtons(w);
    w->logic().setQueryIndex(0);
    w->setWindowTitle(w->logic().currentCaption());
    w->Setup_Grid();
    common::showInFront(w);
    w->LoadQuery(w->logic().list().PassSQL[0]);
    services.setPointer(false);
    return w;
}

frmSearchIrop *ShowAgencyUserGroups(const SearchServices &services, long agencyID, QWidget *parent)
{
    frmSearchIrop *w = kept(QStringLiteral("Agency User Groups"), services, parent);
    if (!w)
        return nullptr;
    QString caption = QStringLiteral("User Defined Groups for Agency : ");
    try {
        // An agency removed meanwhile shows an empty list under the bare caption.
        caption += common::refAndName(services.dataServer().connection(), common::kAgencyReference,
                                      agencyID)
                       .value_or(QString());
    } catch (const DataServerError &e) {
        services.setPointer(false);
        showError(services.dlg(), e, Dialogs::Icon::Warning);
        return nullptr;
    }
    w->setWindowTitle(caption);
    setButtons(w);
    w->Setup_Grid();
    common::showInFront(w);
    w->LoadQuery(agencyUserGroupsSQL(agencyID));
    services.setPointer(false);
    return w;
}

desk::lists::frmSearch *ShowAgencyAR(const SearchServices &services, const QString &mode,
                                     long agencyID, QWidget *parent)
{
    services.setPointer(true);
    QString who;
    try {
        const std::optional<QString> named = common::refAndName(services.dataServer().connection(),
                                                                common::kAgencyReference, agencyID);
        if (!named) {
            // Removed meanwhile by another workstation: nothing to show.
            services.setPointer(false);
            return nullptr;
        }
        who = *named;
    } catch (const DataServerError &e) {
        services.setPointer(false);
        showError(services.dlg(), e, Dialogs::Icon::Warning);
        return nullptr;
    }
    auto *w = new desk::lists::frmSearch(services, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    desk::lists::ListProperties l = w->logic().list();
    l.PassName = QStringLiteral("Agency");
    l.PassColID = QStringLiteral("AgencyID");
    l.PassConnect = services.connectData;
    l.PassForm = QStringLiteral("frmAgency");
    l.PassCAP = {QStringLiteral("Agency AR Inquiry for Agency : ") + who,
                 QStringLiteral("Agency AR History For Agency : ") + who,
                 {},
                 {}};
    l.PassSQL = {agencyOpenItemsSQL(agencyID), agencyLedgerSQL(agencyID), {}, {}};
    w->logic().setList(l);
    w->logic().setQueryIndex(0);
    w->setWindowTitle(l.PassCAP[0]);
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("   &1 AR Inquiry"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("   &2 AR History"));
    w->setAction(client::ActionStrip::kQuery3, false);
    w->setAction(client::ActionStrip::kQuery4, false);
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Agency"));
    QString statement, caption;
    if (mode == QLatin1String("AgencyARHistory")) {
        // The history first; the layout stays that of the inquiry, as the window's number says.
        statement = l.PassSQL[1];
    } else if (mode == QLatin1String("AgencyInquiry")) {
        caption = QStringLiteral("Agencys - ") + who;
        statement =
            QStringLiteral("SELECT * FROM tblAgency WHERE AgencyID = ") + QString::number(agencyID);
    }
    desk::lists::showListInFront(w, services, true, parent, statement, caption);
    return w;
}

void registerAgencyLists(common::ClientContext &context)
{
    FormRegistry &forms = context.forms();
    forms.add(QStringLiteral("ShowAgencyList"), [&context](const OpenRequest &) -> QWidget * {
        ShowAgencyList(desk::lists::searchServices(context));
        return nullptr; // the kept window is shown already
    });
    forms.add(QLatin1String(window::kAgencyUserGroups),
              [&context](const OpenRequest &request) -> QWidget * {
                  ShowAgencyUserGroups(desk::lists::searchServices(context),
                                       desk::lists::requestedKey(request));
                  return nullptr;
              });
    forms.add(QLatin1String(window::kAgencyAR),
              [&context](const OpenRequest &request) -> QWidget * {
                  ShowAgencyAR(desk::lists::searchServices(context),
                               request.pass.value(QStringLiteral("Mode")).toString(),
                               desk::lists::requestedKey(request));
                  return nullptr;
              });
    context.menu().add(QStringLiteral("mnuMaintAgency"),
                       [&context] { ShowAgencyList(desk::lists::searchServices(context)); });
}

} // namespace quiv::desk::agencies::lists
