#pragma once

#include "desk/queries/UserQueryServices.h"
#include "desk/shell/FormRegistry.h"
#include "tests/desk/common/CommonFixture.h"

#include <QTemporaryDir>
#include <QWidget>

#include <functional>

class QDialog;

namespace quiv::test {

// The user queries over a test's business schema: the shipped templates and views, scripted
// answers, result windows shown on their own, and entry forms recorded as they are opened.
class QueryDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::queries::UserQueryServices queryServices(const QString &user = QStringLiteral("ann"));

    long addQuery(const QString &owner, long templateID, const QString &name,
                  bool isPrivate = true);
    void addCondition(long query, int section, const QString &field, const QString &type,
                      const QString &op, const QString &value, const QString &andOr = "AND",
                      const QString &open = {}, const QString &close = {});
    void addRange(long query, const QString &field, const QString &type, const QString &op,
                  const QString &value);
    void addField(long query, const QString &field);
    long addDonor(const QString &name, const QString &city, const QString &state,
                  bool suspended = false);
    long count(const QString &sql, const QList<Variant> &params = {});

    // Modal windows of the user queries run this instead of their own loop; unset: they
    // close at once.
    std::function<void(QDialog &)> drive;
    QStringList menusRebuilt;
    desk::FormRegistry forms;
    QList<desk::OpenRequest> opened;
    QWidget entryForm;
    QTemporaryDir folder;
};

// The donors template of the shipped ones: view uqryDonors_Basic, key DonorID, group "Donor".
inline constexpr long kDonorsTemplate = 1;

} // namespace quiv::test
