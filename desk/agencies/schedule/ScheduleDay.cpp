#include "desk/agencies/schedule/ScheduleDay.h"
#include "platform/text/TextFormats.h"

#include <QTime>

#include <cmath>

namespace quiv::desk::agencies::schedule {

int twipsOf(int minutes)
{
    // The default rounding mode rounds halves to even: 427.5 becomes 428.
    return int(std::nearbyint(minutes * kTwipsPerMinute));
}

std::optional<int> clockMinutes(const Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    if (value.type() == Variant::Type::Date) {
        const QTime t = value.toDate().time();
        return t.hour() * 60 + t.minute();
    }
    const QString text = value.toString().trimmed();
    for (const char *format : {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP", "h:mmAP"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t.hour() * 60 + t.minute();
    }
    return std::nullopt;
}

QString longTime(int minutes)
{
    return QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("h:mm:ss AP"));
}

QString ruleTime(int minutes) { return text::clockTime(QTime(0, 0).addSecs(minutes * 60)); }

QList<RuleLine> timeRule(const AppointmentHours &hours)
{
    QList<RuleLine> rule;
    if (!hours.usable())
        return rule;
    const int span = hours.span();
    if (span <= 0)
        return rule;
    for (int m = 0; m < span + 15; m += 15) {
        const int k = int(rule.size());
        RuleLine line;
        line.y = kTopMargin + kRuleStep * k;
        line.x2 = 1100;
        if (k % 4 == 0) {
            line.x1 = 100;
            line.label = ruleTime(*hours.first + m);
        } else {
            line.x1 = 600;
        }
        rule.append(line);
    }
    return rule;
}

namespace {

// Lunch is recognised where a block would start: from LunchStart up to (not at) AfterLunch.
bool startsLunch(const AppointmentHours &hours, int t)
{
    if (!hours.hasLunch())
        return false;
    const int clock = t % (24 * 60);
    return clock >= *hours.lunchStart && clock < *hours.afterLunch;
}

} // namespace

QList<Block> buildBlocks(const AppointmentHours &hours, const QList<LocationColumn> &columns,
                         const DayClosure &closure, int viewWidth, int &bottom)
{
    QList<Block> blocks;
    if (!hours.usable())
        return blocks;
    const int span = hours.span();
    for (int c = 0; c < columns.size(); ++c) {
        const LocationColumn &column = columns[c];
        int t = *hours.first;
        int minutes = 0;
        int top = kTopMargin;
        const int height = twipsOf(column.duration);
        do {
            Block b;
            b.column = c;
            bool endsColumn = false;
            if (startsLunch(hours, t)) {
                const int d = *hours.afterLunch - t % (24 * 60);
                b.kind = BlockKind::Lunch;
                b.text = QStringLiteral("LUNCH");
                b.back = colour::kDarkGrey;
                b.fore = colour::kBlack;
                b.rect = QRect(0, top, 0, twipsOf(d));
                t += d;
                minutes += d;
            } else {
                b.kind = BlockKind::Open;
                b.text = column.name + QStringLiteral("-OPEN-");
                b.back = colour::kOpen;
                b.fore = colour::kBlack;
                b.rect = QRect(0, top, 0, height);
                b.tag = BlockTag{t, t + column.duration, column.id, {}};
                t += column.duration;
                minutes += column.duration;
                // A block of no length would never reach the end of the day.
                endsColumn = column.duration <= 0;
            }
            if (closure.closed) {
                b.kind = BlockKind::Closed;
                b.text = closure.weekend ? QStringLiteral("-CLOSED-")
                                         : QStringLiteral("-CLOSED- ") + closure.reason;
                b.back = colour::kDarkGrey;
                b.fore = colour::kWhite;
                b.tag.reset();
            }
            top += b.rect.height();
            blocks.append(b);
            if (endsColumn)
                break;
        } while (minutes < span);
        bottom = top;
    }
    layoutColumns(blocks, int(columns.size()), viewWidth);
    return blocks;
}

void layoutColumns(QList<Block> &blocks, int columns, int viewWidth)
{
    if (columns <= 0)
        return;
    const int width = qMax(0, int(std::nearbyint(double(viewWidth - kFirstColumnLeft) / columns)));
    for (Block &b : blocks) {
        b.rect.setLeft(kFirstColumnLeft + b.column * (width + kColumnGap));
        b.rect.setWidth(width);
    }
}

} // namespace quiv::desk::agencies::schedule
