/*
 * Checks the two steps that adapt a form's fields to a site: readFieldRows picks the rows of
 * tblField that concern one form, and fieldChanges turns such rows into an ordered list of
 * captions to set and things to hide. The first step runs against a database, the second on rows
 * built in memory. The rules passed along decide whether a change lands on the field's own label,
 * on a shared label array or on a tab.
 */
#include "desk/common/FieldLayout.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

using W = FieldChange::What;

// Empty because the base brings the database; the class gives the test its suite name. GoogleTest
// does not let TEST and TEST_F share a suite, so the tests without a database use another one.
class FieldLayout : public CommonDb
{};

// Shortens the table below. By default the row has a label, with neither caption nor label name.
FieldRow row(const QString &dataName, std::optional<int> dataNumber, std::optional<int> labelNumber,
             bool visible, bool relabel, bool hasLabel = true, const QString &caption = {},
             const QString &labelName = {})
{
    // Filled by position, so the order has to follow FieldRow. The two numbers, or the three
    // flags, could be swapped without an error from the compiler.
    return {dataName, dataNumber, labelNumber, visible, relabel, hasLabel, caption, labelName};
}

} // namespace

namespace quiv::desk::common {

// Stands in the namespace of FieldChange, outside the unnamed one, so that GoogleTest and QList
// find it through the type of its arguments.
bool operator==(const FieldChange &a, const FieldChange &b)
{
    return a.what == b.what && a.array == b.array && a.index == b.index && a.text == b.text;
}

// GoogleTest calls it by this name when a comparison fails; otherwise it would print the raw bytes
// of the struct.
void PrintTo(const FieldChange &c, std::ostream *out)
{
    *out << int(c.what) << ' ' << c.array.toStdString() << '(' << c.index << ") '"
         << c.text.toStdString() << "'";
}

} // namespace quiv::desk::common

TEST_F(FieldLayout, TheFormsRowsThatHideOrRelabelAreReadWhateverTheCaseOfItsName)
{
    // Two of the four rows are expected. The second counts although its form name is in capitals;
    // the third neither hides nor relabels, and the fourth belongs to another form.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblField (FormName, LabelName, LabelNumber, LabelChange, LabelDescription, "
        "DataName, DataNumber, DataVisible) VALUES "
        "('frmDonor', 'Label1', 5, 1, 'Donor Name', 'txtFields', 2, 1), "
        "('FRMDONOR', 'NONE', NULL, 0, NULL, 'chkFields', NULL, 0), "
        "('frmDonor', 'Label1', 7, 0, 'Unchanged', 'txtFields', 3, 1), "
        "('frmAgency', 'Label1', 1, 1, 'Other form', 'txtFields', 1, 1)"));
    const QList<FieldRow> rows = readFieldRows(db.data_db(), QStringLiteral("frmDonor"));
    ASSERT_EQ(rows.size(), 2);
    // The query's order is not relied on: the relabel flag, set in just one of the two rows, tells
    // them apart.
    const FieldRow &named = rows[0].relabel ? rows[0] : rows[1];
    const FieldRow &hidden = rows[0].relabel ? rows[1] : rows[0];
    EXPECT_EQ(named.dataName, QStringLiteral("txtFields"));
    EXPECT_EQ(named.dataNumber, 2);
    EXPECT_EQ(named.labelNumber, 5);
    EXPECT_TRUE(named.visible);
    EXPECT_TRUE(named.hasLabel);
    EXPECT_EQ(named.caption, QStringLiteral("Donor Name"));
    EXPECT_EQ(named.labelName, QStringLiteral("Label1"));
    EXPECT_EQ(hidden.labelName, QStringLiteral("NONE"));
    // NULL stays distinct from 0 here. Reading it as the first element is left to fieldChanges.
    EXPECT_EQ(hidden.dataNumber, std::nullopt);
    EXPECT_EQ(hidden.labelNumber, std::nullopt);
    EXPECT_FALSE(hidden.visible);
    EXPECT_FALSE(hidden.relabel);
    EXPECT_FALSE(hidden.hasLabel);
    EXPECT_TRUE(readFieldRows(db.data_db(), QStringLiteral("frmProduct")).isEmpty());
}

TEST(FieldChanges, EachRuleOfAFormGivesItsChangesInTheRowsOrder)
{
    // An empty label array puts captions on the field itself, counted by its data number. The
    // second value names the tab strip, whose rows change tabs instead of fields.
    const FieldChangeRules ownLabels{QString(), QStringLiteral("ssTab1")};
    // With a label array the label number counts instead: the same row with numbers 4 and 9
    // captions txtFields(4) under the rules above and Label1(9) under these.
    const FieldChangeRules oneLabelArray{QStringLiteral("Label1"), QString()};
    // Applies to the array names and to "NONE" alike. Left out, the comparison respects case.
    const FieldChangeRules anyCase{QStringLiteral("Label1"), QString(), Qt::CaseInsensitive};
    struct Case
    {
        const char *what;
        FieldChangeRules rules;
        FieldRow row;
        // In the order expected, as the lists are compared element by element. A row that does
        // everything hides the label, captions it and then hides the control.
        QList<FieldChange> changes;
    };
    const Case cases[] = {
        {"a caption on the field's own label",
         ownLabels,
         row(QStringLiteral("txtFields"), 4, 9, true, true, true, QStringLiteral("Phone")),
         {{W::Caption, QStringLiteral("txtFields"), 4, QStringLiteral("Phone")}}},
        {"a caption on the form's label array",
         oneLabelArray,
         row(QStringLiteral("txtFields"), 4, 9, true, true, true, QStringLiteral("Phone")),
         {{W::Caption, QStringLiteral("Label1"), 9, QStringLiteral("Phone")}}},
        {"a hidden field with its label, hidden then relabelled",
         oneLabelArray,
         row(QStringLiteral("chkFields"), 2, 30, false, true, true, QStringLiteral("Gone")),
         {{W::HideLabel, QStringLiteral("Label1"), 30, {}},
          {W::Caption, QStringLiteral("Label1"), 30, QStringLiteral("Gone")},
          {W::HideControl, QStringLiteral("chkFields"), 2, {}}}},
        {"a field without a label keeps no label change",
         ownLabels,
         row(QStringLiteral("cmbFields"), 3, std::nullopt, false, true, false, QStringLiteral("x")),
         {{W::HideControl, QStringLiteral("cmbFields"), 3, {}}}},
        {"only text, check and combo arrays hide their control",
         ownLabels,
         row(QStringLiteral("dtpFields"), 1, std::nullopt, false, false),
         {{W::HideLabel, QStringLiteral("dtpFields"), 1, {}}}},
        {"a missing number reads as the first",
         oneLabelArray,
         row(QStringLiteral("txtFields"), std::nullopt, std::nullopt, false, false),
         {{W::HideLabel, QStringLiteral("Label1"), 0, {}},
          {W::HideControl, QStringLiteral("txtFields"), 0, {}}}},
        {"a tab strip row captions its tab",
         ownLabels,
         row(QStringLiteral("ssTab1"), 13, 0, true, true, true, QStringLiteral("Programs")),
         {{W::TabCaption, QStringLiteral("ssTab1"), 13, QStringLiteral("Programs")}}},
        {"a hidden tab",
         ownLabels,
         row(QStringLiteral("ssTab1"), 2, 0, false, false),
         {{W::HideTab, QStringLiteral("ssTab1"), 2, {}}}},
        {"a form without a tab strip reads such a row as any other",
         oneLabelArray,
         row(QStringLiteral("ssTab1"), 2, 6, false, false),
         {{W::HideLabel, QStringLiteral("Label1"), 6, {}}}},
        {"by default only \"NONE\" in capitals names no label",
         oneLabelArray,
         row(QStringLiteral("txtFields"), 3, 5, false, false, true, {}, QStringLiteral("none")),
         {{W::HideLabel, QStringLiteral("Label1"), 5, {}},
          {W::HideControl, QStringLiteral("txtFields"), 3, {}}}},
        {"ignoring case, \"none\" names no label either",
         anyCase,
         row(QStringLiteral("txtFields"), 3, 5, false, true, true, QStringLiteral("x"),
             QStringLiteral("none")),
         {{W::HideControl, QStringLiteral("txtFields"), 3, {}}}},
        {"ignoring case, an array in capitals hides its control under the site's spelling",
         anyCase,
         row(QStringLiteral("CHKFIELDS"), 2, 4, false, false, true, {}, QStringLiteral("Label1")),
         {{W::HideLabel, QStringLiteral("Label1"), 4, {}},
          {W::HideControl, QStringLiteral("CHKFIELDS"), 2, {}}}},
        {"by default an array in capitals hides nothing",
         oneLabelArray,
         row(QStringLiteral("CHKFIELDS"), 2, 4, false, false, true, {}, QStringLiteral("Label1")),
         {{W::HideLabel, QStringLiteral("Label1"), 4, {}}}},
    };
    // Each row alone first, so a failure points to a single rule.
    for (const Case &c : cases)
        EXPECT_EQ(fieldChanges({c.row}, c.rules), c.changes) << c.what;

    // Then several rows in one call. The five cases without a label array share the same rules and
    // give one change each, so the result has to be their five changes in the order of the rows.
    QList<FieldRow> all;
    QList<FieldChange> expected;
    for (const Case &c : cases) {
        if (c.rules.labelArray.isEmpty()) {
            all.append(c.row);
            expected.append(c.changes);
        }
    }
    EXPECT_EQ(fieldChanges(all, ownLabels), expected);
}
