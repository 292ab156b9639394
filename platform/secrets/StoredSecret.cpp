/*
 * Seals short texts for storage and opens them again, with one symmetric key kept in a file.
 * protect() starts libsodium, makes the key file when there is none, reads the key back and
 * returns the prefix plus base64 of nonce and sealed box. unprotect() reverses this, but passes a
 * text without the prefix through and makes no key. Both hold the key in a Key, whose destructor
 * wipes it, also when a SecretError leaves the function.
 */
#include "platform/secrets/StoredSecret.h"

#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quiv::secrets {
namespace {

// Marks the protected form: the prefix, then base64 of nonce and sealed box.
const QString kPrefix = QStringLiteral("$sb1$");

constexpr int kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr int kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr int kMacBytes = crypto_secretbox_MACBYTES;

void ensureSodium()
{
    // The static runs sodium_init() once, even with several threads. It gives 0 at first success,
    // 1 when already started and -1 on failure; a failure is kept, so later calls throw too.
    static const int ready = sodium_init();
    if (ready < 0)
        throw SecretError(QStringLiteral("The encryption library could not be started."));
}

// Wipes the key bytes when it goes out of scope.
struct Key
{
    QByteArray bytes;
    ~Key()
    {
        // data() detaches a shared buffer, so the wipe reaches the real key only while no other
        // QByteArray shares these bytes. Don't keep copies of them.
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
};

QByteArray decodeKey(const QByteArray &text, const QString &path)
{
    // This form of fromBase64 skips invalid characters instead of failing, so the length check
    // below is what refuses a malformed file.
    const QByteArray raw = QByteArray::fromBase64(text.trimmed());
    if (raw.size() != kKeyBytes)
        throw SecretError(QStringLiteral("The key file %1 holds no valid key.").arg(path));
    return raw;
}

void readKey(const QString &path, Key &key)
{
    QFile f(path);
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Checked before the content is read: modes 600 and 400 pass, while 640 is refused because of
    // its group bit.
    if (f.permissions() & others)
        throw SecretError(QStringLiteral("The key file %1 may be read by other users; make it "
                                         "readable by its owner only (chmod 600).")
                              .arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw SecretError(
            QStringLiteral("The key file %1 cannot be read: %2").arg(path, f.errorString()));
    QByteArray text = f.readAll();
    key.bytes = decodeKey(text, path);
    // sodium_memzero is not optimised away, as a plain memset before the end of a buffer's life
    // may be.
    sodium_memzero(text.data(), size_t(text.size()));
}

// Makes a new key file, owner-only from its creation; false when another process made it first.
bool createKey(const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw SecretError(QStringLiteral("The folder %1 cannot be made.").arg(dir));
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check and the creation one step, so a key made meanwhile by another process
    // is not overwritten; values sealed under it would be lost.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw SecretError(QStringLiteral("The key file %1 cannot be made: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    Key key;
    key.bytes.resize(kKeyBytes);
    randombytes_buf(key.bytes.data(), size_t(key.bytes.size()));
    // 32 key bytes give 44 base64 characters, 45 bytes with the line end; a shorter write counts
    // as failed below.
    QByteArray text = key.bytes.toBase64() + '\n';
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    // The key has to reach the disk before a value sealed with it is stored, or a crash could
    // leave that value without its key.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    sodium_memzero(text.data(), size_t(text.size()));
    // A partial file is removed, since the next protect() would find it and take it for the key.
    if (written != text.size() || !synced) {
        ::unlink(native.constData());
        throw SecretError(QStringLiteral("The key file %1 cannot be written.").arg(path));
    }
    return true;
}

} // namespace

// toStdString() gives UTF-8, which message() turns back with fromUtf8(); the two must stay a pair.
SecretError::SecretError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString keyFilePath()
{
    // Looked up on each call; a setting of blanks only counts as not set.
    const QString set =
        settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                             QStringLiteral("SecretKeyFile"))
            .trimmed();
    return set.isEmpty() ? settings::configRoot() + QStringLiteral("/secret.key") : set;
}

// Looks at the prefix only; whether the rest decodes and opens shows in unprotect().
bool isProtected(const QString &stored) { return stored.startsWith(kPrefix); }

QString protect(const QString &clear)
{
    if (clear.isEmpty())
        return {};
    ensureSodium();
    const QString path = keyFilePath();
    if (!QFileInfo::exists(path))
        createKey(path);
    Key key;
    // Read from the file even just after createKey(), so that the process that lost the race uses
    // the winner's key. Text that is already protected would be sealed a second time.
    readKey(path, key);

    QByteArray message = clear.toUtf8();
    // Layout: nonce (24 bytes), authentication tag (16), then the encrypted text. An 8-byte
    // password gives 48 bytes, or 64 base64 characters after the prefix.
    QByteArray sealed(kNonceBytes + kMacBytes + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A nonce must not repeat under one key. As it is random, the same text gives a different
    // stored value each time, so stored values can't be compared.
    randombytes_buf(nonce, kNonceBytes);
    crypto_secretbox_easy(nonce + kNonceBytes,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.bytes.constData()));
    sodium_memzero(message.data(), size_t(message.size()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

QString unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    ensureSodium();
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Keeps the size computed for `message` from going negative; exactly 40 bytes would be an
    // empty text.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kMacBytes)
        throw SecretError(QStringLiteral("The stored secret is damaged."));
    const QByteArray &sealed = decoded.decoded;
    const QString path = keyFilePath();
    // No key is made here: a new one could not open a value sealed with the old.
    if (!QFileInfo::exists(path))
        throw SecretError(
            QStringLiteral("The stored secret cannot be read: the key file %1 is missing.")
                .arg(path));
    Key key;
    readKey(path, key);

    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - kNonceBytes - kMacBytes, Qt::Uninitialized);
    // The tag is verified before decryption, so a wrong key or a changed byte ends here and not in
    // garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + kNonceBytes, size_t(sealed.size() - kNonceBytes), nonce,
                                   reinterpret_cast<const unsigned char *>(key.bytes.constData()))
        != 0)
        throw SecretError(QStringLiteral("The stored secret was protected with another key than "
                                         "the one in %1, or it is damaged.")
                              .arg(path));
    const QString clear = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return clear;
}

} // namespace quiv::secrets
