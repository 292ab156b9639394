// Label jobs end to end: printer choice, printer language, the spool file and the print command
// (the tests' fake one), the pallets marked printed, and the writers that read the database
// (case labels, product information tags, mixed-product case tags).

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/labels/LabelJob.h"
#include "dataserver/labels/LabelWriters.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/DataServerTest.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace quiv;

namespace {

// Gives label tests a warehouse, shorthand for printer rows and label queries, and a fake print
// command that records what it was given. A test sets up a printer, calls print, and then checks
// three things: the dialogs in `shown`, the spool text and the database.
class LabelJobs : public quiv::test::DataServerTest
{
protected:
    void SetUp() override
    {
        DataServerTest::SetUp();

        // Addr2 is null on purpose: the information tags print this address and have to cope with
        // the gap.
        warehouse = key(QStringLiteral(
            "INSERT INTO tblWarehouse (WarehouseRef, WarehouseName, Addr1, Addr2, City, State, "
            "Zip) VALUES ('MAIN', 'Main Warehouse', '12 Dock St', NULL, 'Springfield', 'IL', "
            "'62701') RETURNING WarehouseID"));
    }
    void usePrintCommand(const QString &command) { printCommand.useCommand(command); }

    // A label printer of the warehouse; `flags` sets the tag-type and 2-D columns.
    void printer(const QString &queue, int lingo, const QString &flags)
    {
        // The row is inserted without flags and then updated, because `flags` is a piece of a SET
        // list such as "PalletLabels = 1, PalletLabel2D = 0". It must name at least one column, or
        // the UPDATE is not valid SQL. `lingo` is 1 for IPL and 2 for ZPL.
        exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, PrinterLingo) "
                            "VALUES ('%1', %2, %3)")
                 .arg(queue)
                 .arg(warehouse)
                 .arg(lingo));
        exec(QStringLiteral("UPDATE tblServerPrinter SET %1 WHERE QueueName = '%2'")
                 .arg(flags, queue));
    }
    // Gives a user a queue of their own for one tag type in this warehouse, which is preferred to
    // the warehouse's printer.
    void userPrinter(const QString &user, const QString &tagType, const QString &queue)
    {
        exec(QStringLiteral("INSERT INTO tblUserXBCPrinter (UserName, WarehouseID, TagType, "
                            "QueueName) VALUES ('%1', %2, '%3', '%4')")
                 .arg(user)
                 .arg(warehouse)
                 .arg(tagType, queue));
    }
    // The spool files the print command was given (it keeps a copy of each).
    QStringList spoolFiles() const { return printCommand.receivedFiles(); }
    // The arguments the print command received.
    QStringList printedArgs() const { return printCommand.lastArguments(); }
    // The text of the only spool file, without its closing line end.
    QString spooled() const
    {
        // Problems come back as a marker text in angle brackets instead of failing here, so the
        // caller's comparison shows what was wrong. Since exactly one file is accepted, a test
        // that prints twice has to remove the first copy before it calls this again.
        const QStringList files = spoolFiles();
        if (files.size() != 1)
            return QStringLiteral("<%1 spool files>").arg(files.size());
        QFile f(QDir(printCommand.receivedFolder()).filePath(files.first()));
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        if (!bytes.endsWith("\r\n"))
            return QStringLiteral("<no CR LF at the end>");
        // Latin-1 maps one byte to one character, which suits IPL and plain ASCII. Text with
        // accents in a ZPL file would come out garbled, so such a test reads the bytes itself.
        return QString::fromLatin1(bytes.chopped(2));
    }
    bool print(const QString &type, const QString &select, long warehouseID = 0, long qty = 0,
               const QString &queue = {}, const QString &source = {})
    {
        // Print_Label gets a local copy of the tag type, so the caller's string stays as it was
        // whatever the call does with it.
        QString tagType = type;
        return ds.Print_Label(QStringLiteral("ann"), tagType, select, warehouseID, qty, queue,
                              source);
    }
    // The label row of one pallet's tag.
    QString onePallet(long pallet) const
    {
        // The null expiry date is cast to date so that the column has a date type even without a
        // value.
        return QStringLiteral("SELECT %1 AS WarehouseID, 'MAIN' AS WarehouseRef, %2 AS PalletID, "
                              "'BEANS' AS ProductName, 'P-7' AS ProductRef, 'D-1' AS DonorRef, "
                              "'Acme' AS DonorName, 'R-100' AS LogRef, DATE '2025-03-04' AS "
                              "ReceivedDate, 10 AS QtyPerPallet, 5 AS HIValue, NULL::date AS "
                              "ExpireDate")
            .arg(warehouse)
            .arg(pallet);
    }
    QString productQuery() const
    {
        // Holds the columns the product tag needs plus the warehouse. The select has no FROM, so
        // it yields one row, and a test can append a WHERE to it.
        return QStringLiteral("SELECT 'P-7' AS ProductRef, 'Pk 12' AS Packing, "
                              "'GREEN BEANS' AS ProductName, %1 AS WarehouseID")
            .arg(warehouse);
    }

    long warehouse = 0;
    quiv::test::FakePrintCommand printCommand; // after db: it names itself in the test's settings
};

TEST_F(LabelJobs, NoRowsNoSpoolFile)
{
    // The printer is set up so that the missing rows are the sole reason to refuse. Having nothing
    // to print is reported as information, while real failures elsewhere use the critical icon.
    printer(QStringLiteral("WH-Q"), 1, QStringLiteral("ProductLabels = 1"));
    EXPECT_FALSE(
        print(QStringLiteral("ProductTag"), productQuery() + QStringLiteral(" WHERE false")));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown().first().text,
              QStringLiteral("There were no labels selected to print!"));
    EXPECT_EQ(shown.shown().first().title, QStringLiteral("Print Labels"));
    EXPECT_EQ(shown.shown().first().icon, Dialogs::Icon::Information);
    EXPECT_TRUE(spoolFiles().isEmpty());
    EXPECT_TRUE(printedArgs().isEmpty());
}

TEST_F(LabelJobs, UsersPrinterWinsAndTheCommandGetsTheSpoolFileAndQueue)
{
    // Both queues qualify for product tags and differ in language, so the spool text later shows
    // which printer was chosen. The second name contains spaces, which must reach the command as
    // part of one argument.
    printer(QStringLiteral("WH-Q"), 1, QStringLiteral("ProductLabels = 1"));
    printer(QStringLiteral("Dock Printer 2"), 2, QStringLiteral("ProductLabels = 1"));
    // Without a row of the user's own, the warehouse printer prints.
    EXPECT_EQ(ds.Get_BCPrinter(warehouse, QStringLiteral("ann"), QStringLiteral("ProductTag")),
              QStringLiteral("WH-Q"));
    userPrinter(QStringLiteral("ann"), QStringLiteral("ProductTag"),
                QStringLiteral("Dock Printer 2"));

    ASSERT_TRUE(print(QStringLiteral("ProductTag"), productQuery()))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.shown().isEmpty());

    const QStringList files = spoolFiles();
    ASSERT_EQ(files.size(), 1);
    // The file name is a GUID in braces with capital hex digits: 36 characters counting the
    // hyphens, then ".txt".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}\\.txt$"))
                    .match(files.first())
                    .hasMatch())
        << files.first().toStdString();
    // The path is put together from the spool folder, not from the folder of received copies,
    // because the command was handed the original file.
    const QString path = QDir(printCommand.spoolFolder()).filePath(files.first());
    EXPECT_EQ(printedArgs(), (QStringList{path, QStringLiteral("Dock Printer 2")}));
    // Once the command has taken it, the file leaves the temporary folder.
    EXPECT_TRUE(printCommand.spoolFiles().isEmpty());

    // The queue speaks ZPL: the file holds the product tag's text and one CR LF.
    Recordset rows = db.data_db().query(productQuery());
    // spooled() has already removed the closing CR LF, so equality here means that the job added
    // nothing else to the writer's text.
    EXPECT_EQ(spooled(), labels::productTag(labels::ZPL, rows).text);
}

TEST_F(LabelJobs, FailuresPrintNothing)
{
    struct Case
    {
        const char *name;
        const char *lingo;
        QString select;
        QString command; // empty: the script of the test
        const char *message;
    };
    // The cases fail at successive stages: choosing the language, writing the text (the select
    // lacks Packing and ProductName), running the command and starting it. An empty command leaves
    // the current one in place and does not restore the test's script, so cases with a command of
    // their own have to stay at the end.
    const Case cases[] = {
        {"unknown language", "3", productQuery(), {}, "only 1 (IPL) and 2 (ZPL) are known"},
        {"writer error",
         "1",
         QStringLiteral("SELECT 'P-7' AS ProductRef, %1 AS WarehouseID").arg(warehouse),
         {},
         "\r\nLabel_ProductTag"},
        {"failing command", "1", productQuery(), QStringLiteral("/bin/false <file> <queue>"),
         "exit code 1"},
        {"missing command", "1", productQuery(), QStringLiteral("/nonexistent/lp <file>"),
         "could not be started"},
    };
    printer(QStringLiteral("WH-Q"), 1, QStringLiteral("ProductLabels = 1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The update has no WHERE clause and reaches all printers; this test has just one.
        exec(QStringLiteral("UPDATE tblServerPrinter SET PrinterLingo = %1")
                 .arg(QLatin1String(c.lingo)));
        if (!c.command.isEmpty())
            usePrintCommand(c.command);
        // Dialogs pile up over the cases, so without clearing them the count of 1 below would fail
        // from the second case on.
        shown.clear();
        EXPECT_FALSE(print(QStringLiteral("ProductTag"), c.select));
        ASSERT_EQ(shown.shown().size(), 1);
        EXPECT_EQ(shown.shown().first().icon, Dialogs::Icon::Critical);
        EXPECT_EQ(shown.shown().first().title, QStringLiteral("Print Label ProductTag"));
        EXPECT_TRUE(shown.shown().first().text.contains(QLatin1String(c.message)))
            << shown.shown().first().text.toStdString();
        // A spool file written for a command that failed goes as well.
        EXPECT_TRUE(printCommand.spoolFiles().isEmpty());
        // In the last two cases the fake is replaced by another program, so nothing may turn up
        // among its received files either.
        EXPECT_TRUE(spoolFiles().isEmpty());
        EXPECT_TRUE(printedArgs().isEmpty());
    }
    // A tag type without a writer is refused, not reported as printed.
    shown.clear();
    EXPECT_FALSE(print(QStringLiteral("palletTag"), productQuery(), 0, 0, QStringLiteral("WH-Q")));
    EXPECT_EQ(shown.shown().size(), 1);
}

TEST_F(LabelJobs, PalletTagsMarkOnlyThePalletsPrinted)
{
    // Pallet 502 is left out of the select and must stay unmarked. Pallet 503 belongs to bob while
    // ann prints, which shows that marking goes by the pallets in the rows and not by their user.
    exec(QStringLiteral("INSERT INTO tblPallet (PalletID, UserName, Printed) VALUES "
                        "(501, 'ann', 0), (502, 'ann', 0), (503, 'bob', 0)"));
    const QString select =
        QStringLiteral("SELECT %1 AS WarehouseID, 'MAIN' AS WarehouseRef, p AS PalletID, "
                       "'BEANS' AS ProductName, 'P-7' AS ProductRef, 'D-1' AS DonorRef, "
                       "'Acme' AS DonorName, 'R-100' AS LogRef, DATE '2025-03-04' AS "
                       "ReceivedDate, 10 AS QtyPerPallet, 5 AS HIValue, NULL::date AS ExpireDate "
                       "FROM unnest(ARRAY[501, 503]) AS p ORDER BY p")
            .arg(warehouse);

    // No printer for the tag: no job, and the reason is told.
    EXPECT_FALSE(print(QStringLiteral("PalletTag"), select));
    EXPECT_EQ(shown.texts(),
              QStringList(QStringLiteral("No Bar Code Printers are set up for PalletTag")));
    // A queue named by the caller does not spare the 2-D look-up: no pallet printer, no job.
    shown.clear();
    // This queue handles product labels only. Naming it gives the job a destination, but the 2-D
    // setting is looked up on a printer flagged for pallet labels, and there is none yet.
    printer(QStringLiteral("ZQ"), 2, QStringLiteral("ProductLabels = 1"));
    EXPECT_FALSE(print(QStringLiteral("PalletTag"), select, 0, 0, QStringLiteral("ZQ")));
    EXPECT_EQ(shown.texts(),
              QStringList(QStringLiteral("No Bar Code Printers are set up for PalletTag")));
    EXPECT_TRUE(printedArgs().isEmpty());
    shown.clear();

    // A pallet printer whose 2-D flag is clear prints the linear code.
    exec(QStringLiteral("UPDATE tblServerPrinter SET PalletLabels = 1, PalletLabel2D = 0"));
    ASSERT_TRUE(print(QStringLiteral("PalletTag"), select))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    // Each ZPL label opens with ^XA, so two of them mean one label for each of the two rows.
    EXPECT_EQ(spooled().count(QStringLiteral("^XA")), 2);
    EXPECT_TRUE(spooled().contains(QStringLiteral("^FO140,670^BY6,3.0^BAN,180,N,N,N^FD503^FS")));
    // A null expiry date prints as a pattern of asterisks, not as an empty field.
    EXPECT_TRUE(
        spooled().contains(QStringLiteral("^FO332,560^A0,N,50,50^FDEXPIRES: **/**/****^FS")));
    // Sorting inside string_agg gives the text a fixed order, so one comparison covers the printed
    // pallets and the one left out.
    Recordset printed = db.data_db().query(
        QStringLiteral("SELECT string_agg(PalletID || ':' || Printed, ' ' ORDER BY PalletID) "
                       "FROM tblPallet"));
    EXPECT_EQ(printed.Fields(0).toString(), QStringLiteral("501:1 502:0 503:1"));
}

TEST_F(LabelJobs, OutboundTagsFollowTheirOwnTwoDFlags)
{
    exec(QStringLiteral("INSERT INTO tblPallet (PalletID, UserName, Printed) VALUES "
                        "(601, 'ann', 0), (602, 'ann', 0), (603, 'ann', 0)"));
    // The three 2-D flags are set apart on purpose: on for order pallets, off for scheduled
    // locations and off for plain pallets. A tag that read a neighbour's flag would print the
    // wrong kind of code below.
    printer(QStringLiteral("OQ"), 2,
            QStringLiteral("OrderPalletLabel = 1, OrderPalletLabel2D = 1, SchedLocatLabel = 1, "
                           "SchedLocatLabel2D = 0, PalletLabel2D = 0"));
    ASSERT_TRUE(print(QStringLiteral("OutBoundPalletTag"),
                      QStringLiteral("SELECT %1 AS WarehouseID, 5001 AS OBPalletID, 'A-1' AS "
                                     "AgencyRef, 'Hope' AS AgencyName, 'Town' AS City, 'O-7' AS "
                                     "OrderRef, NULL::date AS PickUpDate, 'Dock' AS "
                                     "SchedLocatName, 'MAIN' AS WarehouseRef, 601 AS PalletID")
                          .arg(warehouse)))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    // ^BQ is the QR code of ZPL; its content is the letter O and the outbound pallet number, 5001.
    // The truck tag further down, whose own flag is 0, uses the linear ^BA code for the location
    // reference.
    EXPECT_TRUE(spooled().contains(QStringLiteral("^FO100,50^BQ,1,8,Q^FDO5001^FS")));
    // spooled() accepts a single file, so the first job's copy has to go before the second job
    // prints.
    QFile::remove(QDir(printCommand.receivedFolder()).filePath(spoolFiles().first()));

    ASSERT_TRUE(print(QStringLiteral("OutBoundTruckTag"),
                      QStringLiteral("SELECT %1 AS WarehouseID, 'DOCK3' AS SchedLocatRef, "
                                     "'Dock Three' AS SchedLocatName, 602 AS PalletID")
                          .arg(warehouse)));
    EXPECT_TRUE(spooled().contains(QStringLiteral("^FO100,50^BY6,3.0^BAN,250,N,N,N^FDDOCK3^FS")));
    // Both kinds mark the pallets they printed, and only those.
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT string_agg(PalletID || ':' || Printed, ' ' ORDER "
                                        "BY PalletID) FROM tblPallet"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("601:1 602:1 603:0"));
}

// Language 2 spool files are UTF-8 and say so; language 1 keeps one byte per character.
TEST_F(LabelJobs, SpoolFilesCarryTheirCodePage)
{
    printer(QStringLiteral("ZQ"), 2, QStringLiteral("ProductLabels = 1"));
    // This queue is not flagged for product labels, yet the job goes to it because the caller
    // names it: for product tags a named queue needs no matching flag.
    printer(QStringLiteral("IQ"), 1, QStringLiteral("ProductLabels = 0"));
    const QString select = QStringLiteral("SELECT 'P-7' AS ProductRef, '' AS Packing, "
                                          "'CAF\u00c9 AU LAIT' AS ProductName, %1 AS WarehouseID")
                               .arg(warehouse);
    for (const char *queue : {"ZQ", "IQ"}) {
        SCOPED_TRACE(queue);
        // Removes the copy left by the previous queue, so that the file opened below belongs to
        // this one.
        for (const QString &f : spoolFiles())
            QFile::remove(QDir(printCommand.receivedFolder()).filePath(f));
        ASSERT_TRUE(print(QStringLiteral("ProductTag"), select, 0, 0, QLatin1String(queue)))
            << shown.texts().join(QLatin1Char('\n')).toStdString();
        // The raw bytes are compared because spooled() would decode them as Latin-1 and hide the
        // very difference this test is about.
        QFile f(QDir(printCommand.receivedFolder()).filePath(spoolFiles().value(0)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (QByteArray(queue) == "ZQ") {
            // ^CI28 switches a ZPL printer to UTF-8. The accented E therefore takes two bytes
            // here, C3 89, while the language 1 file holds the single byte C9 and no ^CI command.
            EXPECT_TRUE(bytes.startsWith("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^CI28"));
            EXPECT_TRUE(bytes.contains("^FDCAF\xc3\x89 AU LAIT^FS"));
        } else {
            EXPECT_TRUE(bytes.contains("<STX>CAF\xc9 AU LAIT<CR><ETX>"));
            EXPECT_FALSE(bytes.contains("^CI"));
        }
    }
}

// A job for a CUPS queue (the print command is lp) asks the queue's state first, with the
// command's own server options: a stopped or rejecting queue, or one the print system does not
// know, prints nothing, is named in the message, and marks no pallet printed. The tools here
// stand in for lp and lpstat; the test below uses a real print server.
TEST_F(LabelJobs, QueueStateIsAskedBeforeAJobIsCalledPrinted)
{
    QTemporaryDir tools;
    // Writes a small shell script into the temporary folder. It is closed before it is made
    // executable, so its whole text is on disk by the time the job runs it.
    const auto tool = [&](const QString &name, const QByteArray &body) {
        QFile f(tools.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // The scripts and the test talk through three files: `state` is what lpstat shall answer,
    // `asked` is what lpstat was called with, and `jobs` collects the calls of lp.
    const QString state = tools.filePath(QStringLiteral("state.txt"));
    const QString asked = tools.filePath(QStringLiteral("asked.txt"));
    const QString jobs = tools.filePath(QStringLiteral("jobs.txt"));
    // The first line of the state file becomes the exit code and the rest the output. The
    // arguments are written with a single ">", so the file holds the latest question and not a
    // history.
    tool(QStringLiteral("lpstat"), QStringLiteral("printf '%s\\n' \"$*\" > '%1'\n"
                                                  "sed -n '2,$p' '%2'\n"
                                                  "exit $(head -n 1 '%2')\n")
                                       .arg(asked, state)
                                       .toUtf8());
    // lp leaves a trace as soon as it is called, so the absence of the jobs file proves that no
    // job was sent.
    tool(QStringLiteral("lp"), QStringLiteral("echo \"$*\" >> '%1'\n").arg(jobs).toUtf8());
    // The server options, -h with its value and -E, have to turn up again in the call of lpstat;
    // otherwise the state of a queue on some other server would be asked. The options that concern
    // the job itself, -d and -o raw, must not.
    usePrintCommand(tools.filePath(QStringLiteral("lp")) +
                    QStringLiteral(" -h printhost:631 -E -d <queue> -o raw <file>"));
    printer(QStringLiteral("dock"), 2, QStringLiteral("PalletLabels = 1, PalletLabel2D = 0"));
    exec(QStringLiteral("INSERT INTO tblPallet (PalletID, UserName, Printed) VALUES (701, 'ann', 0)"));
    const QString select = onePallet(701);

    struct Case
    {
        const char *name;
        const char *lpstat; // exit code, then its output
        const char *message; // empty: printed
    };
    // The answers follow the wording of lpstat: the "printer" line tells whether the queue is
    // stopped, the other whether it takes jobs. The answer about dock2 guards against matching a
    // name by its beginning, since "dock2" starts with "dock". The idle case has to stay last,
    // because it marks the pallet printed and the refused cases expect the flag to be 0.
    const Case cases[] = {
        {"stopped",
         "0\nprinter dock disabled since Sat Dec 19 14:24:39 2026 -\n\tPaused\n"
         "dock accepting requests since Sat Dec 19 14:24:39 2026\n",
         "The label printer queue 'dock' is stopped: the labels were not printed."},
        {"rejecting",
         "0\nprinter dock is idle.  enabled since Sat Dec 19 14:24:39 2026\n"
         "dock not accepting requests since Sat Dec 19 14:24:39 2026 -\n\tRejecting Jobs\n",
         "The label printer queue 'dock' is not accepting jobs: the labels were not printed."},
        {"unknown", "1\n",
         "The label printer queue 'dock' is not known to this computer's print system"},
        {"another queue's state", "0\nprinter dock2 is idle.  enabled since today\n"
                                  "dock2 accepting requests since today\n",
         "is not known"},
        {"idle",
         "0\nprinter dock is idle.  enabled since Sat Dec 19 14:24:39 2026\n"
         "dock accepting requests since Sat Dec 19 14:24:39 2026\n",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.lpstat);
        f.close();
        // Without this, a file left by an earlier job could pass for one of the current case.
        QFile::remove(jobs);
        shown.clear();
        const bool printed = print(QStringLiteral("PalletTag"), select);
        const QString flag = value(QStringLiteral("SELECT Printed FROM tblPallet WHERE PalletID = 701")).toString();
        QFile a(asked);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        // -p asks for the printer's state and -a whether it accepts requests; both name the queue,
        // so a single call answers both questions.
        EXPECT_EQ(QString::fromUtf8(a.readAll()).trimmed(),
                  QStringLiteral("-h printhost:631 -E -p dock -a dock"));
        // An empty message stands for the case that prints: the job reached lp and the pallet is
        // marked.
        if (*c.message == 0) {
            EXPECT_TRUE(printed) << shown.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(QFile::exists(jobs));
            EXPECT_EQ(flag, QStringLiteral("1"));
            continue;
        }
        EXPECT_FALSE(printed);
        EXPECT_FALSE(QFile::exists(jobs)) << "the job went to the queue";
        // The flag must still be 0: a pallet marked without a label would count as printed
        // although none came out.
        EXPECT_EQ(flag, QStringLiteral("0"));
        ASSERT_EQ(shown.shown().size(), 1);
        EXPECT_TRUE(shown.shown().first().text.contains(QLatin1String(c.message)))
            << shown.shown().first().text.toStdString();
        EXPECT_FALSE(shown.shown().first().text.contains(QLatin1String("SELECT")));
    }
}

// A refused job's message names the reason, never the label query or a statement's text.
TEST_F(LabelJobs, MessagesCarryNoStatementText)
{
    printer(QStringLiteral("WH-Q"), 2, QStringLiteral("ProductLabels = 1"));
    // The first query fails on the server before any label is written, while the second gets as
    // far as the print command. So the check covers a database error as well as a failure of the
    // command.
    const struct
    {
        const char *name;
        QString select;
        const char *reason;
    } cases[] = {
        {"a statement the server refuses",
         QStringLiteral("SELECT NoSuchColumn, %1 AS WarehouseID FROM tblPallet").arg(warehouse),
         "could not read or write its rows"},
        {"a failing print command", productQuery(), "exit code 3"},
    };
    // The fake command now ends with exit code 3, the number the second case looks for in the
    // message.
    printCommand.setWorks(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        EXPECT_FALSE(print(QStringLiteral("ProductTag"), c.select));
        ASSERT_EQ(shown.shown().size(), 1);
        const QString text = shown.shown().first().text;
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        // The search ignores case because PostgreSQL folds unquoted names to lower case: its own
        // error would say "nosuchcolumn", which an exact search would miss.
        for (const char *sql : {"SELECT", "tblPallet", "NoSuchColumn", "WarehouseID"})
            EXPECT_FALSE(text.contains(QLatin1String(sql), Qt::CaseInsensitive))
                << text.toStdString();
    }
}

// The same against a real print server: a private cupsd with a raw queue. Skipped where no
// cupsd can run.
class PrivateCups
{
public:
    // Writes a private configuration, starts the server and adds the queue "dock". An early return
    // leaves m_up false and the reason in m_why, so the caller has to ask up() before using the
    // object; only the last line sets it to true.
    PrivateCups()
    {
        // With a list of folders given, findExecutable looks there and not in PATH. The
        // administration programs are in /usr/sbin, which an ordinary user's PATH may lack.
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin")});
        if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                              {QStringLiteral("/usr/sbin")})
                                   .isEmpty()) {
            m_why = QStringLiteral("no cupsd or lpadmin on this machine");
            return;
        }
        const QString root = m_dir.path();
        // The configuration below points to these folders, so they are created before the server
        // starts.
        for (const char *d : {"spool", "cache", "state", "tmp", "log"})
            QDir(root).mkpath(QLatin1String(d));
        m_socket = root + QStringLiteral("/cups.sock");
        // The server listens on a socket file in the temporary folder, so it needs no port and
        // does not clash with the machine's own print system. Authentication is off and all
        // operations are allowed, because the test administers the queue as whatever user it runs
        // under.
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
                             "Browsing No\n<Location />\n  Order allow,deny\n  Allow all\n"
                             "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n"
                             "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                             "  </Limit>\n</Policy>\n")
                  .arg(m_socket));
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                             "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "FileDevice Yes\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                  .arg(root));
        m_server.setProgram(cupsd);
        // -f keeps cupsd in the foreground. Otherwise it would detach itself, and m_server could
        // no longer watch or stop it.
        m_server.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                               QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start();
        if (!m_server.waitForStarted(10000)) {
            m_why = QStringLiteral("cupsd does not start");
            return;
        }
        m_oldServer = qgetenv("CUPS_SERVER");
        // Programs started from here inherit this variable, so lpadmin, lpstat and lp talk to the
        // private server without being given its address. It has to be set before the first admin
        // call.
        qputenv("CUPS_SERVER", m_socket.toUtf8());
        // A started process is not yet a listening one, so this waits for the socket to appear: at
        // most 100 x 50 ms, or 5 seconds.
        for (int i = 0; i < 100 && !QFileInfo::exists(m_socket); ++i)
            QThread::msleep(50);
        // The -E after the queue's name enables the printer and makes it accept jobs, so the queue
        // starts out usable. Its output goes to /dev/null, and a job completes without a device.
        if (!QFileInfo::exists(m_socket) || !admin("lpadmin", {"-p", "dock", "-v", "file:///dev/null", "-E"})) {
            m_why = QStringLiteral("cupsd does not run here: ") + QString::fromLocal8Bit(m_server.readAll());
            return;
        }
        m_up = true;
    }
    ~PrivateCups()
    {
        // Asks the server to end and gives it 10 seconds before it is killed. The last wait makes
        // sure the process is gone before the members are destroyed, among them the folder it
        // writes to.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000))
                m_server.kill();
            m_server.waitForFinished();
        }
        if (m_oldServer.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_oldServer);
    }
    bool up() const { return m_up; }
    QString why() const { return m_why; }

    // Runs an administration command of the print system; true when it succeeded.
    bool admin(const char *program, const QStringList &arguments)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QLatin1String(program), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}), arguments);
        // All three conditions count: the program ended within 20 seconds, did not crash and
        // returned 0.
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // The jobs the queue has taken so far.
    int jobs()
    {
        QProcess p;
        // -W all includes completed jobs. A job for /dev/null is finished almost at once, so the
        // default list of pending jobs could miss it. CUPS names a job after its queue and a
        // number, such as dock-1, so counting "dock-" counts the jobs.
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), QStringLiteral("dock")});
        p.waitForFinished(20000);
        return int(QString::fromLocal8Bit(p.readAllStandardOutput()).count(QStringLiteral("dock-")));
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    // The short path under /tmp matters because the name of a Unix socket is limited to about a
    // hundred bytes. Members are destroyed in reverse order, so the folder, declared before the
    // process, is removed after it.
    QTemporaryDir m_dir{QStringLiteral("/tmp/quiv-cups-XXXXXX")};
    QString m_socket;
    QProcess m_server;
    QByteArray m_oldServer;
    bool m_up = false;
    QString m_why;
};

TEST_F(LabelJobs, StoppedCupsQueuePrintsNothing)
{
    PrivateCups cups;
    // An environment that cannot run the server skips the test with the reason instead of failing
    // it.
    if (!cups.up())
        GTEST_SKIP() << cups.why().toStdString();
    // No server option is given here, so lp and the query of the queue's state both find the
    // private server through CUPS_SERVER.
    usePrintCommand(QStringLiteral("lp -d <queue> -o raw <file>"));
    printer(QStringLiteral("dock"), 2, QStringLiteral("PalletLabels = 1, PalletLabel2D = 0"));
    exec(QStringLiteral("INSERT INTO tblPallet (PalletID, UserName, Printed) VALUES (801, 'ann', 0)"));
    const QString select = onePallet(801);
    const auto printedFlag = [&] {
        return value(QStringLiteral("SELECT Printed FROM tblPallet WHERE PalletID = 801")).toLong();
    };

    // cupsdisable stops the printing but not the accepting, so lp alone would take the job and
    // report success. This is the case in which asking for the state first makes the difference.
    ASSERT_TRUE(cups.admin("cupsdisable", {"dock"}));
    EXPECT_FALSE(print(QStringLiteral("PalletTag"), select));
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_TRUE(shown.shown().first().text.contains(
        QLatin1String("The label printer queue 'dock' is stopped")))
        << shown.shown().first().text.toStdString();
    EXPECT_EQ(printedFlag(), 0);
    // Nothing may wait in the queue either, or the labels would come out later, once the queue is
    // enabled again.
    EXPECT_EQ(cups.jobs(), 0);

    shown.clear();
    // The queue is enabled again before it is told to reject, so that the message can have one
    // cause only.
    ASSERT_TRUE(cups.admin("cupsenable", {"dock"}));
    ASSERT_TRUE(cups.admin("cupsreject", {"dock"}));
    EXPECT_FALSE(print(QStringLiteral("PalletTag"), select));
    EXPECT_TRUE(shown.texts().join(QString()).contains(QLatin1String("is not accepting jobs")))
        << shown.texts().join(QString()).toStdString();
    EXPECT_EQ(printedFlag(), 0);

    shown.clear();
    ASSERT_TRUE(cups.admin("cupsaccept", {"dock"}));
    ASSERT_TRUE(print(QStringLiteral("PalletTag"), select))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printedFlag(), 1);
    // One job in all: the two refused attempts left nothing behind, and the accepted one was sent
    // once.
    EXPECT_EQ(cups.jobs(), 1);
}

// Adds two products in one category for the case labels. Both names of places and categories are
// longer than their fields on the label, and only beans has a pick location, so the cutting and
// the missing location show up in the text.
class CaseLabels : public LabelJobs
{
protected:
    void SetUp() override
    {
        LabelJobs::SetUp();
        const long category =
            key(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES "
                               "('Canned Vegetables And Fruit Cocktail') RETURNING ProductCatID"));
        const long location =
            key(QStringLiteral("INSERT INTO tblLocation (WarehouseID, LocationName) VALUES (%1, "
                               "'PICK-AISLE-07-B') RETURNING LocationID")
                    .arg(warehouse));
        beans = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID) "
                                   "VALUES ('P-7', 'BEANS', %1) RETURNING ProductID")
                        .arg(category));
        // The pick location hangs on the pair of product and warehouse, which is why a product
        // without this row has none to print.
        exec(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, DefaultPickLocID) "
                            "VALUES (%1, %2, %3)")
                 .arg(beans)
                 .arg(warehouse)
                 .arg(location));
        // No warehouse row for corn.
        corn = key(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID) "
                                  "VALUES ('P-8', 'CORN', %1) RETURNING ProductID")
                       .arg(category));
    }
    // Sets the two options the case tag reads: whether labels are arranged for selection, and the
    // cap on the cases of a line. They are read from the database, so they have to be set before
    // write() is called.
    void settings(bool selection, int maxLabels)
    {
        exec(QStringLiteral("UPDATE tblFoodBank SET SelLabelOrder = %1, MaxCaseLabels = %2")
                 .arg(selection ? 1 : 0)
                 .arg(maxLabels));
    }
    // Case rows of one order: `cases` of beans (storage `beansStorage`) then 2 of corn (Frozen).
    Recordset rows(int cases, const QString &beansStorage = QStringLiteral("Dry"))
    {
        // One row stands for one case, and Quantity repeats the size of the whole line: rows(12)
        // gives 12 rows of beans with Quantity 12 and 2 of corn with Quantity 2. The column k
        // keeps beans before corn, since a UNION by itself promises no order.
        return db.data_db().query(
            QStringLiteral(
                "SELECT 'O-77' AS OrderRef, 'A-1' AS AgencyRef, 'Hope Pantry' AS AgencyName, "
                "'MAIN' AS WarehouseRef, %1 AS WarehouseID, "
                "TIMESTAMP '2025-07-04 15:05' AS PickUpDate, s.Storage, s.n AS OrderDetShipID, "
                "s.Quantity, s.ProductID, s.ProductRef, 'Pk 12' AS Packing, "
                "s.ProductName FROM (SELECT '%2' AS Storage, n, %3 AS Quantity, %4 AS ProductID, "
                "'P-7' AS ProductRef, 'BEANS' AS ProductName, 1 AS k "
                "FROM generate_series(1, %3) n UNION ALL SELECT 'Frozen', n, 2, %5, 'P-8', "
                "'CORN', 2 FROM generate_series(1, 2) n) s ORDER BY s.k, s.n")
                .arg(warehouse)
                .arg(beansStorage)
                .arg(cases)
                .arg(beans)
                .arg(corn));
    }
    labels::WriterResult write(short lingo, Recordset r)
    {
        // The time of printing is fixed, so that the headers which show it can be compared as
        // text.
        return labels::caseTag(ds.connection(), lingo, r,
                               QDateTime(QDate(2025, 7, 1), QTime(8, 15)));
    }

    long beans = 0;
    long corn = 0;
};

TEST_F(CaseLabels, TwelveCasesAndAProductWithoutWarehouseRow)
{
    // A cap of 999 is far above both lines, so no case is dropped.
    settings(false, 999);
    const labels::WriterResult r = write(labels::ZPL, rows(12));
    ASSERT_TRUE(r.ok()) << r.failure->message().toStdString();
    QStringList counters;
    // The counter is recognised by its place on the label, 272,42. The group runs up to the next
    // caret, which in ZPL starts the following command.
    static const QRegularExpression counter(QStringLiteral("\\^FO272,42\\^A0,N,34,34\\^FD([^^]*)"));
    for (auto m = counter.globalMatch(r.text); m.hasNext();)
        counters << m.next().captured(1);
    QStringList expected;
    // The case number is padded to three digits and the total is not: 001/12 up to 012/12.
    // Counting starts again with the next product, at 001/2.
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("%1/12").arg(i, 3, 10, QLatin1Char('0'));
    expected << QStringLiteral("001/2") << QStringLiteral("002/2");
    EXPECT_EQ(counters, expected);

    // Location cut to 12, category to 23; corn has no warehouse row and prints an empty location.
    EXPECT_TRUE(r.text.contains(QStringLiteral("^FO12,42^A0,N,34,34^FDPICK-AISLE-0^FS"
                                               "^FO272,42^A0,N,34,34^FD001/12^FS")));
    // "Canned Vegetables And F" is 23 characters long, and "PICK-AISLE-0" above it is 12.
    EXPECT_TRUE(
        r.text.contains(QStringLiteral("^FO12,110^A0,N,24,24^FDCanned Vegetables And F^FS")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("^FO12,42^A0,N,34,34^FD^FS"
                                               "^FO272,42^A0,N,34,34^FD001/2^FS")));
    EXPECT_TRUE(r.text.contains(QStringLiteral("^FO12,160^A0,N,24,24^FDMAIN - Not For Resale^FS"
                                               "^FO362,110^BY2,1.0^BAN,80,N,N,N^FDP-8^FS^XZ")));

    // Per order: agency header, storage header, cases, for each storage; then the end label.
    QStringList kinds;
    // A label ends with ^XZ, so splitting there gives one piece for each label. The kinds are told
    // apart by a text or position of their own, and whatever matches none of them counts as a
    // case.
    for (const QString &label : r.text.split(QStringLiteral("^XZ"), Qt::SkipEmptyParts)) {
        if (label.contains(QStringLiteral("END OF ORDER")))
            kinds << QStringLiteral("end");
        else if (label.contains(QStringLiteral("^FDAgency: A-1^FS")))
            kinds << QStringLiteral("agency");
        else if (label.contains(QStringLiteral("^FO12,32^A0,N,34,34^FD")))
            kinds << QStringLiteral("storage");
        else
            kinds << QStringLiteral("case");
    }
    // The order changes from Dry to Frozen storage after the beans, so both headers are printed a
    // second time, while the end label comes once.
    EXPECT_EQ(kinds.join(QLatin1Char(' ')), QStringLiteral("agency storage ")
                                                + QStringList(12, QStringLiteral("case")).join(' ')
                                                + QStringLiteral(" agency storage case case end"));
    // The header shows the pick-up time of the order, 15:05 as 03:05 PM, and not the time of
    // printing.
    EXPECT_TRUE(r.text.contains(QStringLiteral("^FO12,102^A0,N,24,24^FDOrder #: O-77^FS"
                                               "^FO32,128^A0,N,24,24^FDDate: 07/04/25^FS"
                                               "^FO332,128^A0,N,24,24^FDTime: 03:05 PM^FS"
                                               "^FO0,22^GB812,0,5^FS^XZ")));
    EXPECT_TRUE(r.text.endsWith(QStringLiteral(
        "^FO12,116^A0,N,26,26^FDOrder #: O-77^FS^FO12,144^A0,N,36,36^FD**** **** **** **** ****^FS"
        "^FO332,144^A0,N,24,24^FD^FS^FO0,22^GB812,0,5^FS^XZ")));
}

TEST_F(CaseLabels, CapAndSelectionArrangement)
{
    // Lines of 12 cases or more are over a cap of 12; every row over it leaves the end label.
    settings(false, 2);
    // With a cap of 2 even corn, a line of exactly 2 cases, is left out: a line is over the cap as
    // soon as its quantity reaches it.
    labels::WriterResult r = write(labels::ZPL, rows(12));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text.count(QStringLiteral("^XA")), 1);
    EXPECT_TRUE(r.text.contains(QStringLiteral("END OF ORDER ")));
    r = write(labels::IPL, rows(12));
    // In language 1 the formats are sent ahead of the labels that use them, so all four appear
    // although no case is printed.
    EXPECT_EQ(r.text.count(QStringLiteral("<STX><ESC>P;<ETX>")), 4);
    EXPECT_TRUE(r.text.endsWith(QStringLiteral(
        "<STX>**** **** **** **** ****<CR><ETX><STX><CR><ETX><STX><ETB><ETX><STX><FF><ETX>")));

    // Selection arrangement: storage header (time of printing), agency header, cases; no end.
    settings(true, 12);
    // Lines of 3 and 2 cases are below the cap of 12, so both products are printed.
    r = write(labels::ZPL, rows(3));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.text.contains(QStringLiteral("END OF ORDER")));
    // One agency header for Dry and one for Frozen.
    EXPECT_EQ(r.text.count(QStringLiteral("^FDAgency: A-1^FS")), 2);
    // The date and time are those passed by write(), 07/01/25 08:15 AM; in this arrangement the
    // pick-up time of the rows is not what the storage header shows.
    EXPECT_TRUE(r.text.startsWith(QStringLiteral(
        "^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^FO12,42^A0,N,34,34^FDDry^FS"
        "^FO412,42^A0,N,34,34^FDMAIN^FS^FO12,78^A0,N,24,24^FD^FS"
        "^FO12,104^A0,N,24,24^FD-------------------------------------------^FS"
        "^FO32,130^A0,N,24,24^FDDate: 07/01/25^FS^FO332,130^A0,N,24,24^FDTime: 08:15 AM^FS"
        "^FO0,22^GB812,0,5^FS^XZ")));

    // Every row over the cap: empty in language 2, the formats and the end of job in language 1.
    settings(true, 0);
    // Any quantity reaches a cap of 0. In ZPL a label carries its own layout, so nothing is left
    // to send, while language 1 still has its formats and closing form feed.
    EXPECT_TRUE(write(labels::ZPL, rows(3)).text.isEmpty());
    EXPECT_TRUE(
        write(labels::IPL, rows(3)).text.endsWith(QStringLiteral("<STX>R;<ETX><STX><FF><ETX>")));
}

class InfoTags : public LabelJobs
{
protected:
    Recordset product(const QString &detail1, const QString &detail2, int address1 = 0,
                      int address2 = 0, const QString &flags = QStringLiteral("0, 0, 0, 0"))
    {
        // The details are bound as $1 and $2, so long texts and quotes need no escaping. `flags`
        // is pasted in and named by the column list of x, so it needs exactly four values in this
        // order: detail 1 and 2 on receipt, then detail 1 and 2 on transform.
        return db.data_db().query(
            QStringLiteral("SELECT 'KEEP FROZEN' AS LabelHeader, $1::text AS LabelDetail1, "
                           "$2::text AS LabelDetail2, %1 AS PrintWHSEAddressOnLD1, "
                           "%2 AS PrintWHSEAddressOnLD2, x.* FROM (SELECT %3) AS "
                           "x(LD1PrintOnReceipt, LD2PrintOnReceipt, LD1PrintOnTransform, "
                           "LD2PrintOnTransform)")
                .arg(address1)
                .arg(address2)
                .arg(flags),
            {detail1, detail2});
    }
    // One unbroken word that wraps to the given number of lines of 70 characters, the last one
    // short by one: 12 lines are 839 letters.
    static QString words(int lines) { return QString(lines * 70 - 1, QLatin1Char('w')); }
};

TEST_F(InfoTags, FieldRowsFollowTheLineCounts)
{
    // Detail 1 of three lines, detail 2 of two, no address.
    const labels::WriterResult r = labels::productInfoTag(
        ds.connection(), labels::IPL,
        product(QString(140, QLatin1Char('a')) + QStringLiteral(" tail"), QString(100, 'b')),
        warehouse, 1);
    ASSERT_TRUE(r.ok()) << r.failure->message().toStdString();
    // Detail 1 has 145 characters and wraps to 70, 70 and 5; detail 2 has 100 and wraps to 70 and
    // 30. That makes the fields H1 to H3 and H4 to H5. Lines are 27 apart (169, 142, 115), and the
    // details are separated by a double step from 115 to 61 that leaves room for the rule L6. The
    // data follows in the order of the fields.
    EXPECT_EQ(r.text, QStringLiteral("<STX><ESC>C<ETX><STX><ESC>P;<ETX><STX>E1;F1;<ETX>"
                                     "<STX>H0;o224,12;f3;c25;h25;w25;d0,800<ETX>"
                                     "<STX>H1;o169,12;f3;c25;h12;w10;d0,70;<ETX>"
                                     "<STX>H2;o142,12;f3;c25;h12;w10;d0,70;<ETX>"
                                     "<STX>H3;o115,12;f3;c25;h12;w10;d0,70;<ETX>"
                                     "<STX>H4;o61,12;f3;c25;h12;w10;d0,70;<ETX>"
                                     "<STX>H5;o34,12;f3;c25;h12;w10;d0,70;<ETX>"
                                     "<STX>L6;o71,0;f0; l4;w812;D39;<ETX><STX>R<ETX>"
                                     "<STX><ESC>E1;<ETX><STX><CAN><ETX><STX>KEEP FROZEN<CR><ETX>")
                          + QStringLiteral("<STX>%1<CR><ETX>").arg(QString(70, 'a'))
                          + QStringLiteral("<STX>%1<CR><ETX>").arg(QString(70, 'a'))
                          + QStringLiteral("<STX> tail<CR><ETX>")
                          + QStringLiteral("<STX>%1<CR><ETX>").arg(QString(70, 'b'))
                          + QStringLiteral("<STX>%1<CR><ETX>").arg(QString(30, 'b'))
                          + QStringLiteral("<STX><ETB><ETX><STX><FF><ETX>"));

    // Both details empty: the header alone, without the rule; no copies in language 2: nothing.
    const labels::WriterResult bare =
        labels::productInfoTag(ds.connection(), labels::ZPL, product({}, {}, 1, 1), warehouse, 2);
    // Both address flags are set here, yet no address is printed, because it belongs to a detail
    // and both details are empty. Two copies are the same label written twice.
    EXPECT_EQ(bare.text, QStringLiteral("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN"
                                        "^FO12,44^A0,R,40,40^FDKEEP FROZEN^FS^XZ")
                             .repeated(2));
    EXPECT_TRUE(labels::productInfoTag(ds.connection(), labels::ZPL, product({}, {}), warehouse, 0)
                    .text.isEmpty());
}

TEST_F(InfoTags, ProcessTagChoosesTheDetailOfItsSource)
{
    // Receipt with only the transform flags: nothing.
    EXPECT_TRUE(labels::productInfoProcessTag(ds.connection(), labels::ZPL,
                                              product(QStringLiteral("one"), QStringLiteral("two"),
                                                      0, 0, QStringLiteral("0, 0, 1, 1")),
                                              warehouse, QStringLiteral("RECEIPT"))
                    .text.isEmpty());

    // Both receipt flags: detail 2 cut to 8 lines and the address (null Addr2 leaves a blank).
    const labels::WriterResult r = labels::productInfoProcessTag(
        ds.connection(), labels::ZPL,
        product(QStringLiteral("one"), words(12), 0, 1, QStringLiteral("1, 1, 0, 0")), warehouse,
        QStringLiteral("RECEIPT"));
    ASSERT_TRUE(r.ok()) << r.failure->message().toStdString();
    // 8 lines are left of the 12 in detail 2, and the address adds 2, which makes 10 in this font.
    EXPECT_EQ(r.text.count(QStringLiteral("^A0,N,21,16^FD")), 10);
    // The first line under the header already belongs to detail 2: with both receipt flags set,
    // the "one" of detail 1 is not printed.
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN"
                                                 "^FO12,44^A0,N,40,40^FDKEEP FROZEN^FS"
                                                 "^FO12,99^A0,N,21,16^FDwww")));
    // The address follows the 8 lines directly: 99 + 8 x 27 = 315, and its second line is at 342.
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("^FO12,315^A0,N,21,16^FD12 Dock St ^FS"
                                               "^FO12,342^A0,N,21,16^FDSpringfield, IL 62701^FS"
                                               "^XZ")));
}

// Prepares a product marked as mixed, with information text for transforms only, and a receipt
// that holds pallet 77. A test then calls setup, which registers the pallet and prints its case
// tags in a single call.
class MixedProduct : public LabelJobs
{
protected:
    void SetUp() override
    {
        LabelJobs::SetUp();
        printer(QStringLiteral("MQ"), 1, QStringLiteral("MixedProductLabels = 1"));
        product = key(QStringLiteral(
            "INSERT INTO tblProduct (ProductRef, ProductName, MixedProduct, LabelHeader, "
            "LabelDetail1, LD1PrintOnTransform) VALUES ('P-7', 'Assorted Frozen Meat', 1, "
            "'KEEP FROZEN', 'Store at 0F or below.', 1) RETURNING ProductID"));
        receipt = key(QStringLiteral("INSERT INTO tblLog (LogRef, WarehouseID) "
                                     "VALUES ('R-100', %1) RETURNING LogID")
                          .arg(warehouse));
        // This receipt line ties pallet 77 to the product and the receipt, whose reference R-100
        // becomes part of the scanned code.
        exec(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                            "WarehouseID, PalletID, Quantity) VALUES (%1, %2, 0, %3, 77, 1)")
                 .arg(receipt)
                 .arg(product)
                 .arg(warehouse));
    }
    bool setup(long pallet, long qty, const QString &source)
    {
        // Setup_MPTagPrint is given local variables, so whatever it does to them stays within this
        // call and the fixture's ids remain as they were.
        long logID = receipt, productID = product, cat = 0, wh = warehouse, palletID = pallet;
        double weight = 12.5;
        return ds.Setup_MPTagPrint(QStringLiteral("ann"), logID, productID, cat, wh, palletID,
                                   weight, qty, source);
    }
    QString palletRows()
    {
        return db.data_db()
            .query(QStringLiteral("SELECT string_agg(PalletID || ':' || OriginalQty || ':' || "
                                  "UserName, ' ') FROM tblPallet"))
            .Fields(0)
            .toString();
    }

    long product = 0;
    long receipt = 0;
};

TEST_F(MixedProduct, RegistersTheCaseAndPrintsTheScannableCode)
{
    ASSERT_TRUE(setup(77, 3, QStringLiteral("RECEIPT")))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    // The pallet is created on the first call and counts 1 although three tags are printed: the
    // count goes up by calls and not by copies.
    EXPECT_EQ(palletRows(), QStringLiteral("77:1:ann"));
    const QString text = spooled();
    // The code is "MP" followed by the receipt, product and weight, joined by plus signs.
    EXPECT_EQ(text.count(QStringLiteral("<STX>MPR-100+P-7+12.5<CR><ETX>")), 3);
    EXPECT_TRUE(text.endsWith(QStringLiteral("<STX><ETB><ETX><STX><FF><ETX>")));
    // A single form feed closes the whole job. The product's information text is flagged for
    // transforms, so a receipt adds no tag with a form feed of its own.
    EXPECT_EQ(text.count(QStringLiteral("<FF>")), 1);

    QFile::remove(QDir(printCommand.receivedFolder()).filePath(spoolFiles().first()));
    // The same pallet again, now without a source: its row is kept and its count goes from 1 to 2.
    ASSERT_TRUE(setup(77, 1, {}));
    EXPECT_EQ(palletRows(), QStringLiteral("77:2:ann"));

    // Without a pallet the tags come from the receipt line and nothing is counted.
    QFile::remove(QDir(printCommand.receivedFolder()).filePath(spoolFiles().first()));
    // Pallet number 0 stands for no pallet. The printed code is the same, and the count stays at
    // 2.
    ASSERT_TRUE(setup(0, 1, {}));
    EXPECT_EQ(palletRows(), QStringLiteral("77:2:ann"));
    EXPECT_TRUE(spooled().contains(QStringLiteral("<STX>MPR-100+P-7+12.5<CR><ETX>")));
}

TEST_F(MixedProduct, TransformCasesCarryTheirInformationTag)
{
    exec(QStringLiteral("UPDATE tblServerPrinter SET PrinterLingo = 2"));
    ASSERT_TRUE(setup(77, 2, QStringLiteral("TRANSFORM")))
        << shown.texts().join(QLatin1Char('\n')).toStdString();
    const QString text = spooled();
    const QString caseCode = QStringLiteral("^FDMPR-100+P-7+12.5^FS^XZ");
    const QString info = QStringLiteral("^FO12,44^A0,N,40,40^FDKEEP FROZEN^FS"
                                        "^FO12,99^A0,N,21,16^FDStore at 0F or below.^FS^XZ");
    // Two cases with two labels each, the case tag and the information tag.
    EXPECT_EQ(text.count(QStringLiteral("^XA")), 4);
    const int firstCase = int(text.indexOf(caseCode));
    const int firstInfo = int(text.indexOf(info));
    // The search starts one character after the first match, so it finds the next one. A missing
    // tag gives -1, which breaks the chain of comparisons below; the chain also demands that each
    // case is followed by its own information tag.
    const int secondCase = int(text.indexOf(caseCode, firstCase + 1));
    const int secondInfo = int(text.indexOf(info, firstInfo + 1));
    EXPECT_TRUE(firstCase >= 0 && firstCase < firstInfo && firstInfo < secondCase
                && secondCase < secondInfo);

    // Language 1: a form feed before each information tag, which ends with its own.
    QFile::remove(QDir(printCommand.receivedFolder()).filePath(spoolFiles().first()));
    exec(QStringLiteral("UPDATE tblServerPrinter SET PrinterLingo = 1"));
    ASSERT_TRUE(setup(77, 2, QStringLiteral("TRANSFORM")));
    const QString ipl = spooled();
    EXPECT_EQ(ipl.count(QStringLiteral("<STX><ETB><ETX><STX><FF><ETX><STX><ESC>C<ETX>")), 2);
    // Two cases and two information tags, each closed by a form feed: 4 in all. The two counted
    // above are those directly before an information tag.
    EXPECT_EQ(ipl.count(QStringLiteral("<STX><FF><ETX>")), 4);
    EXPECT_TRUE(ipl.endsWith(QStringLiteral("<STX>Store at 0F or below.<CR><ETX>"
                                            "<STX><ETB><ETX><STX><FF><ETX>")));
}

} // namespace
