/*
 * Checks how the merge data file is located, how its values are written as text, and that a
 * written file reads back as the same records. The first test covers the folder rules, the second
 * the quoting of a line and the formatting of single values, and the third takes a recordset
 * through writeMergeFile and readMergeFile. The second test changes the process-wide default
 * locale and must put it back for the tests that follow.
 */
#include "desk/donors/letters/MergeFile.h"
#include "desk/common/Numbers.h"
#include "platform/settings/Paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using namespace desk::donors::letters;

TEST(MergeFile, FoldersFollowTheReportFolder)
{
    struct Case
    {
        const char *reports;
        const char *exportFolder;
    };
    // Each path segment "Reports" becomes "Letters" whatever its case, which is why the second
    // case has Letters twice. Backslashes turn into slashes, and a missing final slash makes no
    // difference.
    const Case cases[] = {
        {"/srv/Data/REPORTS/", "/srv/Data/Letters/Export/"},
        {"/srv/reports/Reports", "/srv/Letters/Letters/Export/"},
        {"S:\\Data\\Reports\\", "S:/Data/Letters/Export/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exportFolder(QString::fromLatin1(c.reports)), QString::fromLatin1(c.exportFolder))
            << c.reports;
    EXPECT_EQ(lettersFolder(QStringLiteral("/srv/Data/Reports/")),
              QStringLiteral("/srv/Data/Letters/"));
    // A blank report folder falls back to the user's data folder.
    EXPECT_EQ(lettersFolder(QStringLiteral(" ")),
              paths::userDataDir() + QStringLiteral("/Letters/"));
}

TEST(MergeFile, ValuesAreQuotedAndLinesKeptWhole)
{
    struct Case
    {
        QStringList fields;
        const char *line;
    };
    // A quote inside a value is doubled, and an empty value still gets its pair of quotes. CR and
    // LF together become two blanks, one for each character, while a lone line feed is kept.
    const Case cases[] = {
        {{QStringLiteral("a\"b"), QString()}, "\"a\"\"b\",\"\""},
        {{QStringLiteral("Line one\r\nLine two")}, "\"Line one  Line two\""},
        {{QStringLiteral("lone\nfeed")}, "\"lone\nfeed\""},
        {{QStringLiteral("Reminder Date"), QStringLiteral("Synopsis")},
         "\"Reminder Date\",\"Synopsis\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mergeLine(c.fields), QString::fromLatin1(c.line));

    const QLocale l = desk::common::uiLocale();
    using K = Recordset::FieldKind;
    EXPECT_EQ(mergeText(Variant::null(), K::Currency), QString());
    EXPECT_EQ(mergeText(Variant::null(), K::Date), QString());
    EXPECT_EQ(mergeText(Variant::currency(1234.5), K::Currency), l.toCurrencyString(1234.5));
    // The last argument makes a number read as a truth value: 1 gives "True" and 0 gives "False".
    // Without it the number is written plainly, with no group separators.
    EXPECT_EQ(mergeText(Variant(1), K::Long, true), QStringLiteral("True"));
    EXPECT_EQ(mergeText(Variant(0), K::Long, true), QStringLiteral("False"));
    EXPECT_EQ(mergeText(Variant(1234567), K::Long), QStringLiteral("1234567"));
    const QDate day(2026, 12, 18);
    // The workstation's short date, the year always in four digits.
    const QLocale saved;
    const struct
    {
        QLocale locale;
        const char *date;
    } dates[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/18/2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "18/12/2026"},
        {QLocale(QLocale::German, QLocale::Germany), "18.12.2026"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026/12/18"},
    };
    for (const auto &d : dates) {
        // The default is switched before uiLocale() is called, so the expected time below follows
        // the locale of this case.
        QLocale::setDefault(d.locale);
        const QLocale ui = desk::common::uiLocale();
        SCOPED_TRACE(ui.name().toStdString());
        EXPECT_EQ(mergeText(Variant(day), K::Date), QLatin1String(d.date));
        // Counting one "1999" rules out both a two-digit year and a year written twice.
        EXPECT_EQ(mergeText(Variant(QDate(1999, 1, 5)), K::Date).count(QStringLiteral("1999")), 1);
        EXPECT_EQ(mergeText(Variant(QDateTime(day, QTime(9, 30), Qt::UTC)), K::Date),
                  QLatin1String(d.date) + QLatin1Char(' ')
                      + ui.toString(QTime(9, 30), QLocale::ShortFormat));
    }
    QLocale::setDefault(saved);
}

TEST(MergeFile, WrittenFileReadsBackRecordForRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PC.CSV"));
    // The line feed in the note and the quotes in the name are the characters that could break a
    // record apart when it is read back.
    Recordset rows = Recordset::fromRows(
        {QStringLiteral("name"), QStringLiteral("WEBPassword"), QStringLiteral("note")},
        {{Variant(QStringLiteral("Acme \"Best\" Foods")), Variant(QStringLiteral("secret")),
          Variant(QStringLiteral("one\ntwo"))},
         {Variant(QStringLiteral("Pantry")), Variant::null(), Variant::null()}});
    // The column is named "name" but the header says "Name". The password column is left out even
    // though its name is given here in another case.
    writeMergeFile(path, rows, {{QStringLiteral("Name")}, {}}, {QStringLiteral("webpassword")});
    // Writing runs the recordset to its end.
    EXPECT_TRUE(rows.eof());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("\"Name\",\"note\"\r\n\"Acme \"\"Best\"\" Foods\",\"one\ntwo\"\r\n"
                         "\"Pantry\",\"\"\r\n"));
    const MergeData data = readMergeFile(path);
    EXPECT_EQ(data.header, (QStringList{QStringLiteral("Name"), QStringLiteral("note")}));
    ASSERT_EQ(data.records.size(), 2);
    EXPECT_EQ(data.records[0],
              (QStringList{QStringLiteral("Acme \"Best\" Foods"), QStringLiteral("one\ntwo")}));
    // A null value comes back as empty text.
    EXPECT_EQ(data.records[1], (QStringList{QStringLiteral("Pantry"), QString()}));

    // The missing folder is not created; the write throws.
    EXPECT_THROW(writeMergeFile(dir.filePath(QStringLiteral("gone/PC.CSV")), rows), std::exception);
    EXPECT_THROW(readMergeFile(dir.filePath(QStringLiteral("none.CSV"))), std::exception);
}

} // namespace
} // namespace quiv::test
