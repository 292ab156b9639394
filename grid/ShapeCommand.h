#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quiv::grid {

// A hierarchical record source in the data-shaping form the lists and setup windows use:
//   SHAPE {parent select} [AS Name] APPEND (chapter) [AS Name], (chapter) [AS Name], ...
// where a chapter is `{child select} [AS Name] RELATE 'p' TO 'c'[, 'p2' TO 'c2']` or a nested
// `(SHAPE ...) [AS Name] RELATE ...`, to any depth; or a plain select, which gives one band.
// Bands are numbered depth first in the order the command names them; band 0 is the top.
struct ShapeCommand
{
    using Relation = QList<QPair<QString, QString>>; // (parent column, child column)

    struct Band
    {
        QString sql;
        QString name;
        int parent = -1;   // band whose rows this band's rows appear under; -1 for band 0
        Relation relation; // to the parent band
    };

    QList<Band> bands;
    // The relation of band 1 to band 0 (the two-level form the setup windows take).
    Relation relation;

    bool isValid() const { return !bands.isEmpty(); }
    // A select, or a parent band with one child band.
    bool isTwoLevel() const
    {
        return bands.size() == 1 || (bands.size() == 2 && bands[1].parent == 0);
    }
    // Bands directly under a band, in band order.
    QList<int> childBands(int band) const;

    // An invalid command when the text is neither a select nor a well-formed shape.
    static ShapeCommand parse(const QString &text);

    // Before a grid runs `text`, parsed as this command: throws the data server's error, from
    // `errorSource`, when it is neither a select nor a shape ("<what> is neither a select nor a
    // shape command: <text>"), or when the grid has no open connection.
    void requireRunnable(const QString &text, bool connected, const QString &errorSource,
                         const QString &what) const;
};

} // namespace quiv::grid
