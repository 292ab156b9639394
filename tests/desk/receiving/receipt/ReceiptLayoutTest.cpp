/*
 * Checks that layOutByType turns a receipt type and two switches into the right captions and
 * visible or enabled flags of a ReceiptLook. One test runs a table of types, each on a fresh look;
 * the other lays out one look twice to see what outlives a change of type. Both read the look
 * directly by field constant, so no window is built.
 */
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptLayout.h"

#include <gtest/gtest.h>

namespace quiv::desk::receiving::receipt {
namespace {

TEST(ReceiptLayout, EachTypeShowsItsCommandsAndFlags)
{
    struct Row
    {
        const char *type;
        // Inputs to layOutByType together with type; from heading on, the fields are expected
        // results.
        bool glInventory, blueShown;
        const char *heading;
        bool expected, receive, notice, createOrder, confirm, printed, closed, blue, approval;
        // An empty receiveCaption goes with a hidden Receive command, whose caption the layout
        // leaves as the fresh look had it.
        const char *receiveCaption, *mailCaption;
        bool deleteShown;
    };
    const Row rows[] = {
        {"PreReceipt", true, true, "Expected Receipt LBS ", true, true, true, true, false, true,
         false, false, false, "Receive", "EMail Receipt", true},
        {"Receipt", false, true, "Total LBS", false, false, true, true, true, true, false, true,
         false, "", "EMail Receipt", true},
        {"DebitMemo", true, false, "Total LBS", false, false, true, true, true, true, false, false,
         false, "", "EMail Receipt", false},
        {"PO", true, true, "", false, true, false, false, false, false, true, false, true,
         "Create PreReceipt", "EMail PO", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        ReceiptLook l;
        // These flags start out true so that the PO row proves they get cleared rather than never
        // set.
        l.cmdVisible[kPrintPalletTags] = l.cmdVisible[kViewPalletIDs] = true;
        l.txtEnabled[kApprovedBy] = true;
        layOutByType(l, QLatin1String(r.type), r.glInventory, r.blueShown);
        EXPECT_EQ(l.totalsHeading, QLatin1String(r.heading));
        EXPECT_EQ(l.dtpVisible[kExpectedDate], r.expected);
        EXPECT_EQ(l.cmdVisible[kReceive], r.receive);
        EXPECT_EQ(l.cmdCaption[kReceive], QLatin1String(r.receiveCaption));
        EXPECT_TRUE(l.cmdVisible[kEMail]);
        EXPECT_EQ(l.cmdCaption[kEMail], QLatin1String(r.mailCaption));
        EXPECT_EQ(l.cmdVisible[kNotice], r.notice);
        EXPECT_EQ(l.cmdVisible[kCreateOrder], r.createOrder);
        EXPECT_EQ(l.cmdVisible[kConfirm], r.confirm);
        EXPECT_EQ(l.chkVisible[kReceiptPrinted], r.printed);
        EXPECT_EQ(l.chkVisible[kNoticePrinted], r.printed);
        EXPECT_EQ(l.chkVisible[kClosed], r.closed);
        // PreReceipt and PO pass blueShown as true and still expect false, so the switch alone
        // does not show this box.
        EXPECT_EQ(l.chkVisible[kBlueEmailToFa], r.blue);
        EXPECT_EQ(l.chkVisible[kApproved], r.approval);
        EXPECT_EQ(l.txtVisible[kApprovedBy], r.approval);
        EXPECT_EQ(l.approvedByLabelVisible, r.approval);
        EXPECT_EQ(l.txtEnabled[kApprovedBy], !r.approval);
        // Only a purchase order takes the pallet commands away.
        EXPECT_EQ(l.cmdVisible[kPrintPalletTags], !r.approval);
        EXPECT_EQ(l.deleteVisible, r.deleteShown);
    }
}

TEST(ReceiptLayout, AHiddenReceiveCommandKeepsTheCaptionItHad)
{
    ReceiptLook l;
    layOutByType(l, QStringLiteral("PO"), false, false);
    // The second layout hides the Receive command again but must not reset its caption.
    layOutByType(l, QStringLiteral("Receipt"), false, false);
    EXPECT_FALSE(l.cmdVisible[kReceive]);
    EXPECT_EQ(l.cmdCaption[kReceive], QStringLiteral("Create PreReceipt"));
    EXPECT_FALSE(l.chkVisible[kClosed]);
    EXPECT_FALSE(l.chkVisible[kApproved]);
}

} // namespace
} // namespace quiv::desk::receiving::receipt
