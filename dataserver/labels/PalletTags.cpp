// Pallet, location, outbound pallet and truck tags: one label per row.

#include "dataserver/EngineBuild.h"
#include "dataserver/labels/LabelWriters.h"

namespace quiv::labels {
namespace {

// Language 1: one label per row, from the current one: what `label` writes of the row, then the
// label's end; the end of the job after the last.
void iplLabels(QString &out, Recordset &rows, const std::function<void()> &label)
{
    // Starts at the current row without rewinding and leaves the recordset at its end, so a caller
    // that needs the rows again must move back itself.
    for (; !rows.eof(); rows.MoveNext()) {
        label();
        out += packet(ETB);
    }
    // Sent once per job and also when there were no rows.
    out += packet(FF);
}

// The rest of a pallet family's language 1 job after its format's fields: the family's set-up
// and one label per row.
void palletFamilyLabels(QString &out, Recordset &rows, const std::function<void()> &items)
{
    // Goes out once, after the format and before the first label, while the label start inside the
    // lambda is repeated for every row.
    out += kPalletFamilySetup;
    iplLabels(out, rows, [&] {
        out += palletFamilyLabelStart();
        items();
    });
}

// Language 2: one label per row, from the current one, its fields between the start and "^XZ".
void zplLabels(QString &out, Recordset &rows, const std::function<void()> &fields,
               bool inverted = false)
{
    for (; !rows.eof(); rows.MoveNext()) {
        // `inverted` is passed on to the label start only; the field commands themselves must
        // already be written for that orientation.
        out += zplStart(inverted);
        fields();
        out += QStringLiteral("^XZ");
    }
}

// The two languages are laid out separately, so a change to the tag's content has to be made in
// both halves. Language 1 depends on the order of the items, language 2 on the coordinates in each
// command.
void writePallet(QString &out, short lingo, Recordset &rows, const QString &twoD)
{
    if (lingo == IPL) {
        out += palletFamilyOpen();
        for (const char *f :
             {"H0;o785,12;f3;c25;h60;w60;d0,30;", "H1;o660,12;f3;c25;h10;w8;d0,30;",
              "H2;o677,262;f3;c25;h50;w50;d0,30;", "H3;o562,12;f3;c25;h30;w20;d0,30;",
              "H4;o497,12;f3;c25;h25;w20;d0,30;", "H5;o437,12;f3;c25;h15;w15;d0,30;",
              "H6;o437,300;f3;c25;h15;w15;d0,30;", "H7;o402,12;f3;c25;h15;w15;d0,30;",
              "H8;o402,300;f3;c25;h15;w15;d0,30;", "H9;o367,12;f3;c25;h15;w15;d0,30;",
              "H10;o367,300;f3;c25;h25;w20;d0,30;"})
            out += packet(QLatin1String(f));
        // Both variants are field 11, so the items below need not know which code was chosen: the
        // twelfth item, the pallet number, lands in it either way.
        out += packet(twoDAsBoolean(twoD)
                          ? QStringLiteral("B11;o260,200;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;")
                          : QStringLiteral("B11;o232,162;f3;h180;w5;c1,1;i0;r1;d0,11;"));
        // The rules are fields 12 to 14 and take no data. They follow the data fields, so the
        // twelve items fill fields 0 to 11 without a gap.
        out += packet(QStringLiteral("L12;o660,0;f0; l4;w812;D39;"))
               + packet(QStringLiteral("L13;o567,0;f0; l5;w812;"))
               + packet(QStringLiteral("L14;o435,0;f0; l4;w812;")) + packet(QStringLiteral("R"));
        // Item n fills field n, counting from 0. Leaving one out, even an empty one, would shift
        // the later texts and put the wrong value in the code.
        palletFamilyLabels(out, rows, [&] {
            out += item(field(rows, QStringLiteral("WarehouseRef")));
            out += item(QStringLiteral("Pallet No:"));
            out += item(field(rows, QStringLiteral("PalletID")));
            out += item(field(rows, QStringLiteral("ProductName")));
            out += item(QStringLiteral("Item #: ") + field(rows, QStringLiteral("ProductRef")));
            out += item(QStringLiteral("Vendor ") + field(rows, QStringLiteral("DonorRef")));
            out += item(field(rows, QStringLiteral("DonorName")));
            out += item(QStringLiteral("Log: ") + field(rows, QStringLiteral("LogRef")));
            out += item(QStringLiteral("Rec Date: ") + field(rows, QStringLiteral("ReceivedDate")));
            out += item(QStringLiteral("TI-HI: ") + field(rows, QStringLiteral("QtyPerPallet"))
                        + QStringLiteral(" - ") + field(rows, QStringLiteral("HIValue")));
            // A missing expiry date prints a blank pattern after the caption instead of nothing;
            // language 2 uses asterisks for the same case.
            const Variant expires = rows.Fields(QStringLiteral("ExpireDate"));
            out += item(QStringLiteral("EXPIRES: ")
                        + (expires.isNull() ? QStringLiteral("__/__/____") : valueText(expires)));
            out += item(field(rows, QStringLiteral("PalletID")));
        });
        return;
    }
    // Each text travels with its own position here, so the order of these calls does not decide
    // where a value prints.
    zplLabels(out, rows, [&] {
        out += zplField("^FO12,160^A0,N,100,100^FD", field(rows, QStringLiteral("WarehouseRef")));
        out += zplField("^FO12,260^A0,N,20,20^FD", QStringLiteral("Pallet No:"));
        out += zplField("^FO262,265^A0,N,90,90^FD", field(rows, QStringLiteral("PalletID")));
        out += zplField("^FO12,350^A0,N,60,60^FD", field(rows, QStringLiteral("ProductName")));
        out += zplField("^FO12,420^A0,N,50,50^FD",
                        QStringLiteral("Item #: ") + field(rows, QStringLiteral("ProductRef")));
        out += zplField("^FO12,480^A0,N,30,30^FD",
                        QStringLiteral("Vendor ") + field(rows, QStringLiteral("DonorRef")));
        out += zplField("^FO332,480^A0,N,30,30^FD", field(rows, QStringLiteral("DonorName")));
        out += zplField("^FO12,520^A0,N,30,30^FD",
                        QStringLiteral("Log: ") + field(rows, QStringLiteral("LogRef")));
        out += zplField("^FO332,520^A0,N,30,30^FD",
                        QStringLiteral("Rec Date: ") + field(rows, QStringLiteral("ReceivedDate")));
        out += zplField("^FO12,555^A0,N,30,30^FD",
                        QStringLiteral("TI-HI: ") + field(rows, QStringLiteral("QtyPerPallet"))
                            + QStringLiteral(" - ") + field(rows, QStringLiteral("HIValue")));
        const Variant expires = rows.Fields(QStringLiteral("ExpireDate"));
        out +=
            zplField("^FO332,560^A0,N,50,50^FD",
                     QStringLiteral("EXPIRES: ")
                         + (expires.isNull() ? QStringLiteral("**/**/****") : valueText(expires)));
        // Only the command depends on the setting; the data is the pallet number in both cases,
        // the same value as the large text above.
        out += zplField(twoDAsBoolean(twoD) ? "^FO50,600^BQ,1,8,Q^FD"
                                            : "^FO140,670^BY6,3.0^BAN,180,N,N,N^FD",
                        field(rows, QStringLiteral("PalletID")));
        // Three rules across the label, the counterpart of fields L12 to L14 in the language 1
        // format.
        out += QStringLiteral("^FO0,250^GB812,0,5^FS^FO0,335^GB812,0,5^FS^FO0,465^GB812,0,5^FS");
    });
}

// Unlike the other tags here, this one defines its own language 1 format instead of using the
// pallet family's, and prints its language 2 labels inverted.
void writeLocation(QString &out, short lingo, Recordset &rows, const QString &twoD)
{
    if (lingo == IPL) {
        // Format 4 is also the agency header's number in the case label job. Each job erases and
        // redefines it before use, so neither relies on what the other left in the printer.
        out += packet(ESC + QStringLiteral("C;")) + packet(ESC + QStringLiteral("P;"))
               + packet(QStringLiteral("E4;F4;"))
               + packet(QStringLiteral("H0;o10,760;f1;c25;h100;w88;d0,8;"));
        // The code is field 10 or field 1 depending on the setting. As the only data field after
        // H0, it receives the second item in both cases.
        out += packet(twoDAsBoolean(twoD)
                          ? QStringLiteral("B10;o500,400;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;")
                          : QStringLiteral("B1;o300,700;f1;h153;w6;c1,1;i0;r1;d0,11;"));
        out += packet(QStringLiteral("R;"));
        iplLabels(out, rows, [&] {
            const QString name = field(rows, QStringLiteral("LocationName"));
            // Repeated for every label: selects the format and clears the previous label's data.
            out += packet(ESC + QStringLiteral("E4;")) + packet(CAN);
            // The name is sent twice, once for the readable text and once for the code.
            out += item(name);
            out += lastItem(name); // the last item goes without its line end
        });
        return;
    }
    zplLabels(
        out, rows,
        [&] {
            const QString name = requiredText(rows, QStringLiteral("LocationName"));
            // Up to six characters print at size 200 and longer names at 135: "A-0101" has six and
            // stays large, "A-01012" has seven and shrinks. The length is taken before the
            // trailing spaces are added.
            out += name.size() <= 6
                       ? zplField("^FO15,400^A0,I,200,200^FD", name + QStringLiteral("  "))
                       : zplField("^FO15,400^A0,I,135,135^FD", name + QStringLiteral(" "));
            // The code gets the bare name, without the spaces that pad the readable text.
            out += zplField(twoDAsBoolean(twoD) ? "^FO100,200^BQ,1,8,Q^FD"
                                                : "^FO80,200^BY6,3.0^BAI,225,N,N,N^FD",
                            name);
        },
        true);
}

// The outbound tags print the QR code when their queue's own 2-D flag is set.
bool outboundTwoD(const QString &twoD)
{
    // Accepts the word "true" in any letter case and nothing else; "1", "yes" or an empty setting
    // select the bar code. Pallet and location tags read their setting through twoDAsBoolean
    // instead, so the two tests are not interchangeable.
    return twoD.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString outboundCodeIPL(bool twoD)
{
    // Field 0 in both variants, so the value to encode must be the first item of the label.
    return packet(twoD ? QStringLiteral("B0;o762,100;f3;h10;w10;c18,1,H,8;i0;r1;d0,50;")
                       : QStringLiteral("B0;o762,100;f3;h180;w5;c1,1;i0;r1;d0,11;"));
}

const char *outboundCodeZPL(bool twoD)
{
    // Both results are string literals, so the returned pointer stays valid for the whole run.
    return twoD ? "^FO100,50^BQ,1,8,Q^FD" : "^FO100,50^BY6,3.0^BAN,250,N,N,N^FD";
}

// The engine's build names the agency without its reference.
QString agencyLine(const Recordset &rows)
{
    // With reference A12 and name North the line reads "Agency: A12 - North", or "Agency: North"
    // in the engine's build. Both languages of the outbound pallet tag take it from here.
    const QString name = field(rows, QStringLiteral("AgencyName"));
    if (isEngineBuild())
        return QStringLiteral("Agency: ") + name;
    return QStringLiteral("Agency: ") + field(rows, QStringLiteral("AgencyRef"))
           + QStringLiteral(" - ") + name;
}

void writeOutBoundPallet(QString &out, short lingo, Recordset &rows, const QString &setting)
{
    // Decided once for the job, so all its labels carry the same kind of code.
    const bool twoD = outboundTwoD(setting);
    if (lingo == IPL) {
        out += palletFamilyOpen() + outboundCodeIPL(twoD);
        // No field 7; both rules are field 9.
        for (const char *f :
             {"H1;o552,12;f3;c25;h30;w20;d0,30;", "H2;o502,12;f3;c25;h30;w20;d0,30;",
              "H3;o452,12;f3;c25;h30;w20;d0,30;", "H4;o402,12;f3;c25;h30;w20;d0,30;",
              "H5;o352,12;f3;c25;h30;w20;d0,30;", "H6;o302,12;f3;c25;h30;w20;d0,30;",
              "H8;o192,100;f3;c25;h60;w60;d0,30;", "L9;o477,0;f0; l4;w812;D39;",
              "L9;o212,0;f0; l4;w812;D39;", "R"})
            out += packet(QLatin1String(f));
        // Eight items for fields 0 to 6 and 8. As there is no field 7, the eighth item goes to
        // field 8, the large pallet number.
        palletFamilyLabels(out, rows, [&] {
            // The encoded value has the letter O in front and the readable one at the end has not:
            // pallet 4711 is scanned as "O4711" and read as "4711". Whatever reads the code has to
            // expect the prefix.
            out += item(QStringLiteral("O") + field(rows, QStringLiteral("OBPalletID")));
            out += item(agencyLine(rows));
            out += item(QStringLiteral("City: ") + field(rows, QStringLiteral("City")));
            out += item(QStringLiteral("Order Ref: ") + field(rows, QStringLiteral("OrderRef")));
            out += item(QStringLiteral("PU/D: ") + field(rows, QStringLiteral("PickUpDate")));
            out +=
                item(QStringLiteral("Location: ") + field(rows, QStringLiteral("SchedLocatName")));
            out +=
                item(QStringLiteral("Warehouse: ") + field(rows, QStringLiteral("WarehouseRef")));
            out += item(field(rows, QStringLiteral("OBPalletID")));
        });
        return;
    }
    // Carries the same data as language 1 except for the city, which has no line in this layout.
    zplLabels(out, rows, [&] {
        out += zplField(outboundCodeZPL(twoD),
                        QStringLiteral("O") + field(rows, QStringLiteral("OBPalletID")));
        out += zplField("^FO12,310^A0,N,40,40^FD", agencyLine(rows));
        out += zplField("^FO12,360^A0,N,40,40^FD",
                        QStringLiteral("Order Ref: ") + field(rows, QStringLiteral("OrderRef")));
        out += zplField("^FO12,410^A0,N,40,40^FD",
                        QStringLiteral("PU/D: ") + field(rows, QStringLiteral("PickUpDate")));
        out +=
            zplField("^FO12,460^A0,N,40,40^FD",
                     QStringLiteral("Location: ") + field(rows, QStringLiteral("SchedLocatName")));
        out +=
            zplField("^FO12,510^A0,N,40,40^FD",
                     QStringLiteral("Warehouse: ") + field(rows, QStringLiteral("WarehouseRef")));
        out += zplField("^FO100,620^A0,N,90,90^FD", field(rows, QStringLiteral("OBPalletID")));
        // One rule below the code and one above the large pallet number.
        out += QStringLiteral("^FO0,335^GB812,0,5^FS^FO0,600^GB812,0,5^FS");
    });
}

// The code holds the plain location reference, without a letter in front as on the outbound pallet
// tag.
void writeOutBoundTruck(QString &out, short lingo, Recordset &rows, const QString &setting)
{
    const bool twoD = outboundTwoD(setting);
    if (lingo == IPL) {
        out += palletFamilyOpen() + outboundCodeIPL(twoD);
        out += packet(QStringLiteral("H1;o362,100;f3;c25;h60;w40;d0,30;"))
               + packet(QStringLiteral("H2;o212,100;f3;c25;h90;w60;d0,30;"))
               + packet(QStringLiteral("L3;o477,0;f0; l5;w812;")) + packet(QStringLiteral("R"));
        // Three items for fields 0 to 2: the code, then the name, then the reference as text.
        // Field 3 is the rule and takes none.
        palletFamilyLabels(out, rows, [&] {
            out += item(field(rows, QStringLiteral("SchedLocatRef")));
            out += item(field(rows, QStringLiteral("SchedLocatName")));
            out += item(field(rows, QStringLiteral("SchedLocatRef")));
        });
        return;
    }
    zplLabels(out, rows, [&] {
        out += zplField(outboundCodeZPL(twoD), field(rows, QStringLiteral("SchedLocatRef")));
        out += zplField("^FO100,450^A0,N,60,60^FD", field(rows, QStringLiteral("SchedLocatRef")));
        out += zplField("^FO100,600^A0,N,90,90^FD", field(rows, QStringLiteral("SchedLocatName")));
        // The single rule separates the code from the two texts below it.
        out += QStringLiteral("^FO0,335^GB812,0,5^FS");
    });
}

// The writers of pallet and place tags: each label's rows with the two-dimensional code setting.
using PlaceWriter = void (*)(QString &out, short lingo, Recordset &rows, const QString &twoD);

// Binds one writer to the common runWriter call. `twoD` is handed on as raw text because the
// writers do not interpret it alike. A new tag needs a writer with the PlaceWriter signature and a
// wrapper like those below.
WriterResult placeTag(const char *member, const char *tagType, PlaceWriter write, short lingo,
                      Recordset &rows, const QString &twoD)
{
    return runWriter(member, tagType, lingo, [&](QString &out) { write(out, lingo, rows, twoD); });
}

} // namespace

// `twoD` is interpreted by twoDAsBoolean inside writePallet and affects only the code, not the
// texts.
WriterResult palletTag(short lingo, Recordset &rows, const QString &twoD)
{
    return placeTag("Label_PalletTag", "PalletTag", writePallet, lingo, rows, twoD);
}

// The same setting text also goes through twoDAsBoolean, but here it changes the field number as
// well as the type of code.
WriterResult locationTag(short lingo, Recordset &rows, const QString &twoD)
{
    return placeTag("Label_LocationTag", "LocationTag", writeLocation, lingo, rows, twoD);
}

// Expects the text "True" for the two-dimensional code; see outboundTwoD for how other values are
// taken.
WriterResult outBoundPalletTag(short lingo, Recordset &rows, const QString &twoD)
{
    return placeTag("Label_OutBoundPalletTag", "OutBoundPalletTag", writeOutBoundPallet, lingo,
                    rows, twoD);
}

// Shares the setting test and the code commands with the outbound pallet tag, so a change to
// either helper alters both tags.
WriterResult outBoundTruckTag(short lingo, Recordset &rows, const QString &twoD)
{
    return placeTag("Label_OutBoundTruckTag", "OutBoundTruckTag", writeOutBoundTruck, lingo, rows,
                    twoD);
}

} // namespace quiv::labels
