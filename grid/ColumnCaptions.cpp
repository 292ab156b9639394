#include "grid/ColumnCaptions.h"

#include "grid/ColumnCaptionsTable.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <limits>

namespace quiv::grid {
namespace {

// The words of a name written in one word: a capital after a small letter begins a word, and
// so does the last capital of a run followed by a small letter ("OOLViewOnly": OOL View Only);
// an underscore parts words. Digits stay with their word ("Addr1", "A2H").
QStringList wordsOf(const QString &name)
{
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('_')) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
            continue;
        }
        if (!word.isEmpty() && c.isUpper()) {
            const QChar before = name[i - 1];
            const bool afterSmall = before.isLower();
            const bool endsCapitals =
                before.isUpper() && i + 1 < name.size() && name[i + 1].isLower();
            if (afterSmall || endsCapitals)
                words.append(std::exchange(word, QString()));
        }
        word += c;
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

DeclaredKind kindOfType(const QString &type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("flag"))
        return DeclaredKind::Flag;
    if (t == QLatin1String("numeric(19,4)"))
        return DeclaredKind::Money;
    if (t == QLatin1String("integer") || t == QLatin1String("bigint")
        || t == QLatin1String("smallint"))
        return DeclaredKind::Whole;
    if (t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("numeric"))
        || t == QLatin1String("real"))
        return DeclaredKind::Number;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("date"))
        return DeclaredKind::Date;
    if (t == QLatin1String("citext") || t == QLatin1String("text")
        || t.startsWith(QLatin1String("varchar")))
        return DeclaredKind::Text;
    return DeclaredKind::Unknown;
}

// What the table definitions of both databases say of column names.
struct Definitions
{
    QHash<QString, QString> spelling;   // lower case: as written
    QHash<QString, DeclaredKind> kinds; // lower case: the kind every table gives it
    QHash<QString, QString> words;      // a word of the names, lower case: as written
    int longestWord = 0;
};

// What the columns the table definitions write say of their names.
Definitions readDefinitions()
{
    static const QStringList notColumns = {QStringLiteral("constraint"), QStringLiteral("primary"),
                                           QStringLiteral("unique"),     QStringLiteral("foreign"),
                                           QStringLiteral("check"),      QStringLiteral("exclude")};
    Definitions d;
    QSet<QString> mixed; // names two tables make different things
    for (const DefinedColumn &column : definedColumns()) {
        const QString name = QString::fromLatin1(column.name);
        const QString lower = name.toLower();
        if (notColumns.contains(lower))
            continue;
        if (name != lower && !d.spelling.contains(lower)) {
            d.spelling.insert(lower, name);
            for (const QString &w : wordsOf(name)) {
                const QString key = w.toLower();
                if (key.size() < 2 || d.words.contains(key))
                    continue;
                d.words.insert(key, w);
                d.longestWord = std::max(d.longestWord, int(key.size()));
            }
        }
        const DeclaredKind kind = kindOfType(QString::fromLatin1(column.type));
        const auto it = d.kinds.constFind(lower);
        if (it == d.kinds.cend())
            d.kinds.insert(lower, kind);
        else if (*it != kind)
            mixed.insert(lower);
    }
    for (const QString &name : std::as_const(mixed))
        d.kinds.insert(name, DeclaredKind::Unknown);
    return d;
}

const Definitions &definitions()
{
    static const Definitions d = readDefinitions();
    return d;
}

// A name in lower case cut into the fewest words the table definitions use, each spelled as
// they spell it; empty when it cannot be cut so.
QStringList knownWords(const QString &lower)
{
    const Definitions &d = definitions();
    const qsizetype n = lower.size();
    constexpr int kNone = std::numeric_limits<int>::max();
    QList<int> fewest(n + 1, kNone);
    QList<qsizetype> from(n + 1, -1);
    fewest[0] = 0;
    for (qsizetype end = 1; end <= n; ++end)
        for (qsizetype start = std::max<qsizetype>(0, end - d.longestWord); start < end; ++start) {
            if (fewest[start] == kNone || !d.words.contains(lower.mid(start, end - start)))
                continue;
            if (fewest[start] + 1 < fewest[end]) {
                fewest[end] = fewest[start] + 1;
                from[end] = start;
            }
        }
    if (fewest[n] == kNone)
        return {};
    QStringList words;
    for (qsizetype end = n; end > 0; end = from[end])
        words.prepend(d.words.value(lower.mid(from[end], end - from[end])));
    return words;
}

QString spacedCaption(const QString &caption)
{
    static const QRegularExpression oneWord(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!oneWord.match(caption).hasMatch())
        return caption;
    const QString name = columnCaption(caption);
    if (name == name.toUpper()) // capitals only: an abbreviation as it is
        return QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    if (name != name.toLower())
        return wordsOf(name).join(QLatin1Char(' '));
    // No table spells it: the words the tables use, else the name with a capital.
    QStringList shown;
    for (const QString &part : name.split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        const QStringList words = knownWords(part);
        shown.append(words.isEmpty() ? part.left(1).toUpper() + part.mid(1)
                                     : words.join(QLatin1Char(' ')));
    }
    return shown.join(QLatin1Char(' '));
}

} // namespace

QString columnCaption(const QString &fieldName)
{
    if (fieldName != fieldName.toLower())
        return fieldName;
    return definitions().spelling.value(fieldName, fieldName);
}

DeclaredKind declaredKind(const QString &fieldName)
{
    return definitions().kinds.value(fieldName.toLower(), DeclaredKind::Unknown);
}

QString shownCaption(const QString &caption)
{
    // Headers are asked for at every repaint: each caption is worked out once.
    static QMutex lock;
    static QHash<QString, QString> shown;
    const QMutexLocker locked(&lock);
    const auto it = shown.constFind(caption);
    if (it != shown.cend())
        return *it;
    return *shown.insert(caption, spacedCaption(caption));
}

} // namespace quiv::grid
