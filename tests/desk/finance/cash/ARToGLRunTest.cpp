// The AR to GL run from the client: where its registers go (the preview, a PDF file the clerk
// names, the print dialog), a PDF register read back with the PDF tools, and a preview that
// holds the run until it is closed.
#include "desk/finance/cash/ARToGLRun.h"
#include "reports/ReportComponent.h"
#include "reports/ReportPreview.h"
#include "tests/dataserver/gl/LedgerFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::finance::cash;

namespace {

// The text of a PDF as poppler's pdftotext reads it; empty when it cannot be read.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ARToGLRun : public test::LedgerFixture
{
protected:
    common::Services services()
    {
        common::Services s;
        s.data = &ds;
        s.dialogs = &shown;
        s.userName = QStringLiteral("ann");
        s.report = &component;
        s.connectData = db.dataConnect();
        s.connectSys = db.sysConnect();
        s.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        return s;
    }
    reports::ReportComponent component;
    QTemporaryDir dir;
};

TEST(RegisterOutput, TheClerkChoosesThePreviewAPdfFileOrThePrinter)
{
    struct Case
    {
        const char *name;
        int button; // -1: Cancel
        const char *keptMode;
        const char *typedFile; // what the save dialog gives; nullptr: it is not shown
        std::optional<gl::RegisterOutput> expected;
        const char *dialogTitle; // nullptr: no choice shown
    };
    const Case cases[] = {
        {"preview", frmRegisterOutput::kPreview, "", nullptr,
         gl::RegisterOutput{QStringLiteral("Preview"), {}}, "Detail Transaction Register"},
        {"printer", frmRegisterOutput::kPrinter, "", nullptr,
         gl::RegisterOutput{QStringLiteral("Print with Dialog"), {}},
         "Detail Transaction Register"},
        {"a PDF named without its extension", frmRegisterOutput::kPdf, "", "/tmp/reg/march",
         gl::RegisterOutput{QStringLiteral("Export"), QStringLiteral("/tmp/reg/march.pdf")},
         "Detail Transaction Register"},
        {"the save dialog cancelled", frmRegisterOutput::kPdf, "", "", std::nullopt,
         "Detail Transaction Register"},
        {"the choice cancelled", -1, "", nullptr, std::nullopt, "Detail Transaction Register"},
        {"a register after one saved as PDF: only its name is asked", 0, "Export",
         "/tmp/reg/t.PDF", gl::RegisterOutput{QStringLiteral("Export"), QStringLiteral("/tmp/reg/t.PDF")},
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString title, proposed;
        bool asked = false;
        RegisterOutputServices s;
        s.exec = [&](frmRegisterOutput &w) {
            title = w.windowTitle();
            if (c.button < 0)
                w.cmdCancel->click();
            else
                w.cmdChoice[c.button]->click();
        };
        s.pdfFile = [&](const QString &p) {
            asked = true;
            proposed = p;
            return QString::fromLatin1(c.typedFile);
        };
        const QString report = c.dialogTitle ? QStringLiteral("rptARtoGLDet.rpt")
                                             : QStringLiteral("rptARToGL.rpt");
        const std::optional<gl::RegisterOutput> got = askRegisterOutput(
            s, report, QString::fromLatin1(c.keptMode), QStringLiteral("/home/ann"),
            QDate(2026, 3, 31));
        EXPECT_EQ(got.has_value(), c.expected.has_value());
        if (got && c.expected) {
            EXPECT_EQ(got->mode, c.expected->mode);
            EXPECT_EQ(got->exportFile, c.expected->exportFile);
        }
        EXPECT_EQ(title, c.dialogTitle ? QString::fromLatin1(c.dialogTitle) : QString());
        EXPECT_EQ(asked, c.typedFile != nullptr);
        if (asked) {
            EXPECT_EQ(proposed, QStringLiteral("/home/ann/") + QFileInfo(report).completeBaseName()
                                    + QStringLiteral("-2026-03-31.pdf"));
        }
    }
}

// Without a folder of its own the register's PDF is proposed in the clerk's documents (or home),
// never in the program's data folder.
TEST(RegisterOutput, ThePdfIsProposedInTheClerksDocuments)
{
    QString proposed;
    RegisterOutputServices s;
    s.exec = [](frmRegisterOutput &w) { w.cmdChoice[frmRegisterOutput::kPdf]->click(); };
    s.pdfFile = [&](const QString &p) {
        proposed = p;
        return QString();
    };
    EXPECT_FALSE(askRegisterOutput(s, QStringLiteral("rptARToGL.rpt"), {}, {}, QDate(2026, 3, 31)));
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), QDir(reports::documentsFolder()).absolutePath());
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("rptARToGL-2026-03-31.pdf"));
    EXPECT_FALSE(proposed.contains(QStringLiteral(".local/share"))) << proposed.toStdString();
}

// On a workstation without a printer the clerk names a PDF for the detail register, says it
// printed correctly, and the run posts; the PDF holds the staged lines.
TEST_F(ARToGLRun, TheDetailRegisterGoesToTheNamedPdfAndTheRunCompletes)
{
    orderWithMisc(QStringLiteral("R100"), 12.5);
    const common::Services s = services();
    RegisterOutputServices outputs;
    outputs.exec = [](frmRegisterOutput &w) { w.cmdChoice[frmRegisterOutput::kPdf]->click(); };
    outputs.pdfFile = [&](const QString &) { return dir.filePath(QStringLiteral("register")); };
    gl::ARToGLContext ctx = context();
    ctx.runReport = [&](const QString &file, const QString &formula,
                        const gl::RegisterOutput &out) { return runRegister(s, file, formula, out); };
    ctx.chooseOutput = [&](const QString &file, const QString &kept) {
        return askRegisterOutput(outputs, file, kept, dir.path(), QDate(2026, 3, 20));
    };
    shown.queueYes();
    shown.queueInput(QStringLiteral("03/31/2026"));
    shown.queueYes(); // the detail register
    shown.queueYes(); // printed correctly
    ASSERT_TRUE(gl::PostARToGL(ctx)) << shown.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.wasShown(QStringLiteral("Post AR To GL Completed Successfully!")));
    EXPECT_EQ(reportMode, QStringLiteral("Export"));
    EXPECT_EQ(ledgerLines(QStringLiteral("R100")),
              (QStringList{"4100:0.00:12.50", "1100:12.50:0.00"}));

    const QString pdf = dir.filePath(QStringLiteral("register.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("Receivables to General Ledger - Detail"))) << text.toStdString();
    for (const char *expected : {"R100", "4100", "1100", "Post AR To GL - Misc Charges", "12.50"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

// A previewed register holds the run: it stands alone until the clerk closes it.
TEST_F(ARToGLRun, APreviewedRegisterHoldsTheRunUntilItIsClosed)
{
    orderWithMisc(QStringLiteral("R100"), 12.5);
    exec("INSERT INTO tblGLInterface (CompRef, RefNo, TranDate, GLDate, TranCode, Comment, "
         "AcctNo, Debit, Credit, Remark, GrantID, ProjectID) VALUES ('001', 'R100', "
         "'2026-03-10', '2026-03-10', 'AR', 'Post AR To GL - Misc Charges', '4100', 0, 12.5, "
         "'ann:R100', 0, 0)");
    bool wasModal = false, closed = false;
    // The clerk closes the preview once it stands alone (or, failing that, after a while).
    QTimer clerk;
    int ticks = 0;
    QObject::connect(&clerk, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *p = qobject_cast<reports::ReportPreview *>(w);
            if (!p || !p->isVisible())
                continue;
            wasModal = p->windowModality() == Qt::ApplicationModal;
            if (wasModal || ticks > 300) {
                clerk.stop();
                closed = p->close();
            }
        }
    });
    clerk.start(10);
    EXPECT_TRUE(runRegister(services(), QStringLiteral("rptARtoGLDet.rpt"), QString(),
                            gl::RegisterOutput{QStringLiteral("Preview"), {}}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wasModal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<reports::ReportPreview *>(w), nullptr);
}

} // namespace
