#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quiv::grid {

// A hierarchical record source in the data-shaping form the setup windows are configured with:
//   SHAPE {parent select} AS Name APPEND ({child select} AS Name RELATE 'p' TO 'c', ...) AS Name
// or a plain select, which gives one band. Band 0 is the parent; band 1 holds, under each parent
// row, the child rows whose relation columns equal the parent's.
struct ShapeCommand
{
    struct Band
    {
        QString sql;
        QString name;
    };

    QList<Band> bands;
    // Pairs of (parent column, child column) that relate band 1 to band 0.
    QList<QPair<QString, QString>> relation;

    bool isValid() const { return !bands.isEmpty(); }

    // An invalid command when the text is neither a select nor a two-level shape.
    static ShapeCommand parse(const QString &text);
};

} // namespace quiv::grid
