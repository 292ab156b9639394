#pragma once

#include "desk/donors/letters/LetterRun.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace quiv::test {

// OpenDocument texts for the merge: a template made from a body and its entries read back.
// `masterStyles`: the page styles (style:master-page elements) of a styles.xml beside the
// content, with a page layout "pm1" and the paragraph style "Standard"; `pageCount`: the page
// count its meta.xml gives (0: no meta.xml). `automaticStyles` joins the content's own.
QString makeTemplate(const QString &path, const QString &bodyXml,
                     const QString &masterStyles = {}, int pageCount = 0,
                     const QString &automaticStyles = {});
QByteArray zipEntry(const QString &path, const char *name);
// A template field as the word processor's mail merge writes it.
QString mergeField(const QString &column);

// Donor Acme Foods, agency Pantry and the follow-up action Ring; a report folder whose
// letters folder is the test's own; the letter run of user ann on workstation PC-ann, whose
// merge is recorded and ends the run.
class LettersDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::donors::letters::LetterRun::Services
    runServices(const QString &user = QStringLiteral("ann"));
    desk::common::Services letterServices(const QString &user = QStringLiteral("ann"));
    qint64 reminder(const QString &kind, qint64 party,
                    const QString &action = QStringLiteral("Ring"));
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    QString lettersDir() const { return m_root.path() + QStringLiteral("/Letters/"); }
    QString dataFile(const QString &host = QStringLiteral("PC-ann")) const
    {
        return lettersDir() + QStringLiteral("Export/") + host + QStringLiteral(".CSV");
    }
    QStringList readLines(const QString &path) const;
    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 acme = 0;
    qint64 pantry = 0;
    QStringList calls;
    RecordingDesktop desktop;

private:
    QTemporaryDir m_root;
};

} // namespace quiv::test
