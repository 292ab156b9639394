#include "platform/serial/FloorScale.h"
#include "tests/platform/serial/SimulatedScale.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using serial::ScaleReading;

TEST(FloorScale, AnswersAreCleanedAndRoundedUpByScaleType)
{
    const struct
    {
        const char *type;
        const char *cleaned;
        ScaleReading::Kind kind;
        qint32 weight;
    } cases[] = {
        {"SPM110", "A12.3BC", ScaleReading::Kind::Weight, 13},
        {"SPM110", "A12.0BC", ScaleReading::Kind::Weight, 12},
        {"SPM110", "AB", ScaleReading::Kind::Failed, 0},
        {"AveryNCI", "12.2lb", ScaleReading::Kind::Weight, 13},
        {"AveryNCI", "12lb", ScaleReading::Kind::Weight, 12},
        {"AveryNCI", "-12.3lb", ScaleReading::Kind::Weight, -12},
        {"AveryNCI", "40000lb", ScaleReading::Kind::Weight, 40000},
        {"AveryNCI", "12.2LB", ScaleReading::Kind::WrongUnit, 0},
        {"AveryNCI", "lb", ScaleReading::Kind::Failed, 0},
        {"Toledo", "12.345", ScaleReading::Kind::Weight, 13},
        {"Toledo", "12.004", ScaleReading::Kind::Weight, 12},
        {"Toledo", "12", ScaleReading::Kind::Failed, 0},
        {"Other", "12.5", ScaleReading::Kind::Weight, 0},
    };
    for (const auto &c : cases) {
        const ScaleReading r =
            serial::parseScaleAnswer(QLatin1String(c.type), QLatin1String(c.cleaned));
        EXPECT_EQ(r.kind, c.kind) << c.type << " " << c.cleaned;
        EXPECT_EQ(r.weight, c.weight) << c.type << " " << c.cleaned;
    }
    EXPECT_EQ(serial::cleanScaleText(QByteArray("\x02 12 . 5 lb\r\n\xb0")), QStringLiteral("12.5lb"));
}

TEST(FloorScale, PortFileAndDevices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Port.ini"));
    // No file: the settings placed on the form.
    serial::PortSettings s = serial::readPortFile(path);
    EXPECT_EQ(s.settings, QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(serial::portDevice(s.port), QStringLiteral("/dev/ttyS0"));
    ASSERT_TRUE(serial::writePortFile(path, QStringLiteral("4800,e,7,2"), QStringLiteral("3")));
    s = serial::readPortFile(path);
    EXPECT_EQ(s.settings, QStringLiteral("4800,e,7,2"));
    EXPECT_EQ(serial::portDevice(s.port), QStringLiteral("/dev/ttyS2"));
    // A line that is no valid value is ignored, the other one still applies.
    ASSERT_TRUE(serial::writePortFile(path, QStringLiteral("fast"), QStringLiteral("/dev/ttyUSB0")));
    s = serial::readPortFile(path);
    EXPECT_EQ(s.settings, QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(serial::portDevice(s.port), QStringLiteral("/dev/ttyUSB0"));
    for (const char *bad : {"", "0", "x", "-2"})
        EXPECT_TRUE(serial::portDevice(QLatin1String(bad)).isEmpty()) << bad;
    for (const char *bad : {"9600,x,8,1", "9600,n,9,1", "9600,n,8", "abc,n,8,1", "9600,n,8,3",
                            "9600,n,8,1.0"})
        EXPECT_FALSE(serial::validSettings(QLatin1String(bad))) << bad;
    for (const char *good : {"9600,N,8,1.5", "1200,M,5,2", "2400,s,6,1", "19200,O,7,1"})
        EXPECT_TRUE(serial::validSettings(QLatin1String(good))) << good;
}

TEST(FloorScale, ReadsTheScaleOverThePort)
{
    SimulatedScale scale;
    ASSERT_TRUE(scale.ready());
    serial::PortSettings port;
    port.port = scale.device();

    scale.answer(QByteArray("\x02" "A12.3BC\r\n"));
    ScaleReading r = serial::readScale(port, QStringLiteral("SPM110"));
    EXPECT_EQ(r.kind, ScaleReading::Kind::Weight);
    EXPECT_EQ(r.weight, 13);
    EXPECT_EQ(scale.requests(), QByteArray("\x02%p\r"));

    // An answer in parts within the pause is read whole; a part after a longer gap is not.
    scale.answer({{"12.", 0}, {"2lb\r\n", 30}});
    r = serial::readScale(port, QStringLiteral("AveryNCI"));
    EXPECT_EQ(r.weight, 13);
    EXPECT_EQ(scale.requests().right(2), QByteArray("W\r"));
    scale.answer({{"7.004", 0}, {"lb", 400}});
    r = serial::readScale(port, QStringLiteral("Toledo"));
    EXPECT_EQ(r.kind, ScaleReading::Kind::Weight);
    EXPECT_EQ(r.weight, 7);

    // Silence: a failed reading, after the bounded wait. The late part of the last answer is
    // let through first, or it would arrive within the wait on a slow machine.
    QThread::msleep(500);
    EXPECT_FALSE(serial::exchange(port, serial::scaleRequest(QStringLiteral("AveryNCI")), 200));
    // No scale type: the port is not touched.
    const QByteArray before = scale.requests();
    EXPECT_EQ(serial::readScale(port, QStringLiteral("**NONE**")).weight, 0);
    EXPECT_EQ(scale.requests(), before);
    // A port that is not there.
    port.port = QStringLiteral("/dev/quiv-no-such-port");
    EXPECT_EQ(serial::readScale(port, QStringLiteral("AveryNCI")).kind, ScaleReading::Kind::Failed);
}

} // namespace
} // namespace quiv::test
