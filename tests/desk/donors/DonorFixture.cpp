/*
 * Prepares a database for the donor form's tests and builds the form's logic with its ways out
 * replaced by recorders. SetUp seeds two users, codes, receipt types and one donor; form() makes a
 * loaded logic, and opened() also brings up a record in it. What the logic asks to open, pick or
 * show is appended to calls as text, so a test can check the request without a window.
 */
#include "tests/desk/donors/DonorFixture.h"

#include "desk/donors/Registration.h"
#include "tests/desk/common/ProgramContext.h"

#include <QRegularExpression>

#include <algorithm>

namespace quiv::test {

using desk::donors::DonorLogic;

void DonorDb::SetUp()
{
    CommonDb::SetUp();
    desk::donors::registerDonorForm(test::programContext());
    desk::donors::registerDonorList(test::programContext());
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("TEMPS"));
    // ann's group gets the donor menu entry and the tabDonor items, bob's only the menu entry, so
    // tests can compare a user with rights to the tabs and one without.
    db.sys_db().execute(
        QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                       "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintDonor' "
                       "OR MenuName LIKE 'tabDonor%' UNION ALL "
                       "SELECT 'TEMPS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintDonor'"));
    auto &d = db.data_db();
    // Emptied first, so that the rows inserted next are the only choices of these types and a test
    // can count on which one comes first.
    d.execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID IN ('RecDonationType', "
                             "'RecDel', 'DonorCOT_Code', 'AgCounty', 'DonorAddrType', 'DCat', "
                             "'DType', 'UserDefDonor', 'FollowUpAction'); "
                             "DELETE FROM tblReceiptType"));
    // The first by name is not the smallest key; system codes are not offered as defaults.
    d.execute(QStringLiteral(
        "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
        "('RecDonationType', 'A1', 'Purchased'), ('RecDonationType', 'B1', 'Donated'), "
        "('RecDonationType', '**S', 'AAA System'), ('RecDel', 'TRK', 'Truck'), "
        "('RecDel', 'DRP', 'Drop Off'), ('DonorCOT_Code', 'GRO', 'Grocer'), "
        "('AgCounty', 'KEN', 'Kent'), ('DonorAddrType', 'MAIN', 'Main'), "
        "('DCat', 'RET', 'Retail'), ('DCat', 'MFG', 'Maker'), ('DType', 'CORP', 'Corporate'), "
        "('UserDefDonor', 'VIP', 'Very Important'), ('FollowUpAction', 'CALL', 'Call')"));
    d.execute(QStringLiteral("INSERT INTO tblReceiptType (ReceiptTypeName) VALUES "
                             "('Wholesale'), ('Food Drive'), ('*Hidden')"));
    // The key is looked up by name, as the insert does not set it. It has to be known before
    // donor() is called below, which writes it into the new row.
    foodDriveType = dataValue(QStringLiteral("SELECT ReceiptTypeID FROM tblReceiptType WHERE "
                                             "ReceiptTypeName = 'Food Drive'"))
                        .toLong();
    settings(QStringLiteral("DonorRef = 0, DonorRefBegin = 100, LockReferences = 0, "
                            "CustomerType = 'STD'"));
    acme = donor(QStringLiteral("D100"), QStringLiteral("Acme Foods"));
}

std::unique_ptr<DonorLogic> DonorDb::form(const QString &user)
{
    // Most callbacks hold this fixture, so a logic made here must not be used after the fixture is
    // gone.
    DonorLogic::Services s;
    s.common = services(user);
    s.common.desktop = &desktop;
    s.openForm = [this](const QString &name, const desk::OpenRequest &r) {
        calls.append(name + QLatin1Char(':') + r.selected.toString());
        return true;
    };
    s.hasForm = [](const QString &) { return true; };
    s.pickList = [this](const QString &name, const QString &) {
        calls.append(QStringLiteral("pick:") + name);
    };
    s.showModal = [this](const QString &name, const desk::OpenRequest &r) {
        calls.append(name);
        modal.append(r);
        // modalAction plays the user's part while the modal window would be up; when unset, the
        // call returns true at once.
        if (modalAction)
            modalAction();
        return true;
    };
    s.popUpMenu = [this](const QString &context, long donor, long detail, const QString &code) {
        calls.append(
            QStringLiteral("menu:%1:%2:%3:%4").arg(context).arg(donor).arg(detail).arg(code));
    };
    s.showDonorList = [this] { calls.append(QStringLiteral("list")); };
    s.showFollowUp = [this](long donor, const QDateTime &, long followUp) {
        calls.append(QStringLiteral("followup:%1:%2").arg(donor).arg(followUp));
    };
    s.showCorrespondence = [this](long donor, long correspondence) {
        calls.append(QStringLiteral("correspondence:%1:%2").arg(donor).arg(correspondence));
    };
    auto logic = std::make_unique<DonorLogic>(s);
    logic->Form_Load();
    return logic;
}

std::unique_ptr<DonorLogic> DonorDb::opened(const Variant &selected, const QString &user)
{
    auto logic = form(user);
    EXPECT_TRUE(logic->Pop_frmForm(request(selected))) << shown();
    return logic;
}

desk::OpenRequest DonorDb::request(const Variant &selected, const QVariantMap &pass)
{
    desk::OpenRequest r;
    r.selected = selected;
    r.pass = pass;
    return r;
}

qint64 DonorDb::donor(const QString &ref, const QString &name)
{
    return insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, ReceiptTypeID, "
                                 "CreatedDate) VALUES ($1, $2, $3, '2020-01-01') "
                                 "RETURNING DonorID"),
                  {ref, name, foodDriveType});
}

void DonorDb::settings(const QString &assignments)
{
    // The assignments are pasted in as SQL, and without a WHERE they reach all rows of the table.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
}

qint64 DonorDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

void DonorDb::run(const QString &sql, const QList<Variant> &params)
{
    // Splits only at a semicolon followed by white space and one of these verbs; the lookahead
    // leaves the verb with its statement.
    static const QRegularExpression next(QStringLiteral(";\\s+(?=(INSERT|UPDATE|DELETE)\\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(QStringLiteral("\\$(\\d+)"));
    for (const QString &statement : sql.split(next)) {
        qsizetype used = 0;
        // PostgreSQL wants as many values as a statement has parameters, so each statement gets
        // the list up to its highest number: with five values given, one using $1 and $2 is passed
        // two, and one using none is passed none.
        for (const auto &m : parameter.globalMatch(statement))
            used = std::max<qsizetype>(used, m.captured(1).toLongLong());
        db.data_db().execute(statement, params.mid(0, used));
    }
}

} // namespace quiv::test
