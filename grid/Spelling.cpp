#include "grid/Spelling.h"

#include <QRegularExpression>

namespace quiv::grid {

QHash<QString, QString> spellingOf(const QString &statement)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QHash<QString, QString> spelling;
    for (auto it = word.globalMatch(statement); it.hasNext();) {
        const QString w = it.next().captured();
        const QString lower = w.toLower();
        if (w != lower && !spelling.contains(lower))
            spelling.insert(lower, w);
    }
    return spelling;
}

} // namespace quiv::grid
