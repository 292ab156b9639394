/*
 * Each run here fills the fields of the one report component that Services points at and then
 * starts it through runComponent(), which turns failures into a message and false. The component
 * keeps its fields between runs, so a report run sets its request values anew and a web document
 * run clears those it has no use for. present() comes first in the routines that run it, as the
 * code after it dereferences the component. Web addresses go straight to the desktop instead.
 */
#include "desk/common/Reports.h"

#include "dataserver/ErrorDisplay.h"
#include "dataserver/Variant.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"

namespace quiv::desk::common {
namespace {

const QString kMissing = QStringLiteral(
    "Crystal Reports 2008 Runtime is not properly installed on this PC! Please contact technical "
    "support!");

// Runs the component with the pointer as an hourglass; a failure is shown under `title`.
bool runComponent(const Services &s, const QString &title)
{
    // Every way out sets the pointer back, and before the message, so that the user does not
    // answer it under an hourglass.
    s.setPointer(true);
    try {
        s.report->run();
        s.setPointer(false);
        return true;
    } catch (const reports::ReportError &e) {
        s.setPointer(false);
        // The clerk who cancelled the print dialog knows nothing was printed.
        if (e.number() != reports::ReportError::Cancelled)
            s.dlg().inform(e.description(), title, Dialogs::Icon::Critical);
    } catch (const std::exception &e) {
        s.setPointer(false);
        // Other exceptions end here as well, so callers see only true or false for them and need
        // no handler of their own.
        s.dlg().inform(numberedText(e), title, Dialogs::Icon::Critical);
    }
    return false;
}

// Guards the dereference of s.report in the routines below; a caller that gets false returns at
// once, the message having been shown.
bool present(const Services &s)
{
    if (s.report)
        return true;
    s.dlg().inform(kMissing, {}, Dialogs::Icon::Warning);
    return false;
}

// The component set for a web document: no report, copies or export, only whose it is.
reports::ReportComponent &webDocumentRun(const Services &s, const QString &connectSys,
                                         const QString &connectData, const QString &userName,
                                         const QString &outputMode)
{
    // The fields may still hold the last report's file, formula and export file, so they are
    // emptied rather than left. What belongs to one kind of request, such as the document's or the
    // record's key, is set by the caller after this.
    reports::ReportComponent &r = *s.report;
    r.applicationName = connectSys;
    r.connection = connectData;
    r.userName = userName;
    r.copies = 0;
    r.reportGroup.clear();
    r.outputMode = outputMode;
    r.reportFile.clear();
    r.reportsFolder.clear();
    r.customReportsFolder.clear();
    r.selectionFormula.clear();
    r.exportFile.clear();
    return r;
}

} // namespace

bool Run_Report(const Services &s, const QString &applicationName, const QString &connection,
                const QString &userName, int copies, const QString &reportGroup,
                const QString &outputMode, const QString &reportFile, const QString &reportsFolder,
                const QString &customReportsFolder, const QString &selectionFormula,
                const QString &exportFile)
{
    if (!present(s))
        return false;
    reports::ReportComponent &r = *s.report;
    r.applicationName = applicationName;
    r.connection = connection;
    r.userName = userName;
    r.copies = copies;
    r.reportGroup = reportGroup;
    r.outputMode = outputMode;
    r.reportFile = reportFile;
    r.reportsFolder = reportsFolder;
    r.customReportsFolder = customReportsFolder;
    r.selectionFormula = selectionFormula;
    r.exportFile = exportFile;
    // Filled only while empty: a folder set on the component beforehand wins, and the one filled
    // in here stays for later runs.
    if (r.exportFolder.isEmpty())
        r.exportFolder = Get_UserFolder(userName);
    return runComponent(s, QStringLiteral("In Program Reports"));
}

bool Run_Report(const Services &s, const QString &outputMode, const QString &reportFile,
                const QString &selectionFormula, int copies, const QString &exportFile,
                const QString &reportGroup)
{
    // The arguments change places here: the mode comes first in this form and seventh in the long
    // one. Several neighbours are strings, so the compiler would not notice two of them swapped.
    return Run_Report(s, QStringLiteral("Orvindale"), s.connectData, s.userName, copies,
                      reportGroup, outputMode, reportFile, s.reportsPath, s.customReportsPath,
                      selectionFormula, exportFile);
}

bool previewFromModal(const Services &s, QWidget *modal, const QString &reportFile,
                      const QString &selectionFormula)
{
    // Without a component nothing is changed, but Run_Report() is still called, as it shows the
    // message about it.
    reports::ReportComponent *component = s.report;
    QWidget *owner = component ? component->previewParent : nullptr;
    if (component)
        component->previewParent = modal;
    const bool ran = Run_Report(s, QStringLiteral("Preview"), reportFile, selectionFormula);
    // Given back after a failed run too, since runComponent() reports failures as false. Otherwise
    // later previews would belong to a modal window that may be gone by then.
    if (component)
        component->previewParent = owner;
    return ran;
}

bool View_WebDocument(const Services &s, const QString &connectSys, const QString &connectData,
                      const QString &userName, long documentKey)
{
    if (!present(s))
        return false;
    reports::ReportComponent &r = webDocumentRun(s, connectSys, connectData, userName,
                                                 QStringLiteral("display web document"));
    r.documentKey = QString::number(documentKey);
    // A handler already on the component is kept. This one stays there after the call, so it
    // captures the desktop's pointer and not `s`, which may not live that long; the desktop has to
    // outlive the component's use of it.
    if (!r.openDocument) {
        Desktop *desktop = &s.desk();
        r.openDocument = [desktop](const QString &path) { return desktop->open(path); };
    }
    return runComponent(s, QStringLiteral("View Web Document"));
}

void View_WebDocumentByID(const Services &s, const Variant &documentKey)
{
    // The result can be dropped, as a failure has already been shown to the user.
    View_WebDocument(s, s.connectSys, s.connectData, s.userName, long(documentKey.toLong()));
}

bool Add_WebDocument(const Services &s, const QString &connectSys, const QString &connectData,
                     const QString &userName, const QString &recordType, long recordKey,
                     const QString &documentKind, const QString &further1, const QString &further2)
{
    if (!present(s))
        return false;
    reports::ReportComponent &r =
        webDocumentRun(s, connectSys, connectData, userName, QStringLiteral("add web document"));
    // These fields are not cleared by webDocumentRun(), so all five are set on each call; an
    // omitted further value overwrites the last one with an empty text.
    r.documentKind = documentKind;
    r.recordType = recordType;
    r.recordKey = QString::number(recordKey);
    r.further1 = further1;
    r.further2 = further2;
    return runComponent(s, QStringLiteral("View Web Document"));
}

void Open_URL(const Services &s, const QString &address) { s.desk().open(address); }

} // namespace quiv::desk::common
