/*
 * Reads a form's layout rows from tblField and turns them into an ordered list of changes for the
 * form to carry out. readFieldRows does the database work and settles nulls; fieldChanges touches
 * neither database nor widgets and depends only on the rows and the form's rules.
 */
#include "desk/common/FieldLayout.h"

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

namespace quiv::desk::common {

QList<FieldRow> readFieldRows(PgConnection &conn, const QString &formName)
{
    // The citext cast compares the form name without regard to case. A row whose LabelChange and
    // DataVisible are both null meets neither condition and is not returned.
    const Recordset r =
        conn.query(QStringLiteral("SELECT * FROM tblField WHERE FormName = $1::citext "
                                  "AND (LabelChange = 1 OR DataVisible = 0)"),
                   {formName});
    QList<FieldRow> rows;
    rows.reserve(r.RecordCount());
    for (int i = 0; i < r.RecordCount(); ++i) {
        auto at = [&](const char *column) {
            const int col = r.fieldIndex(QLatin1String(column));
            return col < 0 ? Variant::null() : r.value(i, col);
        };
        auto number = [&](const char *column) -> std::optional<int> {
            const Variant v = at(column);
            return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
        };
        FieldRow row;
        row.dataName = at("DataName").toString();
        row.dataNumber = number("DataNumber");
        row.labelNumber = number("LabelNumber");
        // Null means the ordinary look in both flags: the field is shown and the label keeps its
        // caption.
        row.visible = at("DataVisible").isNull() || at("DataVisible").toLong() != 0;
        row.relabel = !at("LabelChange").isNull() && at("LabelChange").toLong() != 0;
        row.labelName = at("LabelName").toString();
        row.hasLabel = row.labelName != QLatin1String("NONE");
        row.caption = at("LabelDescription").toString();
        rows.append(row);
    }
    return rows;
}

QList<FieldChange> fieldChanges(const QList<FieldRow> &rows, const FieldChangeRules &rules)
{
    using W = FieldChange::What;
    QList<FieldChange> changes;
    const auto named = [&rules](const QString &name, QLatin1StringView array) {
        return name.compare(array, rules.nameCase) == 0;
    };
    for (const FieldRow &row : rows) {
        const int number = row.dataNumber.value_or(0);
        // A tab row yields exactly one change and skips the label and control steps. A visible one
        // needs no relabel test when it comes from readFieldRows, which returns such a row only
        // for its LabelChange of 1.
        if (!rules.tabArray.isEmpty()
            && row.dataName.compare(rules.tabArray, rules.nameCase) == 0) {
            changes.append(
                {row.visible ? W::TabCaption : W::HideTab, row.dataName, number, row.caption});
            continue;
        }
        // With labelArray "Label1", a row for txtFields 2 with label number 7 addresses Label1 7;
        // with labelArray empty it addresses txtFields 2. A missing number counts as 0.
        const bool ownLabel = rules.labelArray.isEmpty();
        const QString labelArray = ownLabel ? row.dataName : rules.labelArray;
        const int label = ownLabel ? number : row.labelNumber.value_or(0);
        // hasLabel has already ruled out the exact spelling "NONE"; a form that ignores case also
        // rules out spellings such as "none".
        const bool hasLabel = row.hasLabel
                              && (rules.nameCase == Qt::CaseSensitive
                                  || !named(row.labelName, QLatin1StringView("NONE")));
        // The tests are independent, so a hidden and relabelled row can give HideLabel, Caption
        // and HideControl, in that order.
        if (!row.visible && hasLabel)
            changes.append({W::HideLabel, labelArray, label, {}});
        if (row.relabel && hasLabel)
            changes.append({W::Caption, labelArray, label, row.caption});
        if (!row.visible
            && (named(row.dataName, QLatin1StringView("cmbFields"))
                || named(row.dataName, QLatin1StringView("txtFields"))
                || named(row.dataName, QLatin1StringView("chkFields"))))
            changes.append({W::HideControl, row.dataName, number, {}});
    }
    return changes;
}

} // namespace quiv::desk::common
