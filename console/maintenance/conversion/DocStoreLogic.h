#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>

namespace quiv::console::conversion {

// "Read and Write PDF Documents": a file's bytes into a new row of tblDoc, and the first
// stored document's bytes back into a file, through the business connection.
class DocStoreLogic
{
public:
    static inline const QString kCaption = QStringLiteral("Read and Write PDF Documents");

    struct Services
    {
        clsDataServer *data = nullptr;
        Dialogs *dialogs = nullptr;
    };

    explicit DocStoreLogic(Services services) : m_services(services) {}

    // The paths the window starts with: a PDF file in the user's documents folder and a second
    // one beside it.
    static QString defaultSource();
    static QString defaultTarget();

    // "Read and Store": a new document "KPX1" of type "pdf" with the whole file. A missing,
    // unreadable or empty file is refused and stores nothing. True when stored.
    bool ReadAndStore(const QString &sourcePath);
    // "Retrieve and Write": the first stored document into the file, created or replaced
    // whole. True when written.
    bool RetrieveAndWrite(const QString &targetPath);

private:
    Services m_services;
};

} // namespace quiv::console::conversion
