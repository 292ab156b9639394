#include "desk/donors/DonorSalutation.h"

#include "dataserver/Variant.h"
#include "dataserver/facade/clsDataServer.h"

#include <optional>

namespace quiv::desk::donors {

namespace {

// A column's text; a column the row lacks leaves its line out (nullopt).
std::optional<QString> column(const Recordset &r, const char *name)
{
    if (!r.isOpen() || r.eof() || !r.hasField(QLatin1String(name)))
        return std::nullopt;
    const Variant v = r.Fields(QLatin1String(name));
    return v.isNull() ? QString() : v.toString();
}

std::optional<QString> cityLine(const Recordset &r)
{
    const auto city = column(r, "City");
    const auto state = column(r, "State");
    const auto zip = column(r, "Zip");
    if (!city || !state || !zip)
        return std::nullopt;
    return *city + QStringLiteral(", ") + *state + QStringLiteral("  ") + *zip;
}

} // namespace

void Make_Salutation(const common::Services &s, const Recordset &donor, QString &heading)
{
    Recordset bank;
    s.dataServer().GetRst_Static(QStringLiteral("SELECT * FROM tblFoodBank"), bank);
    const QString tabs(8, QLatin1Char('\t'));
    QString h;
    for (const auto &line :
         {column(bank, "Name"), column(bank, "Addr1"), column(bank, "Addr2"), cityLine(bank)})
        if (line)
            h += tabs + *line + QLatin1Char('\n');
    h += QStringLiteral("\n\n");
    for (const auto &line : {column(donor, "DonorName"), column(donor, "Addr1")})
        if (line)
            h += *line + QLatin1Char('\n');
    if (const auto addr2 = column(donor, "Addr2"); addr2 && !addr2->isEmpty())
        h += *addr2 + QLatin1Char('\n');
    if (const auto city = cityLine(donor))
        h += *city + QLatin1Char('\n');
    h += QStringLiteral("\nDear: ") + column(donor, "Contact").value_or(QString())
         + QLatin1Char('\n');
    heading = h;
}

} // namespace quiv::desk::donors
