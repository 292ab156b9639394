// The printer text of the writers that read only their rows, byte for byte where the layout is
// the contract, and by its landmarks elsewhere.

#include "dataserver/PgConnection.h"
#include "dataserver/labels/LabelWriters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace quiv;
using namespace quiv::labels;

namespace {

// A database null. As the default expiry of palletRows it makes the writer print its blank date
// form, which is underscores in IPL and asterisks in ZPL.
const Variant kNull = Variant::null();

// Pallet numbers count up from 100123, so three rows end at 100125. HIValue is null in each row,
// which is why the expected text reads "TI-HI: 10 - " with nothing after the dash.
Recordset palletRows(int count, const Variant &expiry = kNull)
{
    QList<QList<Variant>> rows;
    for (int i = 0; i < count; ++i)
        rows << QList<Variant>{Variant("MAIN"),
                               Variant(100123 + i),
                               Variant("GREEN BEANS"),
                               Variant("P-7"),
                               Variant("D-1"),
                               Variant("Acme Foods"),
                               Variant("R-100"),
                               Variant(QDate(2025, 3, 4)),
                               Variant(10),
                               kNull,
                               expiry};
    // The values above are matched to these names by position, so a column added here needs its
    // value at the same place in each row.
    return Recordset::fromRows({"WarehouseRef", "PalletID", "ProductName", "ProductRef", "DonorRef",
                                "DonorName", "LogRef", "ReceivedDate", "QtyPerPallet", "HIValue",
                                "ExpireDate"},
                               rows);
}

// The cast gives a plain int, whatever integer type QString::count returns, so the result compares
// with the int literals in the tests.
int count(const QString &text, const QString &piece) { return int(text.count(piece)); }

// The bytes are the contract here, so a change of layout has to be made in these literals too. The
// other pallet cases check only the part that their own input changes.
TEST(PalletTag, OneLabelInBothLanguagesByteForByte)
{
    // In IPL the format comes first and the data after it, matched by order alone. Fields H0 to
    // H10 and B11 take the twelve items from MAIN to the second 100123, which is the bar code. The
    // lines L12 to L14 take no data, so an item added or dropped would shift all those after it.
    const QString ipl = QStringLiteral(
        "<STX>R<ETX><STX><ESC>k<ETX><STX><ESC>C0<ETX><STX><ESC>P;<ETX><STX>E1,1;A1,;<ETX>"
        "<STX>L39;D0;<ETX>"
        "<STX>H0;o785,12;f3;c25;h60;w60;d0,30;<ETX><STX>H1;o660,12;f3;c25;h10;w8;d0,30;<ETX>"
        "<STX>H2;o677,262;f3;c25;h50;w50;d0,30;<ETX><STX>H3;o562,12;f3;c25;h30;w20;d0,30;<ETX>"
        "<STX>H4;o497,12;f3;c25;h25;w20;d0,30;<ETX><STX>H5;o437,12;f3;c25;h15;w15;d0,30;<ETX>"
        "<STX>H6;o437,300;f3;c25;h15;w15;d0,30;<ETX><STX>H7;o402,12;f3;c25;h15;w15;d0,30;<ETX>"
        "<STX>H8;o402,300;f3;c25;h15;w15;d0,30;<ETX><STX>H9;o367,12;f3;c25;h15;w15;d0,30;<ETX>"
        "<STX>H10;o367,300;f3;c25;h25;w20;d0,30;<ETX>"
        "<STX>B11;o232,162;f3;h180;w5;c1,1;i0;r1;d0,11;<ETX>"
        "<STX>L12;o660,0;f0; l4;w812;D39;<ETX><STX>L13;o567,0;f0; l5;w812;<ETX>"
        "<STX>L14;o435,0;f0; l4;w812;<ETX><STX>R<ETX>"
        "<STX><ESC>C0<SI>T1<SI>R1<SI>r60<SI>D0<SI>c0<SI>t0<SI>l0<SI>F2<SI>f0<SI>L1000<SI>I5<SI>i0"
        "<SI>S50<SI>d0<ETX>"
        "<STX><ESC>E1,1;<ETX><STX><CAN><ETX><STX>MAIN<CR><ETX><STX>Pallet No:<CR><ETX>"
        "<STX>100123<CR><ETX><STX>GREEN BEANS<CR><ETX><STX>Item #: P-7<CR><ETX>"
        "<STX>Vendor D-1<CR><ETX><STX>Acme Foods<CR><ETX><STX>Log: R-100<CR><ETX>"
        "<STX>Rec Date: 3/4/2025<CR><ETX><STX>TI-HI: 10 - <CR><ETX>"
        "<STX>EXPIRES: __/__/____<CR><ETX><STX>100123<CR><ETX><STX><ETB><ETX>"
        "<STX><FF><ETX>");
    // In ZPL each value sits inside its own field, next to its position and size, so there is no
    // separate data part. The rules across the label come last, before ^XZ.
    const QString zpl = QStringLiteral(
        "^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^FO12,160^A0,N,100,100^FDMAIN^FS"
        "^FO12,260^A0,N,20,20^FDPallet No:^FS^FO262,265^A0,N,90,90^FD100123^FS"
        "^FO12,350^A0,N,60,60^FDGREEN BEANS^FS^FO12,420^A0,N,50,50^FDItem #: P-7^FS"
        "^FO12,480^A0,N,30,30^FDVendor D-1^FS^FO332,480^A0,N,30,30^FDAcme Foods^FS"
        "^FO12,520^A0,N,30,30^FDLog: R-100^FS^FO332,520^A0,N,30,30^FDRec Date: 3/4/2025^FS"
        "^FO12,555^A0,N,30,30^FDTI-HI: 10 - ^FS"
        "^FO332,560^A0,N,50,50^FDEXPIRES: **/**/****^FS"
        "^FO140,670^BY6,3.0^BAN,180,N,N,N^FD100123^FS"
        "^FO0,250^GB812,0,5^FS^FO0,335^GB812,0,5^FS^FO0,465^GB812,0,5^FS^XZ");

    // The writer takes the recordset by reference and moves through it, so the second language
    // below gets rows built afresh.
    Recordset rows = palletRows(1);
    WriterResult r = palletTag(IPL, rows, QStringLiteral("False"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, ipl);
    rows = palletRows(1);
    r = palletTag(ZPL, rows, QStringLiteral("False"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, zpl);
    // The writer leaves the cursor past the last row. A caller that wants to print the same rows
    // again has to move back or build them again.
    EXPECT_TRUE(rows.eof());
}

// One row of the table below. The writer call is held as a function, so the recordset is built and
// the label written when the test runs, not while the table is being initialised.
struct TextCase
{
    // It becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    std::function<WriterResult()> write;
    QStringList contains;
    // Empty by default, so an entry that forbids nothing can leave it out.
    QStringList absent = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class WriterText : public ::testing::TestWithParam<TextCase>
{};

// Runs once for each entry of kTextCases. The pieces are looked up independently, so their order
// in the list says nothing about their order in the label.
TEST_P(WriterText, HoldsItsLandmarks)
{
    const WriterResult r = GetParam().write();
    // This comes before the landmarks because a writer that fails still returns the text it had
    // finished, which could hold some of them. The message is evaluated only when the check fails,
    // which is when there is a failure to read.
    ASSERT_TRUE(r.ok()) << r.failure->message().toStdString();
    for (const QString &piece : GetParam().contains)
        EXPECT_TRUE(r.text.contains(piece))
            << piece.toStdString() << "\n in " << r.text.toStdString();
    for (const QString &piece : GetParam().absent)
        EXPECT_FALSE(r.text.contains(piece)) << piece.toStdString();
}

// The name is the only input that varies: its length picks the text size in ZPL, and a null is
// used to reach the error path.
Recordset locationRows(const Variant &name)
{
    return Recordset::fromRows({"LocationName", "WarehouseID"}, {{name, Variant(1)}});
}

Recordset outboundRows()
{
    // A transfer pallet: no city, no schedule location.
    return Recordset::fromRows(
        {"OBPalletID", "AgencyRef", "AgencyName", "City", "OrderRef", "PickUpDate",
         "SchedLocatName", "WarehouseRef", "WarehouseID"},
        {{Variant(5001), Variant("NORTH"), Variant("North Warehouse"), kNull, Variant("T-9"),
          Variant(QDateTime(QDate(2025, 7, 4), QTime(15, 5))), kNull, Variant("MAIN"),
          Variant(1)}});
}

// The reference and the name differ, so the expected text shows which of the two goes into the bar
// code: DOCK3.
Recordset truckRows()
{
    return Recordset::fromRows({"SchedLocatRef", "SchedLocatName", "WarehouseID"},
                               {{Variant("DOCK3"), Variant("Dock Three"), Variant(1)}});
}

// The column names are parameters because the agency and donor tags share a layout but read
// different columns. References run A-100, A-101 and so on. The name has 40 characters, so that
// the tag has to cut it to its first 25, "Saint Mary's Community Fo".
Recordset partyRows(const char *refColumn, const char *nameColumn, int rows = 1)
{
    QList<QList<Variant>> data;
    for (int i = 0; i < rows; ++i)
        data << QList<Variant>{Variant(QStringLiteral("A-%1").arg(100 + i)),
                               Variant("Saint Mary's Community Food Pantry North"), Variant(1)};
    return Recordset::fromRows({refColumn, nameColumn, "WarehouseID"}, data);
}

// References run P-7, P-8 and so on, so P-8 in a label would show that a second row was printed.
// The name has 41 characters and is cut to 25, and the null Packing leaves the bare caption
// "Packing:".
Recordset productRows(int rows = 1)
{
    QList<QList<Variant>> data;
    for (int i = 0; i < rows; ++i)
        data << QList<Variant>{Variant(QStringLiteral("P-%1").arg(7 + i)), kNull,
                               Variant("Canned Green Beans Cut Low Sodium 14.5 oz"), Variant(1)};
    return Recordset::fromRows({"ProductRef", "Packing", "ProductName", "WarehouseID"}, data);
}

// One order with two storage types, which differ in that column alone. Dry is first, and the
// summary tag takes its values from that first row.
Recordset storageRows()
{
    const Variant when(QDateTime(QDate(2025, 7, 4), QTime(9, 30)));
    return Recordset::fromRows(
        {"SchedLocatName", "OrderRef", "AgencyName", "AgencyRef", "StorageType", "ShipViaID",
         "PickUpDate", "WarehouseID"},
        {{Variant("No Schedule Location"), Variant("O-77"), Variant("Hope Pantry"), Variant("A-1"),
          Variant("Dry"), Variant(3), when, Variant(1)},
         {Variant("No Schedule Location"), Variant("O-77"), Variant("Hope Pantry"), Variant("A-1"),
          Variant("Frozen"), Variant(3), when, Variant(1)}});
}

// The four detail flags are zero, so the tests can pass a connection that was never opened. The
// weight is text here; valueText is tested with a number further down.
Recordset mixedRows(const Variant &warehouseRef = Variant("MAIN"))
{
    return Recordset::fromRows(
        {"LogRef", "ProductRef", "ProductName", "CaseWeight", "WarehouseRef", "LD1PrintOnTransform",
         "LD2PrintOnTransform", "LD1PrintOnReceipt", "LD2PrintOnReceipt", "WarehouseID"},
        {{Variant("R-100"), Variant("P-7"), Variant("Assorted Frozen Meat Cases"), Variant("12.5"),
          warehouseRef, Variant(0), Variant(0), Variant(0), Variant(0), Variant(1)}});
}

// Builds the recordset inside a lambda and yields it as a temporary, for writers that accept one.
// The lambda captures nothing, so the expression can't use local variables of the caller, and a
// comma in it must stand inside parentheses or the preprocessor would split the argument.
#define ROWS(expr)                                                                                 \
    [] {                                                                                           \
        Recordset rows = expr;                                                                     \
        return rows;                                                                               \
    }()

// Each entry builds its own rows, so no case depends on where another left a cursor. To cover a
// new writer or setting, add an entry here; the suite below picks it up.
const TextCase kTextCases[] = {
    {"PalletExpiryDate",
     [] {
         // A plain date prints without a time. The next case gives the same day with a time, which
         // is then printed as well.
         Recordset rows = palletRows(1, Variant(QDate(2025, 12, 31)));
         return palletTag(IPL, rows, QStringLiteral("False"));
     },
     {"<STX>EXPIRES: 12/31/2025<CR><ETX>"}},
    {"PalletExpiryWithTime",
     [] {
         // The time is kept and shown on the 12-hour clock with seconds, so 15:05 becomes 3:05:00
         // PM.
         Recordset rows = palletRows(1, Variant(QDateTime(QDate(2025, 12, 31), QTime(15, 5))));
         return palletTag(ZPL, rows, QStringLiteral("False"));
     },
     {"^FDEXPIRES: 12/31/2025 3:05:00 PM^FS"}},
    {"PalletQrCode",
     [] {
         // The QR code takes over field number 11 from the linear bar code, so the data items keep
         // their order. The absent piece is the linear code's type, which must not remain beside
         // it.
         Recordset rows = palletRows(1);
         return palletTag(IPL, rows, QStringLiteral("True"));
     },
     {"<STX>B11;o260,200;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;<ETX>"},
     {"c1,1"}},
    {"PalletQrCodeZpl",
     [] {
         // The QR field replaces the linear one and has its own position, 50,600 instead of
         // 140,670. Its data is the same pallet number.
         Recordset rows = palletRows(1);
         return palletTag(ZPL, rows, QStringLiteral("True"));
     },
     {"^FO50,600^BQ,1,8,Q^FD100123^FS"},
     {"^BAN"}},
    {"LocationSixCharacters",
     [] {
         // Six characters get the large size, 200, and the readable text is padded with blanks to
         // eight: "A-0101" plus two. The bar code takes the name without the padding, since blanks
         // there would become part of the scanned value.
         Recordset rows = locationRows(Variant("A-0101"));
         return locationTag(ZPL, rows, QStringLiteral("False"));
     },
     {"^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWI^FO15,400^A0,I,200,200^FDA-0101  ^FS"
      "^FO80,200^BY6,3.0^BAI,225,N,N,N^FDA-0101^FS^XZ"}},
    {"LocationSevenCharacters",
     [] {
         // One character more brings the size down from 200 to 135. The padding still fills up to
         // eight, so seven characters get one blank, and the QR data again has none.
         Recordset rows = locationRows(Variant("A-01-01"));
         return locationTag(ZPL, rows, QStringLiteral("True"));
     },
     {"^FO15,400^A0,I,135,135^FDA-01-01 ^FS", "^FO100,200^BQ,1,8,Q^FDA-01-01^FS"}},
    {"LocationLanguage1",
     [] {
         // IPL has one size for the name and doesn't pad it. The first item ends with CR and the
         // second, the bar code, goes straight to ETX.
         Recordset rows = locationRows(Variant("A-0101"));
         return locationTag(IPL, rows, QStringLiteral("False"));
     },
     {"<STX><ESC>C;<ETX><STX><ESC>P;<ETX><STX>E4;F4;<ETX>"
      "<STX>H0;o10,760;f1;c25;h100;w88;d0,8;<ETX>"
      "<STX>B1;o300,700;f1;h153;w6;c1,1;i0;r1;d0,11;<ETX><STX>R;<ETX>"
      "<STX><ESC>E4;<ETX><STX><CAN><ETX><STX>A-0101<CR><ETX><STX>A-0101<ETX>"
      "<STX><ETB><ETX><STX><FF><ETX>"}},
    {"LocationLanguage1QrIsField10",
     [] {
         // A null name gives two empty items in IPL and no error, whereas the ZPL tag must measure
         // the name and stops; see AnErrorStopsMidLabelAndNamesTheWriter. The QR field is numbered
         // 10 where the linear one is 1.
         Recordset rows = locationRows(kNull);
         return locationTag(IPL, rows, QStringLiteral("True"));
     },
     {"<STX>B10;o500,400;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;<ETX>",
      "<STX><CAN><ETX><STX><CR><ETX><STX><ETX><STX><ETB><ETX>"}},
    {"OutboundTransferPallet",
     [] {
         // The bar code item has the letter O before the pallet number, O5001, and the last item
         // repeats the number without it. The null city and location keep their captions as items,
         // so the items after them still meet their own fields.
         Recordset rows = outboundRows();
         return outBoundPalletTag(IPL, rows, QStringLiteral("False"));
     },
     {"<STX>B0;o762,100;f3;h180;w5;c1,1;i0;r1;d0,11;<ETX>",
      "<STX><ESC>E1,1;<ETX><STX><CAN><ETX><STX>O5001<CR><ETX>"
      "<STX>Agency: NORTH - North Warehouse<CR><ETX><STX>City: <CR><ETX>"
      "<STX>Order Ref: T-9<CR><ETX><STX>PU/D: 7/4/2025 3:05:00 PM<CR><ETX>"
      "<STX>Location: <CR><ETX><STX>Warehouse: MAIN<CR><ETX><STX>5001<CR><ETX>"
      "<STX><ETB><ETX><STX><FF><ETX>"}},
    {"OutboundPalletQrOwnFlag",
     [] {
         // With a null city the ZPL label has no City field at all, while the null location still
         // prints its caption. ZPL fields carry their own positions, so leaving one out moves none
         // of the others.
         Recordset rows = outboundRows();
         return outBoundPalletTag(ZPL, rows, QStringLiteral("True"));
     },
     {"^FO100,50^BQ,1,8,Q^FDO5001^FS", "^FO12,460^A0,N,40,40^FDLocation: ^FS",
      "^FO100,620^A0,N,90,90^FD5001^FS^FO0,335^GB812,0,5^FS^FO0,600^GB812,0,5^FS^XZ"},
     {"City"}},
    {"OutboundPalletLinearWhenFlagClear",
     [] {
         // Same rows as above with the flag turned off: only the kind of code changes, not its
         // position 100,50 or its data O5001.
         Recordset rows = outboundRows();
         return outBoundPalletTag(ZPL, rows, QStringLiteral("False"));
     },
     {"^FO100,50^BY6,3.0^BAN,250,N,N,N^FDO5001^FS"}},
    {"TruckTag",
     [] {
         // A null setting is accepted here and gives the linear code. The pallet tag differs: it
         // stops with an error when the setting is empty.
         Recordset rows = truckRows();
         return outBoundTruckTag(ZPL, rows, QString());
     },
     {"^FO100,50^BY6,3.0^BAN,250,N,N,N^FDDOCK3^FS^FO100,450^A0,N,60,60^FDDOCK3^FS"
      "^FO100,600^A0,N,90,90^FDDock Three^FS^FO0,335^GB812,0,5^FS^XZ"}},
    {"TruckTagLanguage1",
     [] {
         Recordset rows = truckRows();
         return outBoundTruckTag(IPL, rows, QStringLiteral("True"));
     },
     {"<STX>B0;o762,100;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;<ETX>"
      "<STX>H1;o362,100;f3;c25;h60;w40;d0,30;<ETX><STX>H2;o212,100;f3;c25;h90;w60;d0,30;<ETX>"
      "<STX>L3;o477,0;f0; l5;w812;<ETX><STX>R<ETX>",
      "<STX><CAN><ETX><STX>DOCK3<CR><ETX><STX>Dock Three<CR><ETX><STX>DOCK3<CR><ETX>"
      "<STX><ETB><ETX><STX><FF><ETX>"}},
    {"ProductTagLanguage1",
     [] { return productTag(IPL, ROWS(productRows())); },
     {"<STX><ESC>C;<ETX><STX><ESC>P;<ETX><STX>E6;F6;<ETX>"
      "<STX>H0;o182,12;f3;c25;h17;w17;d0,30;<ETX>",
      "<STX>B10;o75,50;f3;h80;w2;c1,1;i0;r1;d0,50;<ETX><STX>R;<ETX>"
      "<STX><ESC>E6;<ETX><STX><CAN><ETX><STX>Ref:P-7<CR><ETX><STX>Packing:<CR><ETX>"
      "<STX><CR><ETX><STX>Canned Green Beans Cut Lo<CR><ETX>"
      "<STX><CR><ETX><STX><CR><ETX><STX><CR><ETX><STX><CR><ETX><STX><CR><ETX><STX><CR><ETX>"
      "<STX>P-7<CR><ETX><STX><ETB><ETX><STX><FF><ETX>"}},
    {"ProductTagFirstRowOnly",
     [] { return productTag(ZPL, ROWS(productRows(3))); },
     {"^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^FO12,40^A0,N,34,34^FDRef:P-7^FS"
      "^FO300,40^A0,N,34,34^FDPacking:^FS^FO650,40^A0,N,34,34^FD^FS"
      "^FO12,76^A0,N,52,52^FDCanned Green Beans Cut Lo^FS^FO600,76^A0,N,52,52^FD^FS"
      "^FO782,76^A0,N,24,24^FD^FS^FO12,114^A0,N,24,24^FD^FS^FO12,140^A0,N,24,24^FD^FS"
      "^FO112,140^A0,N,24,24^FD^FS^FO12,166^A0,N,24,24^FD^FS"
      "^FO50,130^BY2,2.0^BAN,80,N,N,N^FDP-7^FS^XZ"},
     {"P-8"}},
    {"AgencyTagLetter",
     [] { return agencyTag(IPL, ROWS(partyRows("AgencyRef", "AgencyName"))); },
     {"<STX>Ref:A-100<CR><ETX><STX><CR><ETX><STX><CR><ETX>"
      "<STX>Saint Mary's Community Fo<CR><ETX><STX><CR><ETX><STX>A<CR><ETX>"}},
    {"AgencyTagNoLetterInZpl",
     [] { return agencyTag(ZPL, ROWS(partyRows("AgencyRef", "AgencyName", 2))); },
     {"^FO782,76^A0,N,24,24^FD^FS", "^FO50,130^BY2,2.0^BAN,80,N,N,N^FDA-100^FS"},
     {"A-101"}},
    {"DonorTagLetter",
     [] { return donorTag(IPL, ROWS(partyRows("DonorRef", "DonorName"))); },
     {"<STX>Ref:A-100<CR><ETX>", "<STX>D<CR><ETX>"}},
    {"StorageTagLanguage2",
     [] {
         // Two rows give three tags. The summary prints its line of asterisks at 12,680, the place
         // where the other two print their storage type.
         Recordset rows = storageRows();
         return orderStorageTag(ZPL, rows);
     },
     {"^FO12,160^A0,N,100,100^FDNo Schedule Location^FS^FO12,260^A0,N,20,20^FDOrder No:^FS"
      "^FO262,265^A0,N,90,90^FDO-77^FS^FO140,350^BY6,3.0^BAN,180,N,N,N^FDO-77^FS"
      "^FO12,550^A0,N,60,60^FDHope Pantry^FS^FO12,620^A0,N,50,50^FDAgency Ref: A-1^FS"
      "^FO12,680^A0,N,30,30^FDStorage: Dry^FS^FO12,720^A0,N,30,30^FDShip Via: 3^FS"
      "^FO12,760^A0,N,50,50^FDDate: 7/4/2025 9:30:00 AM^FS"
      "^FO0,250^GB812,0,5^FS^FO0,335^GB812,0,5^FS^FO0,535^GB812,0,5^FS^XZ",
      "^FDStorage: Frozen^FS", "^FO12,680^A0,N,30,30^FD*** Order - Order - Order ***^FS"}},
    {"StorageTagLanguage1",
     [] {
         // The third piece is the data of the summary tag, which ends the text. It has twelve
         // items for fields 0 to 11, with O-77 twice because the bar code is field 3. Values that
         // the summary lacks are sent as empty items, which keeps the date on field 11.
         Recordset rows = storageRows();
         return orderStorageTag(IPL, rows);
     },
     {"<STX>B3;o562,162;f3;h180;w5;c1,1;i0;r1;d0,11;<ETX>",
      "<STX>H11;o167,12;f3;c25;h25;w20;d0,30;<ETX><STX>L12;o660,0;f0; l4;w812;D39;<ETX>",
      "<STX><CAN><ETX><STX>No Schedule Location<CR><ETX><STX>Order No:<CR><ETX>"
      "<STX>O-77<CR><ETX><STX>O-77<CR><ETX><STX>Hope Pantry<CR><ETX>"
      "<STX>Agency Ref: A-1<CR><ETX><STX>*** Order - Order - Order ***<CR><ETX>"
      "<STX><CR><ETX><STX>Ship Via: 3<CR><ETX><STX><CR><ETX><STX><CR><ETX>"
      "<STX>Date: 7/4/2025 9:30:00 AM<CR><ETX><STX><ETB><ETX><STX><FF><ETX>"}},
    {"MixedProductCaseTag",
     [] {
         // An empty warehouse leaves the caption "WH:" alone. The name is cut to 19 characters
         // here, not 25 as on the product tag. The bar code is MP, then log, product and weight
         // joined by plus signs, and the warehouse is not in it.
         PgConnection unused;
         return mixedProductTag(unused, ZPL, ROWS(mixedRows(Variant(""))), 1, 1, {});
     },
     {"^FO12,40^A0,N,34,34^FDLog:R-100^FS^FO300,40^A0,N,34,34^FDRef:P-7^FS"
      "^FO650,40^A0,N,34,34^FDWH:^FS^FO12,76^A0,N,52,52^FDAssorted Frozen Mea^FS"
      "^FO600,76^A0,N,52,52^FDWT:12.5^FS^FO782,76^A0,N,24,24^FD^FS",
      "^FO50,130^BY2,2.0^BAN,80,N,N,N^FDMPR-100+P-7+12.5^FS^XZ"}},
    {"MixedProductCaseTagLanguage1",
     [] {
         // The IPL tag also carries the letter M as an item; in the ZPL case above that field is
         // empty. Source RECEIPT with its flags at zero adds no detail to the label.
         PgConnection unused;
         return mixedProductTag(unused, IPL, ROWS(mixedRows()), 1, 1, QStringLiteral("RECEIPT"));
     },
     {"<STX><ESC>E6;<ETX><STX><CAN><ETX><STX>Log:R-100<CR><ETX><STX>Ref:P-7<CR><ETX>"
      "<STX>WH:MAIN<CR><ETX><STX>Assorted Frozen Mea<CR><ETX><STX>WT:12.5<CR><ETX>"
      "<STX>M<CR><ETX><STX><CR><ETX><STX><CR><ETX><STX><CR><ETX><STX><CR><ETX>"
      "<STX>MPR-100+P-7+12.5<CR><ETX><STX><ETB><ETX><STX><FF><ETX>"}},
};

// The last argument names each test after its entry instead of its index, so a single case can be
// picked with a filter and keeps its name when entries are moved.
INSTANTIATE_TEST_SUITE_P(Labels, WriterText, ::testing::ValuesIn(kTextCases),
                         [](const auto &param) { return std::string(param.param.name); });

// The languages repeat different things for several rows: IPL sends the format once, then one data
// packet for each row and a single form feed at the end, while in ZPL each row is a complete label
// from ^XA to ^XZ.
TEST(WriterStructure, ThreeRowsGiveOneFormatAndThreeLabels)
{
    Recordset rows = palletRows(3);
    const QString ipl = palletTag(IPL, rows, QStringLiteral("False")).text;
    EXPECT_EQ(count(ipl, QStringLiteral("<STX>E1,1;A1,;<ETX>")), 1);
    EXPECT_EQ(count(ipl, QStringLiteral("<STX><ETB><ETX>")), 3);
    EXPECT_EQ(count(ipl, QStringLiteral("<STX><FF><ETX>")), 1);
    // The form feed comes after the last label only. One in between would raise the count checked
    // above.
    EXPECT_TRUE(ipl.endsWith(QStringLiteral("<STX><ETB><ETX><STX><FF><ETX>")));
    rows = palletRows(3);
    const QString zpl = palletTag(ZPL, rows, QStringLiteral("False")).text;
    EXPECT_EQ(count(zpl, QStringLiteral("^XA")), 3);
    EXPECT_EQ(count(zpl, QStringLiteral("^XZ")), 3);
    // The third row's number, 100123 + 2, shows that the writer moved on through the rows and
    // didn't print the first one three times.
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FD100125^FS")));

    // Two storage types: one tag each and the summary tag, which repeats the first row.
    rows = storageRows();
    const QString tags = orderStorageTag(ZPL, rows).text;
    // Two rows and the summary make three.
    EXPECT_EQ(count(tags, QStringLiteral("^XA")), 3);
    // The order storage writer goes back to the first row for its summary and leaves the cursor
    // there, unlike the pallet writer, which ends past the last row.
    EXPECT_EQ(rows.AbsolutePosition(), 1);
}

// A language that is neither 1 (IPL) nor 2 (ZPL) gives empty text from each of these writers.
// Callers have to look at the text, since nothing here promises a failure for an unknown language.
TEST(WriterStructure, OtherLanguagesGiveEmptyText)
{
    PgConnection unused; // never reached
    for (short lingo : {short(0), short(3)}) {
        // One recordset serves all the writers in turn, although most of them need other columns
        // than a pallet's. It has two rows so that a writer moving the cursor would show in the
        // last check.
        Recordset rows = palletRows(2);
        EXPECT_TRUE(palletTag(lingo, rows, QStringLiteral("True")).text.isEmpty());
        EXPECT_TRUE(locationTag(lingo, rows, QStringLiteral("True")).text.isEmpty());
        EXPECT_TRUE(outBoundPalletTag(lingo, rows, {}).text.isEmpty());
        EXPECT_TRUE(outBoundTruckTag(lingo, rows, {}).text.isEmpty());
        EXPECT_TRUE(orderStorageTag(lingo, rows).text.isEmpty());
        EXPECT_TRUE(productTag(lingo, rows).text.isEmpty());
        EXPECT_TRUE(agencyTag(lingo, rows).text.isEmpty());
        EXPECT_TRUE(donorTag(lingo, rows).text.isEmpty());
        EXPECT_TRUE(caseTag(unused, lingo, rows, {}).text.isEmpty());
        EXPECT_TRUE(mixedProductTag(unused, lingo, rows, 1, 3, {}).text.isEmpty());
        EXPECT_TRUE(productInfoTag(unused, lingo, rows, 1, 3).text.isEmpty());
        EXPECT_TRUE(productInfoProcessTag(unused, lingo, rows, 1, QStringLiteral("RECEIPT"))
                        .text.isEmpty());
        // Still on the first row, so none of the calls above moved through the records.
        EXPECT_EQ(rows.AbsolutePosition(), 1);
    }
}

TEST(WriterStructure, AnErrorStopsMidLabelAndNamesTheWriter)
{
    // A query without HIValue: the label stops before its TI-HI item, without its print packet.
    Recordset rows = Recordset::fromRows(
        {"WarehouseRef", "PalletID", "ProductName", "ProductRef", "DonorRef", "DonorName", "LogRef",
         "ReceivedDate", "QtyPerPallet", "ExpireDate"},
        {{Variant("MAIN"), Variant(7), Variant("X"), Variant("P"), Variant("D"), Variant("N"),
          Variant("L"), Variant(QDate(2025, 1, 2)), Variant(4), kNull}});
    // HIValue is the column left out, and QtyPerPallet is there, so the failure falls inside the
    // TI-HI item and not before it.
    const WriterResult r = palletTag(ZPL, rows, QStringLiteral("False"));
    ASSERT_FALSE(r.ok());
    // The failure holds the writer's own member name. The title is made for the user, while the
    // message puts the error's number and description first and the member on a second line.
    EXPECT_EQ(r.failure->member, QStringLiteral("Label_PalletTag"));
    EXPECT_EQ(r.failure->title(), QStringLiteral("Print Label PalletTag"));
    EXPECT_EQ(r.failure->message(), QStringLiteral("3265 - ") + r.failure->error.description()
                                        + QStringLiteral("\r\nLabel_PalletTag"));
    // The text ends with the last finished field. There is no half-written TI-HI field and no ^XZ,
    // so a caller must check ok() before sending text to a printer.
    EXPECT_TRUE(r.text.endsWith(QStringLiteral("^FDRec Date: 1/2/2025^FS")));

    // The 2-D setting is read as a Boolean: an empty one stops the pallet tag at its code field.
    rows = palletRows(1);
    // The setting is read only when the code field is reached, so the text holds the format up to
    // H10, the field just before B11.
    const WriterResult empty = palletTag(IPL, rows, QString());
    ASSERT_FALSE(empty.ok());
    EXPECT_TRUE(
        empty.text.endsWith(QStringLiteral("<STX>H10;o367,300;f3;c25;h25;w20;d0,30;<ETX>")));

    // A location without a name cannot be measured for its size.
    rows = locationRows(kNull);
    const WriterResult unnamed = locationTag(ZPL, rows, QStringLiteral("False"));
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.failure->error.number(), err::InvalidUseOfNull);
    // The size has to be known before the first field can be written, so only the set-up is there.
    // In IPL the same null name is printed as empty items.
    EXPECT_TRUE(unnamed.text.endsWith(QStringLiteral("^FWI")));
}

TEST(WriterStructure, MixedProductCopiesAndTheBarCodeWithAPoint)
{
    // Whatever the workstation's locale, the weight and the bar code use a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A German locale writes 12,5, so a conversion that followed the default locale would fail
    // here. These checks are EXPECT and not ASSERT, so a failure still reaches the reset below.
    EXPECT_EQ(valueText(Variant(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(mixedProductBarCode(QStringLiteral("R-100"), QStringLiteral("P-7"),
                                  valueText(Variant(12.5))),
              QStringLiteral("MPR-100+P-7+12.5"));
    // The default locale belongs to the whole process, so without this the tests that run later
    // would inherit the German one.
    QLocale::setDefault(QLocale::c());

    PgConnection unused;
    // The second number is the count of copies: three copies repeat the data packet and its bar
    // code, while the format and the form feed are sent once.
    const QString three = mixedProductTag(unused, IPL, mixedRows(), 1, 3, {}).text;
    EXPECT_EQ(count(three, QStringLiteral("<STX>MPR-100+P-7+12.5<CR><ETX>")), 3);
    EXPECT_EQ(count(three, QStringLiteral("<STX>E6;F6;<ETX>")), 1);
    EXPECT_EQ(count(three, QStringLiteral("<STX><FF><ETX>")), 1);
    EXPECT_TRUE(three.endsWith(QStringLiteral("<STX><ETB><ETX><STX><FF><ETX>")));

    // No copies: the format and its form feed in language 1, nothing in language 2.
    const QString none = mixedProductTag(unused, IPL, mixedRows(), 1, 0, {}).text;
    // Comparing the whole text shows that zero copies leave no data packet at all. In ZPL a label
    // carries its own layout, so there nothing is left.
    EXPECT_EQ(none, standardFormatIPL() + QStringLiteral("<STX><FF><ETX>"));
    EXPECT_TRUE(mixedProductTag(unused, ZPL, mixedRows(), 1, 0, {}).text.isEmpty());
    // The receipt source does not call for the transform detail.
    const Recordset rows = Recordset::fromRows(
        {"LogRef", "ProductRef", "ProductName", "CaseWeight", "WarehouseRef", "LD1PrintOnTransform",
         "LD2PrintOnTransform", "LD1PrintOnReceipt", "LD2PrintOnReceipt"},
        {{Variant("R"), Variant("P"), Variant("N"), Variant("1"), Variant("W"), Variant(1),
          Variant(1), Variant(0), kNull}});
    // Both transform flags are set, the first receipt flag is zero and the second is null, which
    // counts as not set. The connection was never opened, so a result without failure shows that
    // the detail was not needed.
    const WriterResult receipt =
        mixedProductTag(unused, ZPL, rows, 1, 2, QStringLiteral("RECEIPT"));
    ASSERT_TRUE(receipt.ok());
    // Two copies give two labels, with no further label for detail.
    EXPECT_EQ(count(receipt.text, QStringLiteral("^XA")), 2);
}

// One call of wrapDetail and the lines expected from it. The limit bounds the lines of text; the
// address lines are appended after them and are not counted.
struct WrapCase
{
    const char *name;
    QString text;
    int limit;
    QStringList address;
    QStringList lines;
};

// Joins the piece with itself without a separator, so "word " carries its own blank.
QString repeat(const char *piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += QLatin1String(piece);
    return s;
}

TEST(WrapDetail, LinesOfSeventyCharacters)
{
    const QString x150 = QString(150, QLatin1Char('x'));
    // 19 letters, a blank and 80 letters make 100 characters. The blank at 20 ends the first line,
    // and the 80 letters without one are then split into 70 and 10.
    const QString blankAt20 =
        QString(19, QLatin1Char('a')) + QLatin1Char(' ') + QString(80, QLatin1Char('b'));
    // 1500 characters need 22 lines of 70, more than the limit of 17 used below, so the text has
    // to be cut.
    const QString words = repeat("word ", 300); // 1500 characters
    // A line breaks after its last blank within 70 characters, and that blank stays at the end of
    // the line: 60 letters, a blank and 10 letters become lines of 61 and 10. Without a blank the
    // cut falls at 70. A blank in first place is ignored, since breaking there would give a line
    // with nothing but the blank.
    const WrapCase cases[] = {
        {"exactly 70", QString(70, QLatin1Char('x')), 19, {}, {QString(70, QLatin1Char('x'))}},
        {"71 split at the last blank",
         QString(60, QLatin1Char('a')) + QLatin1Char(' ') + QString(10, QLatin1Char('b')),
         19,
         {},
         {QString(60, QLatin1Char('a')) + QLatin1Char(' '), QString(10, QLatin1Char('b'))}},
        {"150 without a blank", x150, 19, {}, {x150.left(70), x150.mid(70, 70), x150.mid(140)}},
        {"only blank at 20",
         blankAt20,
         19,
         {},
         {blankAt20.left(20), blankAt20.mid(20, 70), blankAt20.mid(90)}},
        {"leading blank does not count",
         QLatin1Char(' ') + QString(80, QLatin1Char('c')),
         19,
         {},
         {QLatin1Char(' ') + QString(69, QLatin1Char('c')), QString(11, QLatin1Char('c'))}},
        {"empty text keeps the address", QString(), 8, {"a1", "a2"}, {"a1", "a2"}},
    };
    for (const WrapCase &c : cases)
        EXPECT_EQ(wrapDetail(c.text, c.limit, c.address), c.lines) << c.name;

    const QStringList cut =
        wrapDetail(words, 17, {QStringLiteral("1 Main St "), QStringLiteral("Town, ST 1")});
    // An ASSERT, because the at() calls below need these lines to exist.
    ASSERT_EQ(cut.size(), 19);
    // Fourteen words of five characters fill exactly 70, so the trailing blank of the last word
    // still fits on the line.
    EXPECT_EQ(cut.at(0), repeat("word ", 14));
    EXPECT_EQ(cut.at(17), QStringLiteral("1 Main St "));
    for (const QString &line : cut)
        EXPECT_LE(line.size(), 70);
}

// Text from the rows never becomes a printer command: in language 2 a field with "^" or "~"
// is written as hexadecimal escapes after ^FH; in language 1 control characters become blanks
// and a bracketed mnemonic loses its brackets.
TEST(LabelText, RowTextStaysText)
{
    // One agency name with the form it must take in each language. The same value can need
    // escaping in one and pass unchanged in the other, as "^" does in IPL.
    struct Case
    {
        const char *name;
        QString value;
        QString zplField; // the name's field on the agency tag
        QString iplItem;  // the name's item
    };
    // Position and font of the name, which stay the same in each case. The expected part that
    // varies is what follows: ^FD alone, or ^FH before it when the field is escaped.
    const QString zplName = QStringLiteral("^FO12,76^A0,N,52,52");
    // The escapes are an underscore and the character's hexadecimal code: 5E for "^", 7E for "~".
    // Once ^FH is on, an underscore in the data would itself start an escape, so it is written as
    // 5F; without ^FH it stays as it is. In the mnemonics case the three control codes become
    // three blanks in both languages, and IPL drops both pairs of brackets around ESC, since
    // removing one pair would leave a working mnemonic.
    const Case cases[] = {
        {"plain text is as it was", QStringLiteral("Hope Pantry"),
         zplName + QStringLiteral("^FDHope Pantry^FS"), QStringLiteral("<STX>Hope Pantry<CR><ETX>")},
        {"a second label 500 times", QStringLiteral("A^XZ^XA^FDx^PQ500"),
         zplName + QStringLiteral("^FH^FDA_5EXZ_5EXA_5EFDx_5EPQ500^FS"),
         QStringLiteral("<STX>A^XZ^XA^FDx^PQ500<CR><ETX>")},
        {"tilde commands and the escape character", QStringLiteral("~JA_~DG"),
         zplName + QStringLiteral("^FH^FD_7EJA_5F_7EDG^FS"), QStringLiteral("<STX>~JA_~DG<CR><ETX>")},
        {"an underscore alone needs no escape", QStringLiteral("A_B"),
         zplName + QStringLiteral("^FDA_B^FS"), QStringLiteral("<STX>A_B<CR><ETX>")},
        {"mnemonics and control codes", QStringLiteral("X<ETX><stx>E6;<<ESC>>\x02\r\nY"),
         zplName + QStringLiteral("^FH^FDX<ETX><stx>E6;<<ESC>>   Y^FS"),
         QStringLiteral("<STX>XETXstxE6;ESC   Y<CR><ETX>")},
        {"accents stay characters", QStringLiteral("Caf\u00e9 \u00c5se"),
         zplName + QStringLiteral("^FDCaf\u00e9 \u00c5se^FS"),
         QStringLiteral("<STX>Caf\u00e9 \u00c5se<CR><ETX>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Builds new rows on each call, so the two languages don't share a cursor.
        const auto rows = [&] {
            return Recordset::fromRows({"AgencyRef", "AgencyName", "WarehouseID"},
                                       {{Variant("A-1"), Variant(c.value), Variant(1)}});
        };
        Recordset zplRows = rows();
        const QString zpl = agencyTag(ZPL, zplRows).text;
        EXPECT_TRUE(zpl.contains(c.zplField)) << zpl.toStdString();
        EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA"))) << zpl.toStdString();
        // A value that got through as a command would open or close another label, so exactly one
        // of each is allowed.
        EXPECT_EQ(zpl.count(QStringLiteral("^XA")), 1);
        EXPECT_EQ(zpl.count(QStringLiteral("^XZ")), 1);
        // Holds for the whole label, since this layout has no tilde of its own.
        EXPECT_FALSE(zpl.contains(QLatin1Char('~')));
        EXPECT_TRUE(zpl.endsWith(QStringLiteral("^XZ")));

        Recordset iplRows = rows();
        const QString ipl = agencyTag(IPL, iplRows).text;
        EXPECT_TRUE(ipl.contains(c.iplItem)) << ipl.toStdString();
        // The writer spells its IPL control codes as mnemonics such as STX in brackets, so a
        // character below 0x20 could come only from the data.
        for (const QChar ch : ipl)
            EXPECT_GE(ch.unicode(), 0x20);
        // The name's item brings no packet of its own.
        Recordset plain = Recordset::fromRows({"AgencyRef", "AgencyName", "WarehouseID"},
                                              {{Variant("A-1"), Variant("N"), Variant(1)}});
        // A tag with a harmless name sets the expected number of packets. An ETX surviving from
        // the data would end a packet early and raise the count.
        EXPECT_EQ(ipl.count(QStringLiteral("<ETX>")),
                  agencyTag(IPL, plain).text.count(QStringLiteral("<ETX>")));
    }

    // The same in the other writers: a pallet tag's product name, and the last item of a
    // location tag, which has no line end.
    Recordset pallet = Recordset::fromRows(
        {"WarehouseRef", "PalletID", "ProductName", "ProductRef", "DonorRef", "DonorName",
         "LogRef", "ReceivedDate", "QtyPerPallet", "HIValue", "ExpireDate"},
        {{Variant("MAIN"), Variant(7), Variant("BEANS^XZ"), Variant("P~1"), Variant("D"),
          Variant("Acme"), Variant("R"), Variant(QDate(2025, 3, 4)), Variant(1), kNull, kNull}});
    const QString palletZpl = palletTag(ZPL, pallet, QStringLiteral("False")).text;
    EXPECT_TRUE(palletZpl.contains(QStringLiteral("^FO12,350^A0,N,60,60^FH^FDBEANS_5EXZ^FS")))
        << palletZpl.toStdString();
    // The caption and the value are escaped as one field, so ^FH stands before "Item #: " although
    // only the reference holds a tilde.
    EXPECT_TRUE(palletZpl.contains(QStringLiteral("^FH^FDItem #: P_7E1^FS")));
    EXPECT_EQ(palletZpl.count(QStringLiteral("^XZ")), 1);
    Recordset location = locationRows(Variant("A<ETX><STX>P1"));
    const QString locationIpl = locationTag(IPL, location, QStringLiteral("False")).text;
    // This is the bar code item, which goes from the value straight to ETX. The bracketed ETX and
    // STX in the name are reduced to letters, so they can't split it into two packets.
    EXPECT_TRUE(locationIpl.contains(QStringLiteral("<STX>AETXSTXP1<ETX>")))
        << locationIpl.toStdString();
}

// "^CI28" (the text is UTF-8) follows the set-up only of a language 2 label whose data holds a
// character beyond ASCII; every other label is exactly its layout's bytes.
TEST(LabelText, Utf8MarkOnlyOnALabelThatNeedsIt)
{
    const QString setup = QStringLiteral("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN");
    const QString inverted = QStringLiteral("^XA^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWI");
    const QString a = QStringLiteral("^FO12,40^A0,N,34,34^FDAcme^FS^XZ");
    const QString jose = QStringLiteral("^FO12,40^A0,N,34,34^FDJos\u00e9^FS^XZ");
    // Each label is judged by itself, so a plain one keeps its bytes even when its neighbour is
    // marked. The last case has no ^XZ, as after an error in the middle of a label, and must be
    // marked all the same.
    const struct
    {
        const char *name;
        QString text, marked;
    } cases[] = {
        {"no labels", QString(), QString()},
        {"ASCII labels stay as they are", setup + a + setup + a, setup + a + setup + a},
        {"only the label that needs it", setup + a + setup + jose,
         setup + a + setup + QStringLiteral("^CI28") + jose},
        {"an inverted label", inverted + jose, inverted + QStringLiteral("^CI28") + jose},
        {"a label cut short by an error", setup + a + setup + QStringLiteral("^FDJos\u00e9"),
         setup + a + setup + QStringLiteral("^CI28^FDJos\u00e9")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zplMarkedUtf8(c.text), c.marked);
    }

    // Through a writer: two pallet tags, the second from a donor with an accent.
    QList<QList<Variant>> rows;
    // The donors are narrow literals, so the accented one is decoded with fromUtf8 to become a
    // single character in the variant. Apart from the donor the two rows are equal, so only the
    // name can cause the mark.
    for (const char *donor : {"Acme Foods", "Jos\u00e9 Ruiz"})
        rows << QList<Variant>{Variant("MAIN"),
                               Variant(100123),
                               Variant("GREEN BEANS"),
                               Variant("P-7"),
                               Variant("D-1"),
                               Variant(QString::fromUtf8(donor)),
                               Variant("R-100"),
                               Variant(QDate(2025, 3, 4)),
                               Variant(10),
                               kNull,
                               kNull};
    Recordset pallets = Recordset::fromRows(
        {"WarehouseRef", "PalletID", "ProductName", "ProductRef", "DonorRef", "DonorName", "LogRef",
         "ReceivedDate", "QtyPerPallet", "HIValue", "ExpireDate"},
        rows);
    const QString zpl = palletTag(ZPL, pallets, QStringLiteral("False")).text;
    // Splitting removes the ^XA itself, and skipping empty parts drops the piece before the first
    // one. Each remaining part is one label, starting at ^JM.
    const QStringList labels = zpl.split(QStringLiteral("^XA"), Qt::SkipEmptyParts);
    // An ASSERT, because both labels are read by index below.
    ASSERT_EQ(labels.size(), 2) << zpl.toStdString();
    EXPECT_TRUE(
        labels[0].startsWith(QStringLiteral("^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^FO12,160")));
    EXPECT_TRUE(
        labels[1].startsWith(QStringLiteral("^JM^LH^LL^LR^LS^PM^PR^PF^LH0,0^FWN^CI28^FO12,160")));
    EXPECT_TRUE(labels[1].contains(QStringLiteral("^FDJos\u00e9 Ruiz^FS")));
    EXPECT_EQ(zpl.count(QStringLiteral("^CI28")), 1);
    Recordset cafe = locationRows(Variant(QStringLiteral("Caf\u00e9")));
    // The location writer goes through the same marking with its inverted set-up, so the mark
    // follows ^FWI here.
    EXPECT_TRUE(locationTag(ZPL, cafe, QStringLiteral("False"))
                    .text.startsWith(inverted + QStringLiteral("^CI28^FO")));
    Recordset plain = locationRows(Variant("A-0101"));
    // Looks for ^CI without a number, so a plain label may not select any character set at all.
    EXPECT_FALSE(
        locationTag(ZPL, plain, QStringLiteral("False")).text.contains(QStringLiteral("^CI")));
}

} // namespace
