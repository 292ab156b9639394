#include "desk/finance/cash/ARToGLRun.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/Reports.h"
#include "desk/shell/FormRegistry.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace quiv::desk::finance::cash {
namespace {

QString g_reportMode; // the registers' mode, kept while the program runs

QString registerTitle(const QString &reportFile)
{
    return reportFile.compare(QLatin1String("rptARtoGLDet.rpt"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("Detail Transaction Register")
               : QStringLiteral("Transfer Register");
}

} // namespace

frmRegisterOutput::frmRegisterOutput(const QString &reportTitle, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegisterOutput"));
    setWindowTitle(reportTitle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Where should the %1 go?").arg(reportTitle), this));
    auto *buttons = new QHBoxLayout;
    const char *const captions[] = {"&Preview", "P&DF File...", "P&rinter..."};
    for (int i = 0; i < kChoices; ++i) {
        cmdChoice[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdChoice[i]->setObjectName(QStringLiteral("cmdChoice%1").arg(i));
        connect(cmdChoice[i], &QPushButton::clicked, this, [this, i] {
            m_choice = Choice(i);
            accept();
        });
        buttons->addWidget(cmdChoice[i]);
    }
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    cmdChoice[kPreview]->setDefault(true);
}

std::optional<gl::RegisterOutput> askRegisterOutput(const RegisterOutputServices &s,
                                                    const QString &reportFile,
                                                    const QString &keptMode, const QString &folder,
                                                    const QDate &today)
{
    std::optional<frmRegisterOutput::Choice> choice;
    if (keptMode == QLatin1String("Export")) {
        choice = frmRegisterOutput::kPdf;
    } else {
        frmRegisterOutput w(registerTitle(reportFile), s.parent);
        if (s.exec)
            s.exec(w);
        else
            w.exec();
        choice = w.choice();
    }
    if (!choice)
        return std::nullopt;
    switch (*choice) {
    case frmRegisterOutput::kPreview:
        return gl::RegisterOutput{QStringLiteral("Preview"), {}};
    case frmRegisterOutput::kPrinter:
        return gl::RegisterOutput{QStringLiteral("Print with Dialog"), {}};
    default:
        break;
    }
    const QString proposed =
        QDir(folder).filePath(QFileInfo(reportFile).completeBaseName() + QLatin1Char('-')
                              + today.toString(Qt::ISODate) + QStringLiteral(".pdf"));
    QString file = s.pdfFile
                       ? s.pdfFile(proposed)
                       : QFileDialog::getSaveFileName(s.parent, registerTitle(reportFile), proposed,
                                                      QStringLiteral("PDF files (*.pdf)"));
    if (file.trimmed().isEmpty())
        return std::nullopt;
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".pdf");
    return gl::RegisterOutput{QStringLiteral("Export"), file};
}

bool runRegister(const common::Services &s, const QString &reportFile, const QString &formula,
                 const gl::RegisterOutput &out)
{
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        before.insert(w);
    if (!common::Run_Report(s, out.mode, reportFile, formula, 1, out.exportFile))
        return false;
    if (out.mode != QLatin1String("Preview"))
        return true;
    // The preview stands alone until the clerk closes it.
    QList<QPointer<reports::ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<reports::ReportPreview *>(w); p && !before.contains(w))
            previews << p;
    for (const QPointer<reports::ReportPreview> &preview : previews) {
        if (!preview || !preview->isVisible())
            continue;
        preview->hide();
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
        QEventLoop loop;
        QObject::connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (preview)
            loop.exec();
    }
    return true;
}

void Post_ARToGL(common::ClientContext &context)
{
    const common::Services s = context.services();
    RegisterOutputServices outputs;
    outputs.parent = QApplication::activeWindow();
    const QString folder = common::Get_UserFolder(s.userName);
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
        [](long orderID) {
            OpenRequest request;
            request.selected = Variant(qint64(orderID));
            request.pass.insert(QStringLiteral("PassTab"), 7);
            FormRegistry::instance().open(QStringLiteral("frmOrder"), request);
        },
        &g_reportMode,
        [outputs, folder](const QString &file, const QString &keptMode) {
            return askRegisterOutput(outputs, file, keptMode, folder, QDate::currentDate());
        }};
    gl::PostARToGL(ctx);
}

} // namespace quiv::desk::finance::cash
