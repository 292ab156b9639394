#include "desk/donors/letters/OdtMerge.h"

#include "dataserver/DataServerError.h"
#include "platform/loading/LoadedLibrary.h"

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
const char *const kStyles = "styles.xml";

[[noreturn]] void fail(const QString &text) { throw DataServerError(kFileAccess, kSource, text); }

#define QUIV_ZIP_FUNCTIONS(X)                                                                      \
    X(open, zip_open)                                                                              \
    X(close, zip_close)                                                                            \
    X(discard, zip_discard)                                                                        \
    X(strerror, zip_strerror)                                                                      \
    X(errorInitWithCode, zip_error_init_with_code)                                                 \
    X(errorStrerror, zip_error_strerror)                                                           \
    X(errorFini, zip_error_fini)                                                                   \
    X(stat, zip_stat)                                                                              \
    X(fopen, zip_fopen)                                                                            \
    X(fread, zip_fread)                                                                            \
    X(fclose, zip_fclose)                                                                          \
    X(nameLocate, zip_name_locate)                                                                 \
    X(getNumEntries, zip_get_num_entries)                                                          \
    X(getName, zip_get_name)                                                                       \
    X(fileAdd, zip_file_add)                                                                       \
    X(setFileCompression, zip_set_file_compression)                                                \
    X(sourceZip, zip_source_zip)                                                                   \
    X(sourceBuffer, zip_source_buffer)                                                             \
    X(sourceFree, zip_source_free)

// The system's libzip, loaded at the first merge rather than with the program, which would
// otherwise load and link it at every start before its first window, for letters most sessions
// never merge.
struct LibZip
{
#define QUIV_MEMBER(member, symbol) decltype(&::symbol) member = nullptr;
    QUIV_ZIP_FUNCTIONS(QUIV_MEMBER)
#undef QUIV_MEMBER
};

// Loaded once; a merge fails with a clear message when the system has no usable libzip.
const LibZip &libzip()
{
    static const LibZip *const loaded =
        loadFunctions<LibZip>(QStringLiteral("zip"), 4, [](LoadedLibrary &library, LibZip &z) {
#define QUIV_BIND(member, symbol) library.bind(z.member, #symbol);
            QUIV_ZIP_FUNCTIONS(QUIV_BIND)
#undef QUIV_BIND
        });
    if (!loaded)
        fail(QStringLiteral("The letters could not be merged: the system's zip archive library "
                            "(libzip) is not installed."));
    return *loaded;
}

struct ZipCloser
{
    void operator()(zip_t *z) const
    {
        if (z)
            libzip().discard(z);
    }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip openZip(const QString &path, int flags)
{
    int error = 0;
    Zip z(libzip().open(QFile::encodeName(path).constData(), flags, &error));
    if (!z) {
        zip_error_t e;
        libzip().errorInitWithCode(&e, error);
        const QString why = QString::fromUtf8(libzip().errorStrerror(&e));
        libzip().errorFini(&e);
        fail(QStringLiteral("Cannot open '%1': %2").arg(path, why));
    }
    return z;
}

QByteArray readEntry(zip_t *z, const char *name, const QString &path)
{
    zip_stat_t st;
    zip_file_t *f = nullptr;
    if (libzip().stat(z, name, 0, &st) != 0 || !(f = libzip().fopen(z, name, 0)))
        fail(QStringLiteral("'%1' is no OpenDocument text.").arg(path));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = libzip().fread(f, bytes.data(), st.size);
    libzip().fclose(f);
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

// The values of one record in place of the merge fields (database fields naming a column of
// the data file) under `root`; the database controls go. Fields of unknown columns are left
// showing their names, so the user sees which field is unknown.
void fillFields(QDomDocument &doc, const QDomNode &root, const QStringList &header,
                const QStringList &record)
{
    for (QDomElement field : elementsNamed(root, QStringLiteral("text:database-display"))) {
        const QString column = field.attribute(QStringLiteral("text:column-name"));
        qsizetype i = -1;
        for (qsizetype k = 0; k < header.size() && i < 0; ++k)
            if (header.at(k).compare(column, Qt::CaseInsensitive) == 0)
                i = k;
        if (i < 0)
            continue;
        // The value's line breaks stay line breaks.
        QDomNode parent = field.parentNode();
        const QStringList lines =
            record.value(i).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l > 0)
                parent.insertBefore(doc.createElement(QStringLiteral("text:line-break")), field);
            if (!lines.at(l).isEmpty())
                parent.insertBefore(doc.createTextNode(lines.at(l)), field);
        }
        parent.removeChild(field);
    }
    for (const char *control : {"text:database-next", "text:database-row-select"})
        for (QDomElement e : elementsNamed(root, QLatin1String(control)))
            e.parentNode().removeChild(e);
}

// A page count counts the whole merged document; each letter shows its own, the template's
// (when the template says how many pages it has).
void letterPageCounts(QDomDocument &doc, const QDomNode &root, const QString &pages)
{
    if (pages.isEmpty())
        return;
    for (QDomElement e : elementsNamed(root, QStringLiteral("text:page-count")))
        e.parentNode().replaceChild(doc.createTextNode(pages), e);
}

// The template's page count as its writer stored it; empty when it did not.
QString templatePageCount(const QByteArray &meta)
{
    QXmlStreamReader xml(meta);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.qualifiedName() == QLatin1String("meta:document-statistic")) {
            const QString pages = xml.attributes().value(QLatin1String("meta:page-count")).toString();
            bool ok = false;
            return pages.toInt(&ok) > 0 && ok ? pages : QString();
        }
    return {};
}

// The page styles of the template (styles.xml): a page style whose header or footer holds
// merge fields gets a copy per letter, filled with that letter's record.
class PageStyles
{
public:
    PageStyles() = default;
    PageStyles(QDomDocument *doc, const QString &pageCount) : m_doc(doc)
    {
        const QDomElement root = doc->documentElement();
        m_masterStyles = childNamed(root, QStringLiteral("office:master-styles"));
        m_commonStyles = childNamed(root, QStringLiteral("office:styles"));
        for (QDomElement m = m_masterStyles.firstChildElement(QStringLiteral("style:master-page"));
             !m.isNull(); m = m.nextSiblingElement(QStringLiteral("style:master-page"))) {
            const QString name = m.attribute(QStringLiteral("style:name"));
            if (m_first.isEmpty())
                m_first = name;
            m_masters.insert(name, m);
            letterPageCounts(*doc, m, pageCount);
        }
    }

    bool present() const { return m_doc != nullptr; }

    // The page style a document starts with when its first paragraph names none.
    QString defaultMaster() const
    {
        return m_masters.contains(QStringLiteral("Standard")) ? QStringLiteral("Standard")
                                                              : m_first;
    }

    // The page style a common paragraph or table style (or one of its parents) starts.
    QString masterOfStyle(const QString &name, const QString &family) const
    {
        QString at = name;
        for (int depth = 0; depth < 20 && !at.isEmpty(); ++depth) {
            QDomElement found;
            for (QDomElement st = m_commonStyles.firstChildElement(QStringLiteral("style:style"));
                 !st.isNull() && found.isNull();
                 st = st.nextSiblingElement(QStringLiteral("style:style")))
                if (st.attribute(QStringLiteral("style:name")) == at
                    && st.attribute(QStringLiteral("style:family")) == family)
                    found = st;
            if (found.isNull())
                return {};
            const QString master = found.attribute(QStringLiteral("style:master-page-name"));
            if (!master.isEmpty())
                return master;
            at = found.attribute(QStringLiteral("style:parent-style-name"));
        }
        return {};
    }

    // The page style letter `letter` uses in place of `master`: the master itself when its
    // header and footer hold no merge field, else the letter's own filled copy (and of the
    // page styles that follow it).
    QString forLetter(const QString &master, qsizetype letter, const QStringList &header,
                      const QStringList &record)
    {
        const QDomElement original = m_masters.value(master);
        if (original.isNull()
            || elementsNamed(original, QStringLiteral("text:database-display")).isEmpty())
            return master;
        const QString key = master + QLatin1Char('\n') + QString::number(letter);
        if (const auto made = m_made.constFind(key); made != m_made.cend())
            return *made;
        const QString name = master + QStringLiteral("_QuivLetter%1").arg(letter + 1);
        m_made.insert(key, name);
        QDomElement copy = original.cloneNode(true).toElement();
        copy.setAttribute(QStringLiteral("style:name"), name);
        const QString shown = original.attribute(QStringLiteral("style:display-name"), master);
        copy.setAttribute(QStringLiteral("style:display-name"),
                          shown + QStringLiteral(" (letter %1)").arg(letter + 1));
        const QString next = original.attribute(QStringLiteral("style:next-style-name"));
        if (next == master)
            copy.setAttribute(QStringLiteral("style:next-style-name"), name);
        else if (!next.isEmpty())
            copy.setAttribute(QStringLiteral("style:next-style-name"),
                              forLetter(next, letter, header, record));
        fillFields(*m_doc, copy, header, record);
        m_masterStyles.appendChild(copy);
        return name;
    }

private:
    QDomDocument *m_doc = nullptr;
    QDomElement m_masterStyles;
    QDomElement m_commonStyles;
    QHash<QString, QDomElement> m_masters;
    QString m_first;
    QHash<QString, QString> m_made;
};

// The letters of content.xml: one copy of the template's text per record.
class Merger
{
public:
    Merger(QDomDocument &doc, PageStyles &pages) : m_doc(doc), m_pages(pages)
    {
        QDomElement root = doc.documentElement();
        m_styles = childNamed(root, QStringLiteral("office:automatic-styles"));
        if (m_styles.isNull()) {
            m_styles = doc.createElement(QStringLiteral("office:automatic-styles"));
            root.insertBefore(m_styles, childNamed(root, QStringLiteral("office:body")));
        }
    }

    // Fills one copy of the letter with its record and makes it start a page of its own, with
    // its page numbers from 1, its own header and footer, and the frames anchored to its first
    // page on that page.
    void letter(QList<QDomNode> copy, QDomElement officeText, qsizetype index,
                const QStringList &header, const QStringList &record)
    {
        for (qsizetype i = copy.size() - 1; i >= 0; --i)
            if (copy[i].toElement().tagName() == QLatin1String("text:soft-page-break"))
                officeText.removeChild(copy.takeAt(i));
        for (const QDomNode &n : copy) {
            fillFields(m_doc, n, header, record);
            letterPageCounts(m_doc, n, m_pageCount);
            // The template's layout hints do not hold for the merged pages.
            for (QDomElement e : elementsNamed(n, QStringLiteral("text:soft-page-break")))
                e.parentNode().removeChild(e);
        }
        // Frames anchored to the page would all stand on page 1 of the merged document: each
        // letter's go into its first paragraph, placed on that paragraph's page as before.
        QList<QDomElement> frames;
        for (qsizetype i = copy.size() - 1; i >= 0; --i) {
            const QDomElement e = copy[i].toElement();
            if (!e.isNull()
                && e.attribute(QStringLiteral("text:anchor-type")) == QLatin1String("page")) {
                frames.prepend(e);
                officeText.removeChild(e);
                copy.removeAt(i);
            }
        }
        QDomElement block = firstBlock(copy, officeText);
        QDomElement paragraph = block;
        if (block.tagName() == QLatin1String("table:table") || !isParagraph(block))
            paragraph = firstParagraphIn(block);
        if (paragraph.isNull()) {
            paragraph = m_doc.createElement(QStringLiteral("text:p"));
            block.parentNode().insertBefore(paragraph, block);
            block = paragraph;
        }
        for (qsizetype i = frames.size() - 1; i >= 0; --i) {
            QDomElement frame = frames[i];
            frame.setAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("paragraph"));
            frame.removeAttribute(QStringLiteral("text:anchor-page-number"));
            frame.setAttribute(QStringLiteral("draw:style-name"),
                               pageFrameStyle(frame.attribute(QStringLiteral("draw:style-name"))));
            paragraph.insertBefore(frame, paragraph.firstChild());
        }
        startLetter(block.tagName() == QLatin1String("table:table") ? block : paragraph, index,
                    header, record);
    }

    void setPageCount(const QString &pages) { m_pageCount = pages; }

private:
    static bool isParagraph(const QDomElement &e)
    {
        return e.tagName() == QLatin1String("text:p") || e.tagName() == QLatin1String("text:h");
    }

    static QDomElement firstParagraphIn(const QDomElement &e)
    {
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            if (isParagraph(c))
                return c;
            const QDomElement inner = firstParagraphIn(c);
            if (!inner.isNull())
                return inner;
        }
        return {};
    }

    // The letter's first block of text; an empty paragraph when it has none.
    QDomElement firstBlock(const QList<QDomNode> &copy, QDomElement officeText)
    {
        for (const QDomNode &n : copy)
            if (n.isElement())
                return n.toElement();
        QDomElement p = m_doc.createElement(QStringLiteral("text:p"));
        officeText.appendChild(p);
        return p;
    }

    QDomElement automaticStyle(const QString &name, const QString &family) const
    {
        for (QDomElement s = m_styles.firstChildElement(QStringLiteral("style:style"));
             !s.isNull(); s = s.nextSiblingElement(QStringLiteral("style:style")))
            if (s.attribute(QStringLiteral("style:name")) == name
                && s.attribute(QStringLiteral("style:family")) == family)
                return s;
        return {};
    }

    // An automatic style made from `name` (a copy of the automatic style, or a child of the
    // common style of that name), not yet placed.
    QDomElement derivedStyle(const QString &name, const QString &family)
    {
        QDomElement made;
        if (const QDomElement own = automaticStyle(name, family); !own.isNull())
            made = own.cloneNode(true).toElement();
        if (made.isNull()) {
            made = m_doc.createElement(QStringLiteral("style:style"));
            made.setAttribute(QStringLiteral("style:family"), family);
            if (!name.isEmpty())
                made.setAttribute(QStringLiteral("style:parent-style-name"), name);
        }
        return made;
    }

    static QDomElement properties(QDomDocument &doc, QDomElement style, const QString &tag)
    {
        QDomElement props = style.firstChildElement(tag);
        if (props.isNull()) {
            props = doc.createElement(tag);
            style.insertBefore(props, style.firstChild());
        }
        return props;
    }

    // The graphic style of a frame that moved from the page into a paragraph: it is still
    // placed from the page's edges, not following the text.
    QString pageFrameStyle(const QString &name)
    {
        QString &made = m_frameStyles[name];
        if (!made.isEmpty())
            return made;
        made = QStringLiteral("QuivPageFrame%1").arg(m_frameStyles.size());
        QDomElement style = derivedStyle(name, QStringLiteral("graphic"));
        style.setAttribute(QStringLiteral("style:name"), made);
        QDomElement props = properties(m_doc, style, QStringLiteral("style:graphic-properties"));
        const auto keepPage = [&](const char *attribute, const char *position,
                                  const char *fromEdge) {
            const QString rel = props.attribute(QLatin1String(attribute));
            if (!rel.startsWith(QLatin1String("page")))
                props.setAttribute(QLatin1String(attribute), QStringLiteral("page"));
            if (!props.hasAttribute(QLatin1String(position)))
                props.setAttribute(QLatin1String(position), QLatin1String(fromEdge));
        };
        keepPage("style:vertical-rel", "style:vertical-pos", "from-top");
        keepPage("style:horizontal-rel", "style:horizontal-pos", "from-left");
        props.setAttribute(QStringLiteral("style:flow-with-text"), QStringLiteral("false"));
        m_styles.appendChild(style);
        return made;
    }

    // The letter's first paragraph (or table) starts a page of the letter's page style, with
    // the page numbers from 1.
    void startLetter(QDomElement block, qsizetype index, const QStringList &header,
                     const QStringList &record)
    {
        const bool table = block.tagName() == QLatin1String("table:table");
        const QString family = table ? QStringLiteral("table") : QStringLiteral("paragraph");
        const QString nameAttribute =
            table ? QStringLiteral("table:style-name") : QStringLiteral("text:style-name");
        const QString style = block.attribute(nameAttribute);
        QString master;
        if (const QDomElement own = automaticStyle(style, family); !own.isNull()) {
            master = own.attribute(QStringLiteral("style:master-page-name"));
            if (master.isEmpty())
                master = m_pages.masterOfStyle(
                    own.attribute(QStringLiteral("style:parent-style-name")), family);
        } else {
            master = m_pages.masterOfStyle(style, family);
        }
        if (master.isEmpty() && m_pages.present())
            master = m_pages.defaultMaster();
        if (!master.isEmpty())
            master = m_pages.forLetter(master, index, header, record);

        // Without a page style the break itself starts the letter: not the first letter's.
        const bool breaks = master.isEmpty() && index > 0;
        QString &made = m_startStyles[family + QLatin1Char('\n') + style + QLatin1Char('\n')
                                      + master + (breaks ? QStringLiteral("\nbreak") : QString())];
        if (made.isEmpty()) {
            made = QStringLiteral("QuivLetterStart%1").arg(m_startStyles.size());
            QDomElement derived = derivedStyle(style, family);
            derived.setAttribute(QStringLiteral("style:name"), made);
            QDomElement props = properties(
                m_doc, derived,
                table ? QStringLiteral("style:table-properties")
                      : QStringLiteral("style:paragraph-properties"));
            props.setAttribute(QStringLiteral("style:page-number"), QStringLiteral("1"));
            if (!master.isEmpty()) {
                // A new page style starts a page by itself.
                derived.setAttribute(QStringLiteral("style:master-page-name"), master);
                props.removeAttribute(QStringLiteral("fo:break-before"));
            } else if (breaks) {
                props.setAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
            }
            m_styles.appendChild(derived);
        }
        block.setAttribute(nameAttribute, made);
    }

    QDomDocument &m_doc;
    PageStyles &m_pages;
    QDomElement m_styles;
    QString m_pageCount;
    QHash<QString, QString> m_frameStyles;
    QHash<QString, QString> m_startStyles;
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

struct Merged
{
    QByteArray content;
    QByteArray styles; // empty when the template has none
};

Merged mergedParts(const QByteArray &content, const QByteArray &styles, const QByteArray &meta,
                   const MergeData &data, const QString &path)
{
    QDomDocument doc = parse(content, path);
    QDomElement officeText =
        childNamed(childNamed(doc.documentElement(), QStringLiteral("office:body")),
                   QStringLiteral("office:text"));
    if (officeText.isNull())
        fail(QStringLiteral("'%1' is no OpenDocument text.").arg(path));
    const QString pageCount = templatePageCount(meta);
    QDomDocument styleDoc;
    PageStyles pages;
    if (!styles.isEmpty()) {
        styleDoc = parse(styles, path);
        pages = PageStyles(&styleDoc, pageCount);
    }

    QList<QDomNode> letter;
    for (QDomNode n = officeText.firstChild(); !n.isNull();) {
        const QDomNode next = n.nextSibling();
        if (!isPreamble(n))
            letter.append(officeText.removeChild(n));
        n = next;
    }
    Merger merger(doc, pages);
    merger.setPageCount(pageCount);
    for (qsizetype r = 0; r < data.records.size(); ++r) {
        QList<QDomNode> copy;
        for (const QDomNode &n : letter)
            copy.append(officeText.appendChild(n.cloneNode(true)));
        merger.letter(copy, officeText, r, data.header, data.records.at(r));
    }
    return {doc.toByteArray(-1), styles.isEmpty() ? QByteArray() : styleDoc.toByteArray(-1)};
}

} // namespace

void mergeLetters(const QString &templatePath, const MergeData &data, const QString &outputPath)
{
    const Zip in = openZip(templatePath, ZIP_RDONLY);
    const auto optional = [&](const char *name) {
        return libzip().nameLocate(in.get(), name, 0) >= 0 ? readEntry(in.get(), name, templatePath)
                                                           : QByteArray();
    };
    const Merged merged = mergedParts(readEntry(in.get(), kContent, templatePath),
                                      optional(kStyles), optional("meta.xml"), data, templatePath);

    Zip out = openZip(outputPath, ZIP_CREATE | ZIP_TRUNCATE);
    const auto add = [&](const char *name, zip_source_t *source, bool stored) {
        const zip_int64_t index =
            source ? libzip().fileAdd(out.get(), name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                libzip().sourceFree(source);
            fail(QStringLiteral("Cannot write '%1'.").arg(outputPath));
        }
        if (stored)
            libzip().setFileCompression(out.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    // The package's type comes first and uncompressed, as readers look for it there.
    const zip_int64_t mimetype = libzip().nameLocate(in.get(), "mimetype", 0);
    if (mimetype >= 0)
        add("mimetype", libzip().sourceZip(out.get(), in.get(), zip_uint64_t(mimetype), 0, 0, -1),
            true);
    const zip_int64_t count = libzip().getNumEntries(in.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = libzip().getName(in.get(), zip_uint64_t(i), 0);
        if (!name || i == mimetype)
            continue;
        const QByteArray n(name);
        // A signature of the template does not sign the letters.
        if (n == "META-INF/documentsignatures.xml")
            continue;
        const QByteArray *replaced = n == kContent                               ? &merged.content
                                     : n == kStyles && !merged.styles.isEmpty() ? &merged.styles
                                                                                : nullptr;
        if (replaced)
            add(name,
                libzip().sourceBuffer(out.get(), replaced->constData(),
                                      zip_uint64_t(replaced->size()), 0),
                false);
        else
            add(name, libzip().sourceZip(out.get(), in.get(), zip_uint64_t(i), 0, 0, -1), false);
    }
    zip_t *done = out.release();
    if (libzip().close(done) != 0) {
        const QString why = QString::fromUtf8(libzip().strerror(done));
        libzip().discard(done);
        fail(QStringLiteral("Cannot write '%1': %2").arg(outputPath, why));
    }
}

} // namespace quiv::desk::donors::letters
