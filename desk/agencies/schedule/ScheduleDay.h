#pragma once

#include "dataserver/Variant.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The day view of the schedule window as data: the time rule and the appointment blocks of each
// location column, in logical units (twips, 28.5 per minute), built afresh at every redisplay.
namespace quiv::desk::agencies::schedule {

// Geometry of the view, in twips.
inline constexpr int kTopMargin = 200; // first rule line and first block
inline constexpr int kRuleStep = 428;  // one 15-minute step of the rule
inline constexpr int kFirstColumnLeft = 1005;
inline constexpr int kColumnGap = 30;     // 25 after a block's right edge plus a margin of 5
inline constexpr int kBottomMargin = 300; // below the columns, inside the scrolled picture
inline constexpr double kTwipsPerMinute = 28.5;

// A length of `minutes` in twips, rounded half to even (15 minutes: 428).
int twipsOf(int minutes);

// The appointment hours of the portal settings row, as minutes from midnight; unreadable or
// missing times are nullopt.
struct AppointmentHours
{
    std::optional<int> first;
    std::optional<int> last;
    std::optional<int> lunchStart;
    std::optional<int> afterLunch;
    bool openSaturdays = false;
    bool openSundays = false;

    // Without a first and a last appointment no day can be cut into blocks.
    bool usable() const { return first && last; }
    bool hasLunch() const { return lunchStart && afterLunch; }
    // Minutes from the first appointment to the last.
    int span() const { return usable() ? *last - *first : 0; }
};

// 'HH:MM' as stored (also H:MM, with seconds, or with AM/PM): minutes from midnight; nullopt for
// NULL, empty or unreadable text.
std::optional<int> clockMinutes(const Variant &value);

// One line of the time rule; every fourth one carries its hour label.
struct RuleLine
{
    int y = 0;
    int x1 = 0;
    int x2 = 0;
    QString label; // "08:00 AM"; empty on unlabelled lines
};

// The rule from the first appointment to the last, one line per 15 minutes; none when the last
// is not after the first.
QList<RuleLine> timeRule(const AppointmentHours &hours);
// Where the rule leaves the running top: below its last step.
inline int ruleBottom(const QList<RuleLine> &rule)
{
    return kTopMargin + kRuleStep * int(rule.size());
}

enum class BlockKind { Open, Lunch, Closed };

// The tag of a block: where and when it can be booked, and the order of each booking painted
// into it. Lunch and closed blocks have none.
struct BlockTag
{
    int start = 0; // minutes from the shown day's midnight
    int end = 0;
    long location = 0;
    QList<long> orders; // one per booking shown in the block, in the order they were read
    // The order of the first booking shown, 0 when none.
    long firstOrder() const { return orders.isEmpty() ? 0 : orders.first(); }
};

struct Block
{
    BlockKind kind = BlockKind::Open;
    QString text;
    QString toolTip;
    QColor back;
    QColor fore;
    QRect rect; // twips, in the day view
    int column = 0;
    std::optional<BlockTag> tag;
};

// A location column: a schedule location with the length of its blocks.
struct LocationColumn
{
    long id = 0;
    QString name;
    int duration = 15;
};

// Why the whole day is closed: a closed-days row (with its reason) or a closed weekend day.
struct DayClosure
{
    bool closed = false;
    bool weekend = false; // the weekend's "-CLOSED-" wins over a reason
    QString reason;
};

// Colours of the blocks and bookings.
namespace colour {
inline const QColor kOpen{0, 255, 0};
inline const QColor kDarkGrey{100, 100, 100};
inline const QColor kCurrent{0, 0, 255};
inline const QColor kGrayText{128, 128, 128};
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kYellow{255, 255, 0};
} // namespace colour

// The blocks of the columns, column by column, top to bottom: open blocks of each column's
// duration from the first appointment until the span is filled, the lunch break as one block,
// every block closed when the day is. A column whose duration is 0 or less ends after its first
// block. `bottom` becomes the bottom of the last column (unchanged when there is none).
QList<Block> buildBlocks(const AppointmentHours &hours, const QList<LocationColumn> &columns,
                         const DayClosure &closure, int viewWidth, int &bottom);

// Shares the view's width among the columns: the first at 1005, each as wide as the width left
// divided by their number, 30 apart.
void layoutColumns(QList<Block> &blocks, int columns, int viewWidth);

// The workstation's time texts: "8:15:00 AM" and the rule's "08:15 AM".
QString longTime(int minutes);
QString ruleTime(int minutes);

} // namespace quiv::desk::agencies::schedule
