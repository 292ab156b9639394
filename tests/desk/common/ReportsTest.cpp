/*
 * Drives reports, mail and stored documents from the client call down to the result: a PDF in a
 * folder, a message at a local SMTP sink, or a file handed to a recording desktop. Most tests
 * begin with reportServices(), which joins the fixture's component, desktop and temporary folder
 * to the test databases. The calls report failure by returning false and showing a dialog, so the
 * tests check the return value together with the dialogs and the busy pointer.
 */
#include "desk/common/Reports.h"
#include "desk/common/Email.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"
#include "tests/fixtures/SmtpSink.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

// The Services made here point at the component and desktop of the fixture, so they must not be
// used after the test ends.
class Reports : public CommonDb
{
protected:
    Services reportServices()
    {
        Services s = services();
        s.report = &component;
        s.connectData = db.dataConnect();
        s.connectSys = db.sysConnect();
        // The definitions are read from the source tree through a path fixed at build time, so the
        // working directory of the test run does not matter.
        s.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        s.desktop = &desktop;
        // Exports named without a folder, such as x.pdf, land in the temporary folder and go away
        // with it.
        component.exportFolder = dir.path();
        return s;
    }

    reports::ReportComponent component;
    RecordingDesktop desktop;
    QTemporaryDir dir;
};

TEST_F(Reports, MissingComponentAndFailedRuns)
{
    // The plain services, without the component reportServices() adds: both calls must refuse,
    // each with the same message, hence the list of two equal texts.
    Services s = services();
    EXPECT_FALSE(Run_Report(s, QStringLiteral("Preview"), QStringLiteral("rptCodeTable.rpt"), {}));
    EXPECT_FALSE(View_WebDocument(s, {}, {}, s.userName, 1));
    EXPECT_EQ(
        dialogs.texts(),
        QStringList(2, QStringLiteral("Crystal Reports 2008 Runtime is not properly installed "
                                      "on this PC! Please contact technical support!")));
    // The refusal comes before any work starts, so the pointer never turns busy.
    EXPECT_TRUE(pointer.isEmpty());

    dialogs.clear();
    s = reportServices();
    EXPECT_FALSE(Run_Report(s, QStringLiteral("Export"), QStringLiteral("rptNothing.rpt"), {}, 1,
                            QStringLiteral("x.pdf")));
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("In Program Reports"));
    EXPECT_FALSE(dialogs.shown()[0].text.contains(QStringLiteral("20507")));
    // Busy first, then back to the arrow, although the run failed.
    EXPECT_EQ(pointer, (QList<bool>{true, false}));

    dialogs.clear();
    EXPECT_FALSE(Run_Report(s, QStringLiteral("Export"), QStringLiteral("rptCodeTable.rpt"),
                            QStringLiteral("{tblCode.CodeID} = 'x' OR 1=1 --"), 1,
                            QStringLiteral("x.pdf")));
    // value(0) gives an empty entry when no dialog was shown, so a missing message fails this
    // check instead of reading past the end of the list.
    EXPECT_FALSE(dialogs.shown().value(0).text.isEmpty());
    EXPECT_FALSE(dialogs.shown().value(0).text.contains(QStringLiteral("20515")));
}

// A print dialog the clerk cancels ends the run as not printed, without a message about it.
TEST_F(Reports, ACancelledPrintDialogIsNotPrintedAndNotAnError)
{
    Services s = reportServices();
    bool seen = false;
    // This has to be queued before Run_Report, which blocks while the dialog is open. The timer
    // then fires inside the dialog's own event loop, where the dialog is the active modal widget
    // and can be rejected.
    QTimer::singleShot(0, [&seen] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            dialog->reject();
        }
    });
    EXPECT_FALSE(Run_Report(s, QStringLiteral("Print with Dialog"),
                            QStringLiteral("rptCodeTable.rpt"), {}));
    // Without this check, a run that ended before showing a dialog could pass as a cancelled one.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pointer, (QList<bool>{true, false}));
}

TEST_F(Reports, ReceiptPdfMailedToThreeAddresses)
{
    SmtpSink sink;
    // The mail settings are pointed at the sink on this machine, with the port it is listening on,
    // so the message ends up there.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET EmailServer = '127.0.0.1', "
                                        "SMTPPort = $1"),
                         {QString::number(sink.port())});
    const qint64 donor = insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) VALUES "
                                               "('000012', 'Corner Grocer') RETURNING DonorID"));
    const qint64 product =
        insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName) "
                              "VALUES ('P-1', 'Canned beans') RETURNING ProductID"));
    const qint64 log =
        insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, DonorID, LogDate) "
                              "VALUES ('R-77', 'Receipt', $1, '2024-03-05') "
                              "RETURNING LogID"),
               {donor});
    // The detail line ties the receipt to the product through the keys returned above.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                                        "QuantityReceived, ReceivedWeight, DonorValue) VALUES "
                                        "($1, $2, 0, 12, 144.5, 30)"),
                         {log, product});

    const Services s = reportServices();
    // The formula selects this one receipt by its key, and the last argument is the file name
    // inside the export folder.
    ASSERT_TRUE(Run_Report(s, QStringLiteral("Export"), QStringLiteral("rptDonorReceipt.rpt"),
                           QStringLiteral("{tblLog.LogID} = %1").arg(log), 1,
                           QStringLiteral("Receipt R-77.pdf")))
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    const QString pdf = dir.path() + QStringLiteral("/Receipt R-77.pdf");
    ASSERT_TRUE(QFile::exists(pdf));

    // Addresses and names pair up by position: the first address gets Ann, the second Bob, the
    // third Cy.
    ASSERT_TRUE(Send_Email(s, QStringLiteral("Thank you for your donation."),
                           QStringLiteral("receipts@bank.org"),
                           {QStringLiteral("a@grocer.com"), QStringLiteral("b@grocer.com"),
                            QStringLiteral("c@grocer.com")},
                           {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")},
                           QStringLiteral("Receipt R-77"), {pdf}));
    const QList<SmtpSink::Message> got = sink.messages();
    // One message with three recipients, not three messages.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].rcpt.size(), 3);
    EXPECT_EQ(
        headerOf(got[0].data, "To"),
        QStringLiteral("\"Ann\" <a@grocer.com>, \"Bob\" <b@grocer.com>, \"Cy\" <c@grocer.com>"));
    // The text comes first and the attachment second, so parts[1] is the PDF.
    const QList<MimePart> parts = mimeParts(got[0].data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].fileName, QStringLiteral("Receipt R-77.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(parts[1].body, f.readAll());
    // Comparing with the file would also hold if both were empty; the PDF signature rules that
    // out.
    EXPECT_TRUE(parts[1].body.startsWith("%PDF-"));
}

TEST_F(Reports, DocumentsAreStoredAndShown)
{
    Services s = reportServices();
    const QString file = dir.path() + QStringLiteral("/Site visit.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two control bytes after the text show that the content is stored as raw bytes and comes
    // back unchanged.
    f.write("visit notes\n\x01\x02");
    // Closing writes the buffered bytes to disk before the document is read for storing.
    f.close();
    // Stands in for the file choice of a user. The function refers to the local file name, so it
    // is good only within this test.
    component.chooseDocument = [&file] { return file; };
    ASSERT_TRUE(Add_WebDocument(s, s.connectSys, s.connectData, s.userName,
                                QStringLiteral("Agency"), 42, QStringLiteral("Uploaded File")));
    const qint64 key = dataValue(QStringLiteral("SELECT WebDocumentID FROM tblWebDocument "
                                                "WHERE EntityType = 'Agency' AND EntityID = 42 "
                                                "AND WebDocumentType = 'Uploaded File' "
                                                "AND UserName = 'ann'"))
                           .toLong();
    ASSERT_GT(key, 0);
    // The value of the add stays set in the component; a show sets its own key.
    View_WebDocumentByID(s, Variant(key));
    EXPECT_EQ(component.recordType, QStringLiteral("Agency"));
    EXPECT_EQ(component.documentKey, QString::number(key));
    // The document reaches the desktop as a file path, and reading that file back below proves the
    // stored content and not just its name.
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].endsWith(QStringLiteral("/Site visit.txt")));
    QFile copy(desktop.opened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("visit notes\n\x01\x02"));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // No document has this key, so the call returns false and tells the user under its own title.
    EXPECT_FALSE(View_WebDocument(s, s.connectSys, s.connectData, s.userName, 999999));
    EXPECT_EQ(dialogs.shown().value(0).title, QStringLiteral("View Web Document"));
}

} // namespace
