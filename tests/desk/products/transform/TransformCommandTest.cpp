/*
 * Drives a loaded transform form through its entry checks, its TI/HI update and its floor-scale
 * reading, then compares the texts shown, the focus, the boxes and the database rows with what is
 * expected. A form is opened with two products typed in, a test alters some boxes, and check()
 * runs Check_Transform and hands back the dialogs of that one run. Dialogs, database and port
 * directory belong to the fixture and are shared by the forms of a test, so a setting or stock row
 * changed midway holds for the steps after it.
 */
#include "tests/desk/common/PublishedTables.h"
#include "tests/desk/products/transform/TransformFixture.h"
#include "tests/platform/serial/SimulatedScale.h"

#include <QFile>
#include <QTemporaryDir>

namespace quiv::test {
namespace {

// BEANS (30 at DOCK) into RICE, the default TO location DOCK.
class TransformCommand : public TransformDb
{
protected:
    // Builds on entered() from the fixture: both products are typed in, "Use This Location" is
    // unticked and earlier dialogs are dropped. On top of that it sets bar coding and points the
    // form at a port file in this test's own directory.
    std::unique_ptr<TransformLogic> filled(const QString &from, const QString &to,
                                           bool useBarcode = false)
    {
        TransformLogic::Services s = transformServices();
        s.useBarcode = useBarcode;
        s.portFile = portDir.filePath(QStringLiteral("Port.ini"));
        // Keeps the tests of a silent scale short; the message about silence quotes this wait as
        // 0.3 seconds, so the two have to change together.
        s.scaleWaitMs = 300;
        return entered(from, to, std::move(s));
    }
    // Runs the checks; the texts shown, the answer in `passed`.
    QStringList check(TransformLogic &f, bool *passed = nullptr, QString *mark = nullptr)
    {
        // Drops what earlier steps showed, so the returned list holds the texts of this run alone.
        // Tests queue their answers before calling check(), so the clearing must leave queued
        // answers in place.
        dialogs.clear();
        // A marker value that lets a test tell a mark written by Check_Transform, such as " OR",
        // from one it left alone.
        QString overrideMark = QStringLiteral("unset");
        const bool ok = f.Check_Transform(overrideMark);
        if (passed)
            *passed = ok;
        if (mark)
            *mark = overrideMark;
        return dialogs.texts();
    }

    // A fresh directory for each test, removed with the fixture, so a Port.ini written by one test
    // is not found by the next.
    QTemporaryDir portDir;
};

// The same product on both sides is a move, not a transform. With bar coding it is turned away to
// the move screen even though a location is ticked; without bar coding it is allowed, but has to
// name the location it comes from.
TEST_F(TransformCommand, OneProductOnBothSidesMustBeAMoveFromALocation)
{
    auto f = filled(QStringLiteral("BEANS"), QStringLiteral("BEANS"), true);
    f->setChecked(kUseThis, true);
    EXPECT_EQ(check(*f), QStringList{QStringLiteral("Both Products are the same. Please use the "
                                                    "move screen to move product instead of "
                                                    "transfrom!")});
    // This form starts with "Use This Location" unticked. The check ticks the box itself, stores
    // that choice in the settings and puts the focus on the source list, so the clerk just has to
    // pick a location.
    auto g = filled(QStringLiteral("BEANS"), QStringLiteral("BEANS"));
    EXPECT_EQ(check(*g), QStringList{QStringLiteral("This is a move. Please select a location!")});
    EXPECT_TRUE(g->draft().chkFields[kUseThis].checked);
    EXPECT_EQ(setting(QStringLiteral("UseThisLocation")), QStringLiteral("1"));
    EXPECT_EQ(g->focus(), QStringLiteral("cmbFields(3)"));
}

TEST_F(TransformCommand, QuantitiesWeightsAndTheLocationAreChecked)
{
    // Each row spoils one entry and leaves the others usable, so the single expected message can
    // come from that entry alone. The last two rows pass: a TO weight of exactly 1 is accepted
    // where 0.99 is not, and an empty one is filled in by the check.
    const struct
    {
        const char *fromQuantity, *toQuantity, *toWeight;
        const char *message; // nullptr: the checks pass
        const char *focus;
    } cases[] = {
        {"1,000", "5", "", "Please do not use commas!", "txtFields(8)"},
        {"12abc", "5", "", "Please enter a valid quantity to transform!", "txtFields(8)"},
        {"0", "5", "", "Please enter a valid quantity to transform!", "txtFields(8)"},
        {"40", "5", "", "There is only 30 available.", "txtFields(8)"},
        {"10", "abc", "", "Please enter a valid quantity!", "txtFields(1)"},
        {"10", "1,000", "", "Please do not use commas!", "txtFields(1)"},
        {"10", "5", "0.99", "you cannot transform to a weight less than 1!", "txtFields(16)"},
        {"10", "5", "1", nullptr, ""},
        {"10", "5", "", nullptr, ""},
    };
    // A new form for each row, because the check changes what it looks at: a FROM quantity of 40
    // is replaced by the 30 available and would carry over into the next row.
    for (const auto &c : cases) {
        auto f = filled(QStringLiteral("BEANS"), QStringLiteral("RICE"));
        f->setText(kFromQuantity, QLatin1String(c.fromQuantity));
        f->setText(kToQuantity, QLatin1String(c.toQuantity));
        f->setText(kToWeight, QLatin1String(c.toWeight));
        bool passed = false;
        const QStringList shown = check(*f, &passed);
        if (!c.message) {
            EXPECT_TRUE(passed) << c.fromQuantity << " " << c.toWeight;
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
            continue;
        }
        EXPECT_FALSE(passed) << c.message;
        EXPECT_EQ(shown, QStringList{QLatin1String(c.message)}) << c.fromQuantity;
        EXPECT_EQ(f->focus(), QLatin1String(c.focus)) << c.message;
    }
    // The quantity is cut to what is there; an empty TO weight is made from the unit weight.
    auto f = filled(QStringLiteral("BEANS"), QStringLiteral("RICE"));
    // The first check refuses 40 and leaves 30 in the box, so the second one runs on 30. 30 BEANS
    // at 2 lb are 60 lb, and 15 RICE at 4 lb are also 60 lb, so the weights agree and no question
    // is asked.
    f->setText(kFromQuantity, QStringLiteral("40"));
    check(*f);
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("30"));
    f->setText(kToQuantity, QStringLiteral("15"));
    bool passed = false;
    check(*f, &passed);
    EXPECT_TRUE(passed);
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("60"));

    // A source that holds less; a pallet counts the FROM product only.
    f->setChecked(kUseThis, true);
    f->setComboText(kFromSource, QString());
    EXPECT_EQ(check(*f), QStringList{QStringLiteral("Select a Location!")});
    // Adds 12 at BULK, which makes 42 BEANS in all. The 31 asked for below is then within the
    // total but above the 30 at DOCK, so it is the limit of the chosen location that refuses it.
    stock(r1, beans, bulk, 12);
    f->bindCombo(kFromSource, Variant(qint64(dock)));
    f->setText(kFromQuantity, QStringLiteral("31"));
    EXPECT_EQ(check(*f), QStringList{QStringLiteral("There is only 30 in this location. Reduce "
                                                    "the transform from quantity or un-check the "
                                                    "Use This Location checkbox.")});
    // Puts the 12 BEANS at BULK on a pallet, and the placement below adds 50 RICE to the same one.
    // The pallet holds 62 units, yet 20 BEANS are refused because 12 of them are BEANS; a count
    // over both products would let the 20 through.
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 300001 WHERE LocationID = $1"),
         {qint64(bulk)});
    rows.placement({r1, rice, cat, wh, bulk, 300001, 50, 4.0});
    f->Option1_Click(kByPallet);
    f->setComboText(kFromSource, QStringLiteral("300001"));
    f->setText(kFromQuantity, QStringLiteral("20"));
    EXPECT_EQ(check(*f), QStringList{QStringLiteral(
                             "There is not enough product on this pallet to complete the "
                             "transform process. Please add more product to this pallet or "
                             "choose a different pallet!")});
    f->Option1_Click(kByLocation);

    // Without a TO location.
    f->setChecked(kUseThis, false);
    f->setText(kFromQuantity, QStringLiteral("10"));
    f->setComboText(kToLocation, QString());
    EXPECT_EQ(check(*f), QStringList{QStringLiteral("Select a location!")});
}

// The same form is kept while tblFoodBank changes under it, so the test also requires the check to
// read the weight limit and the category warning when it runs, not when the window opens.
TEST_F(TransformCommand, MismatchedWeightsAreRefusedOrConfirmed)
{
    auto f = filled(QStringLiteral("BEANS"), QStringLiteral("RICE"));
    // 10 at 5.0 lb make 50 lb, and 3 at 16.4 lb make 49.2 lb, so the two sides are 0.8 lb apart.
    // How that gap is treated depends on the limit set below.
    const auto enter = [&] {
        f->setText(kFromQuantity, QStringLiteral("10"));
        f->setText(kFromUnitWeight, QStringLiteral("5.0"));
        f->setText(kToQuantity, QStringLiteral("3"));
        f->setText(kToUnitWeight, QStringLiteral("16.4"));
        f->setText(kToWeight, QStringLiteral("49.2"));
    };
    // With a limit of 0 the gap is refused outright, without a question to the clerk.
    exec(QStringLiteral("UPDATE tblFoodBank SET MaxWeightDiffOnTransform = 0"));
    enter();
    bool passed = true;
    EXPECT_EQ(check(*f, &passed),
              QStringList{QStringLiteral("The maximum weight difference on a transform is set to 0")});
    EXPECT_FALSE(passed);

    // Now 0.8 lb is far inside the limit, so the clerk decides: No fails the check, while Yes
    // passes it and sets the mark to " OR", which records that the mismatch was overridden.
    exec(QStringLiteral("UPDATE tblFoodBank SET MaxWeightDiffOnTransform = 500000"));
    const QString question = QStringLiteral(
        "The total weights of the products to be transformed do not match !\r\n\r\nIf processed, "
        "this will cause the weights of this transform to be out of balance. \r\n\r\nDo you want "
        "to continue?");
    QString mark;
    dialogs.queueNo();
    EXPECT_EQ(check(*f, &passed, &mark), QStringList{question});
    EXPECT_FALSE(passed);
    dialogs.queueYes();
    check(*f, &passed, &mark);
    EXPECT_TRUE(passed);
    EXPECT_EQ(mark, QStringLiteral(" OR"));

    // Categories that differ are asked about only when the setting says so.
    const long other = rows.category(QStringLiteral("Frozen"));
    exec(QStringLiteral("UPDATE tblProduct SET ProductCatID = $1 WHERE ProductID = $2"),
         {qint64(other), qint64(rice)});
    // RICE is typed again so that the form picks up its new category; the row was changed after
    // the first entry.
    typeTo(*f, QStringLiteral("RICE"));
    f->setText(kToWeight, QString());
    // 10 at 2 lb and 5 at 4 lb are 20 lb on both sides. The weight question stays away, which
    // leaves the category as the one thing the check could ask about.
    f->setText(kFromQuantity, QStringLiteral("10"));
    f->setText(kFromUnitWeight, QStringLiteral("2.000"));
    f->setText(kToQuantity, QStringLiteral("5"));
    EXPECT_TRUE(check(*f, &passed).isEmpty());
    EXPECT_TRUE(passed);
    EXPECT_EQ(mark, QStringLiteral(" OR")); // from the call before
    exec(QStringLiteral("UPDATE tblFoodBank SET transformPCatWarn = 1"));
    dialogs.queueNo();
    EXPECT_EQ(check(*f, &passed, &mark),
              QStringList{QStringLiteral("The product categories for these two products do not "
                                         "match. Do you want to continue?")});
    EXPECT_FALSE(passed);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::YesNoDefaultNo);
}

TEST_F(TransformCommand, UpdateWritesAChangedTIAndHIOnly)
{
    auto f = filled(QStringLiteral("BEANS"), QStringLiteral("RICE"), true);
    EXPECT_TRUE(f->draft().tiHiVisible);
    f->setText(kTI, QStringLiteral("10"));
    f->setText(kHI, QStringLiteral("5"));
    // Starts listening right before the click, so the set holds what the command publishes. take()
    // also empties it, which the second, silent click further down relies on.
    PublishedTables told;
    f->cmdAction_Click(3);
    EXPECT_EQ(told.take(), QSet<QString>{QStringLiteral("tblproduct")});
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You have changed the total TI/HI! Make sure all pallets "
                                         "are moved from the TO location or the next transform "
                                         "may be placed on a completed pallet!")});
    // Reads both columns as one text: TI is kept in QtyPerPallet and HI in HIValue, so "10x5" also
    // shows that the two were not swapped.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT QtyPerPallet || 'x' || HIValue FROM tblProduct "
                                       "WHERE ProductID = $1"),
                        {qint64(rice)})
                  .toString(),
              QStringLiteral("10x5"));
    // Read again: equal values write nothing and say nothing; a TI that is no number is an
    // error of the command, which stays usable.
    typeTo(*f, QStringLiteral("RICE"));
    dialogs.clear();
    f->cmdAction_Click(3);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(told.take().isEmpty());
    f->setText(kTI, QStringLiteral("12abc"));
    f->cmdAction_Click(3);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Product Transform - cmdAction_Click"));
    EXPECT_TRUE(f->draft().cmdEnabled[1]);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT QtyPerPallet FROM tblProduct WHERE ProductID = $1"),
                        {qint64(rice)})
                  .toLong(),
              10);
    // A TI or HI of 0 would make a pallet that is never complete: refused, nothing written.
    for (const auto &[ti, hi] : {std::pair{"0", "5"}, std::pair{"10", "0"}, std::pair{"-2", "5"}}) {
        SCOPED_TRACE(std::string(ti) + "x" + hi);
        f->setText(kTI, QLatin1String(ti));
        f->setText(kHI, QLatin1String(hi));
        dialogs.clear();
        f->cmdAction_Click(3);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("The TI/HI for this product cannot be zero")});
        EXPECT_EQ(dataValue(QStringLiteral("SELECT QtyPerPallet || 'x' || HIValue FROM "
                                           "tblProduct WHERE ProductID = $1"),
                            {qint64(rice)})
                      .toString(),
                  QStringLiteral("10x5"));
    }
}

// Runs readings through a simulated serial device: a good answer, one that does not fit the scale
// type, silence, a port that cannot be opened, and an answer without a number. The steps build on
// each other, since one form and its boxes are used nearly throughout.
TEST_F(TransformCommand, TheFloorScaleWeighsAMixedToProduct)
{
    SimulatedScale scale;
    ASSERT_TRUE(scale.ready());
    // Written before the form is opened, because the form is expected to know its port from this
    // file without being told.
    serial::writePortFile(portDir.filePath(QStringLiteral("Port.ini")),
                          QStringLiteral("9600,n,8,1"), scale.device());
    // A mixed product with a unit weight of 0, so its weight has to come from the scale. It must
    // exist before filled() types its reference.
    const long mixed = rows.product(QStringLiteral("MIX"), cat, 0, true);
    auto f = filled(QStringLiteral("BEANS"), QStringLiteral("MIX"));
    ASSERT_EQ(f->port().port, scale.device());
    // Binding the box just selects the type; the call after it, which stands for the clerk's
    // change, is what stores the choice in the settings.
    f->bindCombo(kScaleType, Variant(QStringLiteral("SPM110")));
    f->scaleTypeChanged();
    EXPECT_EQ(setting(QStringLiteral("ScaleType")), QStringLiteral("SPM110"));

    // The literal is split because a hex escape takes in all hex digits that follow it, and the A
    // would become part of the escape. The reading of 12.3 is rounded up to 13 lb; at 2 lb each
    // that is 6.5 BEANS, and the TO side becomes one unit of 13 lb.
    scale.answer(QByteArray("\x02" "A12.3BC\r\n"));
    f->Read_Scale();
    EXPECT_EQ(f->draft().txtFields[kFromWeight].text, QStringLiteral("13"));
    EXPECT_EQ(f->draft().txtFields[kFromQuantity].text, QStringLiteral("6.5"));
    EXPECT_EQ(f->draft().txtFields[kToQuantity].text, QStringLiteral("1"));
    EXPECT_EQ(f->draft().txtFields[kToUnitWeight].text, QStringLiteral("13"));
    EXPECT_EQ(f->draft().txtFields[kToWeight].text, QStringLiteral("13"));
    // A typed quantity: no reading.
    const QByteArray before = scale.requests();
    f->Read_Scale();
    EXPECT_EQ(scale.requests(), before);

    // Empties the boxes the first reading filled; with a quantity still standing, the next call
    // would skip the scale.
    for (int box : {kFromQuantity, kToQuantity, kFromWeight})
        f->setText(size_t(box), QString());
    f->bindCombo(kScaleType, Variant(QStringLiteral("AveryNCI")));
    scale.answer(QByteArray("12.2LB\r\n"));
    f->Read_Scale();
    // The answer does not fit the selected scale type, so it is quoted back to the clerk and the
    // weight box stays empty, although a number could be seen in it.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("We read from the scale but the value returned is "
                                         "incorrect. Either the Scale Type is wrong or "
                                         "communications settings between the scale and the PC "
                                         "are incorrect!\r\n\r\nReturned Value: 12.2LB")});
    EXPECT_TRUE(f->draft().txtFields[kFromWeight].text.isEmpty());

    // Silence: one message naming the port, and the command stops there (no port prompts,
    // no question about the quantity nobody typed).
    dialogs.clear();
    const QString silent = QStringLiteral(
        "The floor scale on port %1 (9600,n,8,1) did not answer within 0.3 seconds. Check that "
        "the scale is switched on and connected to this port, or set the port with the \"Set\" "
        "button, then try again; nothing was transformed.")
                               .arg(scale.device());
    EXPECT_FALSE(f->Read_Scale());
    EXPECT_EQ(dialogs.texts(), QStringList{silent});
    // Check_Transform reads the scale itself while the FROM quantity is empty. The failed reading
    // ends the check with its own message, so no second one about the missing quantity follows.
    bool passed = true;
    EXPECT_EQ(check(*f, &passed), QStringList{silent});
    EXPECT_FALSE(passed);
    EXPECT_TRUE(f->draft().txtFields[kFromWeight].text.isEmpty());

    // A port that is not there: the same one message, with the port's own reason.
    {
        // Needs a form of its own, since filled() fixes the port file name; a separate file also
        // leaves the Port.ini that the last step reads untouched.
        TransformLogic::Services s = transformServices();
        s.portFile = portDir.filePath(QStringLiteral("Missing.ini"));
        serial::writePortFile(s.portFile, QStringLiteral("9600,n,8,1"),
                              portDir.filePath(QStringLiteral("no-such-tty")));
        s.scaleWaitMs = 300;
        auto g = entered(QStringLiteral("BEANS"), QStringLiteral("MIX"), std::move(s));
        g->bindCombo(kScaleType, Variant(QStringLiteral("SPM110")));
        dialogs.clear();
        EXPECT_FALSE(g->Read_Scale());
        ASSERT_EQ(dialogs.texts().size(), 1);
        // Compares the beginning alone, because the reason after the colon comes from the system
        // and may differ between machines.
        EXPECT_TRUE(dialogs.texts()[0].startsWith(
            QStringLiteral("The floor scale's port %1 (9600,n,8,1) could not be opened: ")
                .arg(portDir.filePath(QStringLiteral("no-such-tty")))))
            << dialogs.texts()[0].toStdString();
    }

    // An answer without a number: the port settings are asked again and kept in Port.ini.
    dialogs.clear();
    // The answers are used in the order queued: first the line settings, then the port.
    dialogs.queueInput(QStringLiteral("4800,e,7,1"));
    dialogs.queueInput(QStringLiteral("/dev/ttyUSB3"));
    f->bindCombo(kScaleType, Variant(QStringLiteral("SPM110")));
    scale.answer(QByteArray("\x02" "A\r\n"));
    // True here, unlike after silence or a port that cannot be opened: the scale did answer, and
    // the clerk has given new settings.
    EXPECT_TRUE(f->Read_Scale());
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Enter New Settings"),
                                            QStringLiteral("Enter Serial Port Number")}));
    QFile file(portDir.filePath(QStringLiteral("Port.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Settings first, then the port, each line ended by CR LF.
    EXPECT_EQ(file.readAll(), QByteArray("4800,e,7,1\r\n/dev/ttyUSB3\r\n"));
    (void)mixed;
}

} // namespace
} // namespace quiv::test
