/*
 * Turns a report's selection formula into an SQL condition, or throws a ReportError that names the
 * position of the first thing it cannot accept. The formula is first cut into a complete token
 * list, then a recursive descent parser walks that list once and builds the SQL text as it goes.
 * Values are written through the sql:: helpers, while field names and operators pass into the
 * result as they were read. The parser moves forward through a single shared index, so each method
 * leaves it just after what it has consumed.
 */
#include "reports/SelectionFormula.h"

#include "dataserver/SqlLiteral.h"
#include "reports/ReportError.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quiv::reports {
namespace {

// End is a real token placed after the last one, so the parser can look at the current token
// without first checking for the end of the list.
enum class Tok {
    Field,
    Number,
    String,
    Date,
    Word,
    Op,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    End
};

// Texts and dates are decoded while tokenizing: a String holds its value without the quotes, and a
// Date is already finished SQL. Words are upper-cased, which makes keywords case-insensitive. pos
// is the zero-based offset in the formula and serves error messages.
struct Token
{
    Tok kind;
    QString text; // field: "table.column"; string: the value; date: the SQL literal; word: upper
    qsizetype pos;
};

// Does not return, and callers depend on that: they go on to use a date, token or list item
// without a further check. The position is shown counting from 1, so an offset of 0 reads as
// position 1.
[[noreturn]] void refuse(const QString &formula, qsizetype pos, const QString &why)
{
    throw ReportError(ReportError::BadFormula,
                      QStringLiteral("The selection formula cannot be used: %1 at position %2 "
                                     "of \"%3\".")
                          .arg(why)
                          .arg(pos + 1)
                          .arg(formula));
}

bool isName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

// Splits at the first blank into a date and an optional time, then takes the first format that
// fits. For example, "1/31/2024 11:59:59 PM" fails both year-first forms, matches M/d/yyyy, and
// its time matches h:mm:ss AP, giving 23:59:59.
QString dateLiteral(const QString &formula, qsizetype pos, const QString &raw)
{
    const QString t = raw.trimmed();
    static const QStringList dateForms = {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d"),
                                          QStringLiteral("M/d/yyyy")};
    static const QStringList timeForms = {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"),
                                          QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP")};
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    QDate d;
    for (const QString &f : dateForms) {
        d = QDate::fromString(datePart, f);
        if (d.isValid())
            break;
    }
    if (!d.isValid())
        refuse(formula, pos, QStringLiteral("the date #%1# is not a date").arg(raw));
    // Without a time part the result is a plain date literal, not a date at midnight.
    if (timePart.isEmpty())
        return sql::date(d);
    QTime tm;
    for (const QString &f : timeForms) {
        // Upper-casing lets "pm" and "PM" match the same format.
        tm = QTime::fromString(timePart.toUpper(), f);
        if (tm.isValid())
            break;
    }
    if (!tm.isValid())
        refuse(formula, pos, QStringLiteral("the time in #%1# is not a time").arg(raw));
    return sql::dateTime(QDateTime(d, tm));
}

QList<Token> tokenize(const QString &f)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = f.size();
    while (i < n) {
        const QChar c = f.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (c == QLatin1Char('{')) {
            const qsizetype close = f.indexOf(QLatin1Char('}'), i);
            if (close < 0)
                refuse(f, i, QStringLiteral("a field has no closing brace"));
            const QString inner = f.mid(i + 1, close - i - 1).trimmed();
            const QStringList parts = inner.split(QLatin1Char('.'));
            // Exactly one dot and two plain names are required, because the name later goes into
            // the SQL unquoted. Blanks around either part are dropped, so { orders . id } becomes
            // orders.id.
            if (parts.size() != 2 || !isName(parts[0].trimmed()) || !isName(parts[1].trimmed()))
                refuse(f, i, QStringLiteral("{%1} is not a table and column").arg(inner));
            out.append(
                {Tok::Field, parts[0].trimmed() + QLatin1Char('.') + parts[1].trimmed(), start});
            i = close + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    refuse(f, start, QStringLiteral("a text has no closing quote"));
                // A doubled quote of the opening kind stands for one quote, so 'it''s' yields
                // it's. The other kind of quote is an ordinary character inside the text.
                if (f.at(i) == c) {
                    if (i + 1 < n && f.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += f.at(i++);
            }
            out.append({Tok::String, value, start});
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = f.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                refuse(f, i, QStringLiteral("a date has no closing #"));
            out.append({Tok::Date, dateLiteral(f, i, f.mid(i + 1, close - i - 1)), start});
            // The closing # is skipped here; otherwise it would be taken as the start of another
            // date.
            i = close + 1;
        } else if (c.isDigit()
                   || (c == QLatin1Char('-') && i + 1 < n && f.at(i + 1).isDigit()
                       && (out.isEmpty() || out.last().kind == Tok::Op
                           || out.last().kind == Tok::LParen || out.last().kind == Tok::LBracket
                           || out.last().kind == Tok::Comma || out.last().kind == Tok::Word))) {
            // A minus belongs to the number only where a value may start. In "{t.a} = -5" it
            // follows an operator and gives -5; in "5 -3" it follows a number, so it reaches the
            // last branch and is refused, as there is no arithmetic.
            static const QRegularExpression num(QStringLiteral("-?\\d+(\\.\\d+)?"));
            const auto m = num.match(f, i, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
            out.append({Tok::Number, m.captured(0), start});
            i += m.capturedLength();
            // Without this check "12AB" would split quietly into the number 12 and the word AB.
            if (i < n && (f.at(i).isLetter() || f.at(i) == QLatin1Char('_')))
                refuse(f, i, QStringLiteral("a number runs into a name"));
        } else if (c.isLetter()) {
            while (i < n && (f.at(i).isLetterOrNumber() || f.at(i) == QLatin1Char('_')))
                ++i;
            out.append({Tok::Word, f.mid(start, i - start).toUpper(), start});
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            QString op(c);
            ++i;
            // Yields <, <=, <>, > and >=, while = always stands alone. "==" therefore becomes two
            // tokens, and the second is refused where a value is expected.
            if (i < n && c != QLatin1Char('=')
                && (f.at(i) == QLatin1Char('=')
                    || (c == QLatin1Char('<') && f.at(i) == QLatin1Char('>'))))
                op += f.at(i++);
            out.append({Tok::Op, op, start});
        } else if (c == QLatin1Char('(')) {
            out.append({Tok::LParen, c, i++});
        } else if (c == QLatin1Char(')')) {
            out.append({Tok::RParen, c, i++});
        } else if (c == QLatin1Char('[')) {
            out.append({Tok::LBracket, c, i++});
        } else if (c == QLatin1Char(']')) {
            out.append({Tok::RBracket, c, i++});
        } else if (c == QLatin1Char(',')) {
            out.append({Tok::Comma, c, i++});
        } else {
            refuse(f, i, QStringLiteral("'%1' is not allowed here").arg(c));
        }
    }
    out.append({Tok::End, QString(), n});
    return out;
}

class Parser
{
public:
    Parser(const QString &formula, const QStringList &tables)
        : m_f(formula), m_tables(tables), m_t(tokenize(formula))
    {}

    // Everything up to End must be consumed. In "{t.a} = 1 2" the condition ends after the 1, and
    // the leftover 2 is refused rather than ignored.
    QString parse()
    {
        const QString e = orExpr();
        if (peek().kind != Tok::End)
            refuse(m_f, peek().pos, QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return e;
    }

private:
    const Token &peek() const { return m_t.at(m_i); }
    Token take() { return m_t.at(m_i++); }
    // Only looks and does not advance. The word passed in must be upper case to match the token
    // text.
    bool word(const char *w) const
    {
        return peek().kind == Tok::Word && peek().text == QLatin1String(w);
    }
    void expect(Tok kind, const char *what)
    {
        if (peek().kind != kind)
            refuse(m_f, peek().pos, QStringLiteral("%1 expected").arg(QLatin1String(what)));
        ++m_i;
    }

    // Operands read by `next` joined by the keyword `op`, left to right.
    QString joined(const char *op, QString (Parser::*next)())
    {
        QString e = (this->*next)();
        while (word(op)) {
            ++m_i;
            e += QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + (this->*next)();
        }
        return e;
    }

    // OR calls AND, and AND calls NOT, so AND binds tighter than OR. No parentheses are added to
    // the output, which relies on SQL having the same precedence.
    QString orExpr() { return joined("OR", &Parser::andExpr); }
    QString andExpr() { return joined("AND", &Parser::notExpr); }

    // NOT covers just the next condition: "NOT a AND b" negates a alone. The recursion allows it
    // to be repeated.
    QString notExpr()
    {
        if (word("NOT")) {
            ++m_i;
            return QStringLiteral("NOT ") + notExpr();
        }
        return primary();
    }

    QString primary()
    {
        if (peek().kind == Tok::LParen) {
            // A parenthesised condition.
            ++m_i;
            // Parentheses hold a whole condition, not a value. "({t.a}) = 5" reads the inside as
            // the flag test t.a <> 0 and then fails at the equals sign.
            const QString e = orExpr();
            expect(Tok::RParen, "\")\"");
            return QLatin1Char('(') + e + QLatin1Char(')');
        }
        if (word("ISNULL")) {
            ++m_i;
            expect(Tok::LParen, "\"(\"");
            if (peek().kind != Tok::Field)
                refuse(m_f, peek().pos, QStringLiteral("a field expected"));
            const QString field = fieldSql(take());
            expect(Tok::RParen, "\")\"");
            return field + QStringLiteral(" IS NULL");
        }
        // Kept as a copy before operand() moves on, since a field standing alone is accepted
        // further down but a value standing alone is not.
        const Token left = peek();
        const QString lhs = operand();
        // Looking one token past NOT stays inside the list, because the current token is a word
        // and End still follows it.
        if (word("IN")
            || (word("NOT") && m_t.at(m_i + 1).kind == Tok::Word
                && m_t.at(m_i + 1).text == QLatin1String("IN"))) {
            const bool negated = word("NOT");
            m_i += negated ? 2 : 1;
            // A range: {field} in #date# to #date 11:59:59 PM#, both ends included.
            if (peek().kind != Tok::LBracket && peek().kind != Tok::LParen) {
                if (peek().kind == Tok::Field)
                    refuse(m_f, peek().pos, QStringLiteral("a range holds values only"));
                const QString from = operand();
                if (!word("TO"))
                    refuse(m_f, peek().pos, QStringLiteral("a list in [ ] or a range expected"));
                ++m_i;
                if (peek().kind == Tok::Field)
                    refuse(m_f, peek().pos, QStringLiteral("a range holds values only"));
                const QString to = operand();
                // The parentheses keep the AND that belongs to BETWEEN apart from any AND that
                // joins conditions.
                return QLatin1Char('(') + lhs
                       + (negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
                       + from + QStringLiteral(" AND ") + to + QLatin1Char(')');
            }
            return lhs + (negated ? QStringLiteral(" NOT IN ") : QStringLiteral(" IN ")) + list();
        }
        if (word("STARTSWITH") || word("LIKE")) {
            const bool starts = word("STARTSWITH");
            ++m_i;
            if (peek().kind != Tok::String)
                refuse(m_f, peek().pos, QStringLiteral("a text expected"));
            QString pattern = take().text;
            if (starts) {
                // Backslashes are doubled first, or those added for % and _ would be doubled too.
                // The text 50%_ becomes 50\%\_% with the closing wildcard. No ESCAPE clause is
                // written, so the database must take backslash as its LIKE escape.
                pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
                pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
                pattern += QLatin1Char('%');
            } else {
                // The engine's wildcards: * any text, ? one character.
                pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
                pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
                // Must come after the escaping above, which would otherwise turn these new
                // wildcards into literal characters. For example, A*_? becomes A%\__.
                pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
                pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
            }
            return lhs + QStringLiteral(" LIKE ") + sql::text(pattern);
        }
        if (peek().kind != Tok::Op) {
            if (left.kind == Tok::Field)
                return lhs + QStringLiteral(" <> 0"); // a flag field alone means it is set
            refuse(m_f, peek().pos, QStringLiteral("a comparison expected"));
        }
        const QString op = take().text;
        // The right side may be a field as well, so two columns can be compared.
        const QString rhs = operand();
        return lhs + QLatin1Char(' ') + op + QLatin1Char(' ') + rhs;
    }

    // Reads one value or field and always consumes a token, even End, so errors use the taken
    // token's position. DATE and DATETIME go on to read their arguments.
    QString operand()
    {
        const Token t = take();
        switch (t.kind) {
        case Tok::Field:
            return fieldSql(t);
        case Tok::Number:
            return t.text.contains(QLatin1Char('.')) ? sql::number(t.text.toDouble())
                                                     : sql::number(t.text.toLongLong());
        case Tok::String:
            return sql::text(t.text);
        case Tok::Date:
            return t.text;
        case Tok::Word:
            if (t.text == QLatin1String("TRUE"))
                return sql::boolean(true);
            if (t.text == QLatin1String("FALSE"))
                return sql::boolean(false);
            if (t.text == QLatin1String("DATE") || t.text == QLatin1String("DATETIME"))
                return dateCall(t);
            refuse(m_f, t.pos, QStringLiteral("\"%1\" is not known").arg(t.text));
        default:
            refuse(m_f, t.pos,
                   t.kind == Tok::End ? QStringLiteral("the formula ends too soon")
                                      : QStringLiteral("a value expected"));
        }
    }

    // Date(y, m, d) and DateTime(y, m, d, h, mi, s).
    QString dateCall(const Token &t)
    {
        expect(Tok::LParen, "\"(\"");
        QList<int> parts;
        for (;;) {
            if (peek().kind != Tok::Number || peek().text.contains(QLatin1Char('.')))
                refuse(m_f, peek().pos, QStringLiteral("a whole number expected"));
            parts.append(take().text.toInt());
            if (peek().kind == Tok::Comma) {
                ++m_i;
                continue;
            }
            break;
        }
        expect(Tok::RParen, "\")\"");
        const bool withTime = t.text == QLatin1String("DATETIME");
        // The count is checked before parts is indexed: three numbers for DATE, six for DATETIME.
        // Impossible dates such as Date(2024, 2, 30) are refused just after.
        if (parts.size() != (withTime ? 6 : 3))
            refuse(m_f, t.pos,
                   QStringLiteral("%1 takes %2 numbers").arg(t.text).arg(withTime ? 6 : 3));
        const QDate d(parts[0], parts[1], parts[2]);
        if (!d.isValid())
            refuse(m_f, t.pos, QStringLiteral("not a date"));
        if (!withTime)
            return sql::date(d);
        const QTime tm(parts[3], parts[4], parts[5]);
        if (!tm.isValid())
            refuse(m_f, t.pos, QStringLiteral("not a time"));
        return sql::dateTime(QDateTime(d, tm));
    }

    QString list()
    {
        // Remembers which bracket opened the list so the same kind must close it: [1, 2) is
        // refused. The SQL gets round parentheses either way. An empty list is refused too, since
        // operand() finds the closing bracket instead of a value.
        const bool bracket = peek().kind == Tok::LBracket;
        if (!bracket && peek().kind != Tok::LParen)
            refuse(m_f, peek().pos, QStringLiteral("a list in [ ] expected"));
        ++m_i;
        QStringList items;
        for (;;) {
            const Token t = peek();
            if (t.kind == Tok::Field)
                refuse(m_f, t.pos, QStringLiteral("a list holds values only"));
            items.append(operand());
            if (peek().kind == Tok::Comma) {
                ++m_i;
                continue;
            }
            break;
        }
        expect(bracket ? Tok::RBracket : Tok::RParen, bracket ? "\"]\"" : "\")\"");
        return QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    QString fieldSql(const Token &t)
    {
        const QString table = t.text.section(QLatin1Char('.'), 0, 0);
        // An empty table list turns this check off. Table names compare without regard to case,
        // but the SQL keeps the spelling of the formula.
        if (!m_tables.isEmpty() && !m_tables.contains(table, Qt::CaseInsensitive))
            refuse(m_f, t.pos, QStringLiteral("the report does not read the table %1").arg(table));
        return t.text;
    }

    // Both references point at the caller's arguments, so a Parser must not outlive them;
    // formulaToSql uses it within one expression.
    const QString &m_f;
    const QStringList &m_tables;
    QList<Token> m_t;
    qsizetype m_i = 0;
};

} // namespace

QString formulaToSql(const QString &formula, const QStringList &tables)
{
    // A blank formula gives an empty result instead of an error, so callers must allow for having
    // no condition.
    if (formula.trimmed().isEmpty())
        return {};
    return Parser(formula, tables).parse();
}

// The reverse of how the tokenizer reads a quoted text: O'Brien becomes 'O''Brien', which reads
// back as O'Brien. The value is copied first because replace() changes the string in place.
QString formulaText(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

} // namespace quiv::reports
