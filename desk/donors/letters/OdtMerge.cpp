#include "desk/donors/letters/OdtMerge.h"

#include "dataserver/DataServerError.h"

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace quiv::desk::donors::letters {
namespace {

constexpr long kFileAccess = 75;
const QString kSource = QStringLiteral("Run_WordMerge");
const char *const kContent = "content.xml";

[[noreturn]] void fail(const QString &text) { throw DataServerError(kFileAccess, kSource, text); }

struct ZipCloser
{
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const QString &path, int flags)
{
    int error = 0;
    Zip z(zip_open(QFile::encodeName(path).constData(), flags, &error));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(QStringLiteral("Cannot open '%1': %2").arg(path, why));
    }
    return z;
}

QByteArray readEntry(zip_t *z, const char *name, const QString &path)
{
    zip_stat_t st;
    zip_file_t *f = nullptr;
    if (zip_stat(z, name, 0, &st) != 0 || !(f = zip_fopen(z, name, 0)))
        fail(QStringLiteral("'%1' is no OpenDocument text.").arg(path));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (read != zip_int64_t(st.size))
        fail(QStringLiteral("Cannot read '%1'.").arg(path));
    return bytes;
}

QList<QDomElement> elementsNamed(const QDomNode &root, const QString &name)
{
    QList<QDomElement> found;
    const QDomNodeList list = root.toElement().elementsByTagName(name);
    for (int i = 0; i < list.size(); ++i)
        found.append(list.at(i).toElement());
    return found;
}

QDomElement childNamed(const QDomNode &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// What opens office:text once, before the letters: declarations, forms, tracked changes.
bool isPreamble(const QDomNode &node)
{
    const QString tag = node.toElement().tagName();
    return tag.endsWith(QLatin1String("-decls")) || tag == QLatin1String("office:forms")
           || tag == QLatin1String("text:tracked-changes")
           || tag.startsWith(QLatin1String("table:calculation-settings"));
}

class Merger
{
public:
    explicit Merger(QDomDocument &doc) : m_doc(doc)
    {
        QDomElement root = doc.documentElement();
        m_styles = childNamed(root, QStringLiteral("office:automatic-styles"));
        if (m_styles.isNull()) {
            m_styles = doc.createElement(QStringLiteral("office:automatic-styles"));
            root.insertBefore(m_styles, childNamed(root, QStringLiteral("office:body")));
        }
    }

    void fill(const QDomNode &letter, const QStringList &header, const QStringList &record)
    {
        for (QDomElement field : elementsNamed(letter, QStringLiteral("text:database-display"))) {
            const QString column = field.attribute(QStringLiteral("text:column-name"));
            qsizetype i = -1;
            for (qsizetype k = 0; k < header.size() && i < 0; ++k)
                if (header.at(k).compare(column, Qt::CaseInsensitive) == 0)
                    i = k;
            if (i < 0)
                continue; // left showing its name, so the user sees which field is unknown
            replaceByText(field, record.value(i));
        }
        for (const char *control : {"text:database-next", "text:database-row-select"})
            for (QDomElement e : elementsNamed(letter, QLatin1String(control)))
                e.parentNode().removeChild(e);
    }

    // The letter's first block starts a new page.
    void breakBefore(QDomNode first, QDomElement officeText)
    {
        QDomElement block = first.toElement();
        const QString tag = block.tagName();
        if (tag != QLatin1String("text:p") && tag != QLatin1String("text:h")) {
            block = m_doc.createElement(QStringLiteral("text:p"));
            officeText.insertBefore(block, first);
        }
        const QString style = block.attribute(QStringLiteral("text:style-name"));
        QString &broken = m_breakStyles[style];
        if (broken.isEmpty()) {
            broken = QStringLiteral("QuivLetterBreak%1").arg(m_breakStyles.size());
            QDomElement made;
            for (QDomElement s = m_styles.firstChildElement(QStringLiteral("style:style"));
                 !s.isNull(); s = s.nextSiblingElement(QStringLiteral("style:style")))
                if (s.attribute(QStringLiteral("style:name")) == style) {
                    made = s.cloneNode(true).toElement();
                    break;
                }
            if (made.isNull()) {
                made = m_doc.createElement(QStringLiteral("style:style"));
                made.setAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
                if (!style.isEmpty())
                    made.setAttribute(QStringLiteral("style:parent-style-name"), style);
            }
            made.setAttribute(QStringLiteral("style:name"), broken);
            QDomElement props =
                made.firstChildElement(QStringLiteral("style:paragraph-properties"));
            if (props.isNull()) {
                props = m_doc.createElement(QStringLiteral("style:paragraph-properties"));
                made.insertBefore(props, made.firstChild());
            }
            props.setAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
            m_styles.appendChild(made);
        }
        block.setAttribute(QStringLiteral("text:style-name"), broken);
    }

private:
    // The value in place of the field; its line breaks stay line breaks.
    void replaceByText(QDomElement field, const QString &value)
    {
        QDomNode parent = field.parentNode();
        const QStringList lines = value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                parent.insertBefore(m_doc.createElement(QStringLiteral("text:line-break")), field);
            if (!lines.at(i).isEmpty())
                parent.insertBefore(m_doc.createTextNode(lines.at(i)), field);
        }
        parent.removeChild(field);
    }

    QDomDocument &m_doc;
    QDomElement m_styles;
    QHash<QString, QString> m_breakStyles;
};

// The document as it stands, blanks between tags kept: a blank between two spans of a
// paragraph is a space of the letter (QDomDocument's own parser drops such nodes).
QDomDocument parse(const QByteArray &content, const QString &path)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QXmlStreamReader xml(content);
    xml.setNamespaceProcessing(false);
    QDomNode at = doc;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement e = doc.createElement(xml.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : xml.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            at = at.appendChild(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            at = at.parentNode();
            break;
        case QXmlStreamReader::Characters:
            if (at != doc)
                at.appendChild(doc.createTextNode(xml.text().toString()));
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || doc.documentElement().isNull())
        fail(QStringLiteral("'%1' is no OpenDocument text: %2").arg(path, xml.errorString()));
    return doc;
}

QByteArray mergedContent(const QByteArray &content, const MergeData &data, const QString &path)
{
    QDomDocument doc = parse(content, path);
    QDomElement officeText =
        childNamed(childNamed(doc.documentElement(), QStringLiteral("office:body")),
                   QStringLiteral("office:text"));
    if (officeText.isNull())
        fail(QStringLiteral("'%1' is no OpenDocument text.").arg(path));

    QList<QDomNode> letter;
    for (QDomNode n = officeText.firstChild(); !n.isNull();) {
        const QDomNode next = n.nextSibling();
        if (!isPreamble(n))
            letter.append(officeText.removeChild(n));
        n = next;
    }
    Merger merger(doc);
    for (qsizetype r = 0; r < data.records.size(); ++r) {
        QList<QDomNode> copy;
        for (const QDomNode &n : letter)
            copy.append(officeText.appendChild(n.cloneNode(true)));
        for (const QDomNode &n : copy)
            merger.fill(n, data.header, data.records.at(r));
        if (r > 0 && !copy.isEmpty())
            merger.breakBefore(copy.first(), officeText);
    }
    return doc.toByteArray(-1);
}

} // namespace

void mergeLetters(const QString &templatePath, const MergeData &data, const QString &outputPath)
{
    const Zip in = openZip(templatePath, ZIP_RDONLY);
    const QByteArray content =
        mergedContent(readEntry(in.get(), kContent, templatePath), data, templatePath);

    Zip out = openZip(outputPath, ZIP_CREATE | ZIP_TRUNCATE);
    const auto add = [&](const char *name, zip_source_t *source, bool stored) {
        const zip_int64_t index =
            source ? zip_file_add(out.get(), name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            fail(QStringLiteral("Cannot write '%1'.").arg(outputPath));
        }
        if (stored)
            zip_set_file_compression(out.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    // The package's type comes first and uncompressed, as readers look for it there.
    const zip_int64_t mimetype = zip_name_locate(in.get(), "mimetype", 0);
    if (mimetype >= 0)
        add("mimetype", zip_source_zip(out.get(), in.get(), zip_uint64_t(mimetype), 0, 0, -1),
            true);
    const zip_int64_t count = zip_get_num_entries(in.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(in.get(), zip_uint64_t(i), 0);
        if (!name || i == mimetype)
            continue;
        const QByteArray n(name);
        // A signature of the template does not sign the letters.
        if (n == "META-INF/documentsignatures.xml")
            continue;
        if (n == kContent)
            add(name,
                zip_source_buffer(out.get(), content.constData(), zip_uint64_t(content.size()), 0),
                false);
        else
            add(name, zip_source_zip(out.get(), in.get(), zip_uint64_t(i), 0, 0, -1), false);
    }
    zip_t *done = out.release();
    if (zip_close(done) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(done));
        zip_discard(done);
        fail(QStringLiteral("Cannot write '%1': %2").arg(outputPath, why));
    }
}

} // namespace quiv::desk::donors::letters
