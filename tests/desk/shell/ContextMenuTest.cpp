// The shared context menu: its options per context, its frame and the find commands over the
// test's business schema.
#include "dataserver/DataServerError.h"
#include "desk/shell/ContextMenuLogic.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/KeyedTable.h"
#include "tests/desk/common/CommonFixture.h"

#include <QList>
#include <QSet>
#include <QWidget>

using namespace quiv;
using namespace quiv::desk;

namespace {

// Tests build a menu or a command runner on allThere(), run it, then compare the log in calls with
// the expected lines. The recording callbacks capture the fixture and read permissions and
// formRecords at the moment they are called, so a test may change either after its menu has been
// built.
class ContextMenuTest : public test::CommonDb
{
protected:
    // Every window and routine the commands reach, recorded.
    ContextServices allThere()
    {
        // The structure takes the addresses of gl, registry and dialogs and not copies, so a test
        // can set gl.gSelectedID between two commands and the next command sees the new value.
        ContextServices s;
        s.data = data.get();
        s.dialogs = &dialogs;
        s.globals = &gl;
        s.forms = &registry;
        s.menuAction = [this](const QString &key) { calls << QStringLiteral("menu ") + key; };
        s.pointer = [this](bool busy) { pointer.append(busy); };
        // The form is never shown here, so the callback itself has to delete it. Its name is read
        // first, since the form is gone afterwards.
        s.showModal = [this](QWidget *form) {
            calls << QStringLiteral("modal ") + form->objectName();
            delete form;
        };
        // A form without an entry in formRecords answers 0, because QHash::value returns a
        // default-built long for an unknown key.
        s.passSelected = [this](const QString &form) { return formRecords.value(form); };
        s.formCommand = [this](const QString &form, int index) {
            calls << QStringLiteral("%1 %2").arg(form).arg(index);
        };
        s.hasPermission = [this](const QString &key, bool) { return permissions.contains(key); };
        // Whatever reference is typed counts as found, with product 7. Only the reference and the
        // mode are logged, so a test can tell the two routes apart without any product on file.
        s.findProduct = [this](const QString &ref, long &id, const QString &mode) {
            calls << QStringLiteral("find product %1 mode '%2'").arg(ref, mode);
            id = 7;
            return true;
        };
        s.runReport = [this](const QString &mode, const QString &file, const QString &formula) {
            calls << QStringLiteral("report %1 %2 %3").arg(mode, file, formula);
        };
        s.printLabel = [this](const QString &type, const QString &statement) {
            calls << type + QLatin1Char(' ') + statement;
        };
        // Builds one recorder for the three services with the same signature. The inner lambda
        // copies the pointer to the word, which is a string literal and so outlives this function,
        // and AuditDonor on record 0 is logged as "audit AuditDonor 0".
        const auto record = [this](const char *what) {
            return [this, what](const QString &key, long id) {
                calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(what), key).arg(id);
            };
        };
        s.showAudits = record("audit");
        s.showNewReminder = record("reminder");
        s.showCorrespondence = record("correspondence");
        s.newCorrespondenceEntry = [this](long id, const QString &desc, const QString &kind) {
            calls << QStringLiteral("entry %1 %2 %3").arg(id).arg(desc, kind);
        };
        s.showCompletedReminders = [this] { calls << QStringLiteral("completed"); };
        s.sendCorrespondenceLetter = [this](const QString &kind, const QString &condition) {
            calls << QStringLiteral("letter %1 %2").arg(kind, condition);
        };
        s.sendEmailCorrespondence = [this](long id, const QString &kind) {
            calls << QStringLiteral("email %1 %2").arg(id).arg(kind);
        };
        s.followUpPopupAction = [this](const QString &key, long id) {
            calls << QStringLiteral("followup %1 %2").arg(key).arg(id);
        };
        s.reminderInForm = [] { return 0L; };
        s.applyCredits = [this](long order) { calls << QStringLiteral("credits %1").arg(order); };
        s.markSelectedRows = [this](bool mark) { calls << QStringLiteral("mark %1").arg(mark); };
        s.orderLineProduct = [](long &, long &, long &) { return false; };
        s.depositAgencyChosen = [](long) { return true; };
        const char *windows[] = {
            window::kAgencyAR,       window::kDonorList,      window::kProductList,
            window::kGrantList,      window::kOrderInquiry,   window::kOrderLists,
            window::kReceiptInquiry, window::kReceiptSearch,  window::kPalletInquiry,
            window::kLimitList,      window::kAgencySchedule, window::kAgencyUserGroups,
            window::kPlacement,      window::kReceiptLine,    window::kProductInfo,
            window::kOrderForm,      window::kOrderLineForm};
        for (const char *name : windows) {
            const QString n = QLatin1String(name);
            // The name is captured by value because the opener is kept in the registry and runs
            // long after this loop has ended. The log line holds window, selected record and mode,
            // as in "open Show_ReceiptSearch 3 ProductAdjustments".
            registry.add(n, [this, n](const OpenRequest &r) -> QWidget * {
                calls << QStringLiteral("open %1 %2 %3")
                             .arg(n, r.selected.toString(), r.pass.value("Mode").toString());
                auto *w = new QWidget;
                w->setObjectName(n);
                return w;
            });
        }
        // Takes each opened window and deletes it at once; the opener above creates it without a
        // parent, so nothing else would free it.
        registry.setHost([](QWidget *w) { delete w; });
        return s;
    }

    // Lists the visible options as "number caption tag", with " (greyed)" added when disabled. The
    // four clipboard items and their separator lie below kFirstOption and are left out. Hidden
    // items are skipped, so a position in the list equals the item number less 5 only as long as
    // no item before it is hidden.
    QStringList visibleOptions(const ContextMenuLogic &menu) const
    {
        QStringList out;
        for (int i = ContextMenuLogic::kFirstOption; i < ContextMenuLogic::kItems; ++i) {
            const ContextMenuItem &item = menu.items()[size_t(i)];
            if (item.visible)
                out << QStringLiteral("%1 %2 %3%4")
                           .arg(i)
                           .arg(item.caption, item.tag, item.enabled ? "" : " (greyed)");
        }
        return out;
    }

    // Menus and commands point into these members. They are locals of the test bodies, so they are
    // gone before the fixture destroys gl and registry.
    desk::Globals gl;
    FormRegistry registry;
    QStringList calls;
    // Empty at the start, so each permission is refused until a test adds its key.
    QStringList permissions;
    QHash<QString, long> formRecords;
};

TEST_F(ContextMenuTest, AnUnknownContextShowsTheFourFixedItemsOnly)
{
    ContextMenuLogic menu(allThere());
    // Fills a known context first, so that options left over from it would show up in the first
    // unknown one.
    menu.fill(QStringLiteral("Agency"));
    // Context names are matched exactly: another case or a trailing blank makes a name unknown.
    for (const char *name : {"NoSuchList", "", "agency", "Agency ", "Print Pick List"}) {
        menu.fill(QLatin1String(name));
        EXPECT_TRUE(visibleOptions(menu).isEmpty()) << name;
    }
    const auto &items = menu.items();
    const QStringList fixed = {"Cu&t", "&Copy", "Copy &Grid Data to Excel", "&Paste", "-"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[size_t(i)].caption, fixed[i]);
        EXPECT_TRUE(items[size_t(i)].visible);
    }
    // Cut is greyed although its service is there, while the strip handler further down does run
    // it.
    EXPECT_FALSE(items[0].enabled);
    EXPECT_TRUE(items[1].enabled);

    // The fixed items run the standard commands; Cut cannot be chosen, the separator is nothing.
    for (int i = 0; i < 5; ++i)
        menu.mnuRightClick1_Click(i);
    EXPECT_EQ(calls, (QStringList{"menu EditCopy", "menu CopyToExcel", "menu EditPaste"}));
    calls.clear();
    // Five keys give four calls: Cut runs by this way, and EditProductInfo does nothing here
    // because it belongs to the pop-up menu.
    for (const char *key : {"Cut", "Copy", "CopyGridDatatoExcel", "Paste", "EditProductInfo"})
        menu.InteropMenuStrip(QLatin1String(key));
    EXPECT_EQ(calls,
              (QStringList{"menu EditCut", "menu EditCopy", "menu CopyToExcel", "menu EditPaste"}));
}

TEST_F(ContextMenuTest, ContextsFillTheirOptionsInItemOrder)
{
    ContextMenuLogic menu(allThere());
    menu.fill(QStringLiteral("Agency"));
    QStringList agency = visibleOptions(menu);
    // Stops the test when the count differs, since the indexes below would run past the end of a
    // shorter list. Sixteen options fill items 5 to 20 without a gap, so agency[7] is item 12.
    ASSERT_EQ(agency.size(), 16);
    EXPECT_EQ(agency[7], QStringLiteral("12 &Print Bar Code Tag PrintBCAgencyTag"));
    EXPECT_EQ(agency[15], QStringLiteral("20 View Agency Pickup ViewAgencyPickup"));

    // The same menu object is filled again, so a shorter context must hide what a longer one
    // showed: 16 options become 14, and item 12 changes from the bar code tag to the contact
    // audit.
    menu.fill(QStringLiteral("AAgeContact"));
    agency = visibleOptions(menu);
    ASSERT_EQ(agency.size(), 14);
    EXPECT_EQ(agency[7], QStringLiteral("12 A&udit Contact AuditAgencyCont"));

    menu.fill(QStringLiteral("Donor"));
    QStringList donor = visibleOptions(menu);
    ASSERT_EQ(donor.size(), 9);
    EXPECT_EQ(donor[2], QStringLiteral("7 A&udit Donor AuditDonor"));
    EXPECT_EQ(donor[7], QStringLiteral("12 &Print Bar Code Tag PrintBCDonorTag"));
    // The donor's category list keeps the numbering of the donor list but puts other commands at
    // items 7 and 12, so a number means something only together with its context.
    menu.fill(QStringLiteral("ADonXCat"));
    donor = visibleOptions(menu);
    EXPECT_EQ(donor[2], QStringLiteral("7 A&udit Category AuditDonorXCat"));
    EXPECT_EQ(donor[7],
              QStringLiteral("12 Record a &Phone Call to Donor PopUpDCorrespondPhoneCall"));

    menu.fill(QStringLiteral("Set Delivered/PickedUp"));
    EXPECT_EQ(visibleOptions(menu), (QStringList{"5 &Set Selected Rows SetSelectedRows",
                                                 "6 Clear Selected &Rows ClearSelectedRows"}));
    menu.fill(QStringLiteral("Product"));
    EXPECT_EQ(visibleOptions(menu).last(), QStringLiteral("13 &Edit Product Info EditProductInfo"));
}

TEST_F(ContextMenuTest, OrderEntryGreysConfirmWithoutTheRightAndOffersCreditsBySetting)
{
    ContextMenuLogic menu(allThere());
    struct Row
    {
        const char *prompt; // NULL: a Null column
        bool credits;
    };
    for (const Row row :
         {Row{"0", false}, Row{"1", true}, Row{"Auto", true}, Row{nullptr, false}}) {
        // A one-row SELECT of a literal stands in for the food bank record, so the setting changes
        // without a table row being written. The cast to text gives the Null column a type.
        data->GetRst_Static(row.prompt ? QStringLiteral("SELECT '%1'::text AS CreditApplyPrompt")
                                             .arg(QLatin1String(row.prompt))
                                       : QStringLiteral("SELECT NULL::text AS CreditApplyPrompt"),
                            gl.rstFoodBank);
        // The setting is read at each fill: the same menu object must follow the new recordset in
        // every round.
        menu.fill(QStringLiteral("Order1"));
        const QStringList options = visibleOptions(menu);
        EXPECT_EQ(options.contains(QStringLiteral("12 Appl&y Credits Order1ApplyCredits")),
                  row.credits)
            << options.join(QLatin1Char('|')).toStdString();
        // Inquiry stays at position 6 in all four rounds because the optional Apply Credits is
        // item 12 and comes after it. Audit Order keeps number 14 even when item 12 is hidden;
        // numbers do not close up.
        EXPECT_EQ(options[6], QStringLiteral("11 &Inquiry OrderInquiry"));
        EXPECT_EQ(options.last(), QStringLiteral("14 A&udit Order AuditOrder"));
    }
    // No permission has been added so far, so Confirm is shown but greyed rather than hidden.
    EXPECT_EQ(visibleOptions(menu)[4], QStringLiteral("9 Confi&rm Pickup Order1Confirm (greyed)"));
    // The next menu starts afresh: its item 9 is enabled.
    menu.fill(QStringLiteral("Donor"));
    EXPECT_EQ(visibleOptions(menu)[4],
              QStringLiteral("9 &View Correspondence ViewDonCorrespondence"));
    // The right is looked up when the menu is filled, so adding it after the menu was built is
    // enough for the next fill.
    permissions << QStringLiteral("mnuActionsOPConfirm");
    menu.fill(QStringLiteral("AOrderMisc"));
    EXPECT_EQ(visibleOptions(menu)[4], QStringLiteral("9 Confi&rm Pickup Order1Confirm"));

    // Apply Credits applies the credits of the order the form shows and runs no form command.
    formRecords.insert(QStringLiteral("frmOrder"), 41);
    menu.commands().run(QStringLiteral("Order1ApplyCredits"));
    // The order number 41 comes from the record of frmOrder. This is the first entry in calls, as
    // filling the menus above logged nothing.
    EXPECT_EQ(calls, QStringList{"credits 41"});
}

TEST_F(ContextMenuTest, CommandsWithoutTheirWindowsAreGreyedAndDoNothing)
{
    // Only the data, the dialogs, the globals and a registry without windows are set; every
    // callback stays empty. The menu must test for a service before offering or calling it, since
    // calling an empty std::function throws.
    ContextServices s;
    s.data = data.get();
    s.dialogs = &dialogs;
    s.globals = &gl;
    s.forms = &registry;
    ContextMenuLogic menu(s);
    menu.fill(QStringLiteral("Agency"));
    for (const QString &option : visibleOptions(menu))
        EXPECT_TRUE(option.endsWith(QLatin1String("(greyed)"))) << option.toStdString();
    // Clicks the first option although it is greyed: the click handler has to check this itself
    // and show no message either.
    menu.mnuRightClick1_Click(5);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ContextMenuTest, FindCommandsTakeReferencesLiterally)
{
    // The doubled quotes are SQL escapes, so the stored reference is O'Brien with one quote, the
    // same text that is typed below.
    const qint64 agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) "
                                                "VALUES ('O''Brien', 'X') RETURNING AgencyID"));
    const qint64 donor = insert(QStringLiteral(
        "INSERT INTO tblDonor (DonorRef, DonorName) VALUES ('D''1', 'Y') RETURNING DonorID"));
    ContextCommands commands(allThere());
    struct Row
    {
        const char *key;
        const char *typed;
        QString expected; // the window opened, or the message shown
    };
    // Every typed text but the last holds a quote. Taken as part of the SQL text, "x' OR '1'='1"
    // would match any agency; taken as a value it matches none and the not-on-file message
    // appears.
    const Row rows[] = {
        {"AgencyFind", "O'Brien", QStringLiteral("open ShowAgencyAR %1 AgencyInquiry").arg(agency)},
        {"AgencyFind", "x' OR '1'='1", QStringLiteral("Agency not on file!")},
        {"DonorFind", "D'1", QStringLiteral("open ShowDonorList %1 DonorInquiry").arg(donor)},
        {"GrantFind", "G'1", QStringLiteral("Grant not on file!")},
        {"ReceiptFind", "'; DROP TABLE tblLog; --", QStringLiteral("Log not on file!")},
        {"OrderFind", "O'1", QStringLiteral("Order not on file!")},
        {"LocationFind", "Z'", QStringLiteral("Location not on file!")},
        {"PalletFind", "12a", QStringLiteral("Numbers only!")},
    };
    for (const Row &row : rows) {
        calls.clear();
        dialogs.clear();
        pointer.clear();
        // The answer must be queued before the command runs, because the command asks for its
        // reference at once.
        dialogs.queueInput(QLatin1String(row.typed));
        commands.run(QLatin1String(row.key));
        // Without a logged call the outcome is a message. Text 0 is the prompt for the reference,
        // so the message is text 1; value() gives an empty string instead of failing when there is
        // none.
        const QString seen = calls.isEmpty() ? dialogs.texts().value(1) : calls.value(0);
        EXPECT_EQ(seen, row.expected) << row.key << " " << seen.toStdString();
        // "12a" is refused before any search starts. The other failed finds must set the busy
        // pointer once and take it back once, in that order.
        if (QLatin1String(row.key) == QLatin1String("PalletFind")) {
            EXPECT_TRUE(pointer.isEmpty()); // the pointer is not touched
        } else if (calls.isEmpty()) {
            EXPECT_EQ(pointer, (QList<bool>{true, false})) << row.key;
        }
    }
    // The donor was the last record found. The five finds after it failed and must leave the
    // selection as it was.
    EXPECT_EQ(gl.gSelectedID, long(donor));

    // An empty answer ends the command with nothing shown.
    dialogs.clear();
    calls.clear();
    dialogs.queueInput(QString());
    commands.run(QStringLiteral("AgencyFind"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Enter an Agency Ref to find."});
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ContextMenuTest, PalletAndLocationFindsAndAnOrderWithoutAgency)
{
    gl.gWarehouseID = 1;
    // Pallet 0 gets a food box row of its own, so its refusal below is a rule and not a lack of
    // data. The B1 location lies in warehouse 2, outside the current one, and the A1 location has
    // the reference X, so it can be found by its name only.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblFoodBoxInv (PalletID, Quantity) VALUES (9001, 1), (0, 1);"
                       "INSERT INTO tblLocation (LocationName, LocationRef, WarehouseID) VALUES "
                       "('B1 Freezer', 'B1', 2), ('A1 Freezer', 'X', 1);"
                       "INSERT INTO tblOrder (OrderRef, AgencyID) VALUES ('NOAGENCY', 0)"));
    const long location =
        long(dataValue(QStringLiteral(
                           "SELECT LocationID FROM tblLocation WHERE LocationName = 'A1 Freezer'"))
                 .toLong());
    ContextCommands commands(allThere());
    // Runs one find with a fresh log and returns either the first logged call or the message after
    // the prompt, so each case below is a single comparison.
    const auto find = [&](const char *key, const char *typed, ContextRoute route) {
        calls.clear();
        dialogs.clear();
        dialogs.queueInput(QLatin1String(typed));
        commands.run(QLatin1String(key), route);
        return calls.isEmpty() ? dialogs.texts().value(1) : calls.value(0);
    };
    // A pallet of finished food boxes only: found from the pop-up menu, not from the strip;
    // pallet 0 is no pallet.
    EXPECT_EQ(find("PalletFind", "9001", ContextRoute::PopUp),
              QStringLiteral("open Show_PalletInquiry 9001 PalletInquiry"));
    gl.gSelectedID = 5;
    EXPECT_EQ(find("PalletFind", "9001", ContextRoute::Interop),
              QStringLiteral("Pallet not on file!"));
    EXPECT_EQ(find("PalletFind", "0", ContextRoute::PopUp), QStringLiteral("Pallet not on file!"));
    // Name or reference beginning with the text, in the current warehouse only.
    EXPECT_EQ(find("LocationFind", "A1", ContextRoute::PopUp),
              QStringLiteral("open Show_PalletInquiry %1 LocationInquiry").arg(location));
    // B1 fits both name and reference of a location, but that one belongs to warehouse 2 while
    // gWarehouseID is 1.
    EXPECT_EQ(find("LocationFind", "B1", ContextRoute::PopUp),
              QStringLiteral("Location not on file!"));
    // The order itself is found; the command stops because its AgencyID is 0, and shows a critical
    // message instead of opening a window.
    EXPECT_EQ(find("OrderFind", "NOAGENCY", ContextRoute::PopUp),
              QStringLiteral("AgencyID is 0! Call ZARN immediately!"));
    // Box 0 is the input prompt, so the message is box 1.
    EXPECT_EQ(dialogs.shown().value(1).icon, Dialogs::Icon::Critical);
    // The product look-up's mode differs by route.
    EXPECT_EQ(find("ProductFind", "P1", ContextRoute::Interop),
              QStringLiteral("find product P1 mode ''"));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Enter an Product Ref to find."));
    EXPECT_EQ(find("ProductFind", "P1", ContextRoute::PopUp),
              QStringLiteral("find product P1 mode 'ProductFind'"));
}

TEST_F(ContextMenuTest, InteropGuardAndRecordKeys)
{
    ContextCommands commands(allThere());
    // Gives the donor form record 12 while the list selection is 0 and later 3, so each number in
    // the log tells which of the two sources a command used.
    formRecords.insert(QStringLiteral("frmDonor"), 12);
    gl.gSelectedID = 0;
    // One key each for an audit, a reminder, the correspondence, a window and a label. From the
    // strip all five do nothing while no record is selected.
    for (const char *key : {"AuditDonor", "NewDonorReminder", "ViewDonCorrespondence",
                            "AgencyOrders", "PrintBCDonorTag"})
        commands.run(QLatin1String(key), ContextRoute::Interop);
    EXPECT_TRUE(calls.isEmpty());
    // Not guarded: the letter names donor 0; the completed reminders open.
    commands.run(QStringLiteral("PopUpDCorrespondLetter"), ContextRoute::Interop);
    commands.run(QStringLiteral("ShowComplete"), ContextRoute::Interop);
    commands.run(QStringLiteral("ShowComplete"), ContextRoute::PopUp); // interop only
    // The pop-up menu has no guard; detail audits and new reminders use the donor form's record.
    commands.run(QStringLiteral("AuditDonor"));
    commands.run(QStringLiteral("AuditDonorCont"));
    commands.run(QStringLiteral("NewDonorReminder"));
    gl.gSelectedID = 3;
    gl.gWarehouseID = 2;
    // The same key takes its donor from another place by route: the pop-up menu above used 12 from
    // the form, the strip uses the selected row 3.
    commands.run(QStringLiteral("NewDonorReminder"), ContextRoute::Interop);
    commands.run(QStringLiteral("PrintBCDonorTag"));
    commands.run(QStringLiteral("ProductAdjustments"));
    // Nine commands since the guard check leave eight entries, because ShowComplete from the
    // pop-up menu does nothing. AuditDonor takes the selection, 0 at that time, while
    // AuditDonorCont takes the form's 12. The label's statement carries the current warehouse 2 as
    // a constant column.
    EXPECT_EQ(calls, (QStringList{
                         "letter Donor tblDonor.DonorID = 0",
                         "completed",
                         "audit AuditDonor 0",
                         "audit AuditDonorCont 12",
                         "reminder NewDonorReminder 12",
                         "reminder NewDonorReminder 3",
                         "DonorTag SELECT tblDonor.DonorRef, tblDonor.DonorName, 2 AS WarehouseID "
                         "FROM tblDonor WHERE tblDonor.DonorID = 3",
                         "open Show_ReceiptSearch 3 ProductAdjustments",
                     }));
}

// A letter chosen on one of several selected rows of a list goes to every selected party in one
// run; a selection that leaves out the row under the pointer is not the clerk's choice.
TEST_F(ContextMenuTest, ALetterGoesToEverySelectedParty)
{
    ContextCommands commands(allThere());
    const struct
    {
        // The row under the pointer goes into gSelectedID and the marked rows into gSelectedIDs.
        // With pointer 7 and rows 3, 7, 9 the condition names all three; with pointer 5 and rows
        // 3, 7 it names donor 5 alone. A single marked row gives the plain "=" form and not a list
        // of one.
        long pointer;
        QList<long> selected;
        const char *key;
        const char *call;
    } cases[] = {
        {7, {}, "PopUpDCorrespondLetter", "letter Donor tblDonor.DonorID = 7"},
        {7, {7}, "PopUpDCorrespondLetter", "letter Donor tblDonor.DonorID = 7"},
        {7, {3, 7, 9}, "PopUpDCorrespondLetter", "letter Donor tblDonor.DonorID IN (3, 7, 9)"},
        {5, {3, 7}, "PopUpDCorrespondLetter", "letter Donor tblDonor.DonorID = 5"},
        {4, {2, 4}, "PopUpACorrespondLetter", "letter Agency tblAgency.AgencyID IN (2, 4)"},
    };
    for (const auto &c : cases) {
        calls.clear();
        gl.gSelectedID = c.pointer;
        gl.gSelectedIDs = c.selected;
        commands.run(QLatin1String(c.key), ContextRoute::Interop);
        EXPECT_EQ(calls, QStringList{QLatin1String(c.call)});
    }
    gl.gSelectedIDs.clear();
}

TEST_F(ContextMenuTest, InteropStripOffersTheListsOptionsUnderItsOwnKeys)
{
    // Reduces a strip to its keys, with " (greyed)" added to disabled ones. A separator has no key
    // and shows as an empty string.
    const auto strip = [](ContextMenuLogic &menu, const char *list, const char *keyColumn) {
        QStringList out;
        for (const ContextMenuItem &item :
             menu.interopStrip(QLatin1String(list), QLatin1String(keyColumn)))
            out << item.tag + (item.enabled ? "" : " (greyed)");
        return out;
    };
    ContextMenuLogic menu(allThere());
    // Cut is a key like the others on the strip; nothing runs while the items are read.
    const QStringList clipboard = {"Cut", "Copy", "CopyGridDatatoExcel", "Paste"};
    // A list without options gets no separator either, just the four clipboard keys.
    EXPECT_EQ(strip(menu, "NoSuchList", "FollowUpID"), clipboard);
    const QStringList product = strip(menu, "Product", "ProductID");
    EXPECT_EQ(product.mid(0, 5), clipboard + QStringList{QString()});
    EXPECT_EQ(product.last(), QStringLiteral("EditProductInfo (greyed)")); // pop-up menu only
    // The membership fee only for a query of the membership-fee template.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblQueryTemplate (QueryTemplateID, QueryGroup, IDField, QueryDisplayName) "
        "VALUES (901, 'Agency', 'AgencyID', 'Agency Membership Fee'), "
        "(902, 'Agency', 'AgencyID', 'Agency Basic');"
        "INSERT INTO tblUserQuery (UserQueryID, UserName, QueryTemplateID, UsersQueryName) "
        "VALUES (912, 'ann', 901, 'Fees'), (913, 'ann', 902, 'All')"));
    // Skipping five entries passes the clipboard keys and the separator. The three options are
    // greyed because allThere() leaves their services unset, as it does with applyMembershipFee;
    // they are still listed.
    EXPECT_EQ(strip(menu, "mnuQuery912", "AgencyID").mid(5),
              (QStringList{"GroupEmailAgency (greyed)", "mnuQuery912 (greyed)",
                           "mnuQueryAgencyMembershipFee (greyed)"}));
    // The captions as the menu names them, each Alt key once.
    QStringList captions;
    QSet<QChar> keys;
    for (const ContextMenuItem &item : menu.interopStrip(QStringLiteral("mnuQuery912"),
                                                         QStringLiteral("AgencyID"))) {
        captions << item.caption;
        // The letter after the ampersand is the Alt key. It is lowered before it goes into the set
        // because Alt keys ignore case, so "&C" and "&c" would clash.
        const qsizetype amp = item.caption.indexOf(QLatin1Char('&'));
        if (amp >= 0)
            keys.insert(item.caption.at(amp + 1).toLower());
    }
    EXPECT_EQ(captions.mid(6), (QStringList{"&Edit Columns", "Apply &Membership Fee"}));
    // Eight items give seven different letters, the separator being the one without. Two items
    // sharing a letter would make the set smaller.
    EXPECT_EQ(keys.size(), captions.size() - 1) << captions.join('|').toStdString();
    // In turn: a query of another template, a number with no query, a number followed by a letter,
    // and a name without a number. The fee is offered for none of them.
    for (const char *other : {"mnuQuery913", "mnuQuery914", "mnuQuery912x", "mnuQueryEditAgency"})
        EXPECT_FALSE(strip(menu, other, "AgencyID").contains("mnuQueryAgencyMembershipFee (greyed)"))
            << other;
    EXPECT_EQ(strip(menu, "Donor", "DonorID").last(), QStringLiteral("GroupEmailDonor (greyed)"));
    EXPECT_TRUE(calls.isEmpty());

    // Here even the data server and the dialogs stay unset. The strip must still be built, with
    // each command greyed.
    ContextServices none;
    none.globals = &gl;
    none.forms = &registry;
    ContextMenuLogic bare(none);
    EXPECT_EQ(strip(bare, "Reminders", "FollowUpID"),
              (QStringList{"Cut (greyed)", "Copy (greyed)", "CopyGridDatatoExcel (greyed)",
                           "Paste (greyed)", "", "ShowComplete (greyed)"}));
}

// A membership-fee run that fails says why and does not tell of a completed run.
TEST_F(ContextMenuTest, AFailedMembershipFeeRunShowsItsError)
{
    ContextServices s = allThere();
    // Replaces the fee service alone; the other services keep recording. The error thrown here has
    // to be caught inside the command, or it would leave run() and fail the test.
    s.applyMembershipFee = [](double) {
        throw DataServerError(5, QStringLiteral("Apply_MembershipFee"),
                              QStringLiteral("There is no misc charge \"MEMFEE\"."));
    };
    ContextCommands commands(s);
    gl.gSelectedID = 4;
    // A valid fee, so that the command gets past its checks and reaches the service that throws.
    dialogs.queueInput(QStringLiteral("25"));
    commands.run(QStringLiteral("mnuQueryAgencyMembershipFee"), ContextRoute::Interop);
    // The message is made of the error number and its text, 5 and the missing charge; the
    // procedure name is not shown.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("5 ' There is no misc charge \"MEMFEE\"."));
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Completed Apply Agency Membership Fee.")));
}

// The fee box takes a number only when the whole answer is one; a negative fee stands as typed.
TEST_F(ContextMenuTest, TheMembershipFeeIsRefusedOrChargedAsTyped)
{
    ContextServices s = allThere();
    QList<double> charged;
    // Collects the fees that get through the checks. The list is captured by reference and
    // declared before the commands, so it outlives them.
    s.applyMembershipFee = [&](double fee) { charged << fee; };
    ContextCommands commands(s);
    gl.gSelectedID = 4;
    const struct
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"nan", "Fee must be numeric, Membership Fee Not Applied!"},
        {"inf", "Fee must be numeric, Membership Fee Not Applied!"},
        {"1e1", "Fee must be numeric, Membership Fee Not Applied!"},
        {"25abc", "Fee must be numeric, Membership Fee Not Applied!"},
        {"0.00", "Fee is Zero, Membership Fee Not Applied!"},
        {"", "Fee is Zero, Membership Fee Not Applied!"},
        {"-5", "Completed Apply Agency Membership Fee."},
        {"$1,234.50", "Completed Apply Agency Membership Fee."},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        dialogs.queueInput(QLatin1String(c.typed));
        commands.run(QStringLiteral("mnuQueryAgencyMembershipFee"), ContextRoute::Interop);
        EXPECT_EQ(dialogs.texts().last(), QLatin1String(c.message)) << c.typed;
    }
    // Eight answers give two charges: refused and zero fees never reach the service, and
    // "$1,234.50" arrives as 1234.5 without its dollar sign and comma.
    EXPECT_EQ(charged, (QList<double>{-5.0, 1234.5}));
}

TEST_F(ContextMenuTest, CashReceiptPrintFindsThePaymentThroughItsOrder)
{
    const qint64 agency = insert(QStringLiteral(
        "INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES ('A1', 'X') RETURNING AgencyID"));
    // Payment, order and agency are chained by the returned keys. The payment row names no agency,
    // so the command has to go through the order to get one.
    const qint64 order = insert(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID) VALUES "
                                               "('O1', $1) RETURNING OrderID"),
                                {agency});
    const qint64 payment = insert(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate) "
                                                 "VALUES ($1, '2024-03-05') RETURNING PaymentID"),
                                  {order});
    ContextCommands commands(allThere());
    gl.gSelectedID = long(payment);
    commands.run(QStringLiteral("CashReceiptPrint"));
    // The report is chosen by agency and pay day, not by the payment's own key; the date is
    // written between # signs as a Crystal Reports date literal.
    EXPECT_EQ(
        calls,
        QStringList{QStringLiteral(
                        "report Print with Dialog rptPaymentReceipt.rpt {tblAgency.AgencyID}= %1 "
                        "AND {tblOrderPayments.PayDate} = #2024-03-05#")
                        .arg(agency)});
    // With the order gone no agency can be reached from the payment, so the command must print
    // nothing and say so.
    db.data_db().execute(QStringLiteral("DELETE FROM tblOrder"));
    calls.clear();
    commands.run(QStringLiteral("CashReceiptPrint"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{"Payment not on file!"});
}

TEST(KeyedTable, AnEntryIsFoundByItsKeyToTheLetter)
{
    struct Entry
    {
        const char *key;
        int value;
    };
    // "OrderFind" stands before "Order" on purpose: a search that accepted a common beginning
    // would return 1 instead of 2.
    const Entry table[] = {{"OrderFind", 1}, {"Order", 2}, {"ReceiptFind", 3}};
    const QList<Entry> list = {{"AuditDonor", 4}, {"AuditDonorCont", 5}};
    ASSERT_NE(entryOf(table, QStringLiteral("Order")), nullptr);
    EXPECT_EQ(entryOf(table, QStringLiteral("Order"))->value, 2);
    // Compares addresses: the result points into the caller's own table and is no copy, so it is
    // valid only as long as that table. The same holds for the QList below, which is const and
    // therefore does not detach when indexed.
    EXPECT_EQ(entryOf(table, QStringLiteral("ReceiptFind")), &table[2]);
    EXPECT_EQ(entryOf(list, QStringLiteral("AuditDonorCont")), &list[1]);
    // Another case, a trailing blank, a shortened key and an empty one all give a null pointer, so
    // callers have to test the result before using it.
    for (const char *missing : {"orderfind", "OrderFind ", "Orde", ""}) {
        EXPECT_EQ(entryOf(table, QString::fromLatin1(missing)), nullptr) << missing;
        EXPECT_EQ(entryOf(list, QString::fromLatin1(missing)), nullptr) << missing;
    }
}

} // namespace
