/*
 * Draws the program's icon from an SVG resource with a small reader of its own and hands icons to
 * MDI child windows. programIcon() loads the bytes once and calls picture() for each size; that
 * scales a painter to the view box and lets draw() walk the remaining elements, with outline()
 * turning path data into a QPainterPath. The XML reader is shared by picture() and draw(), so its
 * position matters.
 */
#include "client/ProgramIcon.h"

#include "client/SubWindowWatch.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace quiv::client {

namespace {

// A missing or unreadable attribute counts as 0.
qreal number(const QXmlStreamAttributes &a, QLatin1StringView name)
{
    return a.value(name).toDouble();
}

// "M x y L x y ... Z": the straight-edged outlines the pictures are made of.
QPainterPath outline(QStringView d)
{
    QPainterPath path;
    // Blanks and commas match nothing and so only separate tokens; "10-3" splits into 10 and -3.
    static const QRegularExpression token(QStringLiteral("[MLZmlz]|-?[0-9]*\\.?[0-9]+"));
    QChar command;
    QList<qreal> values;
    for (auto it = token.globalMatch(d.toString()); it.hasNext();) {
        const QString t = it.next().captured();
        if (t.front().isLetter()) {
            command = t.front().toUpper();
            if (command == QLatin1Char('Z'))
                path.closeSubpath();
            continue;
        }
        values.append(t.toDouble());
        // Numbers are gathered until they make a pair. "M 0 0 L 8 0 8 8 Z" moves to (0,0), draws
        // lines to (8,0) and (8,8), then closes the outline.
        if (values.size() < 2)
            continue;
        const QPointF p(values[0], values[1]);
        values.clear();
        // A path whose data starts without an M still gets a starting point from its first pair.
        if (command == QLatin1Char('M') || path.elementCount() == 0) {
            path.moveTo(p);
            command = QLatin1Char('L'); // further pairs after M are lines
        } else {
            path.lineTo(p);
        }
    }
    return path;
}

void draw(QPainter &p, QXmlStreamReader &svg)
{
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = svg.attributes();
        const QStringView kind = svg.name();
        QColor fill(a.value(QLatin1String("fill")).toString());
        // Elements with no fill, or with "none", give an invalid colour and are skipped. This also
        // passes over groups, whose children are still read one by one.
        if (!fill.isValid())
            continue;
        if (a.hasAttribute(QLatin1String("opacity")))
            fill.setAlphaF(float(number(a, QLatin1String("opacity"))));
        p.setBrush(fill);
        if (kind == QLatin1String("rect")) {
            const qreal r = number(a, QLatin1String("rx"));
            p.drawRoundedRect(QRectF(number(a, QLatin1String("x")), number(a, QLatin1String("y")),
                                     number(a, QLatin1String("width")),
                                     number(a, QLatin1String("height"))),
                              r, r);
        } else if (kind == QLatin1String("circle")) {
            const qreal r = number(a, QLatin1String("r"));
            p.drawEllipse(QPointF(number(a, QLatin1String("cx")), number(a, QLatin1String("cy"))),
                          r, r);
        } else if (kind == QLatin1String("path")) {
            p.drawPath(outline(a.value(QLatin1String("d"))));
        }
    }
}

QPixmap picture(const QByteArray &svg, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before the shapes are painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QXmlStreamReader reader(svg);
    // Stops on the root element, so the view box can be read from its attributes and draw()
    // continues with what follows it.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {}
    const QStringList box =
        reader.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
    // The third view box number is the width, or 64 without four parts. A width of 128 at size 32
    // scales by 0.25, on both axes alike, so shapes keep their proportions.
    const qreal width = box.size() == 4 ? box[2].toDouble() : 64;
    p.scale(size / width, size / width);
    draw(p, reader);
    return pixmap;
}

} // namespace

QIcon programIcon(const QString &program)
{
    QFile file(QStringLiteral(":/icons/%1.svg").arg(program));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = file.readAll();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(picture(svg, size));
    return icon;
}

void showIconOnChildren(QMdiArea &area, const QIcon &icon)
{
    // The icon is captured by value, so the callback does not depend on the caller's reference.
    watchSubWindows(area, area, [icon](QMdiSubWindow *sub) { sub->setWindowIcon(icon); });
}

} // namespace quiv::client
