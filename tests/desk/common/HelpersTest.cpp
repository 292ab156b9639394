/*
 * Pins down the small helpers that forms and queries rely on: SQL text for dates and expressions,
 * date arithmetic, text replacement, the readings of typed numbers, locales, e-mail addresses and
 * the opener for documents. Most tests run a table of inputs through one function and name the
 * failing row. The default locale and PATH belong to the whole process, so a test that changes one
 * puts it back at its end.
 */
#include "desk/common/Desktop.h"
#include "desk/common/Email.h"
#include "desk/common/DateInterval.h"
#include "desk/common/Numbers.h"
#include "desk/common/SqlText.h"
#include "desk/common/TextReplace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quiv::desk::common;

TEST(SqlText, DatesAreIsoWhateverTheLocale)
{
    // German dates are written day first with dots, so a date formatted through the default locale
    // would show up here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SQLDate(QDate(2024, 3, 5)), QStringLiteral("'2024-03-05'"));
    // Without the second argument the time is dropped, not rounded: one second before midnight
    // stays on the 31st.
    EXPECT_EQ(SQLDate(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("'1999-12-31'"));
    EXPECT_EQ(SQLDate(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), true),
              QStringLiteral("'1999-12-31 23:59:59'"));
    EXPECT_EQ(SQLDate(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)), true),
              QStringLiteral("'2024-03-05 14:05:09'"));
    // A plain date asked for with a time gets midnight.
    EXPECT_EQ(SQLDate(QDate(2024, 3, 5), true), QStringLiteral("'2024-03-05 00:00:00'"));
    QLocale::setDefault(QLocale::c());
}

TEST(SqlText, ExpressionBuilders)
{
    // The inner cast cuts the sum to two decimals and the outer one gives it four again, the last
    // two being zero.
    EXPECT_EQ(Cast_Money(QStringLiteral("SUM(x)"), QStringLiteral("Money")),
              QStringLiteral("CAST(CAST(SUM(x) AS numeric(19,2)) AS numeric(19,4))"));
    // Names are matched with their case. An unknown one gives an empty string, as "Hour" does
    // below, so a caller has to reckon with no expression at all.
    EXPECT_EQ(Cast_Money(QStringLiteral("SUM(x)"), QStringLiteral("money")), QString());
    EXPECT_EQ(Date_Part(QStringLiteral("d.BeginDate"), QStringLiteral("HOUR")),
              QStringLiteral("CAST(EXTRACT(HOUR FROM d.BeginDate) AS integer)"));
    EXPECT_EQ(Date_Part(QStringLiteral("d.BeginDate"), QStringLiteral("MINUTE")),
              QStringLiteral("CAST(EXTRACT(MINUTE FROM d.BeginDate) AS integer)"));
    EXPECT_EQ(Date_Part(QStringLiteral("d.BeginDate"), QStringLiteral("Hour")), QString());
    // The parts are joined as they come: an empty last one leaves two blanks between ELSE and END.
    EXPECT_EQ(Case_When(QStringLiteral("a IS NOT NULL"), QStringLiteral("a"), QString()),
              QStringLiteral("(CASE WHEN a IS NOT NULL THEN a ELSE  END)"));
    // As a number only -1 is true here, yet the bool true gives 1. The bool needs an overload of
    // its own, since converted to a number it would be 1 and count as false.
    EXPECT_EQ(Is_True(-1), 1);
    EXPECT_EQ(Is_True(1), 0);
    EXPECT_EQ(Is_True(0), 0);
    EXPECT_EQ(Is_True(true), 1);
    EXPECT_EQ(Is_True(false), 0);
}

TEST(DateInterval, AddInterval)
{
    // The last day of a long month, so that adding months has to deal with days that do not exist.
    const QDateTime jan31(QDate(2024, 1, 31), QTime(9, 30));
    struct Row
    {
        long count;
        const char *unit;
        QDateTime expected;
    };
    // February 31 falls back to the month's last day: the 29th in 2024, the 28th after 13 months.
    // A count of 0 returns the input whatever the unit, while an unknown unit with another count
    // keeps the date and loses the time. Units respect case, which makes "day" unknown.
    const Row rows[] = {
        {1, "Month(s)", QDateTime(QDate(2024, 2, 29), QTime(9, 30))},
        {1, "M", QDateTime(QDate(2024, 2, 29), QTime(9, 30))},
        {13, "Month", QDateTime(QDate(2025, 2, 28), QTime(9, 30))},
        {2, "W", QDateTime(QDate(2024, 2, 14), QTime(9, 30))},
        {3, "Day(s)", QDateTime(QDate(2024, 2, 3), QTime(9, 30))},
        {-1, "D", QDateTime(QDate(2024, 1, 30), QTime(9, 30))},
        {1, "Year(s)", QDateTime(QDate(2025, 1, 31), QTime(9, 30))},
        {0, "Month(s)", jan31},
        {0, "nonsense", jan31},
        {5, "day", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {5, "", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Add_Interval(jan31, r.count, QLatin1String(r.unit)), r.expected)
            << r.count << ' ' << r.unit;
    EXPECT_EQ(Add_Interval(QDateTime(QDate(2024, 2, 29), QTime()), 1, QStringLiteral("Y")).date(),
              QDate(2025, 2, 28));
}

TEST(TextReplace, ReplaceText)
{
    QString path = QStringLiteral("/srv/quiv/Reports");
    // The search ignores case, but the new text goes in as written.
    Replace_Text(path, QStringLiteral("reports"), QStringLiteral("Letters"));
    EXPECT_EQ(path, QStringLiteral("/srv/quiv/Letters"));
    QString s = QStringLiteral("aXa");
    // The replacement contains the text searched for. What was put in is not searched again, or
    // the work would never end.
    Replace_Text(s, QStringLiteral("a"), QStringLiteral("aa"));
    EXPECT_EQ(s, QStringLiteral("aaXaa"));
    QString lines = QStringLiteral("one\ntwo");
    Replace_Text(lines, QStringLiteral("\n"), QStringLiteral("  "));
    EXPECT_EQ(lines, QStringLiteral("one  two"));
    QString unchanged = QStringLiteral("abc");
    // An empty search text matches nothing and leaves the string alone.
    Replace_Text(unchanged, QString(), QStringLiteral("x"));
    EXPECT_EQ(unchanged, QStringLiteral("abc"));
}

TEST(Numbers, ReadingsOfTypedText)
{
    const std::optional<double> none;
    struct Row
    {
        const char *text;
        // Four readings of one text. The typed one takes grouping but no exponent, the plain one
        // an exponent but no grouping, and the third takes both. They refuse a text that is not a
        // number as a whole, while the leading one reads as far as it can and gives 0 when there
        // is nothing to read.
        std::optional<double> typed, plain, c;
        double leading;
    };
    const Row rows[] = {
        {" 12.5 ", 12.5, 12.5, 12.5, 12.5},
        {"1,250", 1250.0, none, 1250.0, 1.0}, // grouping: the leading reading stops at it
        {"1,250.5", 1250.5, none, 1250.5, 1.0},
        {"12,34", none, none, none, 12.0}, // a misplaced separator is no grouping
        {"-.5", -0.5, -0.5, -0.5, -0.5},
        {"+7", 7.0, 7.0, 7.0, 7.0},
        {"5.", 5.0, 5.0, 5.0, 5.0},
        {"12abc", none, none, none, 12.0}, // never the leading digits as the whole
        {"abc", none, none, none, 0.0},
        {"", none, none, none, 0.0},
        {"   ", none, none, none, 0.0},
        {"1e3", none, 1000.0, 1000.0, 1.0}, // a box takes no exponent
    };
    for (const Row &r : rows) {
        const QString text = QString::fromLatin1(r.text);
        // Exact comparison works because the values are whole numbers or binary fractions such as
        // 0.5.
        EXPECT_EQ(typedNumber(text), r.typed) << r.text;
        EXPECT_EQ(plainNumber(text), r.plain) << r.text;
        EXPECT_EQ(cNumber(text), r.c) << r.text;
        EXPECT_EQ(leadingNumber(text), r.leading) << r.text;
    }
    for (const char *text : {"inf", "nan", "-inf", "5e-1", "0x10", "1,2345"})
        EXPECT_EQ(typedNumber(QLatin1String(text)), none) << "a box never holds " << text;
    // Qt's own conversion accepts these words, so they have to be refused explicitly. A NaN let
    // through would compare unequal even to itself.
    for (const char *text : {"nan", "inf", "-inf"}) {
        EXPECT_EQ(plainNumber(QLatin1String(text)), none) << text;
        EXPECT_EQ(cNumber(QLatin1String(text)), none) << text;
    }
    // Taking out the comma first lets the reading run up to the blank before "lb"; with it left
    // in, the result would be 1.
    EXPECT_EQ(leadingNumber(withoutGrouping(QStringLiteral("1,250.75 lb"))), 1250.75);
}

TEST(Numbers, LocalesOfTheForms)
{
    // Qt's C locale writes no grouping, so the comma shows that another locale is put in its
    // place.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(uiLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"))
        << "the C locale shows as US English";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(uiLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(amountLocale().toString(1234.5, 'f', 2), QStringLiteral("1,234.50"))
        << "amounts are dollars whatever the region";
    QLocale::setDefault(QLocale::c());
}

TEST(EmailAddress, Valid)
{
    struct Row
    {
        const char *address;
        bool valid;
    };
    const Row rows[] = {
        {"a@b.c", true},
        {"a@b.c.", true},  // a final dot after the last label passes
        {".a.@b.c", true}, // the local part is not examined further
        {"first.last@food-bank.org", true},
        {"a@b", false},      // no dot in the domain
        {"@b.c", false},     // the at sign in front
        {"a..b@c.d", false}, // two dots in a row
        {"a b@c.d", false},  // a blank
        {"o'b@c.d", false},  // an apostrophe
        {"", false},
        {"a@b@c.d", false}, // a second at sign
        {"a@.b.c", false},  // the domain begins with a dot
        {"a@bc.", false},   // the domain's only dot is its last character
        {"a\"b@c.d", false},
        {"a@b.c\r\nBcc:x@y.z", false},
        {"a@b.c\nx", false}, // a line break would start a header line of its own
    };
    for (const Row &r : rows)
        EXPECT_EQ(Is_ValidEmail(QString::fromUtf8(r.address)), r.valid) << r.address;
}

// The desktop's opener reports a document it could not open: one that ends in failure is a
// document not shown; one still running has started the document's program.
TEST(Desktop, AnOpenerThatFailsIsADocumentNotShown)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // Put in front, so the script written below is found before any installed xdg-open, while sh
    // and sleep are still found further on.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const struct
    {
        // The script's only command. The last case is still running when the answer comes, so
        // open() cannot be waiting for the end without a limit.
        const char *script;
        bool shown;
    } cases[] = {{"exit 0", true}, {"exit 3", false}, {"exit 4", false}, {"sleep 4", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write(QByteArray("#!/bin/sh\n") + c.script + '\n');
        // Closed before it is run: Linux refuses to execute a file that is still open for writing.
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
        // The letter itself is never created; the script ignores its argument, and its exit status
        // alone decides.
        EXPECT_EQ(Desktop().open(bin.filePath(QStringLiteral("letter.odt"))), c.shown);
    }
    qputenv("PATH", path);
}
