#include "dataserver/PasswordHash.h"

#include <QCryptographicHash>

namespace quiv {

QString passwordHash(const QString &password)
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

} // namespace quiv
