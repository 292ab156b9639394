#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDBusMessage>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>

namespace quiv::engine {

// One call of a member: its in arguments, read by position as the member's types (the engine
// has checked the signature against the interface before), and the out arguments the member
// gives back, in the interface's order: the result first, then the by-reference parameters.
class Call
{
public:
    explicit Call(const QDBusMessage &message) : m_args(message.arguments()) {}

    QString text(int i) const;            // s
    long lng(int i) const;                // i
    short integer(int i) const;           // n
    double dbl(int i) const;              // d
    bool boolean(int i) const;            // b
    QDateTime date(int i) const;          // s, ISO; invalid for the empty text
    Variant variant(int i) const;         // (yv)
    Recordset recordset(int i) const;     // (asia(yayayayay))
    QStringList texts(int i) const;       // as
    FieldList fields(int i) const;        // a(s(yv))
    QList<Variant> variants(int i) const; // a(yv)

    Call &outText(const QString &v);
    Call &outLong(long v);
    Call &outInteger(short v);
    Call &outDouble(double v);
    Call &outBool(bool v);
    Call &outDate(const QDateTime &v);
    Call &outVariant(const Variant &v);
    Call &outRecordset(const Recordset &v);
    Call &outVariants(const QList<Variant> &v);
    Call &outTexts(const QStringList &v);

    const QVariantList &outs() const { return m_outs; }
    // D-Bus signature of the out arguments so far.
    const QString &outSignature() const { return m_outSignature; }
    // How many bytes the out arguments so far take in the answer, at most.
    qint64 outBytes() const { return m_outBytes; }

private:
    Call &add(const QVariant &value, const char *signature, qint64 bytes);

    QVariantList m_args;
    QVariantList m_outs;
    QString m_outSignature;
    qint64 m_outBytes = 0;
};

} // namespace quiv::engine
