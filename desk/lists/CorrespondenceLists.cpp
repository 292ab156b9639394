/*
 * Opens the correspondence list of an agency or donor, and the entry forms that belong to such a
 * party. The list is a frmSearch window set up here with its query, caption and entry form, after
 * the party's name is read over a short-lived connection. The two form openers instead pack their
 * arguments into an OpenRequest and share openForm, which creates the form by name from the
 * registry. Unknown kinds end the list and party openers before the pointer turns busy.
 */
#include "desk/lists/CorrespondenceLists.h"

#include "dataserver/PgConnection.h"
#include "desk/lists/ListShowing.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>

namespace quiv::desk::lists {
namespace {

// A form a later part of the client brings is said to be missing, plainly.
void openForm(const SearchServices &s, const QString &name, const OpenRequest &request)
{
    // The registry is asked first, so an unregistered name gives a message instead of a create
    // call. The pointer is set back before the dialog, as the user has to answer it.
    FormRegistry &forms = s.registry();
    if (!forms.has(name)) {
        s.setPointer(false);
        s.dlg().inform(QStringLiteral("No form available!"), {}, Dialogs::Icon::Warning);
        return;
    }
    QWidget *form = forms.create(name, request);
    if (form) {
        // A showForm callback takes precedence over hosting by the registry. When create gives
        // null, nothing is shown and just the pointer is restored.
        if (s.showForm)
            s.showForm(form, false);
        else
            forms.host(form);
        form->raise();
    }
    s.setPointer(false);
}

} // namespace

frmSearch *Show_Correspondence(const SearchServices &services, const QString &kind, long id,
                               QWidget *parent)
{
    const bool agency = kind == QLatin1String("ViewAgeCorrespondence");
    if (!agency && kind != QLatin1String("ViewDonCorrespondence"))
        return nullptr;
    services.setPointer(true);
    // Lets pending events run so the busy pointer can appear before the query blocks this thread.
    QCoreApplication::processEvents();
    const QString party = agency ? QStringLiteral("Agency") : QStringLiteral("Donor");
    QString name;
    try {
        auto db = PgConnection::connect(services.connectData);
        // The party word builds both table and columns: for an agency this reads SELECT AgencyName
        // FROM tblAgency WHERE AgencyID = $1. The id is bound to $1, which arg() leaves alone.
        const Recordset rs =
            db->query(QStringLiteral("SELECT %1Name FROM tbl%1 WHERE %1ID = $1").arg(party),
                      {Variant(qint64(id))});
        // A party not on file leaves the name empty, and the list still opens with a caption
        // ending in "For ".
        if (!rs.eof())
            name = rs.Fields(0).toString();
    } catch (...) {
        services.setPointer(false);
        throw;
    }
    auto *w = new frmSearch(services, parent);
    // The window deletes itself when closed, so a caller must not use the returned pointer after
    // that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Works on a copy of the list's properties, so those not set here keep their values when
    // setList puts it back.
    ListProperties l = w->logic().list();
    l.PassName = agency ? QStringLiteral("ViewAgeCorr") : QStringLiteral("ViewDonCorr");
    // The first arg() fills both %1 marks and the second fills %2: donor 42 gives DonorID = 42.
    l.PassSQL[0] = QStringLiteral("SELECT CorrespondenceID, SentOn, UserID AS SentBy, "
                                  "TransactionTypeID, Document, Comment, %1ID FROM "
                                  "tblCorrespondence WHERE %1ID = %2 AND TransactionTypeID = '' "
                                  "order by SentOn")
                       .arg(party)
                       .arg(id);
    l.PassColID = QStringLiteral("CorrespondenceID");
    l.PassCAP[0] = QStringLiteral("View Correspondences For ") + name;
    l.PassConnect = services.connectData;
    l.PassForm = QStringLiteral("frmCorrespondenceEntry");
    w->logic().setList(std::move(l));
    showWithoutActions(w, services);
    return w;
}

void Show_CorrespondenceEntry(const SearchServices &services, long partyID,
                              const Variant &selection, const QString &transType, long targetTrans,
                              const QString &transDesc, const QString &partyKind,
                              const QVariantMap &extra)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    OpenRequest request;
    request.selected = selection;
    request.pass = extra;
    // The named values go in after extra and replace entries of the same key there. PassChoice is
    // set just for the two known kinds; otherwise one supplied in extra stays.
    request.pass.insert(QStringLiteral("PassTargetTrans"), qint64(targetTrans));
    request.pass.insert(QStringLiteral("PassTransType"), transType);
    request.pass.insert(QStringLiteral("PassTransDesc"), transDesc);
    request.pass.insert(QStringLiteral("PassPeople"), qint64(partyID));
    request.pass.insert(QStringLiteral("PassTrans"), 0);
    if (partyKind == QLatin1String("Donor") || partyKind == QLatin1String("Agency"))
        request.pass.insert(QStringLiteral("PassChoice"), partyKind);
    openForm(services, QStringLiteral("frmCorrespondenceEntry"), request);
}

void Open_AgencyOrDonor(const SearchServices &services, const Variant &partyID,
                        const QString &partyKind)
{
    QString form;
    if (partyKind == QLatin1String("Donor"))
        form = QStringLiteral("frmDonor");
    else if (partyKind == QLatin1String("Agency"))
        form = QStringLiteral("frmAgency");
    else
        return;
    services.setPointer(true);
    OpenRequest request;
    request.selected = partyID;
    openForm(services, form, request);
}

} // namespace quiv::desk::lists
