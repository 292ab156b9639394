#include "desk/common/Lookups.h"

#include "desk/common/BusinessQuery.h"
#include "platform/dialogs/Dialogs.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::common {
namespace {

bool isSet(const Variant &flag) { return !flag.isNull() && flag.toDouble() != 0; }

// The reference as a whole number, when it is one.
std::optional<qint64> wholeNumber(const QString &reference)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?(\\d{1,15})\\s*$"));
    const auto m = digits.match(reference);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

void warn(const Services &s, const QString &text)
{
    s.dlg().inform(text, {}, Dialogs::Icon::Warning);
}

// Lets the user pick one of several products; the lines are numbered from 0. A number that
// names no line asks again; an empty answer (or Cancel) takes line 0.
int chooseProduct(const Services &s, const Recordset &rows, const QString &title)
{
    QString prompt;
    for (int i = 0; i < rows.RecordCount(); ++i)
        prompt +=
            QStringLiteral("%1) %2 - %3\n")
                .arg(i)
                .arg(rows.value(i, rows.fieldIndex(QStringLiteral("ProductRef"))).toString(),
                     rows.value(i, rows.fieldIndex(QStringLiteral("ProductName"))).toString());
    for (;;) {
        const double v = valOf(s.dlg().input(prompt, title));
        const qint64 n = qMax<qint64>(0, qint64(std::nearbyint(v)));
        if (n < rows.RecordCount())
            return int(n);
    }
}

} // namespace

bool refusedProductText(const Services &s, const QString &reference)
{
    // No reference holds one, and the database would refuse the text: said, never searched.
    if (!reference.contains(QChar(u'\0')))
        return false;
    warn(s, QStringLiteral("A product reference cannot hold a NUL character. Please type the "
                           "product again."));
    return true;
}

bool Find_Donor(const Services &s, const Variant &reference, Variant &donorKey, QString &message)
{
    message.clear();
    const QString ref = reference.toString();
    if (ref.isEmpty())
        return true;
    Recordset r = businessQuery(
        s, QStringLiteral("SELECT DonorID, Suspended FROM tblDonor WHERE DonorRef = $1"), {ref});
    if (r.eof())
        r = businessQuery(
            s,
            QStringLiteral(
                "SELECT d.DonorID, d.Suspended FROM tblDonor d "
                "JOIN tblDonorXUser x ON x.DonorID = d.DonorID "
                "JOIN tblCode c ON c.CodeID = x.CodeID "
                "AND c.CodeTypeID = 'UserDefDonor' "
                "WHERE c.CodeID = 'AltRef' AND CAST(left(x.Comment::text, 30) AS citext) = $1"),
            {ref});
    if (r.eof()) {
        if (const auto n = wholeNumber(ref))
            r = businessQuery(
                s, QStringLiteral("SELECT DonorID, Suspended FROM tblDonor WHERE DonorRef = $1"),
                {QString::number(*n).rightJustified(6, QLatin1Char('0'))});
    }
    if (r.eof()) {
        message = QStringLiteral("Donor Not On File!");
        return false;
    }
    donorKey = r.Fields(QStringLiteral("DonorID"));
    if (isSet(r.Fields(QStringLiteral("Suspended")))) {
        message = QStringLiteral("Donor is Suspended!");
        return false;
    }
    return true;
}

bool Find_Product(const Services &s, const QString &reference, long &productKey, QString &mode)
{
    if (refusedProductText(s, reference)) {
        mode = QStringLiteral("BAD");
        return false;
    }
    Recordset r = businessQuery(s,
                                QStringLiteral("SELECT ProductID, Inactive FROM tblProduct "
                                               "WHERE ProductRef = $1 ORDER BY ProductID LIMIT 1"),
                                {reference});
    if (!r.eof()) {
        if (mode != QLatin1String("ProductFind") && isSet(r.Fields(QStringLiteral("Inactive")))) {
            warn(s, QStringLiteral("Product is inactive!"));
            return false;
        }
        productKey = long(r.Fields(QStringLiteral("ProductID")).toLong());
        return true;
    }

    int chosen = 0;
    r = businessQuery(
        s,
        QStringLiteral("SELECT ProductRef, ProductName, ProductID, Inactive FROM tblProduct "
                       "WHERE UPC = $1 ORDER BY ProductID"),
        {reference});
    if (!r.eof()) {
        if (r.RecordCount() > 1)
            chosen = chooseProduct(s, r,
                                   QStringLiteral("Select the correct Product for UPC ") + reference
                                       + QLatin1Char(':'));
    } else {
        r = businessQuery(
            s,
            QStringLiteral("SELECT p.ProductRef, p.ProductName, p.ProductID, p.Inactive "
                           "FROM tblProduct p WHERE EXISTS (SELECT 1 FROM tblProductAlt a "
                           "WHERE a.ProductID = p.ProductID AND a.ProductAltID = $1) "
                           "ORDER BY p.ProductID"),
            {reference});
        if (r.eof()) {
            if (mode != QLatin1String("NoMsgs"))
                warn(s, QStringLiteral("Product is not on file!"));
            else
                mode = QStringLiteral("NOF");
            return false;
        }
        if (r.RecordCount() > 1)
            chosen = chooseProduct(s, r,
                                   QStringLiteral("Select the correct Product for ") + reference
                                       + QLatin1Char(':'));
    }
    if (isSet(r.value(chosen, r.fieldIndex(QStringLiteral("Inactive"))))) {
        warn(s, QStringLiteral("Product is inactive!"));
        return false;
    }
    productKey = long(r.value(chosen, r.fieldIndex(QStringLiteral("ProductID"))).toLong());
    return true;
}

bool Find_Agency(const Services &s, const QString &reference, long &agencyKey)
{
    const QString columns =
        QStringLiteral("SELECT AgencyID, Inactive, IsWarehouse FROM tblAgency ");
    Recordset r;
    if (const auto n = wholeNumber(reference))
        r = businessQuery(
            s, columns + QStringLiteral("WHERE AgencyRef = $1 ORDER BY AgencyID LIMIT 1"),
            {QString::number(*n).rightJustified(5, QLatin1Char('0'))});
    if (r.eof())
        r = businessQuery(
            s, columns + QStringLiteral("WHERE AgencyRef = $1 ORDER BY AgencyID LIMIT 1"),
            {reference});
    if (r.eof())
        r = businessQuery(
            s,
            columns
                + QStringLiteral("WHERE AgencyID IN (SELECT AgencyID FROM tblAgencyAlt "
                                 "WHERE AgencyAltID = $1) ORDER BY AgencyID LIMIT 1"),
            {reference});
    if (r.eof()) {
        warn(s, QStringLiteral("Agency not on file!"));
        return false;
    }
    if (isSet(r.Fields(QStringLiteral("Inactive")))) {
        warn(s, QStringLiteral("Agency is inactive!"));
        return false;
    }
    if (isSet(r.Fields(QStringLiteral("IsWarehouse")))) {
        warn(s, QStringLiteral("Agency is set as a warehouse!"));
        return false;
    }
    agencyKey = long(r.Fields(QStringLiteral("AgencyID")).toLong());
    return true;
}

} // namespace quiv::desk::common
