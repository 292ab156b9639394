/*
 * Stores files in tblDoc and writes them back to disk, once through the form's buttons and
 * otherwise through the logic class directly. Source and target files live in a temporary folder
 * that belongs to the fixture, and results are checked by comparing bytes, rows and messages.
 * Retrieval returns the first stored document, so the order in which documents are stored decides
 * what each test expects back.
 */
#include "console/maintenance/conversion/frmDoc.h"
#include "tests/console/maintenance/RunsFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::conversion;
using namespace quiv::test;

namespace {

class DocStore : public RunsDb
{
protected:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path(name);
    }
    static QByteArray read(const QString &file)
    {
        // A file that cannot be opened reads as empty, so a missing copy fails a comparison with
        // real content.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        // The fixed seed gives the same bytes in each run. The buffer is filled in 4-byte units,
        // so the size must be a multiple of 4 or the last bytes stay uninitialized; 3 MiB makes
        // 786432 units.
        QRandomGenerator gen(71);
        gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }

    DocStoreLogic logic() { return DocStoreLogic({data.get(), &dialogs}); }
    qint64 docs() { return number(QStringLiteral("SELECT count(*) FROM tblDoc")); }

    QTemporaryDir m_dir;
};

TEST_F(DocStore, AStoredFileComesBackByteForByteAndEachPressAddsARow)
{
    QByteArray pdf = randomBytes(3 * 1024 * 1024);
    // Five bytes replace five, so the size is unchanged. The zero byte set next would cut the
    // content short if it were ever handled as a C string.
    pdf.replace(0, 5, "%PDF-");
    pdf[100] = '\0';
    frmDoc form({data.get(), &dialogs});
    form.txtFields[0]->setText(write(QStringLiteral("source.pdf"), pdf));
    form.txtFields[1]->setText(path(QStringLiteral("copy.pdf")));
    // Button 0 stores the file named in field 0; button 1 writes the stored document to the path
    // in field 1.
    form.Command1[0]->click();
    form.Command1[1]->click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(read(path(QStringLiteral("copy.pdf"))), pdf);

    // A second document: the first stored one is still what comes back, over a longer file.
    DocStoreLogic l = logic();
    ASSERT_TRUE(l.ReadAndStore(write(QStringLiteral("other.pdf"), QByteArray("%PDF-other"))));
    // Both rows carry the same name whatever the source was called, so the aggregate needs no
    // ORDER BY.
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(DocName || '.' || DocExtention, ',') "
                                  "FROM tblDoc")),
              QStringLiteral("KPX1.pdf,KPX1.pdf"));
    // The existing target is 1 MiB longer than the stored document. Unless it is truncated, its
    // old tail would remain and the comparison would fail.
    const QString longer = write(QStringLiteral("longer.pdf"), randomBytes(4 * 1024 * 1024));
    ASSERT_TRUE(l.RetrieveAndWrite(longer));
    EXPECT_EQ(read(longer), pdf);
}

TEST_F(DocStore, AMissingOrEmptySourceAnEmptyTableAndAnUnwritableTargetAreRefused)
{
    DocStoreLogic l = logic();
    const QString missing = path(QStringLiteral("missing.pdf"));
    const QString empty = write(QStringLiteral("empty.pdf"), {});
    EXPECT_FALSE(l.ReadAndStore(missing));
    EXPECT_FALSE(l.ReadAndStore(empty));
    // A folder exists on disk but is no file to read, and it gets the same message as a missing
    // path.
    EXPECT_FALSE(l.ReadAndStore(m_dir.path()));
    EXPECT_EQ(informs(),
              (QStringList{QStringLiteral("The file %1 does not exist; nothing was stored.")
                               .arg(missing),
                           QStringLiteral("The file %1 is empty; nothing was stored.").arg(empty),
                           QStringLiteral("The file %1 does not exist; nothing was stored.")
                               .arg(m_dir.path())}));
    EXPECT_EQ(docs(), 0);

    dialogs.clear();
    const QString target = path(QStringLiteral("target.pdf"));
    EXPECT_FALSE(l.RetrieveAndWrite(target));
    EXPECT_EQ(informs(), QStringList{QStringLiteral("No document is stored yet.")});
    EXPECT_FALSE(QFile::exists(target));

    // The first row has no content and the second has one byte. Retrieval must report the first
    // and not skip ahead to the second.
    exec(QStringLiteral("INSERT INTO tblDoc (DocName, DocExtention, DocBinary) "
                        "VALUES ('KPX1', 'pdf', NULL), ('KPX1', 'pdf', '\\x01')"));
    dialogs.clear();
    EXPECT_FALSE(l.RetrieveAndWrite(target));
    EXPECT_EQ(informs(), QStringList{QStringLiteral("The first stored document holds no content; "
                                                    "no file was written.")});
    // With the empty row gone there is content to write, so the next refusal can come from the
    // target path alone.
    exec(QStringLiteral("DELETE FROM tblDoc WHERE DocBinary IS NULL"));

    dialogs.clear();
    const QString nowhere = path(QStringLiteral("no-such-folder/target.pdf"));
    EXPECT_FALSE(l.RetrieveAndWrite(nowhere));
    ASSERT_EQ(informs().size(), 1);
    EXPECT_TRUE(informs().first().startsWith(
        QStringLiteral("The file %1 cannot be written (").arg(nowhere)));
}

} // namespace
