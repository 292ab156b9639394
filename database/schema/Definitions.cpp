#include "database/schema/Definitions.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace quiv::schema {

namespace {

QString resourceDir(const QString &folder) { return QStringLiteral(":/schema/") + folder; }

QMutex g_cacheMutex;
QHash<QString, Catalog> g_cache;

} // namespace

QStringList definitionFiles(const QString &folder)
{
    return QDir(resourceDir(folder)).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

QString definitionText(const QString &folder, const QString &file)
{
    QFile f(resourceDir(folder) + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList definedTables(const QString &folder)
{
    static const QRegularExpression create(
        QStringLiteral(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &file : definitionFiles(folder)) {
        QString text = definitionText(folder, file);
        text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        auto it = create.globalMatch(text);
        while (it.hasNext())
            names << it.next().captured(1).toLower();
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

Catalog referenceCatalog(PgConnection &conn, const QString &folder)
{
    {
        QMutexLocker lock(&g_cacheMutex);
        auto it = g_cache.constFind(folder);
        if (it != g_cache.constEnd())
            return *it;
    }
    const QString scratch =
        QStringLiteral("quiv_reference_%1")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    Catalog cat;
    {
        Transaction t(conn);
        conn.execute(QStringLiteral("CREATE SCHEMA %1; SET LOCAL search_path TO %1, public")
                         .arg(sql::identifier(scratch)));
        conn.execute(ddl::createFlagDomain(scratch));
        for (const QString &file : definitionFiles(folder)) {
            try {
                conn.execute(definitionText(folder, file));
            } catch (const DataServerError &e) {
                throw DataServerError(e.number(), e.source(), e.description(), e.sqlState(),
                                      folder + QLatin1Char('/') + file);
            }
        }
        cat = Catalog::read(conn, scratch);
        t.rollback();
    }
    QMutexLocker lock(&g_cacheMutex);
    g_cache.insert(folder, cat);
    return cat;
}

} // namespace quiv::schema
