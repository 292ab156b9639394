/*
 * Reads a whole weight from a scale over a serial port and keeps the port's settings in a small
 * two-line file. readScale() runs the full path: scaleRequest() picks the bytes to send,
 * exchange() opens the port, sends them and collects the answer, cleanScaleText() strips it and
 * parseScaleAnswer() turns it into a ScaleReading. The text of the settings and port is parsed by
 * the same functions when the file is read and when the port is opened. No port stays open between
 * readings.
 */
#include "platform/serial/FloorScale.h"

#include "platform/settings/Settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSerialPort>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace quiv::serial {
namespace {

struct LineSettings
{
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data = QSerialPort::Data8;
    QSerialPort::StopBits stop = QSerialPort::OneStop;
};

// The value `text` names in `names`; none when it names none.
template<typename T>
std::optional<T> pick(const QString &text, std::initializer_list<std::pair<const char *, T>> names)
{
    // The comparison is case-sensitive, so the parity text is lowercased before it comes here.
    for (const auto &[name, value] : names)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

// Takes exactly four parts, blanks around each allowed: " 9600, N,8,1" passes, "9600,n,8" does
// not. Any positive baud rate is accepted; whether the port supports it shows only when it is
// used.
std::optional<LineSettings> parseSettings(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const auto parity =
        pick<QSerialPort::Parity>(parts[1].trimmed().toLower(), {{"n", QSerialPort::NoParity},
                                                                 {"e", QSerialPort::EvenParity},
                                                                 {"o", QSerialPort::OddParity},
                                                                 {"m", QSerialPort::MarkParity},
                                                                 {"s", QSerialPort::SpaceParity}});
    if (!parity)
        return std::nullopt;
    s.parity = *parity;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return std::nullopt;
    // The cast holds because the enumerators Data5 to Data8 have the values 5 to 8, the range
    // checked above.
    s.data = QSerialPort::DataBits(data);
    const auto stop =
        pick<QSerialPort::StopBits>(parts[3].trimmed(), {{"1", QSerialPort::OneStop},
                                                         {"1.5", QSerialPort::OneAndHalfStop},
                                                         {"2", QSerialPort::TwoStop}});
    if (!stop)
        return std::nullopt;
    s.stop = *stop;
    return s;
}

} // namespace

QString portFilePath() { return settings::configRoot() + QStringLiteral("/Port.ini"); }

// The two lines are judged separately, so a bad settings line does not discard a good port. At the
// end of the file readLine() gives an empty text, which fails both checks and leaves the current
// value.
PortSettings readPortFile(const QString &path, PortSettings current)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return current;
    const QString settingsLine = QString::fromLatin1(file.readLine()).trimmed();
    if (validSettings(settingsLine))
        current.settings = settingsLine;
    const QString portLine = QString::fromLatin1(file.readLine()).trimmed();
    if (!portDevice(portLine).isEmpty())
        current.port = portLine;
    return current;
}

bool writePortFile(const QString &path, const QString &settings, const QString &port)
{
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), which also
    // reports an earlier failed write. A failure thus leaves the previous Port.ini whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((settings + QStringLiteral("\r\n") + port + QStringLiteral("\r\n")).toLatin1());
    return file.commit();
}

bool validSettings(const QString &settings) { return parseSettings(settings).has_value(); }

// "1" gives /dev/ttyS0 and "256" gives /dev/ttyS255; "0", "257" and "COM1" give the empty text. A
// path is not checked for existence, which is left to the opening of the port.
QString portDevice(const QString &port)
{
    const QString p = port.trimmed();
    if (p.startsWith(QLatin1Char('/')))
        return p;
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || n < 1 || n > 256)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

// The type names must match those in parseScaleAnswer(). A type added only here would be sent its
// request, but its answer would be reported as weight 0.
QByteArray scaleRequest(const QString &scaleType)
{
    if (scaleType == QLatin1String("SPM110"))
        return QByteArray("\x02%p\r");
    // The hex escape above ends at '%', which is no hex digit, so four bytes are sent: 0x02, '%',
    // 'p' and a carriage return.
    if (scaleType == QLatin1String("AveryNCI") || scaleType == QLatin1String("Toledo"))
        return QByteArray("W\r");
    return {};
}

QString cleanScaleText(const QByteArray &answer)
{
    QString text;
    for (const char c : answer) {
        // Plain char may be signed; as unsigned, bytes from 128 up are dropped by the upper bound
        // instead of turning negative.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 33 && code <= 127)
            text.append(QLatin1Char(char(code)));
    }
    return text;
}

ScaleReading parseScaleAnswer(const QString &scaleType, const QString &cleaned)
{
    // Starts as Failed, so each early return below that sets no kind reports a failed reading,
    // with the cleaned text kept.
    ScaleReading r;
    r.cleaned = cleaned;
    QString number;
    QString compared;
    if (scaleType == QLatin1String("SPM110")) {
        if (cleaned.size() < 3)
            return r;
        // Drops the first character and the last two: of 8 characters, the 5 from the second on
        // remain. With exactly 3 nothing remains, and the number check below fails.
        number = compared = cleaned.mid(1, cleaned.size() - 3);
    } else if (scaleType == QLatin1String("AveryNCI")) {
        // "125lb" gives "125"; "57kg" has no "lb" and is reported as WrongUnit.
        const qsizetype at = cleaned.indexOf(QLatin1String("lb"));
        if (at < 0) {
            r.kind = ScaleReading::Kind::WrongUnit;
            return r;
        }
        number = compared = cleaned.left(at).trimmed();
    } else if (scaleType == QLatin1String("Toledo")) {
        const qsizetype dot = cleaned.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return r;
        // The whole part and the value with two decimals are taken apart: "125.40lb" gives 125 and
        // 125.40, hence 126. Further decimals are cut, so "125.004" stays 125.
        number = cleaned.left(dot).trimmed();
        compared = cleaned.left(dot + 3).trimmed();
    } else {
        // Reached for "**NONE**" and unknown types: a weight of 0 that counts as a valid reading,
        // not as a failure.
        r.kind = ScaleReading::Kind::Weight;
        return r;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || number.isEmpty())
        return r;
    const double whole = std::nearbyint(value);
    // The largest qint32 is itself refused, because 1 may still be added below.
    if (whole < std::numeric_limits<qint32>::min() || whole >= std::numeric_limits<qint32>::max())
        return r;
    const double fine = compared.toDouble(&ok);
    if (!ok)
        return r;
    // Rounds up in two steps: 12.3 is first rounded to 12, and as 12.3 is above 12 it becomes 13;
    // 12.7 is already 13 and gets nothing added.
    r.weight = qint32(whole) + (fine > whole ? 1 : 0);
    r.kind = ScaleReading::Kind::Weight;
    return r;
}

std::optional<QByteArray> exchange(const PortSettings &port, const QByteArray &request,
                                   int firstWaitMs, int silenceMs, ExchangeFailure *failure,
                                   QString *detail)
{
    // Every failure leaves through here, so `failure` and `detail` are set together and a detail
    // from an earlier call is cleared.
    const auto failed = [&](ExchangeFailure why, const QString &text = {}) {
        if (failure)
            *failure = why;
        if (detail)
            *detail = text;
        return std::nullopt;
    };
    const std::optional<LineSettings> line = parseSettings(port.settings);
    const QString device = portDevice(port.port);
    if (!line || device.isEmpty())
        return failed(ExchangeFailure::BadSettings);
    QSerialPort serial(device);
    serial.setBaudRate(line->baud);
    serial.setParity(line->parity);
    serial.setDataBits(line->data);
    serial.setStopBits(line->stop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial.open(QIODevice::ReadWrite))
        return failed(ExchangeFailure::NotOpened, serial.errorString());
    // Discards bytes already buffered, so that leftovers are not taken for the answer to this
    // request.
    serial.clear();
    if (serial.write(request) != request.size() || !serial.waitForBytesWritten(1000))
        return failed(ExchangeFailure::NotOpened, serial.errorString());
    QByteArray answer;
    // The first character is awaited, then the answer ends when the line goes quiet.
    if (!serial.waitForReadyRead(firstWaitMs))
        return failed(ExchangeFailure::NoAnswer);
    answer += serial.readAll();
    // The silence wait starts anew after each piece: with 100 ms, pieces 60 ms apart belong to one
    // answer. There is no limit on the total time, so a device that keeps sending keeps this loop
    // running.
    while (serial.waitForReadyRead(silenceMs))
        answer += serial.readAll();
    answer += serial.readAll();
    serial.close();
    if (answer.isEmpty())
        return failed(ExchangeFailure::NoAnswer);
    if (failure)
        *failure = ExchangeFailure::None;
    return answer;
}

ScaleReading readScale(const PortSettings &port, const QString &scaleType)
{
    const QByteArray request = scaleRequest(scaleType);
    // Types without a request are settled without touching the port.
    if (request.isEmpty())
        return parseScaleAnswer(scaleType, {});
    const std::optional<QByteArray> answer = exchange(port, request);
    // The default ScaleReading has the kind Failed.
    if (!answer)
        return {};
    return parseScaleAnswer(scaleType, cleanScaleText(*answer));
}

} // namespace quiv::serial
