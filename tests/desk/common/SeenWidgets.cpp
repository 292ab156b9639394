/*
 * Turns a window into a flat list of its labels, tabs and named controls, and compares two such
 * lists entry by entry, so that a test can say in words what a form's tblField rows did to it.
 * addFieldRows stores those rows and returns the changes expected of them, sorted the way
 * seenChanges sorts its findings, so the two results can be compared directly.
 */
#include "tests/desk/common/SeenWidgets.h"

#include "dataserver/PgConnection.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

namespace quiv::test {

QList<SeenWidget> seenWidgets(const QWidget *window)
{
    QList<SeenWidget> seen;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            seen.append({QStringLiteral("label"), label->text(), label->isHidden()});
        } else if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                seen.append({QStringLiteral("tab"), tabs->tabText(i), !tabs->isTabVisible(i)});
        } else if (const QString name = w->objectName();
                   !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            // Names beginning with qt_ are those Qt gives its own inner widgets, such as the stack
            // inside a tab widget.
            const auto *button = qobject_cast<const QAbstractButton *>(w);
            seen.append({name, button ? button->text() : QString(), w->isHidden()});
        }
    }
    return seen;
}

QStringList seenChanges(const QList<SeenWidget> &before, const QList<SeenWidget> &after)
{
    // Entries are paired by index, so lists of different lengths cannot be compared any further.
    if (before.size() != after.size())
        return {QStringLiteral("%1 widgets against %2").arg(before.size()).arg(after.size())};
    QStringList changes;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const SeenWidget &b = before[i];
        const SeenWidget &a = after[i];
        const bool byText = b.what == QLatin1String("label") || b.what == QLatin1String("tab");
        const QString name = byText ? QStringLiteral("%1 '%2'").arg(b.what, b.text) : b.what;
        if (a.what != b.what)
            changes.append(name + QStringLiteral(" became ") + a.what);
        else if (a.text != b.text)
            changes.append(name + QStringLiteral(" reads '") + a.text + QLatin1Char('\''));
        // Checked apart from the text: a label both reworded and hidden gives two lines.
        if (a.hidden != b.hidden)
            changes.append(name
                           + (a.hidden ? QStringLiteral(" hidden") : QStringLiteral(" shown")));
    }
    changes.sort();
    return changes;
}

QStringList addFieldRows(PgConnection &conn, const QString &formName,
                         const QList<FieldRowCase> &rows)
{
    QStringList changes;
    for (const FieldRowCase &r : rows) {
        // The row's SQL is pasted in at %1, while $1 stays a bound parameter for the form name.
        conn.execute(QStringLiteral("INSERT INTO tblField (FormName, LabelName, LabelNumber, "
                                    "LabelChange, LabelDescription, DataName, DataNumber, "
                                    "DataVisible) VALUES ($1, %1)")
                         .arg(QLatin1String(r.row)),
                     {formName});
        changes += r.changes;
    }
    changes.sort();
    return changes;
}

} // namespace quiv::test
