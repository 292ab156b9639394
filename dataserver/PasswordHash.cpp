#include "dataserver/PasswordHash.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"

#include <QCryptographicHash>
#include <QDebug>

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

void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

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
    const QString text = password.left(4000);
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (QChar c : text) {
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
    if (form.size() >= crypto_pwhash_STRBYTES)
        return PasswordMatch::Wrong;
    char text[crypto_pwhash_STRBYTES] = {};
    std::memcpy(text, form.constData(), size_t(form.size()));
    const QByteArray utf8 = password.toUtf8();
    if (crypto_pwhash_str_verify(text, utf8.constData(), size_t(utf8.size())) != 0)
        return PasswordMatch::Wrong;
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

} // namespace quiv
