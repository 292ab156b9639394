/*
 * Turns passwords into the stored text forms and checks them by two routes. One compares against a
 * stored form the caller already holds, recomputing the old digest or letting libsodium verify the
 * Argon2id text, and rewrites a stale row. The other asks the server for the parameters and salt,
 * derives from them the form the password would have, submits it, and then reads the outcome by
 * ticket in a second statement. Both routes share the cost limits below, which decide what counts
 * as stale.
 */
#include "dataserver/PasswordHash.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace quiv {
namespace {

// libsodium's interactive limits: about a tenth of a second and 64 MiB per hash, the
// recommendation for sign-ins.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr long kOutOfMemory = 7;
// The length of the hash in libsodium's stored form.
constexpr size_t kStoredHashBytes = 32;

// sodium_init gives 1 when the library is already set up, so only a negative result is a failure.
// The static runs it once per process. The exception is not a DataServerError, so handlers for
// that type let it through.
void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Tells the two stored forms apart by shape alone: "0x" and 40 hex digits, the 20 bytes of a SHA-1
// digest, make 42 characters. Either letter case passes, which is why matchPassword compares
// without regard to case.
bool isLegacyForm(const QString &stored)
{
    if (stored.size() != 42 || !stored.startsWith(QLatin1String("0x")))
        return false;
    for (int i = 2; i < stored.size(); ++i)
        if (!QStringView(u"0123456789ABCDEFabcdef").contains(stored.at(i)))
            return false;
    return true;
}

} // namespace

QString passwordHash(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    // The buffer size includes the closing NUL, so the result reads back as a C string. The salt
    // is drawn inside the call: hashing the same password twice gives two different texts, and
    // they can't be compared for equality.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), size_t(utf8.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw DataServerError(kOutOfMemory, QStringLiteral("PasswordHash"),
                              QStringLiteral("Out of memory while hashing a password"));
    return QString::fromLatin1(out);
}

QString legacyPasswordHash(const QString &password)
{
    // Both the cut at 4000 UTF-16 units and the byte order below are part of the form: changing
    // either would make digests already stored fail to match.
    const QString text = password.left(4000);
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first: "A" (U+0041) gives 41 00, and the euro sign (U+20AC) gives AC 20.
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    return QStringLiteral("0x")
           + QString::fromLatin1(QCryptographicHash::hash(utf16, QCryptographicHash::Sha1).toHex())
                 .toUpper();
}

PasswordMatch matchPassword(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return PasswordMatch::Wrong;
    if (isLegacyForm(stored))
        return stored.compare(legacyPasswordHash(password), Qt::CaseInsensitive) == 0
                   ? PasswordMatch::RightStale
                   : PasswordMatch::Wrong;
    initSodium();
    const QByteArray form = stored.toLatin1();
    // The form must leave room for a NUL in the buffer, which is zero-filled because libsodium
    // reads it as a C string. One that fills it or overruns it counts as a wrong password.
    if (form.size() >= crypto_pwhash_STRBYTES)
        return PasswordMatch::Wrong;
    char text[crypto_pwhash_STRBYTES] = {};
    std::memcpy(text, form.constData(), size_t(form.size()));
    const QByteArray utf8 = password.toUtf8();
    if (crypto_pwhash_str_verify(text, utf8.constData(), size_t(utf8.size())) != 0)
        return PasswordMatch::Wrong;
    // Asked only after the password has proved right. Any answer but 0 means the parameters differ
    // from today's limits, so raising those limits makes existing hashes stale.
    return crypto_pwhash_str_needs_rehash(text, kOpsLimit, kMemLimit) == 0
               ? PasswordMatch::Right
               : PasswordMatch::RightStale;
}

bool verifyAndUpgradePassword(PgConnection &system, const QString &userName, long sysID,
                              const QString &stored, const QString &password)
{
    const PasswordMatch match = matchPassword(stored, password);
    if (match == PasswordMatch::Wrong)
        return false;
    if (match == PasswordMatch::RightStale) {
        // Hashing stands inside the try as well, so running out of memory here also leaves the
        // sign-in accepted. An update that finds no row, because the stored form changed
        // meanwhile, is not an error.
        try {
            system.execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1 "
                                          "WHERE UserName = $2 AND SysID = $3 "
                                          "AND HashPassword = $4"),
                           {passwordHash(password), userName, qint64(sysID), stored});
        } catch (const DataServerError &e) {
            // The old form stays; the next sign-in tries again.
            qWarning().noquote() << "password of" << userName
                                 << "kept in its old form:" << e.description();
        }
    }
    return true;
}

QString derivedPasswordForm(const QString &prefix, const QString &password)
{
    if (prefix == QLatin1String("0x"))
        return legacyPasswordHash(password);
    // "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$"
    const QStringList parts = prefix.split(QLatin1Char('$'));
    // The text starts and ends with "$", so "$argon2id$v=19$m=65536,t=2,p=1$salt$" splits into six
    // parts, the first and last empty. A full stored form, with its hash still on the end, is
    // refused.
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != QLatin1String("argon2id")
        || parts[2] != QLatin1String("v=19") || !parts[5].isEmpty())
        return {};
    // A missing m or t stays 0 and fails the minimum checks below. Only p=1 is taken, since
    // crypto_pwhash works with a single lane.
    qulonglong memKiB = 0, passes = 0;
    for (const QString &item : parts[3].split(QLatin1Char(','))) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        bool ok = false;
        const qulonglong value = item.section(QLatin1Char('='), 1).toULongLong(&ok);
        if (!ok)
            return {};
        if (key == QLatin1String("m"))
            memKiB = value;
        else if (key == QLatin1String("t"))
            passes = value;
        else if (key != QLatin1String("p") || value != 1)
            return {};
    }
    // Limits that keep a strange stored form from taking the workstation's memory.
    constexpr qulonglong kMaxMemKiB = 1024ull * 1024;
    // m counts KiB and libsodium wants bytes: 65536 becomes 67108864. A value so large that the
    // product wraps round is still caught by the upper limit, which is compared in KiB.
    if (memKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN || memKiB > kMaxMemKiB
        || passes < crypto_pwhash_OPSLIMIT_MIN || passes > 64)
        return {};
    initSodium();
    const QByteArray salt64 = parts[4].toLatin1();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t saltLength = 0;
    // With no end pointer given, characters left over after the decoded part are a failure, and a
    // shorter salt is caught by the length check, so the salt array is completely filled before it
    // is used.
    if (sodium_base642bin(salt, sizeof salt, salt64.constData(), size_t(salt64.size()), nullptr,
                          &saltLength, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || saltLength != sizeof salt)
        return {};
    unsigned char hash[kStoredHashBytes];
    const QByteArray utf8 = password.toUtf8();
    if (crypto_pwhash(hash, sizeof hash, utf8.constData(), qulonglong(utf8.size()), salt, passes,
                      size_t(memKiB * 1024), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw DataServerError(kOutOfMemory, QStringLiteral("PasswordHash"),
                              QStringLiteral("Out of memory while hashing a password"));
    // The length macro counts the closing NUL: 32 bytes become 43 characters without padding, plus
    // one.
    char encoded[sodium_base64_ENCODED_LEN(kStoredHashBytes,
                                           sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return prefix + QString::fromLatin1(encoded);
}

namespace {

// The server's ticket for the check of `password`, or empty when the user is not on file. The
// ticket's outcome may be read only after this statement's commit.
QString submitPassword(PgConnection &system, const QString &userName, long sysID,
                       const QString &password, bool *stale)
{
    const Recordset salt = system.query(QStringLiteral("SELECT procSignInSalt($1, $2)"),
                                        {userName, qint64(sysID)});
    if (salt.eof() || salt.Fields(0).isNull())
        return {};
    const QString prefix = salt.Fields(0).toString();
    const QString proof = derivedPasswordForm(prefix, password);
    if (stale) {
        *stale = prefix == QLatin1String("0x");
        // Only the cost parameters matter here, so the derived form serves in place of the stored
        // one, which is not at hand. An empty proof leaves the flag false, and no renewed hash is
        // then made for it.
        if (!*stale && !proof.isEmpty()) {
            QByteArray text = proof.toLatin1();
            *stale = text.size() >= crypto_pwhash_STRBYTES
                     || crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit)
                            != 0;
        }
    }
    // A stored form of another kind is still checked, and counted, as a wrong password.
    const Recordset ticket =
        system.query(QStringLiteral("SELECT procSignInSubmit($1, $2, $3)"),
                     {userName, qint64(sysID), proof});
    return ticket.eof() ? QString() : ticket.Fields(0).toString();
}

} // namespace

bool signInPasswordMatches(PgConnection &system, const QString &userName, long sysID,
                           const QString &password)
{
    // Submitting and reading the result are two statements, so that outside a transaction the
    // first is committed before the second runs.
    bool stale = false;
    const QString ticket = submitPassword(system, userName, sysID, password, &stale);
    if (ticket.isEmpty())
        return false;
    // The current form goes with the answer; the server stores it only for a right password
    // kept in a stale form.
    const Variant renewed = stale ? Variant(passwordHash(password)) : Variant::null();
    const Recordset r = system.query(QStringLiteral("SELECT procSignInResult($1, $2)"),
                                     {ticket, renewed});
    return !r.eof() && r.Fields(0).toBool();
}

bool changeSignInPassword(PgConnection &system, const QString &userName, long sysID,
                          const QString &oldPassword, const QString &newPassword,
                          const QDate &changed)
{
    const QString ticket = submitPassword(system, userName, sysID, oldPassword, nullptr);
    if (ticket.isEmpty())
        return false;
    // The new password is hashed before the answer is known, so a wrong old password costs that
    // time too.
    const Recordset r =
        system.query(QStringLiteral("SELECT procChangePassword($1, $2, $3)"),
                     {ticket, passwordHash(newPassword), changed});
    return !r.eof() && r.Fields(0).toBool();
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    // sizeof counts the closing NUL, hence the -1: 57 characters, and bounded gives 0 to 56. A
    // length of zero or less gives an empty text.
    for (int i = 0; i < length; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return pw;
}

} // namespace quiv
