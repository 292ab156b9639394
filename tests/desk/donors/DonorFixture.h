#pragma once

#include "desk/donors/DonorLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

#include <functional>
#include <memory>

namespace quiv::desk::donors {

// What no command of the form sets: the reference the opening read, which a save checks the
// typed one against.
struct DonorLogicTestAccess
{
    static QString &loadedReference(DonorLogic &form) { return form.LoadedDonorRef; }
};

} // namespace quiv::desk::donors

namespace quiv::test {

// A business schema with the codes and receipt types a donor needs, donor "D100" (Acme Foods),
// users ann and bob who may maintain donors (ann also every donor tab), and the donor form's
// logic for a user.
class DonorDb : public CommonDb
{
protected:
    void SetUp() override;

    std::unique_ptr<desk::donors::DonorLogic> form(const QString &user = QStringLiteral("ann"));
    // The form opened on a donor (or "NewDonor").
    std::unique_ptr<desk::donors::DonorLogic> opened(const Variant &selected,
                                                     const QString &user = QStringLiteral("ann"));
    static desk::OpenRequest request(const Variant &selected, const QVariantMap &pass = {});
    qint64 donor(const QString &ref, const QString &name = QStringLiteral("Hope Farms"));
    void settings(const QString &assignments);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    // Several statements with parameters: each is sent alone with the parameters it names.
    void run(const QString &sql, const QList<Variant> &params);
    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 acme = 0;                   // D100, Acme Foods
    qint64 foodDriveType = 0;          // the receipt type listed first by name
    QStringList calls;                 // what the form asked of the program, "name:key"
    QList<desk::OpenRequest> modal;    // requests of the windows shown modally
    std::function<void()> modalAction; // what the modal window does before it closes
    RecordingDesktop desktop;
};

} // namespace quiv::test
