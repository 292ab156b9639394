/*
 * Turns row values into text that printers of both languages can take, and builds the
 * eleven-position standard tag from it. Values become plain text in valueText, then pass through
 * iplText (by way of item) or zplField, which keep data from being read as commands. runWriter
 * runs a writer's body, turns its exceptions into a WriterFailure and marks language 2 output for
 * UTF-8 at the end. That marking relies on the length of zplStart and on the escaping in zplField,
 * so these three must change together.
 */
#include "dataserver/labels/LabelText.h"

#include "dataserver/ErrorDisplay.h"
#include "dataserver/ServerBasics.h"
#include "platform/text/TextFormats.h"

#include <QRegularExpression>

#include <algorithm>

namespace quiv::labels {

// Already a complete packet with its own <STX> and <ETX>, so it is appended as it stands and not
// passed through packet().
const QString kPalletFamilySetup = QStringLiteral(
    "<STX><ESC>C0<SI>T1<SI>R1<SI>r60<SI>D0<SI>c0<SI>t0<SI>l0<SI>F2<SI>f0<SI>L1000<SI>I5<SI>i0"
    "<SI>S50<SI>d0<ETX>");

QString palletFamilyOpen()
{
    return packet(QStringLiteral("R")) + packet(ESC + QStringLiteral("k"))
           + packet(ESC + QStringLiteral("C0")) + packet(ESC + QStringLiteral("P;"))
           + packet(QStringLiteral("E1,1;A1,;")) + packet(QStringLiteral("L39;D0;"));
}

QString zplStart(bool inverted)
{
    // Both variants must keep the same length: zplMarkedUtf8 measures the upright one and uses
    // that size for inverted labels too.
    return QStringLiteral("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0")
           + (inverted ? QStringLiteral("^FWI") : QStringLiteral("^FWN"));
}

QString zplMarkedUtf8(const QString &text)
{
    const QString start = QStringLiteral("^XA");
    const qsizetype setup = zplStart().size();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    // Each pass copies one slice, from one "^XA" up to the next or to the end. The search starts
    // at from + 1 so that it does not find the slice's own start again.
    while (from < text.size()) {
        // Data never holds "^XA" (zplField escapes "^"), so each one begins a label.
        qsizetype next = text.indexOf(start, from + 1);
        if (next < 0)
            next = text.size();
        const QStringView label = QStringView(text).mid(from, next - from);
        const bool beyondAscii =
            std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() > 0x7f; });
        // Text ahead of the first "^XA" belongs to no label and is copied unchanged, even when it
        // holds characters beyond ASCII.
        if (beyondAscii && label.startsWith(start)) {
            // The mark follows the whole set-up when the label opens with it, upright or inverted.
            // A label that opens otherwise gets it straight after its "^XA".
            const qsizetype at =
                label.size() >= setup
                        && (label.startsWith(zplStart()) || label.startsWith(zplStart(true)))
                    ? setup
                    : start.size();
            out += label.left(at);
            out += QStringLiteral("^CI28");
            out += label.mid(at);
        } else {
            out += label;
        }
        from = next;
    }
    return out;
}

QString iplText(const QString &text)
{
    static const QRegularExpression mnemonic(
        QStringLiteral("<(NUL|SOH|STX|ETX|EOT|ENQ|ACK|BEL|BS|HT|LF|VT|FF|CR|SO|SI|DLE|DC[1-4]|"
                       "NAK|SYN|ETB|CAN|EM|SUB|ESC|FS|GS|RS|US|DEL)>"),
        QRegularExpression::CaseInsensitiveOption);
    // Control characters go first, each replaced by one blank, so the length holds. The mnemonic
    // loop then ends because every replacement removes two brackets: "<<ETX>ETX>" becomes
    // "<ETXETX>", which matches nothing.
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    // Repeated, so that "<<ETX>ETX>" cannot leave a mnemonic behind.
    while (out.contains(mnemonic))
        out.replace(mnemonic, QStringLiteral("\\1"));
    return out;
}

QString zplField(const QString &command, const QString &data)
{
    // An underscore alone leaves the data plain, because it only introduces an escape once "^FH"
    // is sent.
    bool plain = true;
    for (const QChar c : data)
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            plain = false;
    if (plain)
        return command + data + QStringLiteral("^FS");
    // From here the field carries "^FH", so a literal underscore must be escaped too. "A^B_C"
    // becomes "A_5EB_5FC", while a control character becomes a blank.
    QString escaped;
    for (const QChar c : data) {
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c == QLatin1Char('_'))
            escaped += QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            escaped += QLatin1Char(' ');
        else
            escaped += c;
    }
    // "^FH" has to stand ahead of "^FD", so the command's own "^FD" is taken off and put back
    // after it.
    const QString fd = QStringLiteral("^FD");
    const QString head = command.endsWith(fd) ? command.chopped(fd.size()) : command;
    return head + QStringLiteral("^FH") + fd + escaped + QStringLiteral("^FS");
}

QString valueText(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return {};
    case Variant::Type::Date:
        return text::usDateTime(value.toDate());
    default:
        return value.toString(); // numbers already in the C locale
    }
}

QString field(const Recordset &rows, const QString &column)
{
    return valueText(rows.Fields(column));
}

QString requiredText(const Recordset &rows, const QString &column)
{
    return valueText(requiredField(rows, column, QStringLiteral("QUIVDataServer")));
}

bool flag(const Recordset &rows, const QString &column)
{
    const Variant v = rows.Fields(column);
    return !v.isNull() && v.toBool();
}

bool twoDAsBoolean(const QString &setting)
{
    if (setting.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (setting.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // An empty setting ends here as well. Inside a writer body, runWriter catches this and reports
    // it under that writer's name.
    throw DataServerError(err::TypeMismatch, QStringLiteral("QUIVDataServer"),
                          QStringLiteral("Type mismatch: the 2-D setting '%1' is not True or "
                                         "False.")
                              .arg(setting));
}

namespace {

// One position of the tag in both languages. The ipl text is a field definition sent once with the
// format; the zpl text is the opening of a field, repeated in every label and ending in "^FD" as
// zplField expects.
struct StandardPosition
{
    const char *ipl;
    const char *zpl;
};

// The index ties everything together: entry i takes item i of the caller's list. Item 3, for
// example, prints in field H3 or at "^FO12,76", and item 10 is the bar code. Reordering entries
// moves data on every standard tag.
const StandardPosition kStandard[kStandardPositions] = {
    {"H0;o182,12;f3;c25;h17;w17;d0,30;", "^FO12,40^A0,N,34,34^FD"},
    {"H1;o182,300;f3;c25;h17;w17;d0,30;", "^FO300,40^A0,N,34,34^FD"},
    {"H2;o182,650;f3;c25;h17;w17;d0,30;", "^FO650,40^A0,N,34,34^FD"},
    {"H3;o142,12;f3;c25;h26;w26;d0,50;", "^FO12,76^A0,N,52,52^FD"},
    {"H4;o142,600;f3;c25;h26;w26;d0,50;", "^FO600,76^A0,N,52,52^FD"},
    {"H5;o142,782;f3;c25;h12;w15;d0,50;", "^FO782,76^A0,N,24,24^FD"},
    {"H6;o112,12;f3;c25;h12;w12;d0,30;", "^FO12,114^A0,N,24,24^FD"},
    {"H7;o82,12;f3;c25;h12;w12;d0,30;", "^FO12,140^A0,N,24,24^FD"},
    {"H8;o82,112;f3;c25;h12;w12;d0,30;", "^FO112,140^A0,N,24,24^FD"},
    {"H9;o52,12;f3;c25;h12;w12;d0,30;", "^FO12,166^A0,N,24,24^FD"},
    {"B10;o75,50;f3;h80;w2;c1,1;i0;r1;d0,50;", "^FO50,130^BY2,2.0^BAN,80,N,N,N^FD"},
};

// A list shorter than eleven counts as having empty text in the remaining positions.
QString position(const QStringList &positions, int i)
{
    return i < positions.size() ? positions.at(i) : QString();
}

} // namespace

QString standardFormatIPL()
{
    QString out = packet(ESC + QStringLiteral("C;")) + packet(ESC + QStringLiteral("P;"))
                  + packet(QStringLiteral("E6;F6;"));
    for (const StandardPosition &p : kStandard)
        out += packet(QLatin1String(p.ipl));
    return out + packet(QStringLiteral("R;"));
}

QString standardLabelIPL(const QStringList &positions)
{
    // Selects format 6, the number under which standardFormatIPL defines the fields, so both must
    // name the same one.
    QString out = packet(ESC + QStringLiteral("E6;")) + packet(CAN);
    // An empty position still sends its item, since language 1 data is matched to fields by order
    // and a skipped item would shift all later ones.
    for (int i = 0; i < kStandardPositions; ++i)
        out += item(position(positions, i));
    return out + packet(ETB);
}

QString standardLabelZPL(const QStringList &positions)
{
    QString out = zplStart();
    for (int i = 0; i < kStandardPositions; ++i)
        out += zplField(kStandard[i].zpl, position(positions, i));
    return out + QStringLiteral("^XZ");
}

QString WriterFailure::message() const
{
    return numberedText(error, QStringLiteral(" - ")) + QStringLiteral("\r\n") + member;
}

WriterResult runWriter(const char *memberName, const char *tagTypeName, short lingo,
                       const std::function<void(QString &out)> &body)
{
    // An unknown language returns this untouched result, so ok() is true although there is no
    // text.
    WriterResult result;
    if (!knownLingo(lingo))
        return result;
    const QString member = QLatin1String(memberName);
    const QString tagType = QLatin1String(tagTypeName);
    try {
        // The body appends straight to result.text, which is why the part built before an
        // exception is still there afterwards.
        body(result.text);
    } catch (const WriterFailure &inner) {
        // A writer called by this one has already named itself.
        result.failure = inner;
    } catch (const DataServerError &e) {
        result.failure = WriterFailure{e, member, tagType};
    } catch (const std::exception &e) {
        result.failure = WriterFailure{DataServerError(err::InvalidProcedureCall,
                                                       QStringLiteral("QUIVDataServer"),
                                                       QString::fromLocal8Bit(e.what())),
                                       member, tagType};
    }
    // Runs after a failure too, so partial text is marked in the same way as finished text.
    if (lingo == ZPL)
        result.text = zplMarkedUtf8(result.text);
    return result;
}

QStringList wrapDetail(QString text, int limit, const QStringList &address)
{
    constexpr int kWidth = 70;
    QStringList lines;
    while (text.size() > kWidth && lines.size() < limit) {
        // The last blank among characters 2 to 70 ends the line and stays on it.
        const int blank = text.lastIndexOf(QLatin1Char(' '), kWidth - 1);
        // A blank at index 64 gives a line of 65 characters. With no blank, or only one at index
        // 0, the text is cut hard at 70, so 150 unbroken characters give lines of 70, 70 and 10.
        const int cut = blank >= 1 ? blank + 1 : kWidth;
        lines << text.left(cut);
        text = text.mid(cut);
    }
    // Once the limit is reached the remaining text is dropped: with a limit of 2, the last 10 of
    // those 150 are lost. Address lines are added after this and do not count towards the limit.
    if (!text.isEmpty() && lines.size() < limit)
        lines << text;
    return lines + address;
}

} // namespace quiv::labels
