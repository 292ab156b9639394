#include "desk/donors/letters/OdtMerge.h"
#include "dataserver/DataServerError.h"
#include "tests/desk/donors/letters/LettersFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using namespace desk::donors::letters;

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(OdtMerge, OneLetterPerRecordInANewDocument)
{
    QTemporaryDir dir;
    const QString templ = makeTemplate(
        dir.filePath(QStringLiteral("Thanks.odt")),
        QStringLiteral("<text:p text:style-name=\"P1\">Dear ")
            + mergeField(QStringLiteral("DonorName"))
            + QStringLiteral(",</text:p><text:p>Thank you from <text:span>us</text:span> "
                             "<text:span>all</text:span>.</text:p><text:p>")
            + mergeField(QStringLiteral("Unknown")) + QStringLiteral("</text:p>"));
    const QByteArray before = fileHash(templ);
    MergeData data;
    data.header = {QStringLiteral("DonorID"), QStringLiteral("donorname")};
    data.records = {{QStringLiteral("1"), QStringLiteral("Acme & Sons")},
                    {QStringLiteral("2"), QStringLiteral("Bea <Bakery>\nNorth")}};
    const QString out = dir.filePath(QStringLiteral("letters.odt"));
    mergeLetters(templ, data, out);

    EXPECT_EQ(fileHash(templ), before);
    EXPECT_EQ(zipEntry(out, "mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
    EXPECT_FALSE(zipEntry(out, "META-INF/manifest.xml").isEmpty());
    const QString content = QString::fromUtf8(zipEntry(out, "content.xml"));
    EXPECT_EQ(content.count(QStringLiteral("<text:sequence-decls/>")), 1);
    EXPECT_EQ(content.count(QStringLiteral("Thank you from")), 2);
    EXPECT_TRUE(content.contains(QStringLiteral("Dear Acme &amp; Sons,")));
    EXPECT_TRUE(
        content.contains(QStringLiteral("Dear Bea &lt;Bakery>")
                         + QStringLiteral("<text:line-break/>North,"))
        || content.contains(QStringLiteral("Dear Bea &lt;Bakery&gt;<text:line-break/>North,")))
        << content.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("column-name=\"DonorName\"")));
    // A blank between two spans is a space of the letter.
    EXPECT_EQ(content.count(QStringLiteral("<text:span>us</text:span> <text:span>all")), 2);
    // An unknown field stays as it is; the second letter starts a new page.
    EXPECT_EQ(content.count(QStringLiteral("column-name=\"Unknown\"")), 2);
    EXPECT_EQ(content.count(QStringLiteral("fo:break-before=\"page\"")), 1);
    EXPECT_TRUE(content.contains(QStringLiteral("fo:font-weight=\"bold\"")));
    EXPECT_EQ(content.indexOf(QStringLiteral("Acme")) < content.indexOf(QStringLiteral("Bea")),
              true);

    // What is no OpenDocument text is refused, and the template is still untouched.
    QFile legacy(dir.filePath(QStringLiteral("Old.doc")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write("\xD0\xCF\x11\xE0 binary");
    legacy.close();
    EXPECT_THROW(mergeLetters(legacy.fileName(), data, out), DataServerError);
    EXPECT_THROW(mergeLetters(templ, data, dir.filePath(QStringLiteral("gone/letters.odt"))),
                 DataServerError);
    EXPECT_EQ(fileHash(templ), before);
}

} // namespace
} // namespace quiv::test
