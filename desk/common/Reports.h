#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QString>

class QWidget;

// Every printed, previewed or exported report of the client, and the documents stored with
// records, go through the report component (Services::report, gReport).
namespace quiv::desk::common {

// Sets the request values 1 to 11 on the component and runs it. False, after a message, when
// there is no component or the run failed ("number - description", titled "In Program Reports").
// A relative export file goes to the user's folder.
bool Run_Report(const Services &s, const QString &applicationName, const QString &connection,
                const QString &userName, int copies, const QString &reportGroup,
                const QString &outputMode, const QString &reportFile, const QString &reportsFolder,
                const QString &customReportsFolder, const QString &selectionFormula,
                const QString &exportFile = {});

// The usual call: "Orvindale", the business connection, the signed-in user, the report
// folders of the services, report group "Order".
bool Run_Report(const Services &s, const QString &outputMode, const QString &reportFile,
                const QString &selectionFormula, int copies = 1, const QString &exportFile = {},
                const QString &reportGroup = QStringLiteral("Order"));

// Previews a report from a modal window, which owns the preview while it runs: a window of the
// main window would wait behind the modal one, out of the user's reach.
bool previewFromModal(const Services &s, QWidget *modal, const QString &reportFile,
                      const QString &selectionFormula);

// Shows a stored document (tblWebDocument) with the desktop's program for it.
bool View_WebDocument(const Services &s, const QString &connectSys, const QString &connectData,
                      const QString &userName, long documentKey);
void View_WebDocumentByID(const Services &s, const Variant &documentKey);
// Stores a file the user chooses as a document of a record.
bool Add_WebDocument(const Services &s, const QString &connectSys, const QString &connectData,
                     const QString &userName, const QString &recordType, long recordKey,
                     const QString &documentKind, const QString &further1 = {},
                     const QString &further2 = {});

// Opens a web address in the desktop's browser.
void Open_URL(const Services &s, const QString &address);

} // namespace quiv::desk::common
