// The captions of every column of both databases' tables and views, against the list of what
// they were while the captions were still read from the definitions' text at run time.
#include "grid/ColumnCaptions.h"
#include "dataserver/PgConnection.h"
#include "tests/fixtures/TemplateDatabase.h"
#include "tests/fixtures/TestDatabase.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::grid;

namespace {

const char *kindName(DeclaredKind kind)
{
    switch (kind) {
    case DeclaredKind::Flag: return "flag";
    case DeclaredKind::Money: return "money";
    case DeclaredKind::Whole: return "whole";
    case DeclaredKind::Number: return "number";
    case DeclaredKind::Date: return "date";
    case DeclaredKind::Text: return "text";
    case DeclaredKind::Unknown: break;
    }
    return "unknown";
}

// One line of the list: database, table, column, caption, header, kind, tab-separated.
QString captionLine(const QString &database, const QString &table, const QString &column)
{
    return QStringList{database, table, column, columnCaption(column),
                       shownCaption(columnCaption(column)), shownCaption(column),
                       QString::fromLatin1(kindName(declaredKind(column)))}
        .join(QLatin1Char('\t'));
}

TEST(ColumnCaptions, EveryColumnOfBothDatabasesKeepsItsCaption)
{
    QFile file(QStringLiteral(QUIV_TEST_DATA "/captions.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    QHash<QString, QString> expected; // "database table column": its line
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() >= 3)
            expected.insert(parts.mid(0, 3).join(QLatin1Char(' ')), line);
    }
    ASSERT_GT(expected.size(), 1000);

    test::TestSchemas db;
    db.useTemplate(test::templates::Kind::Full);
    int compared = 0;
    for (const auto &[database, schema] :
         {std::pair{QStringLiteral("system"), db.sys()},
          std::pair{QStringLiteral("business"), db.data()}}) {
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT table_name::text, column_name::text FROM information_schema.columns"
                           " WHERE table_schema = $1 ORDER BY 1, ordinal_position"),
            {Variant(schema)});
        for (; !r.eof(); r.MoveNext()) {
            const QString table = r.Fields(0).toString();
            const QString column = r.Fields(1).toString();
            // A column added after the list was taken has no line of it yet.
            const auto it = expected.constFind(database + u' ' + table + u' ' + column);
            if (it == expected.cend())
                continue;
            EXPECT_EQ(captionLine(database, table, column), *it);
            ++compared;
        }
    }
    // Nearly every line names a column that is still there.
    EXPECT_GT(compared, expected.size() * 9 / 10);
}

} // namespace
