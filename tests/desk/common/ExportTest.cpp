/*
 * Runs the export of a grid to a workbook with scripted dialogs and a recording desktop, then
 * reads the file back to compare its cells. An export asks for a file name, writes the file, opens
 * it through the desktop and tells the user where it went, so the tests check the dialogs by their
 * order. The user's data folder is moved to a temporary one for each export. The helpers around
 * it, for column hiding, the jump box, opening documents and transposing, are tested on their own.
 */
#include "desk/common/Export.h"
#include "desk/common/CorrespondenceJump.h"
#include "desk/lists/ListColumns.h"
#include "grid/GridView.h"
#include "tests/desk/common/RecordingDesktop.h"
#include "tests/fixtures/XlsxReader.h"

#include "platform/dialogs/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk::common;
using quiv::desk::lists::Set_GridIDColumnsHidden;
using namespace quiv::test;

namespace {

// Each cell follows from the row number, so any row can be checked without a table. Row 699 holds
// 1699, "A0699", "Pantry 699", 6 (699 % 7) and 1048.5 (699 * 1.5).
Recordset agencies(int count)
{
    QList<QList<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows.append({Variant(qint64(1000 + i)),
                     Variant(QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'))),
                     Variant(QStringLiteral("Pantry %1").arg(i)), Variant(qint64(i % 7)),
                     Variant(double(i) * 1.5)});
    return Recordset::fromRows({"AgencyID", "Agency Ref", "AgencyName", "Pallet ID", "Paid"}, rows);
}

TEST(GridHelpers, KeyColumnsAreTheDeclaredOnes)
{
    grid::GridView grid;
    grid.setRecordset(agencies(3));
    // The name is matched whatever its case: "agencyid" hides "AgencyID".
    Set_GridIDColumnsHidden(grid, {QStringLiteral("agencyid")});
    EXPECT_TRUE(grid.isColumnHidden(0));
    for (int c = 1; c < 5; ++c)
        EXPECT_FALSE(grid.isColumnHidden(c)) << c; // "Paid" and "Pallet ID" stay

    QComboBox jump;
    Set_TransJumpTool(jump, false);
    EXPECT_EQ(jump.count(), 4);
    EXPECT_EQ(jump.currentText(), QStringLiteral("Donation"));
    // Filling the same box again replaces its entries: three are left, not four and three more.
    Set_TransJumpTool(jump, true);
    EXPECT_EQ(jump.findText(QStringLiteral("Reminder")), -1);
    EXPECT_EQ(jump.count(), 3);
}

// An export's surroundings: the user's folder in a folder of its own, scripted answers and a
// desktop that records what it opened.
struct Exporting
{
    // The variable has to be set before an export asks Qt for the user's data folder, which on
    // Linux is derived from it. The services point to members of this same object and are good for
    // as long as it lives.
    Exporting()
    {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        s.dialogs = &dialogs;
        s.desktop = &desktop;
        s.userName = QStringLiteral("ann");
    }
    // The environment belongs to the whole process, so later tests would otherwise write below a
    // deleted folder. A variable that was unset comes back empty, which the XDG rules treat alike.
    ~Exporting() { qputenv("XDG_DATA_HOME", saved); }

    QTemporaryDir dir;
    // Read by its initializer, which runs before the constructor's body overwrites the variable.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    Services s;
};

// Five columns go in and three come out: AgencyID is named as a key by the caller, and Pallet ID,
// at index 3, is hidden in the grid.
TEST(ExportToExcel, EveryRowAndNoKeyColumn)
{
    Exporting e;
    ScriptedDialogs &dialogs = e.dialogs;
    RecordingDesktop &desktop = e.desktop;
    Services &s = e.s;
    const QTemporaryDir &dir = e.dir;
    QList<bool> pointer;
    // Records the calls in order; over the whole export one is expected, with busy false.
    s.pointer = [&pointer](bool busy) { pointer.append(busy); };

    grid::GridView grid;
    grid.setWindowTitle(QStringLiteral("Agencys : all"));
    grid.setRecordset(agencies(700)); // more rows than the grid has fetched
    // An active row further down must not move the start: the first row of data in the sheet is
    // still row 0.
    grid.setActiveRow(5);
    grid.setColumnHidden(3, true); // hidden by the user's layout
    // Guards the point of the test. If the grid already held all 700 rows, a complete sheet would
    // not prove that the export goes beyond them.
    ASSERT_LT(grid.rowCount(), 700);

    dialogs.queueSaveFile(); // the name proposed
    const QString path = Export_ToExcel(s, grid, {QStringLiteral("AgencyID")});
    ASSERT_FALSE(path.isEmpty());
    // The file and the sheet take the part of the title in front of " : ", so "Agencys : all"
    // gives "Agencys".
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/quiv/exports/Agencys-")));
    EXPECT_EQ(desktop.opened, QStringList{path});
    EXPECT_EQ(pointer, QList<bool>{false});

    const XlsxSheet sheet = readXlsx(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.sheetName, QStringLiteral("Agencys"));
    // 700 rows and the line of headers, which makes sheet row n the record n - 1.
    ASSERT_EQ(sheet.rows.size(), 701);
    // The headers as the list shows them.
    EXPECT_EQ(sheet.rows[0], (QStringList{"Agency Ref", "Agency Name", "Paid"}));
    EXPECT_EQ(sheet.rows[1], (QStringList{"A0000", "Pantry 0", "0"}));
    EXPECT_EQ(sheet.rows[700], (QStringList{"A0699", "Pantry 699", "1048.5"}));
    // The user is asked where, then told the file's name and where it went.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::SaveFile);
    // The path returned is the name that was proposed, as the user took it unchanged.
    EXPECT_EQ(dialogs.shown()[0].text, path);
    const QFileInfo file(path);
    EXPECT_EQ(dialogs.shown()[1].text,
              QStringLiteral("The list was saved as \"%1\" in the folder %2. It opens in the "
                             "spreadsheet program.")
                  .arg(file.fileName(), file.absolutePath()));
}

// A list in the main window's work area names the file, not the main window's title; a
// workstation without a spreadsheet program is told so, and where the file is.
TEST(ExportToExcel, NamedAfterTheListWindowAndToldWhereItWent)
{
    // Comes before the window, so the dialogs and services are still there when the window is
    // destroyed.
    Exporting e;
    ScriptedDialogs &dialogs = e.dialogs;
    e.desktop.canOpen = false;

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("ZARN Orvindale - Main Warehouse - admin"));
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    // Has no parent at first; addSubWindow() below hands it, with its grid, to the work area.
    auto *list = new QWidget;
    list->setWindowTitle(QStringLiteral("Products"));
    auto *grid = new grid::GridView(list);
    grid->setRecordset(agencies(2));
    area->addSubWindow(list);

    dialogs.queueSaveFile();
    const QString path = Export_ToExcel(e.s, *grid);
    // The main window's title also has parts that could name a file, so the prefix shows that the
    // list's own window was used.
    EXPECT_TRUE(path.startsWith(e.dir.path() + QStringLiteral("/quiv/exports/Products-")))
        << path.toStdString();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[1].text.contains(QFileInfo(path).fileName()));
    EXPECT_TRUE(dialogs.shown()[1].text.endsWith(
        QStringLiteral("No program to open it was found on this workstation.")));
}

// The file goes where the user says, a workbook's ending added when left off; Cancel writes
// nothing and says nothing more.
TEST(ExportToExcel, GoesWhereTheUserChooses)
{
    struct Case
    {
        const char *what;
        bool cancel;
    };
    // For the cancelled case nothing is queued, and the unanswered file dialog counts as Cancel.
    for (const Case &c : {Case{"cancelled", true}, Case{"a folder and name chosen", false}}) {
        Exporting e;
        const QString chosen = e.dir.path() + QStringLiteral("/elsewhere/march");
        // Created beforehand, so the export finds the folder that the user names.
        QDir().mkpath(e.dir.path() + QStringLiteral("/elsewhere"));
        grid::GridView grid;
        grid.setRecordset(agencies(3));
        if (!c.cancel)
            e.dialogs.queueSaveFile(chosen);
        const QString path = Export_ToExcel(e.s, grid);
        EXPECT_EQ(path, c.cancel ? QString() : chosen + QStringLiteral(".xlsx")) << c.what;
        EXPECT_EQ(QFileInfo::exists(chosen + QStringLiteral(".xlsx")), !c.cancel) << c.what;
        // Cancel leaves just the question for the file name; otherwise the notice about the saved
        // file follows it.
        EXPECT_EQ(e.dialogs.shown().size(), c.cancel ? 1 : 2) << c.what;
        EXPECT_EQ(e.desktop.opened.size(), c.cancel ? 0 : 1) << c.what;
        if (!c.cancel) {
            // Three records and the headers.
            EXPECT_EQ(readXlsx(path).rows.size(), 4) << c.what;
        }
        // Nothing is left where the name was proposed.
        EXPECT_TRUE(QDir(e.dir.path() + QStringLiteral("/quiv/exports")).isEmpty()) << c.what;
    }
}

// A shell would split this name at its blanks and end the command at the semicolon. One entry
// equal to the full path shows that it arrived whole.
TEST(ShellOpen, PathGoesAsOneArgument)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    Services s;
    s.dialogs = &dialogs;
    s.desktop = &desktop;
    const QString doc = dir.path() + QStringLiteral("/FAOM Errors; rm -rf x.txt");
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Shell_Open(s, doc);
    EXPECT_EQ(desktop.opened, QStringList{doc});
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // Three failures in a row, whose messages are checked in this order: a file that does not
    // exist, one with an unknown ending, and a known document that the desktop cannot open. The
    // first two share a text; the last names the path under a title of its own.
    Shell_Open(s, dir.path() + QStringLiteral("/missing.txt"));
    QFile odd(dir.path() + QStringLiteral("/a.unknown"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    Shell_Open(s, odd.fileName());
    desktop.canOpen = false;
    Shell_Open(s, doc);
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Could not find associated Executable"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Executable Not Found"));
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("Could not find associated Executable"));
    EXPECT_EQ(dialogs.shown()[2].text,
              QStringLiteral("Executable for '") + doc + QLatin1Char('\''));
    EXPECT_EQ(dialogs.shown()[2].title, QStringLiteral("Launch Failed"));
    // One entry came from the first call, so the three failing calls added one between them.
    EXPECT_EQ(desktop.opened.size(), 2);
}

// Two rows of three become three rows of two, with t[c][r] equal to a[r][c]: t[2][1] is a[1][2],
// which is 6, and t[0][1] is a[1][0], which is 4.
TEST(TransposeArray, SwapsTheIndexes)
{
    const QList<QList<Variant>> a = {{Variant(1), Variant(2), Variant(3)},
                                     {Variant(4), Variant(5), Variant(6)}};
    const QList<QList<Variant>> t = Transpose_Array(a);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[2][1].toLong(), 6);
    EXPECT_EQ(t[0][1].toLong(), 4);
}

} // namespace
