/*
 * Reads a connection's password rules from its record and tests a new password against them. Each
 * character is sorted into one class, the classes are counted, and the first rule broken is
 * returned as a message.
 */
#include "dataserver/PasswordRules.h"

#include "dataserver/PgConnection.h"

namespace quiv {
namespace {

enum class CharClass { Special, Digit, Capital, Small, Refused };

// Printable ASCII only; the quotes, [ \ ] ^ _ and the grave accent are refused.
CharClass classOf(QChar c)
{
    const ushort u = c.unicode();
    // Space and control characters fall under 33. Anything beyond ASCII is above 126, surrogate
    // halves included, so in a password that passes, each UTF-16 unit is one character.
    if (u == 34 || u == 39 || u < 33 || u > 126 || (u >= 91 && u <= 96))
        return CharClass::Refused;
    if (u >= 48 && u <= 57)
        return CharClass::Digit;
    if (u >= 65 && u <= 90)
        return CharClass::Capital;
    if (u >= 97 && u <= 122)
        return CharClass::Small;
    return CharClass::Special; // 33-47, 58-64, 123-126 less the refused ones
}

// A column the record lacks is treated like a Null one: both give the fallback.
int ruleOf(const Recordset &r, const char *column, int fallback)
{
    if (!r.hasField(QLatin1String(column)))
        return fallback;
    const Variant v = r.Fields(QLatin1String(column));
    return v.isNull() ? fallback : v.toInt();
}

} // namespace

PasswordRules PasswordRules::read(PgConnection &system, long sysID)
{
    PasswordRules rules;
    const Recordset r =
        system.query(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = $1"), {qint64(sysID)});
    if (r.eof())
        return rules; // no record: the defaults (a password is never empty)
    // A fallback of 0 does not allow an empty password, because checkPasswordRules raises the
    // minimum to 1.
    rules.minChars = ruleOf(r, "PasswordMinChars", 0);
    rules.specialChars = ruleOf(r, "PasswordSpecialChars", 0);
    rules.numbers = ruleOf(r, "PasswordNumbers", 0);
    rules.caps = ruleOf(r, "PasswordCaps", 0);
    return rules;
}

// Length is tested first, then refused characters, then the counts. With a minimum of 8 and two
// numbers required, "Abcdef7!" passes on length but has one digit, so the numbers message comes
// back.
PasswordRuleBreach checkPasswordRules(const QString &password, const PasswordRules &rules)
{
    const int minChars = qMax(rules.minChars, 1);
    if (password.size() < minChars)
        return {
            QStringLiteral("New password must be at least %1 %2 long! Please try again.")
                .arg(minChars)
                .arg(minChars == 1 ? QStringLiteral("character") : QStringLiteral("characters"))};
    int specials = 0;
    int digits = 0;
    int capitals = 0;
    for (QChar c : password) {
        switch (classOf(c)) {
        case CharClass::Refused:
            // Returned at the first refused character, before any count is compared; the false
            // clears the exclamation flag, which the other messages leave set.
            return {QStringLiteral("Character '%1' is not allowed in a password").arg(c), false};
        case CharClass::Special:
            ++specials;
            break;
        case CharClass::Digit:
            ++digits;
            break;
        case CharClass::Capital:
            ++capitals;
            break;
        case CharClass::Small:
            break;
        }
    }
    // A rule of 0 or less can't be broken, since no count is below zero.
    if (specials < rules.specialChars)
        return {QStringLiteral("You do not have the required number of Special characters!")};
    if (digits < rules.numbers)
        return {QStringLiteral("You do not have the required number of Number characters!")};
    if (capitals < rules.caps)
        return {QStringLiteral("You do not have the required number of Capital letters!")};
    return {};
}

} // namespace quiv
