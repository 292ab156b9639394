/*
 * Prepares the surroundings in which the query tests run and fills the query tables directly with
 * SQL, without going through the code under test. SetUp() directs settings to a temporary folder
 * and registers a donor form that only records its requests. queryServices() then ties the
 * database, the forms and the dialogs to members of the fixture, so a test can script a dialog
 * through drive and read afterwards what was opened or rebuilt. The services point back into the
 * fixture and must not be used after it is gone.
 */
#include "tests/desk/queries/QueryFixture.h"

#include "platform/settings/Settings.h"

#include <QDialog>

namespace quiv::test {

void QueryDb::SetUp()
{
    CommonDb::SetUp();
    // Has to come before a window is created, so that sizes saved by a test land in its own
    // folder.
    settings::setConfigRoot(folder.path());
    forms.add(QStringLiteral("frmDonor"), [this](const desk::OpenRequest &r) -> QWidget * {
        opened.append(r);
        // The form is a member of the fixture; each request gets the same widget, and whoever
        // receives it must not delete it.
        return &entryForm;
    });
    // Windows show on their own.
    forms.setHost([](QWidget *w) { w->show(); });
}

desk::queries::UserQueryServices QueryDb::queryServices(const QString &user)
{
    desk::queries::UserQueryServices s;
    // Copies just the part that both service types have in common; the members set below are left
    // alone.
    static_cast<desk::common::Services &>(s) = services(user);
    s.connectData = db.dataConnect();
    s.forms = &forms;
    s.refreshQueryMenu = [this](const QString &group) { menusRebuilt << group; };
    s.execDialog = [this](QDialog &dialog) {
        if (drive)
            drive(dialog);
    };
    // The user name is captured by value because the function runs after this call has returned,
    // when the reference may no longer be valid.
    s.listServices = [this, user] {
        desk::lists::InteropServices l;
        static_cast<desk::common::Services &>(l) = services(user);
        l.connectData = db.dataConnect();
        l.layoutFolder = folder.path();
        l.forms = &forms;
        return l;
    };
    s.timeoutSeconds = 5;
    return s;
}

long QueryDb::addQuery(const QString &owner, long templateID, const QString &name, bool isPrivate)
{
    return long(insert(QStringLiteral("INSERT INTO tblUserQuery (UserName, QueryTemplateID, "
                                      "UsersQueryName, Private) VALUES ($1, $2, $3, $4) "
                                      "RETURNING UserQueryID"),
                       {owner, qint64(templateID), name, isPrivate ? 1 : 0}));
}

void QueryDb::addCondition(long query, int section, const QString &field, const QString &type,
                           const QString &op, const QString &value, const QString &andOr,
                           const QString &open, const QString &close)
{
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblUserQueryDet (UserQueryID, SectionID, RecordType, "
                       "QueryFieldName, FieldType, OpenParen, CloseParen, QueryOperator, "
                       "DataSelectedText, AndOr) VALUES ($1, $2, 1, $3, $4, $5, $6, $7, $8, $9)"),
        {qint64(query), section, field, type, open, close, op, value, andOr});
}

void QueryDb::addRange(long query, const QString &field, const QString &type, const QString &op,
                       const QString &value)
{
    // Ranges are records of type 2 and conditions of type 1, in the same table. A range is given
    // no section.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblUserQueryDet (UserQueryID, RecordType, QueryFieldName, "
                       "FieldType, QueryOperator, DataSelectedText, AndOr) "
                       "VALUES ($1, 2, $2, $3, $4, $5, 'AND')"),
        {qint64(query), field, type, op, value});
}

void QueryDb::addField(long query, const QString &field)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblUserQueryFields (UserQueryID, "
                                        "QueryFieldName) VALUES ($1, $2)"),
                         {qint64(query), field});
}

long QueryDb::addDonor(const QString &name, const QString &city, const QString &state,
                       bool suspended)
{
    // The name is used twice, for DonorRef and for DonorName, hence four values for five columns.
    return long(insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, City, State, "
                                      "Suspended) VALUES ($1, $1, $2, $3, $4) "
                                      "RETURNING DonorID"),
                       {name, city, state, suspended ? 1 : 0}));
}

long QueryDb::count(const QString &sql, const QList<Variant> &params)
{
    return long(dataValue(sql, params).toLong());
}

} // namespace quiv::test
