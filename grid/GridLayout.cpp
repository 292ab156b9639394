/*
 * Turns a grid layout into JSON and back, and keeps that JSON in a file. Writing leaves out what
 * the grid decides for itself, and reading turns each such gap into the struct's default, so both
 * directions agree on what a missing entry means. save() and load() add just the file handling
 * around toJson() and fromJson().
 */
#include "grid/GridLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quiv::grid {
namespace {

const QLatin1String kFormat("quiv-grid-layout");
constexpr int kVersion = 1;
constexpr int kMaxWidth = 10000;

} // namespace

QByteArray GridLayout::toJson() const
{
    QJsonArray bandArray;
    for (const Band &band : bands) {
        QJsonArray columns;
        for (const Column &c : band.columns) {
            QJsonObject o{{QStringLiteral("key"), c.key}, {QStringLiteral("hidden"), c.hidden}};
            // A width of -1 is not written, so it reads back as -1 through the default in Column.
            if (c.width >= 0)
                o.insert(QStringLiteral("width"), c.width);
            if (!c.caption.isEmpty())
                o.insert(QStringLiteral("caption"), c.caption);
            columns.append(o);
        }
        QJsonObject b{{QStringLiteral("columns"), columns}};
        if (!band.sortColumn.isEmpty()) {
            b.insert(QStringLiteral("sortColumn"), band.sortColumn);
            b.insert(QStringLiteral("sortOrder"), band.sortDescending
                                                      ? QStringLiteral("descending")
                                                      : QStringLiteral("ascending"));
        }
        bandArray.append(b);
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("bands"), bandArray}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

GridLayout GridLayout::fromJson(const QByteArray &json)
{
    GridLayout layout;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return layout;
    const QJsonValue bands = doc.object().value(QStringLiteral("bands"));
    if (!bands.isArray())
        return layout;
    for (const QJsonValue &bv : bands.toArray()) {
        Band band;
        const QJsonObject b = bv.toObject();
        for (const QJsonValue &cv : b.value(QStringLiteral("columns")).toArray()) {
            const QJsonObject o = cv.toObject();
            Column c;
            c.key = o.value(QStringLiteral("key")).toString();
            // Without a key the entry cannot be matched to a column, so it is dropped and the rest
            // of the band is still read.
            if (c.key.isEmpty())
                continue;
            const QJsonValue width = o.value(QStringLiteral("width"));
            if (width.isDouble()) {
                const double w = width.toDouble();
                // A width out of range counts as none: 10000 is taken, 10001 leaves -1. Fractions
                // are cut, so 80.7 becomes 80.
                if (w >= 0 && w <= kMaxWidth)
                    c.width = int(w);
            }
            c.hidden = o.value(QStringLiteral("hidden")).toBool(false);
            c.caption = o.value(QStringLiteral("caption")).toString();
            band.columns.append(c);
        }
        band.sortColumn = b.value(QStringLiteral("sortColumn")).toString();
        // Any other text, or none, means ascending.
        band.sortDescending =
            b.value(QStringLiteral("sortOrder")).toString() == QLatin1String("descending");
        // A band is added even when nothing in it could be read, because its position in the list
        // is its level; skipping it would shift the bands after it.
        layout.bands.append(band);
    }
    return layout;
}

bool GridLayout::save(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of the write needs no check here: QSaveFile remembers a failed write, and
    // commit() then returns false and leaves the old file as it was.
    f.write(toJson());
    return f.commit();
}

GridLayout GridLayout::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 1 MiB is read. A longer document is cut off, no longer parses and gives an empty
    // layout.
    return fromJson(f.read(1 << 20));
}

} // namespace quiv::grid
