/*
 * Turns the text of a record source into a flat list of bands linked by parent index. The Lexer
 * cuts the text into tokens, the Parser reads them all in its constructor, then walks them by
 * recursive descent, appending a band as soon as its select is read. ShapeCommand::parse chooses
 * between a plain select and a shape and publishes bands only after the whole text has parsed, so
 * a malformed shape leaves the command invalid. requireRunnable turns that state into an error
 * before a grid runs anything.
 */
#include "grid/ShapeCommand.h"

#include "dataserver/DataServerError.h"

namespace quiv::grid {
namespace {

// The text is without its delimiters: quotes, brackets and braces are stripped. End and Bad both
// finish the token list.
struct Token
{
    enum Kind { End, Word, Quoted, Block, Open, Close, Comma, Bad } kind = End;
    QString text;
};

// Words, 'quoted' names, {select blocks} and punctuation. A block ends at the brace that
// closes it outside the SQL's own quoted texts.
class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
        if (m_at >= m_text.size())
            return {};
        const QChar c = m_text[m_at];
        if (c == u'(' || c == u')' || c == u',') {
            ++m_at;
            return {c == u'(' ? Token::Open : c == u')' ? Token::Close : Token::Comma, c};
        }
        if (c == u'\'') {
            const qsizetype end = m_text.indexOf(u'\'', m_at + 1);
            if (end < 0)
                return {Token::Bad, {}};
            Token t{Token::Quoted, m_text.mid(m_at + 1, end - m_at - 1)};
            m_at = end + 1;
            return t;
        }
        if (c == u'{') {
            int depth = 0;
            // Null while outside a quoted text. A brace inside quotes does not count, so {select
            // '}' from t} is one block. A doubled quote closes and reopens the state, which leaves
            // it right.
            QChar quote;
            for (qsizetype i = m_at; i < m_text.size(); ++i) {
                const QChar ch = m_text[i];
                if (!quote.isNull()) {
                    if (ch == quote)
                        quote = QChar();
                } else if (ch == u'\'' || ch == u'"') {
                    quote = ch;
                } else if (ch == u'{') {
                    // The opening brace itself brings depth to 1, so the matching one is where it
                    // falls back to 0; inner pairs go to 2 and back.
                    ++depth;
                } else if (ch == u'}' && --depth == 0) {
                    Token t{Token::Block, m_text.mid(m_at + 1, i - m_at - 1).trimmed()};
                    m_at = i + 1;
                    return t;
                }
            }
            return {Token::Bad, {}};
        }
        if (c.isLetterOrNumber() || c == u'_' || c == u'[') {
            qsizetype end = m_at;
            // A bracketed name may hold spaces and still comes out as a Word, so the parser takes
            // it wherever it takes a plain name.
            if (c == u'[') {
                end = m_text.indexOf(u']', m_at);
                if (end < 0)
                    return {Token::Bad, {}};
                Token t{Token::Word, m_text.mid(m_at + 1, end - m_at - 1)};
                m_at = end + 1;
                return t;
            }
            while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == u'_'))
                ++end;
            Token t{Token::Word, m_text.mid(m_at, end - m_at)};
            m_at = end;
            return t;
        }
        return {Token::Bad, {}};
    }

private:
    // A reference, so the text must outlive every call of next(). The Parser makes all its calls
    // in its constructor.
    const QString &m_text;
    qsizetype m_at = 0;
};

class Parser
{
public:
    explicit Parser(const QString &text) : m_lex(text)
    {
        for (Token t = m_lex.next();; t = m_lex.next()) {
            m_tokens.append(t);
            // The terminating token is stored too, so the list is never empty and ends in End or
            // Bad, which peek() relies on.
            if (t.kind == Token::End || t.kind == Token::Bad)
                break;
        }
    }

    bool parse(QList<ShapeCommand::Band> &bands)
    {
        m_bands = &bands;
        if (!shape(-1, {}))
            return false;
        // Anything left after the shape fails the parse, including a Bad token where the text
        // could not be read further.
        return peek().kind == Token::End;
    }

private:
    const Token &peek(int ahead = 0) const
    {
        // Looking past the end gives the last token again, so callers need no bounds check of
        // their own.
        return m_tokens[qMin(m_pos + ahead, int(m_tokens.size()) - 1)];
    }
    bool isWord(const Token &t, const char *word) const
    {
        return t.kind == Token::Word
               && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool take(Token::Kind kind)
    {
        if (peek().kind != kind)
            return false;
        ++m_pos;
        return true;
    }
    bool takeWord(const char *word)
    {
        if (!isWord(peek(), word))
            return false;
        ++m_pos;
        return true;
    }
    // An optional "AS Name"; the name, or empty.
    bool alias(QString &name)
    {
        // A missing alias is a success that leaves the name untouched; only AS without a name
        // after it fails.
        if (!takeWord("AS"))
            return true;
        if (peek().kind != Token::Word && peek().kind != Token::Quoted)
            return false;
        name = m_tokens[m_pos++].text;
        return true;
    }

    // SHAPE {select} [AS n] APPEND chapter, chapter...; adds the band (under `parent`) and the
    // bands of its chapters. `relation` is the band's own relation to its parent.
    bool shape(int parent, const ShapeCommand::Relation &relation, int *index = nullptr)
    {
        if (!takeWord("SHAPE") || peek().kind != Token::Block)
            return false;
        ShapeCommand::Band band;
        band.sql = m_tokens[m_pos++].text;
        band.parent = parent;
        band.relation = relation;
        if (band.sql.isEmpty() || !alias(band.name) || !takeWord("APPEND"))
            return false;
        // The band is appended before its chapters are read, which gives the depth-first
        // numbering: a parent's index is lower than those of all bands below it. The index is kept
        // rather than a reference, since later appends may move the list's elements.
        const int self = int(m_bands->size());
        m_bands->append(band);
        if (index)
            *index = self;
        do {
            if (!chapterOrGroup(self))
                return false;
        } while (take(Token::Comma));
        return true;
    }

    // "(" chapter ")" [AS n], or "(" chapter, chapter... ")" grouping several.
    bool chapterOrGroup(int parent)
    {
        if (!take(Token::Open))
            return false;
        const Token &first = peek();
        // Two opening parentheses start either a group or a nested shape, and the word after them
        // decides: "((SHAPE" is one chapter holding a shape, "(({" a group whose members all go
        // under the same parent.
        const bool group = first.kind == Token::Open && !isWord(peek(1), "SHAPE");
        if (group) {
            do {
                if (!chapterOrGroup(parent))
                    return false;
            } while (take(Token::Comma));
            return take(Token::Close);
        }
        return chapter(parent);
    }

    // After its "(": child [AS n] RELATE pairs ")" [AS n].
    bool chapter(int parent)
    {
        int band = -1;
        if (peek().kind == Token::Block) {
            ShapeCommand::Band b;
            b.sql = m_tokens[m_pos++].text;
            b.parent = parent;
            if (b.sql.isEmpty())
                return false;
            band = int(m_bands->size());
            m_bands->append(b);
        } else if (take(Token::Open)) {
            // The relation is passed empty because RELATE comes after the nested shape; it is
            // filled in below through the index.
            if (!shape(parent, {}, &band) || !take(Token::Close))
                return false;
        } else if (!shape(parent, {}, &band)) {
            return false;
        }
        QString name;
        if (!alias(name) || !takeWord("RELATE"))
            return false;
        ShapeCommand::Relation relation;
        do {
            if (peek().kind != Token::Quoted && peek().kind != Token::Word)
                return false;
            const QString from = m_tokens[m_pos++].text;
            if (!takeWord("TO") || (peek().kind != Token::Quoted && peek().kind != Token::Word))
                return false;
            // Each pair is parent column, then child column: RELATE 'id' TO 'order_id' gives (id,
            // order_id).
            relation.append({from, m_tokens[m_pos++].text});
        } while (take(Token::Comma) && peek().kind != Token::End);
        if (!take(Token::Close))
            return false;
        QString chapterName;
        if (!alias(chapterName))
            return false;
        // Looked up only now, after nested shapes have appended their own bands.
        ShapeCommand::Band &b = (*m_bands)[band];
        b.relation = relation;
        // The name given inside the nested shape wins, then the one before RELATE, then the one
        // after the closing parenthesis.
        if (b.name.isEmpty())
            b.name = name.isEmpty() ? chapterName : name;
        return true;
    }

    Lexer m_lex;
    QList<Token> m_tokens;
    int m_pos = 0;
    QList<ShapeCommand::Band> *m_bands = nullptr;
};

} // namespace

QList<int> ShapeCommand::childBands(int band) const
{
    QList<int> out;
    for (int b = 0; b < bands.size(); ++b)
        if (bands[b].parent == band && b != band)
            out.append(b);
    return out;
}

ShapeCommand ShapeCommand::parse(const QString &text)
{
    ShapeCommand command;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return command;
    if (!trimmed.startsWith(QLatin1String("SHAPE"), Qt::CaseInsensitive)) {
        if (trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            Band band;
            band.sql = trimmed;
            command.bands.append(band);
        }
        return command;
    }
    // Parsed into a local list, so bands appended before a failure never reach the command.
    QList<Band> bands;
    if (!Parser(trimmed).parse(bands) || bands.size() < 2)
        return command;
    command.bands = bands;
    // Band 1 is the first chapter of band 0, as bands are numbered depth first.
    command.relation = bands[1].relation;
    return command;
}

void ShapeCommand::requireRunnable(const QString &text, bool connected, const QString &errorSource,
                                   const QString &what) const
{
    // The text is checked before the connection, so a malformed command is reported as such even
    // when the connection is closed.
    if (!isValid())
        throw DataServerError(err::StatementFailed, errorSource,
                              what + QStringLiteral(" is neither a select nor a shape command: ")
                                  + text);
    if (!connected)
        throw DataServerError(err::ConnectionFailed, errorSource,
                              QStringLiteral("The connection is not open."));
}

} // namespace quiv::grid
