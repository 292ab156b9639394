#include "grid/ShapeCommand.h"

#include <QRegularExpression>

namespace quiv::grid {

ShapeCommand ShapeCommand::parse(const QString &text)
{
    ShapeCommand command;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return command;

    static const QRegularExpression shape(
        QStringLiteral(
            "^SHAPE\\s*\\{(.*)\\}\\s*AS\\s+(\\w+)\\s+APPEND\\s*\\(\\s*\\{(.*)\\}\\s*AS\\s+"
            "(\\w+)\\s+RELATE\\s+(.*)\\)\\s*AS\\s+\\w+$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::InvertedGreedinessOption);
    const QRegularExpressionMatch m = shape.match(trimmed);
    if (!m.hasMatch()) {
        if (trimmed.startsWith(QLatin1String("SHAPE"), Qt::CaseInsensitive)
            || !trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return command;
        command.bands.append({trimmed, QString()});
        return command;
    }

    static const QRegularExpression pair(QStringLiteral("'([^']+)'\\s+TO\\s+'([^']+)'"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = pair.globalMatch(m.captured(5)); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        command.relation.append({p.captured(1), p.captured(2)});
    }
    if (command.relation.isEmpty())
        return command;
    command.bands.append({m.captured(1).trimmed(), m.captured(2)});
    command.bands.append({m.captured(3).trimmed(), m.captured(4)});
    return command;
}

} // namespace quiv::grid
