#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The floor scale on a serial port: the port file, the request of each scale type, the answer
// collected until the line goes quiet, and the whole weight read from it.
namespace quiv::serial {

// The line settings and the port, as Port.ini keeps them: "9600,n,8,1" and a port number n
// (the device /dev/ttyS<n-1>) or a device path.
struct PortSettings
{
    QString settings = QStringLiteral("9600,n,8,1");
    QString port = QStringLiteral("1");
};

// Port.ini in the user's configuration folder.
QString portFilePath();
// Line 1 the settings, line 2 the port; a missing file or line, or a line that is no valid
// value, leaves that value as it was.
PortSettings readPortFile(const QString &path, PortSettings current = {});
bool writePortFile(const QString &path, const QString &settings, const QString &port);

// Whether a settings text names a baud rate, a parity letter (n, e, o, m, s), 5 to 8 data bits
// and 1, 1.5 or 2 stop bits.
bool validSettings(const QString &settings);
// The device of a port: a number n gives /dev/ttyS<n-1>, a path stays; empty for neither.
QString portDevice(const QString &port);

// The request a scale type is sent; empty for "**NONE**" and unknown types.
QByteArray scaleRequest(const QString &scaleType);
// Printable characters only (codes 33 to 127): blanks, line ends and control codes go.
QString cleanScaleText(const QByteArray &answer);

// What a reading gave.
struct ScaleReading
{
    enum class Kind {
        Weight,     // `weight` holds it
        WrongUnit,  // an answer that should hold "lb" and does not: `cleaned` is shown
        Failed,     // no port, no answer or no number: the port settings are asked again
    };
    Kind kind = Kind::Failed;
    qint32 weight = 0;
    QString cleaned;
};

// The weight in a cleaned answer of a scale type, rounded up to a whole number.
ScaleReading parseScaleAnswer(const QString &scaleType, const QString &cleaned);

// Why an exchange gave nothing.
enum class ExchangeFailure {
    None,
    BadSettings, // the settings or the port are no valid values
    NotOpened,   // the port could not be opened or written
    NoAnswer,    // nothing came back within the wait
};

// Sends the request and collects the answer: the first character is awaited at most
// `firstWaitMs`, then the answer ends after `silenceMs` without a new character. Nothing when
// the port cannot be opened or written, or nothing came; `failure` then says which, and
// `detail` the port's own error text.
std::optional<QByteArray> exchange(const PortSettings &port, const QByteArray &request,
                                   int firstWaitMs = 3000, int silenceMs = 100,
                                   ExchangeFailure *failure = nullptr, QString *detail = nullptr);

// A whole reading of the scale type on the port.
ScaleReading readScale(const PortSettings &port, const QString &scaleType);

} // namespace quiv::serial
