/*
 * Builds small OpenDocument packages with libzip, reads single entries back out of them, and
 * prepares the database and services that the letter tests share. makeTemplate assembles every XML
 * part in memory and only then writes the archive, while zipEntry opens an archive read-only to
 * fetch one part. On the database side, SetUp inserts the rows whose ids the tests use.
 * runServices builds on letterServices and adds callbacks that append to the shared list `calls`,
 * so a test can check which steps ran and in what order.
 */
#include "tests/desk/donors/letters/LettersFixture.h"

#include "dataserver/PgConnection.h"

#include <QDir>
#include <QFile>

#include <zip.h>

namespace quiv::test {

using namespace desk::donors::letters;

QString makeTemplate(const QString &path, const QString &bodyXml, const QString &masterStyles,
                     int pageCount, const QString &automaticStyles)
{
    // The trailing blank matters, because each root element appends its office:version attribute
    // directly after this text.
    const QString namespaces = QStringLiteral(
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" ");
    // An empty array stands for "no styles.xml". Both the manifest and the archive test it below,
    // so the two agree on which parts exist.
    const QByteArray styles =
        masterStyles.isEmpty()
            ? QByteArray()
            : ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + namespaces
               + "office:version=\"1.3\"><office:styles><style:style style:name=\"Standard\" "
                 "style:family=\"paragraph\"/></office:styles><office:automatic-styles>"
                 "<style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                 "fo:page-width=\"8.5in\" fo:page-height=\"11in\" fo:margin-top=\"1in\" "
                 "fo:margin-bottom=\"0.5in\" fo:margin-left=\"1in\" fo:margin-right=\"1in\"/>"
                 "<style:header-style><style:header-footer-properties fo:min-height=\"0.3in\"/>"
                 "</style:header-style><style:footer-style><style:header-footer-properties "
                 "fo:min-height=\"0.3in\"/></style:footer-style></style:page-layout>"
                 "</office:automatic-styles><office:master-styles>"
               + masterStyles + "</office:master-styles></office:document-styles>")
                  .toUtf8();
    // Zero and negative counts leave the part out. A pageCount of 1 writes meta:page-count="1".
    const QByteArray meta =
        pageCount <= 0
            ? QByteArray()
            : ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-meta " + namespaces
               + "office:version=\"1.3\"><office:meta><meta:document-statistic "
                 "meta:page-count=\""
               + QString::number(pageCount)
               + "\" meta:paragraph-count=\"2\"/></office:meta></office:document-meta>")
                  .toUtf8();
    const QByteArray mimetype = "application/vnd.oasis.opendocument.text";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
        "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        + QByteArray(styles.isEmpty() ? "" : "<manifest:file-entry manifest:full-path=\"styles.xml\" "
                                             "manifest:media-type=\"text/xml\"/>")
        + QByteArray(meta.isEmpty() ? "" : "<manifest:file-entry manifest:full-path=\"meta.xml\" "
                                           "manifest:media-type=\"text/xml\"/>")
        + "</manifest:manifest>";
    // The bold paragraph style P1 is in every template, ahead of the caller's automatic styles, so
    // a body can name it without declaring it. The sequence declarations come before the body and
    // give tests an element that must not be repeated per letter.
    const QByteArray content =
        ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + namespaces
         + "office:version=\"1.3\"><office:automatic-styles><style:style style:name=\"P1\" "
           "style:family=\"paragraph\" style:parent-style-name=\"Standard\"><style:text-properties "
           "fo:font-weight=\"bold\"/></style:style>"
         + automaticStyles + "</office:automatic-styles><office:body>"
         "<office:text><text:sequence-decls/>"
         + bodyXml + "</office:text></office:body></office:document-content>")
            .toUtf8();
    // zip_open creates a file but no folders, so a path such as "mine/Letterhead.odt" needs its
    // parent made first.
    QDir().mkpath(QFileInfo(path).path());
    int error = 0;
    // Truncating lets a test reuse one path for several templates without entries of the previous
    // one staying behind.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const auto add = [z](const char *name, const QByteArray &bytes) {
        // The final 0 leaves the buffer with the caller. libzip does not copy the bytes and reads
        // them only in zip_close, so the arrays passed in must outlive that call.
        zip_source_t *s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(z, name, s, ZIP_FL_OVERWRITE);
    };
    // Entries keep the order in which they are added to a new archive, and OpenDocument expects
    // the mimetype entry first.
    add("mimetype", mimetype);
    add("META-INF/manifest.xml", manifest);
    add("content.xml", content);
    if (!styles.isEmpty())
        add("styles.xml", styles);
    if (!meta.isEmpty())
        add("meta.xml", meta);
    // The archive is written here, while all the byte arrays above are still alive.
    zip_close(z);
    return path;
}

// Gives an empty array both when the archive can't be opened and when it has no such entry, so an
// empty result does not tell the two apart.
QByteArray zipEntry(const QString &path, const char *name)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        // st.size is the uncompressed size, so one read fills the buffer with the whole entry.
        bytes.resize(qsizetype(st.size));
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return bytes;
}

QString mergeField(const QString &column)
{
    // arg() replaces both %1 markers: "DonorName" becomes the column name and also the visible
    // text <DonorName>. The column goes in unescaped, so it must be valid inside XML as it stands.
    return QStringLiteral("<text:database-display text:table-name=\"PC-ann\" "
                          "text:table-type=\"table\" text:column-name=\"%1\" "
                          "text:database-name=\"Export\">&lt;%1&gt;</text:database-display>")
        .arg(column);
}

void LettersDb::SetUp()
{
    // The base class goes first, as the statements below already use its database.
    CommonDb::SetUp();
    ASSERT_TRUE(m_root.isValid());
    addUser(QStringLiteral("ann"), QStringLiteral("STAFF"));
    // Codes that already exist are left as they are instead of failing the insert.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                                        "('FollowUpAction', 'Ring', 'Phone them'), "
                                        "('OrdShipVia', 'Truck', 'Truck') ON CONFLICT DO NOTHING"));
    acme = insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, City) VALUES "
                                 "('D100', 'Acme Foods', 'Springfield') RETURNING DonorID"));
    pantry = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Balance, "
                                   "WEBPassword) VALUES ('A100', 'Pantry', 1234.5, 'secret') "
                                   "RETURNING AgencyID"));
}

desk::common::Services LettersDb::letterServices(const QString &user)
{
    desk::common::Services s = services(user);
    s.desktop = &desktop;
    // Reports is a sibling of the folder lettersDir() returns, under the same temporary root.
    s.reportsPath = m_root.path() + QStringLiteral("/Reports/");
    return s;
}

LetterRun::Services LettersDb::runServices(const QString &user)
{
    LetterRun::Services s;
    s.common = letterServices(user);
    // The callbacks capture the fixture, so the returned services must not be used after it is
    // gone.
    s.chooseDocument = [this](const QString &mergeType) {
        calls.append(QStringLiteral("choose:") + mergeType);
        return DocumentChoice{QStringLiteral("Thanks.odt"), lettersDir(), true};
    };
    s.runMerge = [this](const QString &document, const QString &file) {
        // Only file names are recorded, because the temporary root differs from run to run. An
        // entry reads like "merge:Thanks.odt:PC-ann.CSV".
        calls.append(QStringLiteral("merge:") + QFileInfo(document).fileName() + QLatin1Char(':')
                     + QFileInfo(file).fileName());
        return false;
    };
    s.saveFile = [this](const QString &extension, const QString &kind) {
        calls.append(QStringLiteral("save:") + extension + QLatin1Char(':') + kind);
        return QString();
    };
    return s;
}

qint64 LettersDb::reminder(const QString &kind, qint64 party, const QString &action)
{
    // A column name can't be a bound parameter, so `kind` is spliced into the SQL: "Donor" gives
    // DonorID. The party and the action are bound as $1 and $2.
    return insert(QStringLiteral("INSERT INTO tblFollowUp (%1ID, TransDate, ActionID, Synopsis, "
                                 "FollowUpUser, UserID, Completed) VALUES ($1, '2026-12-18', $2, "
                                 "'Ring them', 'ann', 'ann', 0) RETURNING FollowUpID")
                      .arg(kind),
                  {party, action});
}

qint64 LettersDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

QStringList LettersDb::readLines(const QString &path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only CRLF ends a line, so a lone line feed inside a quoted value stays within its line.
    // "a\r\nb\r\n" splits into three pieces, and dropping the empty last one leaves two lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace quiv::test
