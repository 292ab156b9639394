/*
 * Runs mergeLetters on templates built in a temporary folder and examines the document it
 * produces. The first three tests read content.xml and styles.xml back, as raw text where exact
 * spacing and escaping count and as a DOM where structure and style references count. The last
 * test sends the result through LibreOffice and pdftotext to see the pages as they are laid out.
 * The shared helpers supply the letterhead, the page styles, the three records and a lookup from
 * style name to element.
 */
#include "desk/donors/letters/OdtMerge.h"
#include "dataserver/DataServerError.h"
#include "tests/desk/donors/letters/LettersFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using namespace desk::donors::letters;

// Comparing hashes taken before and after a merge shows whether the template file changed by even
// one byte.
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
    // The header spells the column "donorname" while the template's field says "DonorName", so the
    // field is filled only if names match regardless of case.
    data.header = {QStringLiteral("DonorID"), QStringLiteral("donorname")};
    // The values hold characters that XML reserves and a line feed, which must arrive as escaped
    // text and a line break.
    data.records = {{QStringLiteral("1"), QStringLiteral("Acme & Sons")},
                    {QStringLiteral("2"), QStringLiteral("Bea <Bakery>\nNorth")}};
    const QString out = dir.filePath(QStringLiteral("letters.odt"));
    mergeLetters(templ, data, out);

    EXPECT_EQ(fileHash(templ), before);
    EXPECT_EQ(zipEntry(out, "mimetype"), QByteArray("application/vnd.oasis.opendocument.text"));
    EXPECT_FALSE(zipEntry(out, "META-INF/manifest.xml").isEmpty());
    const QString content = QString::fromUtf8(zipEntry(out, "content.xml"));
    // The body is repeated for each record, but the declarations in front of it must appear once
    // in the whole document.
    EXPECT_EQ(content.count(QStringLiteral("<text:sequence-decls/>")), 1);
    EXPECT_EQ(content.count(QStringLiteral("Thank you from")), 2);
    EXPECT_TRUE(content.contains(QStringLiteral("Dear Acme &amp; Sons,")));
    // XML allows ">" in text either bare or escaped, so both spellings are accepted. The line feed
    // in the value has become a text:line-break element.
    EXPECT_TRUE(
        content.contains(QStringLiteral("Dear Bea &lt;Bakery>")
                         + QStringLiteral("<text:line-break/>North,"))
        || content.contains(QStringLiteral("Dear Bea &lt;Bakery&gt;<text:line-break/>North,")))
        << content.toStdString();
    // A filled field leaves no field element behind, only its text.
    EXPECT_FALSE(content.contains(QStringLiteral("column-name=\"DonorName\"")));
    // A blank between two spans is a space of the letter.
    EXPECT_EQ(content.count(QStringLiteral("<text:span>us</text:span> <text:span>all")), 2);
    // An unknown field stays as it is; the second letter starts a new page.
    EXPECT_EQ(content.count(QStringLiteral("column-name=\"Unknown\"")), 2);
    EXPECT_EQ(content.count(QStringLiteral("fo:break-before=\"page\"")), 1);
    // The bold text of P1 must survive in the merged document.
    EXPECT_TRUE(content.contains(QStringLiteral("fo:font-weight=\"bold\"")));
    // Letters come in the order of the records.
    EXPECT_EQ(content.indexOf(QStringLiteral("Acme")) < content.indexOf(QStringLiteral("Bea")),
              true);

    // What is no OpenDocument text is refused, and the template is still untouched.
    QFile legacy(dir.filePath(QStringLiteral("Old.doc")));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write("\xD0\xCF\x11\xE0 binary");
    legacy.close();
    EXPECT_THROW(mergeLetters(legacy.fileName(), data, out), DataServerError);
    // The output folder does not exist, and the merge reports that with an exception instead of
    // creating it.
    EXPECT_THROW(mergeLetters(templ, data, dir.filePath(QStringLiteral("gone/letters.odt"))),
                 DataServerError);
    EXPECT_EQ(fileHash(templ), before);
}

// A letterhead frame anchored to the page, merge fields in the page header, and "Page n of m"
// in the footer: each letter has them on its own first page.
const QString kLetterhead = QStringLiteral(
    "<draw:frame draw:style-name=\"fr1\" draw:name=\"Letterhead\" text:anchor-type=\"page\" "
    "text:anchor-page-number=\"1\" svg:x=\"5.5in\" svg:y=\"0.2in\" svg:width=\"2.5in\" "
    "svg:height=\"0.6in\" draw:z-index=\"0\"><draw:text-box><text:p>CITY FOOD BANK "
    "LETTERHEAD</text:p></draw:text-box></draw:frame>");
// The frame is positioned from the page's edges. There is no style:flow-with-text here, so when
// the test finds it set to "false", the merge has put it there.
const QString kFrameStyle = QStringLiteral(
    "<style:style style:name=\"fr1\" style:family=\"graphic\"><style:graphic-properties "
    "style:wrap=\"none\" style:vertical-pos=\"from-top\" style:vertical-rel=\"page\" "
    "style:horizontal-pos=\"from-left\" style:horizontal-rel=\"page\"/></style:style>");

// "Standard" has a merge field, a page number and a page count, so its text differs by letter.
// "Plain" has no fields, which lets a test see that only the page style that needs it is copied.
QString pageStyles()
{
    return QStringLiteral("<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
                          "<style:header><text:p>Letter for ")
           + mergeField(QStringLiteral("DonorName"))
           + QStringLiteral("</text:p></style:header><style:footer><text:p>Page <text:page-number "
                            "text:select-page=\"current\">1</text:page-number> of "
                            "<text:page-count>1</text:page-count></text:p></style:footer>"
                            "</style:master-page><style:master-page style:name=\"Plain\" "
                            "style:page-layout-name=\"pm1\"/>");
}

// Three records with a single column, so the expected values can be listed as Acme, Bea, Cy.
MergeData threeDonors()
{
    MergeData data;
    data.header = {QStringLiteral("DonorName")};
    data.records = {{QStringLiteral("Acme")}, {QStringLiteral("Bea")}, {QStringLiteral("Cy")}};
    return data;
}

QDomDocument xmlOf(const QString &path, const char *entry)
{
    // Parsed without namespace processing, so elements and attributes are looked up by their
    // prefixed names, such as "text:p". A missing entry gives an empty document, in which lookups
    // find nothing.
    QDomDocument doc;
    doc.setContent(zipEntry(path, entry));
    return doc;
}

// Only style:style elements are collected. If a name occurs twice, the later element replaces the
// earlier one. A name that isn't found yields a null element, whose attributes read as empty.
QHash<QString, QDomElement> stylesByName(const QDomDocument &doc)
{
    QHash<QString, QDomElement> styles;
    const QDomNodeList all = doc.elementsByTagName(QStringLiteral("style:style"));
    for (int i = 0; i < all.size(); ++i)
        styles.insert(all.at(i).toElement().attribute(QStringLiteral("style:name")),
                      all.at(i).toElement());
    return styles;
}

TEST(OdtMerge, EachLetterHasItsPageStyleFramesAndNumbers)
{
    QTemporaryDir dir;
    // The soft page break is a layout hint from an earlier rendering and should not reach the
    // output. The page count of 1 goes into the template's meta.xml.
    const QString templ = makeTemplate(
        dir.filePath(QStringLiteral("Letterhead.odt")),
        kLetterhead + QStringLiteral("<text:p text:style-name=\"P1\">Dear ")
            + mergeField(QStringLiteral("DonorName"))
            + QStringLiteral(",</text:p><text:soft-page-break/><text:p>Thank you.</text:p>"),
        pageStyles(), 1, kFrameStyle);
    const QString out = dir.filePath(QStringLiteral("letters.odt"));
    mergeLetters(templ, threeDonors(), out);

    const QDomDocument content = xmlOf(out, "content.xml");
    const QDomElement text = content.documentElement()
                                 .firstChildElement(QStringLiteral("office:body"))
                                 .firstChildElement(QStringLiteral("office:text"));
    // Two paragraphs a letter, no empty one in front of letters 2 and 3, no layout hints.
    QStringList blocks;
    for (QDomElement e = text.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        blocks << e.tagName();
    // One declarations element, then three letters of two paragraphs each. The frame does not show
    // up here, since it now sits inside a paragraph instead of beside it.
    EXPECT_EQ(blocks, (QStringList{"text:sequence-decls", "text:p", "text:p", "text:p", "text:p",
                                   "text:p", "text:p"}));
    EXPECT_EQ(content.elementsByTagName(QStringLiteral("text:soft-page-break")).size(), 0);

    const QHash<QString, QDomElement> styles = stylesByName(content);
    const char *names[] = {"Acme", "Bea", "Cy"};
    for (int letter = 0; letter < 3; ++letter) {
        SCOPED_TRACE(letter);
        // Child 0 is the sequence declarations and each letter takes two paragraphs, so the
        // letters start at children 1, 3 and 5.
        const QDomElement first = blocks.isEmpty() ? QDomElement()
                                                   : text.childNodes().at(1 + 2 * letter).toElement();
        // text() joins the text of all descendants. The letterhead runs straight into "Dear"
        // because the frame is the first thing in the paragraph.
        EXPECT_TRUE(first.text().startsWith(QStringLiteral("CITY FOOD BANK LETTERHEADDear %1,")
                                                .arg(QLatin1String(names[letter]))))
            << first.text().toStdString();
        // The letter's frame is in its first paragraph, placed from the page's edges.
        const QDomElement frame = first.firstChildElement(QStringLiteral("draw:frame"));
        ASSERT_FALSE(frame.isNull());
        // A page anchor names one fixed page of the document, here page 1, so every copy of the
        // frame would land on the first letter. Anchored to a paragraph, each frame goes with its
        // own letter.
        EXPECT_EQ(frame.attribute(QStringLiteral("text:anchor-type")), QStringLiteral("paragraph"));
        EXPECT_FALSE(frame.hasAttribute(QStringLiteral("text:anchor-page-number")));
        // The offset is unchanged, because the frame's style still measures it from the page's
        // edge.
        EXPECT_EQ(frame.attribute(QStringLiteral("svg:y")), QStringLiteral("0.2in"));
        const QDomElement graphic =
            styles.value(frame.attribute(QStringLiteral("draw:style-name")))
                .firstChildElement(QStringLiteral("style:graphic-properties"));
        EXPECT_EQ(graphic.attribute(QStringLiteral("style:vertical-rel")), QStringLiteral("page"));
        EXPECT_EQ(graphic.attribute(QStringLiteral("style:horizontal-rel")), QStringLiteral("page"));
        EXPECT_EQ(graphic.attribute(QStringLiteral("style:flow-with-text")), QStringLiteral("false"));
        // Its own page style, its pages numbered from 1; the paragraph keeps its look.
        const QDomElement start = styles.value(first.attribute(QStringLiteral("text:style-name")));
        // Each letter needs its own copy of the page style because the header holds the donor's
        // name. The copies are numbered from 1, so letter index 0 uses Standard_QuivLetter1.
        EXPECT_EQ(start.attribute(QStringLiteral("style:master-page-name")),
                  QStringLiteral("Standard_QuivLetter%1").arg(letter + 1));
        EXPECT_EQ(start.firstChildElement(QStringLiteral("style:paragraph-properties"))
                      .attribute(QStringLiteral("style:page-number")),
                  QStringLiteral("1"));
        // The start style must still have the text properties of P1, or the first paragraph would
        // lose its bold type.
        EXPECT_FALSE(start.firstChildElement(QStringLiteral("style:text-properties")).isNull());
    }

    // Each page style's header carries its letter's name; the page count is the letter's.
    const QDomDocument stylesXml = xmlOf(out, "styles.xml");
    // Each page style is flattened to "name=header|footer", so one list comparison checks the
    // names, the order and the filled text.
    QStringList masters;
    const QDomNodeList pages = stylesXml.elementsByTagName(QStringLiteral("style:master-page"));
    for (int i = 0; i < pages.size(); ++i) {
        const QDomElement m = pages.at(i).toElement();
        masters << m.attribute(QStringLiteral("style:name")) + QLatin1Char('=')
                       + m.firstChildElement(QStringLiteral("style:header")).text() + QLatin1Char('|')
                       + m.firstChildElement(QStringLiteral("style:footer")).text();
    }
    // The template's own "Standard" stays in the file with its field unfilled, and the filled
    // copies are added after the existing page styles.
    EXPECT_EQ(masters, (QStringList{"Standard=Letter for <DonorName>|Page 1 of 1", "Plain=|",
                                    "Standard_QuivLetter1=Letter for Acme|Page 1 of 1",
                                    "Standard_QuivLetter2=Letter for Bea|Page 1 of 1",
                                    "Standard_QuivLetter3=Letter for Cy|Page 1 of 1"}));
    // A page count field would show the pages of the whole merged document, 3 here, so it has been
    // replaced by plain text. Page numbers remain fields: one in "Standard" and one in each of its
    // three copies make 4.
    EXPECT_EQ(stylesXml.elementsByTagName(QStringLiteral("text:page-count")).size(), 0);
    EXPECT_EQ(stylesXml.elementsByTagName(QStringLiteral("text:page-number")).size(), 4);
}

// A page style without fields serves every letter; a first paragraph naming a page style of
// its own keeps it; a template without page styles breaks pages between letters.
TEST(OdtMerge, PageStylesWithoutFieldsAreShared)
{
    QTemporaryDir dir;
    // The footer's page number is a field, but it needs no data from the record, so this page
    // style can serve all the letters.
    const QString plain = QStringLiteral("<style:master-page style:name=\"Standard\" "
                                         "style:page-layout-name=\"pm1\"><style:footer><text:p>"
                                         "Page <text:page-number>1</text:page-number></text:p>"
                                         "</style:footer></style:master-page>"
                                         "<style:master-page style:name=\"Plain\" "
                                         "style:page-layout-name=\"pm1\"/>");
    // P9 names a page style and also asks for a page break. The expected result "Plain|" has the
    // page style but no break, because naming a page style already starts a new page.
    const QString firstPlain = QStringLiteral(
        "<style:style style:name=\"P9\" style:family=\"paragraph\" "
        "style:master-page-name=\"Plain\"><style:paragraph-properties "
        "fo:break-before=\"page\"/></style:style>");
    struct Case
    {
        const char *name;
        QString masters;
        QString styles;
        const char *firstStyle;
        QStringList expected; // the start styles' master page and break, letter by letter
    };
    // With page styles, each letter starts its page by naming one, so no break is expected.
    // Without them, letters 2 and 3 get a "page" break and the first has none, which avoids an
    // empty page at the front.
    const Case cases[] = {
        {"shared page style", plain, {}, "P1", {"Standard|", "Standard|", "Standard|"}},
        {"the paragraph's own", plain, firstPlain, "P9", {"Plain|", "Plain|", "Plain|"}},
        {"no page styles", {}, {}, "P1", {"|", "|page", "|page"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same two file names. An empty `masters` also means that the
        // template has no styles.xml.
        const QString templ = makeTemplate(
            dir.filePath(QStringLiteral("t.odt")),
            QStringLiteral("<text:p text:style-name=\"%1\">Dear ").arg(QLatin1String(c.firstStyle))
                + mergeField(QStringLiteral("DonorName")) + QStringLiteral("</text:p>"),
            c.masters, 0, c.styles);
        const QString out = dir.filePath(QStringLiteral("letters.odt"));
        mergeLetters(templ, threeDonors(), out);
        const QDomDocument content = xmlOf(out, "content.xml");
        const QHash<QString, QDomElement> styles = stylesByName(content);
        QStringList got;
        // The body is a single paragraph, so the list of paragraphs is also the list of letters.
        const QDomNodeList paragraphs = content.elementsByTagName(QStringLiteral("text:p"));
        for (int i = 0; i < paragraphs.size(); ++i) {
            const QDomElement st =
                styles.value(paragraphs.at(i).toElement().attribute(QStringLiteral("text:style-name")));
            const QDomElement props = st.firstChildElement(QStringLiteral("style:paragraph-properties"));
            // Numbering restarts at 1 in every letter, including those separated only by a page
            // break.
            EXPECT_EQ(props.attribute(QStringLiteral("style:page-number")), QStringLiteral("1"));
            got << st.attribute(QStringLiteral("style:master-page-name")) + QLatin1Char('|')
                       + props.attribute(QStringLiteral("fo:break-before"));
        }
        EXPECT_EQ(got, c.expected);
        // The two page styles are still the template's "Standard" and "Plain", with no copies per
        // letter. The case without page styles is left out, as its template has no styles.xml to
        // count in.
        if (!c.masters.isEmpty()) {
            EXPECT_EQ(xmlOf(out, "styles.xml")
                          .elementsByTagName(QStringLiteral("style:master-page"))
                          .size(),
                      2);
        }
    }
}

// What LibreOffice makes of it: a template written by LibreOffice, three merged letters
// converted to PDF, one page a letter, each with its header, its letterhead and "Page 1 of 1".
TEST(OdtMerge, LibreOfficeShowsEveryLetterWhole)
{
    // findExecutable gives an empty string when the program isn't on the search path, and the test
    // is then skipped instead of failing.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) or pdftotext is not installed";
    QTemporaryDir dir;
    // Returns an empty string on success and the program's combined output otherwise, so comparing
    // with QString() prints what the tool said when it fails. A program that can't start, runs
    // longer than three minutes or exits with a nonzero code counts as failed.
    const auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        const bool ok = p.waitForFinished(180000) && p.exitCode() == 0;
        return ok ? QString() : QString::fromLocal8Bit(p.readAll()) + QStringLiteral(" (failed)");
    };
    // A profile inside the temporary folder keeps the run apart from the user's settings and from
    // an office instance that is already open. --convert-to comes last because each caller appends
    // the target format right after it.
    const QStringList office0{QStringLiteral("-env:UserInstallation=file://") + dir.path()
                                  + QStringLiteral("/profile"),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to")};
    // The template as LibreOffice writes it: the test's own package opened and saved again.
    const QString mine = makeTemplate(
        dir.filePath(QStringLiteral("mine/Letterhead.odt")),
        kLetterhead + QStringLiteral("<text:p text:style-name=\"P1\">Dear ")
            + mergeField(QStringLiteral("DonorName"))
            + QStringLiteral(",</text:p><text:p>Thank you.</text:p>"),
        pageStyles(), 1, kFrameStyle);
    ASSERT_EQ(run(office, office0 + QStringList{QStringLiteral("odt"), QStringLiteral("--outdir"),
                                                 dir.path(), mine}),
              QString());
    const QString templ = dir.filePath(QStringLiteral("Letterhead.odt"));
    ASSERT_TRUE(QFileInfo::exists(templ));
    const QString out = dir.filePath(QStringLiteral("letters.odt"));
    mergeLetters(templ, threeDonors(), out);
    ASSERT_EQ(run(office, office0 + QStringList{QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                                 dir.path(), out}),
              QString());
    const QString pdf = dir.filePath(QStringLiteral("letters.pdf"));
    // A copy to look at, for whoever asks for one.
    if (const QString keep = qEnvironmentVariable("QUIV_TEST_ARTIFACTS"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("merged-letters.pdf")));
    ASSERT_EQ(run(pdftotext, {QStringLiteral("-layout"), pdf, pdf + QStringLiteral(".txt")}),
              QString());
    QFile f(pdf + QStringLiteral(".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // pdftotext ends every page with a form feed, so three pages split into four pieces, the last
    // of them blank and removed below.
    QStringList pagesText = QString::fromUtf8(f.readAll()).split(QLatin1Char('\f'));
    if (!pagesText.isEmpty() && pagesText.last().trimmed().isEmpty())
        pagesText.removeLast();
    // This must stop the test on a mismatch, since the loop below indexes pages 0 to 2.
    ASSERT_EQ(pagesText.size(), 3) << pagesText.join(QStringLiteral("\n----\n")).toStdString();
    const char *names[] = {"Acme", "Bea", "Cy"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // -layout pads the text with blanks to mimic positions on the page. Collapsing them lets
        // the phrases below match.
        const QString t = pagesText[page].simplified();
        EXPECT_TRUE(t.contains(QStringLiteral("Letter for %1").arg(QLatin1String(names[page]))))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Dear %1,").arg(QLatin1String(names[page]))));
        // Exactly one letterhead per page shows that the frames neither piled up on the first page
        // nor went missing from the later ones.
        EXPECT_EQ(t.count(QStringLiteral("CITY FOOD BANK LETTERHEAD")), 1) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1"))) << t.toStdString();
    }
}

} // namespace
} // namespace quiv::test
