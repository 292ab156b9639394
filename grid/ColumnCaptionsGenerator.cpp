// Writes the table of defined columns (ColumnCaptionsTable.h) from the table definitions, at
// build time.
//
// usage: quiv_caption_table OUTPUT SCHEMA_FOLDER
//   SCHEMA_FOLDER  the folder of the definitions, with system/ and business/ in it
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

struct Column
{
    QString name;
    QString type;
};

// The first word of each line inside a CREATE TABLE, and the column of an ADD COLUMN; the type
// follows the name. Constraint lines are told apart where the captions are made.
QList<Column> columnsOf(QString text)
{
    static const QRegularExpression column(
        QStringLiteral(R"(^\s+([A-Za-z_][A-Za-z0-9_]*)\s+([A-Za-z]+(?:\([0-9, ]+\))?))"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression added(
        QStringLiteral(R"(ADD\s+COLUMN\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*)\s+)"
                       R"(([A-Za-z]+(?:\([0-9, ]+\))?))"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QList<Column> columns;
    for (const QRegularExpression *re : {&column, &added})
        for (auto it = re->globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            columns.append({m.captured(1), m.captured(2)});
        }
    return columns;
}

int fail(const QString &message)
{
    std::fprintf(stderr, "quiv_caption_table: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: quiv_caption_table OUTPUT SCHEMA_FOLDER"));

    // Names and types are letters, digits, underscores, blanks, commas and parentheses only
    // (the patterns above), so they go into the string literals as they are.
    QString body;
    qsizetype count = 0;
    for (const QString &folder : {QStringLiteral("system"), QStringLiteral("business")}) {
        const QDir dir(args[2] + QLatin1Char('/') + folder);
        if (!dir.exists())
            return fail(QStringLiteral("no folder %1").arg(dir.path()));
        for (const QString &name :
             dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
            body += QStringLiteral("    // %1/%2\n").arg(folder, name);
            for (const Column &c : columnsOf(QString::fromUtf8(file.readAll()))) {
                body += QStringLiteral("    {\"%1\", \"%2\"},\n").arg(c.name, c.type);
                ++count;
            }
        }
    }
    if (count == 0)
        return fail(QStringLiteral("no column in the definitions under %1").arg(args[2]));

    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    QTextStream s(&out);
    s << "// Made by quiv_caption_table from the table definitions; not to be edited.\n"
         "#include \"grid/ColumnCaptionsTable.h\"\n\n"
         "namespace quiv::grid {\n"
         "namespace {\n\n"
         "const DefinedColumn kColumns[] = {\n"
      << body
      << "};\n\n"
         "} // namespace\n\n"
         "std::span<const DefinedColumn> definedColumns() { return kColumns; }\n\n"
         "} // namespace quiv::grid\n";
    s.flush();
    if (!out.commit())
        return fail(QStringLiteral("cannot write %1").arg(args[1]));
    return 0;
}
