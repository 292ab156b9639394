// The day cut into blocks and the time rule, without a database.
#include "desk/agencies/schedule/ScheduleDay.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk::agencies::schedule;

namespace {

AppointmentHours hoursOf(const char *first, const char *last, const char *lunch = nullptr,
                         const char *after = nullptr)
{
    AppointmentHours h;
    h.first = clockMinutes(Variant(first));
    h.last = clockMinutes(Variant(last));
    h.lunchStart = lunch ? clockMinutes(Variant(lunch)) : std::nullopt;
    h.afterLunch = after ? clockMinutes(Variant(after)) : std::nullopt;
    return h;
}

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Runs of one kind: "16 open 08:00-12:00 428" (count, kind, first start, last end, height of
// the last), "lunch 855".
QString describe(const QList<Block> &blocks, int column = 0)
{
    QStringList runs;
    int count = 0;
    int from = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block &b = blocks[i];
        if (b.column != column)
            continue;
        if (b.kind == BlockKind::Lunch) {
            runs.append(QStringLiteral("lunch %1").arg(b.rect.height()));
            continue;
        }
        if (count == 0)
            from = b.tag->start;
        ++count;
        const bool last = i + 1 >= blocks.size() || blocks[i + 1].column != column
                          || blocks[i + 1].kind != BlockKind::Open;
        if (last) {
            runs.append(QStringLiteral("%1 open %2-%3 %4")
                            .arg(count)
                            .arg(hhmm(from), hhmm(b.tag->end))
                            .arg(b.rect.height()));
            count = 0;
        }
    }
    return runs.join(QStringLiteral(", "));
}

struct DayCase
{
    const char *why;
    AppointmentHours hours;
    int duration;
    const char *expected;
};

TEST(DayView, ColumnsAreCutIntoBlocksAndLunch)
{
    const DayCase cases[] = {
        {"the usual day", hoursOf("08:00", "15:30", "12:00", "12:30"), 15,
         "16 open 08:00-12:00 428, lunch 855, 12 open 12:30-15:30 428"},
        {"lunch only where a block would start", hoursOf("08:00", "15:30", "12:10", "12:30"), 20,
         "13 open 08:00-12:20 570, lunch 285, 9 open 12:30-15:30 570"},
        {"no lunch without its end", hoursOf("08:00", "15:30", "12:00"), 15,
         "30 open 08:00-15:30 428"},
        {"the last block may run past the last appointment", hoursOf("8:00", "15:30"), 40,
         "12 open 08:00-16:00 1140"},
        {"first equal to last: one block", hoursOf("08:00", "08:00"), 15, "1 open 08:00-08:15 428"},
        {"a block of no length ends the column", hoursOf("08:00", "15:30"), 0,
         "1 open 08:00-08:00 0"},
        {"negative length too", hoursOf("08:00", "15:30", "12:00", "12:30"), -5,
         "1 open 08:00-07:55 -142"},
    };
    for (const DayCase &c : cases) {
        int bottom = 0;
        const QList<Block> blocks = buildBlocks(
            c.hours,
            {{12, QStringLiteral("Dock"), c.duration}, {13, QStringLiteral("Door"), c.duration}},
            {}, 7275, bottom);
        EXPECT_EQ(describe(blocks, 0), QLatin1String(c.expected)) << c.why;
        EXPECT_EQ(describe(blocks, 1), QLatin1String(c.expected)) << c.why << " (second column)";
    }
}

TEST(DayView, OpenBlocksCarryTheirTagAndTheBottomIsTheColumnsEnd)
{
    int bottom = 0;
    const QList<Block> blocks = buildBlocks(hoursOf("08:00", "15:30", "12:00", "12:30"),
                                            {{12, QStringLiteral("Dock"), 15}}, {}, 7275, bottom);
    ASSERT_EQ(blocks.size(), 29);
    EXPECT_EQ(blocks[0].text, QStringLiteral("Dock-OPEN-"));
    EXPECT_EQ(blocks[0].back, colour::kOpen);
    EXPECT_EQ(blocks[0].rect, QRect(1005, 200, 6270, 428));
    EXPECT_EQ(blocks[1].rect.top(), 628);
    EXPECT_EQ(blocks[1].tag->location, 12);
    EXPECT_EQ(blocks[16].text, QStringLiteral("LUNCH"));
    EXPECT_FALSE(blocks[16].tag.has_value());
    EXPECT_EQ(bottom, 200 + 28 * 428 + 855);
}

TEST(DayView, AClosedDayClosesEveryBlock)
{
    struct Row
    {
        DayClosure closure;
        const char *text;
    } rows[] = {
        {{true, false, QStringLiteral("Inventory")}, "-CLOSED- Inventory"},
        {{true, true, QStringLiteral("Inventory")}, "-CLOSED-"},
    };
    for (const Row &r : rows) {
        int bottom = 0;
        const QList<Block> blocks =
            buildBlocks(hoursOf("08:00", "15:30", "12:00", "12:30"),
                        {{12, QStringLiteral("Dock"), 15}}, r.closure, 7275, bottom);
        ASSERT_EQ(blocks.size(), 29);
        for (const Block &b : blocks) {
            EXPECT_EQ(b.text, QLatin1String(r.text));
            EXPECT_FALSE(b.tag.has_value());
            EXPECT_EQ(b.back, colour::kDarkGrey);
            EXPECT_EQ(b.fore, colour::kWhite);
        }
    }
}

TEST(DayView, ColumnsShareTheWidth)
{
    int bottom = 0;
    QList<Block> blocks = buildBlocks(hoursOf("08:00", "08:00"),
                                      {{1, QStringLiteral("A"), 15},
                                       {2, QStringLiteral("B"), 15},
                                       {3, QStringLiteral("C"), 15},
                                       {4, QStringLiteral("D"), 15}},
                                      {}, 7275, bottom);
    ASSERT_EQ(blocks.size(), 4);
    // (7275 - 1005) / 4 = 1567.5, rounded to even.
    QList<int> lefts;
    for (const Block &b : blocks) {
        EXPECT_EQ(b.rect.width(), 1568);
        lefts.append(b.rect.left());
    }
    EXPECT_EQ(lefts, (QList<int>{1005, 2603, 4201, 5799}));
    layoutColumns(blocks, 4, 3005);
    EXPECT_EQ(blocks[3].rect.left(), 1005 + 3 * 530);
    EXPECT_EQ(blocks[3].rect.width(), 500);
}

TEST(DayView, TheRuleHasALineEveryQuarterHourAndALabelEveryHour)
{
    const QList<RuleLine> rule = timeRule(hoursOf("08:00", "15:30", "12:00", "12:30"));
    ASSERT_EQ(rule.size(), 31);
    QStringList labels;
    for (const RuleLine &l : rule) {
        if (!l.label.isEmpty())
            labels.append(l.label);
        EXPECT_EQ(l.x1, l.label.isEmpty() ? 600 : 100);
        EXPECT_EQ(l.x2, 1100);
    }
    EXPECT_EQ(labels, (QStringList{"08:00 AM", "09:00 AM", "10:00 AM", "11:00 AM", "12:00 PM",
                                   "01:00 PM", "02:00 PM", "03:00 PM"}));
    EXPECT_EQ(rule.last().y, 200 + 30 * 428);
    EXPECT_EQ(ruleBottom(rule), 200 + 31 * 428);
    EXPECT_TRUE(timeRule(hoursOf("08:00", "08:00")).isEmpty());
    EXPECT_TRUE(timeRule(hoursOf("09:00", "08:00")).isEmpty());
}

TEST(DayView, AppointmentTimesAreReadAsClockTimes)
{
    struct Row
    {
        Variant stored;
        std::optional<int> minutes;
    } rows[] = {
        {Variant("08:00"), 480},         {Variant("8:00"), 480},
        {Variant(" 15:30 "), 930},       {Variant("3:30 PM"), 930},
        {Variant("15:30:00"), 930},      {Variant("12:00 AM"), 0},
        {Variant(""), std::nullopt},     {Variant::null(), std::nullopt},
        {Variant("noon"), std::nullopt}, {Variant("25:00"), std::nullopt},
        {Variant("8"), std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(clockMinutes(r.stored), r.minutes) << r.stored.toString().toStdString();
}

} // namespace
