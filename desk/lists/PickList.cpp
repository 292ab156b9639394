/*
 * Runs the pick lists as modal dialogs and returns the chosen key. The dialogs are made through
 * the form registry, whose factories load the passed values into a logic object shared by all
 * openings of that form. The choice comes back through that logic's services and not through the
 * dialog, so the services must stay in place until the result has been read.
 */
#include "desk/lists/PickList.h"

#include "desk/common/ClientContext.h"
#include "desk/lists/Registration.h"
#include "desk/lists/frmInquiry.h"
#include "desk/lists/frmInquiry2.h"
#include "desk/shell/FormRegistry.h"

#include <QDialog>
#include <QScopeGuard>

#include <memory>

namespace quiv::desk::lists {
namespace {

// Only values present in the request are set; one that is absent stays as the last opening of the
// same shared logic left it.
void takePass(common::ClientContext &context, PickListLogic &logic, const OpenRequest &request)
{
    // The running client's values as they are now (the interop filter changes with each use).
    logic.setServices(pickListServices(context));
    const QVariantMap &pass = request.pass;
    if (pass.contains(QStringLiteral("PassName")))
        logic.setPassName(pass.value(QStringLiteral("PassName")).toString());
    if (pass.contains(QStringLiteral("PassSQL0")))
        logic.setPassSQL0(pass.value(QStringLiteral("PassSQL0")).toString());
    if (pass.contains(QStringLiteral("PassLookup")))
        logic.setPassLookup(pass.value(QStringLiteral("PassLookup")).toString());
}

QWidget *openInquiry(common::ClientContext &context, const OpenRequest &request)
{
    takePass(context, PickListLogic::shared(), request);
    return new frmInquiry(PickListLogic::shared(), request.parent);
}

QWidget *openInquiry2(common::ClientContext &context, const OpenRequest &request)
{
    takePass(context, PickListLogic::sharedInterop(), request);
    return new frmInquiry2(PickListLogic::sharedInterop(), request.parent);
}

// Fills in the name and statement that every pick list needs; callers with a lookup add PassLookup
// themselves.
OpenRequest request(const QString &name, const QString &sql, QWidget *parent)
{
    OpenRequest r;
    r.parent = parent;
    r.pass.insert(QStringLiteral("PassName"), name);
    r.pass.insert(QStringLiteral("PassSQL0"), sql);
    return r;
}

} // namespace

long ShowPickList(const common::Services &services, const QString &name, const QString &sql,
                  const QString &lookup, QWidget *parent)
{
    OpenRequest r = request(name, sql, parent);
    r.pass.insert(QStringLiteral("PassLookup"), lookup);
    // Creation runs openInquiry(), so the shared logic has its services and values before the
    // dialog starts.
    std::unique_ptr<QWidget> w(services.registry().create(QStringLiteral("frmInquiry"), r));
    static_cast<QDialog *>(w.get())->exec();
    // Read after exec() returns, from the services takePass() set for this opening.
    return PickListLogic::shared().services().selected();
}

// Works on sharedInterop(), so its values do not mix with those of the standard pick list. No
// lookup is passed.
long ShowInteropPickList(const common::Services &services, const QString &name, const QString &sql,
                         QWidget *parent)
{
    std::unique_ptr<QWidget> w(
        services.registry().create(QStringLiteral("frmInquiry2"), request(name, sql, parent)));
    static_cast<QDialog *>(w.get())->exec();
    return PickListLogic::sharedInterop().services().selected();
}

long ShowAvailableProducts(const common::Services &services, long agencyID, const QString &sql,
                           const QString &lookup, QWidget *parent)
{
    OpenRequest r = request(QStringLiteral("Available Products"), sql, parent);
    r.pass.insert(QStringLiteral("PassLookup"), lookup);
    std::unique_ptr<QWidget> w(services.registry().create(QStringLiteral("frmInquiry"), r));
    auto *dialog = qobject_cast<QDialog *>(w.get());
    // Checked before the services are touched, so this early return leaves nothing to restore.
    if (!dialog)
        return 0;
    // The list reads the agency from its key when it loads and leaves its choice there.
    long key = agencyID;
    PickListLogic &logic = PickListLogic::shared();
    // Has to follow create(): takePass() replaces the services there and would undo the key
    // pointer set below.
    PickListServices s = logic.services();
    s.selectedID = &key;
    logic.setServices(s);
    // The services outlive this call but the key is a local, so the pointer is taken back on every
    // way out, an exception included. Declared after the key, the guard runs before the key ceases
    // to exist.
    const auto restore = qScopeGuard([&logic, s]() mutable {
        s.selectedID = nullptr;
        logic.setServices(s);
    });
    dialog->exec();
    return key;
}

void registerPickLists(common::ClientContext &context)
{
    FormRegistry &forms = context.forms();
    // The factories keep a reference to the context and use it at each opening, so it must live as
    // long as they can be called.
    forms.add(QStringLiteral("frmInquiry"),
              [&context](const OpenRequest &r) { return openInquiry(context, r); });
    forms.add(QStringLiteral("frmInquiry2"),
              [&context](const OpenRequest &r) { return openInquiry2(context, r); });
}

} // namespace quiv::desk::lists
