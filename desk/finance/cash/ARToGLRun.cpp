/*
 * Connects the AR to GL posting run to the desktop. Post_ARToGL fills one context with the data
 * server, the dialogs, the user, the dates and three callbacks, then hands it to gl::PostARToGL,
 * which drives everything from there. Through the callbacks the run asks where a register goes,
 * runs that register and opens an order form. The register mode is shared by pointer, so it
 * outlasts a single run.
 */
#include "desk/finance/cash/ARToGLRun.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Reports.h"
#include "desk/shell/FormRegistry.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace quiv::desk::finance::cash {
namespace {

QString g_reportMode; // the registers' mode, kept while the program runs

QString registerTitle(const QString &reportFile)
{
    // The letter case of the file name does not count; a report other than the detail one gets the
    // transfer title.
    return reportFile.compare(QLatin1String("rptARtoGLDet.rpt"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("Detail Transaction Register")
               : QStringLiteral("Transfer Register");
}

} // namespace

std::optional<gl::RegisterOutput> askRegisterOutput(const RegisterOutputServices &s,
                                                    const QString &reportFile,
                                                    const QString &keptMode, const QString &folder,
                                                    const QDate &today)
{
    // The extension is cut off and the day added: rptARtoGLDet.rpt gives
    // rptARtoGLDet-yyyy-MM-dd.pdf.
    const QString proposed =
        QDir(folder.isEmpty() ? reports::documentsFolder() : folder)
            .filePath(QFileInfo(reportFile).completeBaseName() + QLatin1Char('-')
                      + today.toString(Qt::ISODate) + QStringLiteral(".pdf"));
    const std::optional<common::ReportOutput> out = common::askReportOutput(
        s, registerTitle(reportFile), proposed, keptMode == QLatin1String("Export"));
    if (!out)
        return std::nullopt;
    return gl::RegisterOutput{out->mode, out->exportFile};
}

bool runRegister(const common::Services &s, const QString &reportFile, const QString &formula,
                 const gl::RegisterOutput &out)
{
    return common::runReportTo(s, reportFile, formula, {out.mode, out.exportFile});
}

void Post_ARToGL(common::ClientContext &context)
{
    const common::Services s = context.services();
    RegisterOutputServices outputs;
    outputs.parent = QApplication::activeWindow();
    // The callbacks copy the services and the output settings but hold the client context by
    // reference, so ctx must not be used after this call returns.
    gl::ARToGLContext ctx{
        *s.data,
        s.dlg(),
        s.userName,
        s.machineName,
        QDate::currentDate(),
        QDateTime::currentDateTime(),
        [s](const QString &file, const QString &formula, const gl::RegisterOutput &out) {
            return runRegister(s, file, formula, out);
        },
        [&context](long orderID) {
            OpenRequest request;
            request.selected = Variant(qint64(orderID));
            request.pass.insert(QStringLiteral("PassTab"), 7);
            context.forms().open(QStringLiteral("frmOrder"), request);
        },
        &g_reportMode,
        [outputs](const QString &file, const QString &keptMode) {
            // The PDF is proposed in the clerk's documents, where the clerk finds it again.
            return askRegisterOutput(outputs, file, keptMode, {}, QDate::currentDate());
        }};
    gl::PostARToGL(ctx);
}

} // namespace quiv::desk::finance::cash
