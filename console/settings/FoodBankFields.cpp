/*
 * Holds the table that ties the controls of the settings window to database columns, with caption,
 * width, page and the rules for loading and saving the value. Code that works on the settings can
 * walk fieldBindings() instead of naming controls one by one; bindingOf() finds a single row by
 * control set and index, and comboEntries() supplies the fixed choices of some combo boxes. The
 * number of a combo box links its table row to its list, so both must change together. The tables
 * are built on first use and stay unchanged afterwards.
 */
#include "console/settings/FoodBankFields.h"

namespace quiv::console {
namespace {

using S = ControlSet;
using L = LoadRule;
using W = SaveRule;
// A Hidden row is still a full binding with its load and save rules: the flag concerns the
// control, not the column. Taking such a row out of the table is therefore a different change from
// hiding it.
constexpr unsigned Hidden = FieldBinding::Hidden;
// Goes together with W::NotSaved on the agencyPickupLastReviewed row. NotSaved alone would let a
// user type a date that is then lost, and ReadOnly alone would still leave the column to be
// written.
constexpr unsigned ReadOnly = FieldBinding::ReadOnly;
// The rows with this flag have width 0, while the single-line text boxes have a positive width,
// such as 35 for an address.
constexpr unsigned MultiLine = FieldBinding::MultiLine;
// Marks columns that lie in the portal row, not in the settings row. Code that walks the table
// must test it before reading or writing, or it would look for FirstAppointment in the wrong row.
constexpr unsigned Portal = FieldBinding::Portal;

// Short forms for the table below.
FieldBinding txt(int i, const char *column, const char *caption, int width, int page,
                 W save = W::Text, unsigned flags = 0)
{
    // The load rule is fixed here, so a text box that needs another one, such as SMTPPassword with
    // its Secret rules, is written out in braces. Example: txt(8, "DonorRefBegin", "Donor From",
    // 6, 1, W::Long) gives text box 8 of width 6 on page 1, loaded as text, saved by the Long
    // rule, without flags. Flags come after the save rule, so a row that needs flags must name its
    // save rule too, even when that is W::Text.
    return {S::Txt, i, column, caption, width, page, L::Text, save, flags};
}

// flags comes before tip, so a row with a tip and no flags must pass 0 between them, as
// NeverFromBulk does.
FieldBinding chk(int i, const char *column, const char *caption, int page, unsigned flags = 0,
                 const char *tip = nullptr)
{
    // Tick and Flag form a pair. DefaultProductCoveredByGrant has a caption that says the opposite
    // of its column, so its row is written in braces with TickNot and FlagNot. The two rules must
    // be inverted together: with one of them plain, loading and saving without an edit would flip
    // the stored value.
    return {S::Chk, i, column, caption, 0, page, L::Tick, W::Flag, flags, tip};
}

} // namespace

// The reference and the pointers into the table stay valid until the program ends, because the
// vector is a constant static that is not resized. Building it inside the function means it is
// ready for a caller that runs during static initialisation elsewhere.
const std::vector<FieldBinding> &fieldBindings()
{
    // The index is the number of the control in its set, not the place of the row: check box 6
    // stands after 22, and text box 58 after 66. So rows can be moved without renumbering, but a
    // number must not occur twice in one set. Text box 64 and date boxes 2 and 3 are missing here
    // because the Closed Dates page uses them and saves them by its own buttons; a new row must
    // not take those numbers.
    static const std::vector<FieldBinding> table = {
        // The field list of the settings row, in its order.
        txt(0, "FoodBankRef", "Number", 6, kHeaderPage, W::Upper),
        txt(1, "Name", "Name", 50, kHeaderPage),
        txt(2, "Addr1", "Address 1", 35, kHeaderPage),
        txt(3, "Addr2", "Address 2", 35, kHeaderPage),
        txt(4, "City", "City", 24, kHeaderPage),
        txt(5, "Zip", "Zip", 10, kHeaderPage),
        txt(6, "Email", "E Mail", 50, kHeaderPage),
        txt(7, "Contact", "", 35, kHeaderPage),
        {S::Cmb, 0, "State", "State", 0, kHeaderPage, L::Combo, W::Text},
        {S::Msk, 0, "Phone", "Phone", 0, kHeaderPage, L::Masked, W::Text},
        {S::Msk, 1, "Fax", "Fax #", 0, kHeaderPage, L::Masked, W::Text},
        txt(8, "DonorRefBegin", "Donor From", 6, 1, W::Long),
        txt(9, "ReceiptRefBegin", "Receipt From", 6, 1, W::Long),
        txt(10, "AgencyRefBegin", "Agency From", 6, 1, W::Long),
        txt(11, "OrderRefBegin", "Order From", 6, 1, W::Long),
        txt(12, "GrantRefBegin", "Grant From", 6, 1, W::Long),
        txt(13, "DonorRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(14, "ReceiptRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(15, "AgencyRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(16, "OrderRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(17, "GrantRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(18, "DonorRef", "Current", 6, 1, W::Long),
        txt(19, "ReceiptRef", "Current", 6, 1, W::Long),
        txt(20, "AgencyRef", "Current", 6, 1, W::Long),
        txt(21, "OrderRef", "Current", 6, 1, W::Long),
        txt(22, "GrantRef", "Current", 6, 1, W::Long),
        txt(23, "AgencyMemo", "Agency Order Sheet Memo", 0, 2, W::Trimmed, MultiLine),
        txt(24, "ReceiptMemo", "Receipt Notices Memo", 0, 3, W::Trimmed, MultiLine),
        txt(25, "InvoiceMemo", "Invoice Message", 0, 4, W::Trimmed, MultiLine),
        txt(26, "MainBranchID", "What is the Main Branch Location ?", 50, 0, W::Text, Hidden),
        txt(27, "ThisBranchID", "What Branch is this ?", 50, 0, W::Text, Hidden),
        chk(0, "DisplayOrderNotes", "Display Agency Notes on New Order", 7),
        chk(1, "MultipleLocations", "", 0, Hidden),
        txt(28, "LocationsName", "", 50, 0, W::Text, Hidden),
        chk(2, "SendTransToBranches", "", 0, Hidden),
        chk(3, "SendOpenInvoices", "", 0, Hidden),
        txt(29, "NumberOfInvoices", "Number of Invoices to print ?", 50, 5, W::Val),
        {S::Cmb, 1, "PickupTimeDefault", "PICK-UP Time", 0, 5, L::Code, W::FirstChar},
        chk(4, "UseAgencySignIn", "Use Agency Sign In ?", 5, Hidden),
        chk(5, "VerifyAtOrder", "Verify Agency Sign In at Order Entry ?", 5),
        chk(7, "AssignGrantsAtCheckout", "Allow Auto-Assignment of Grants at Checkout ?", 5,
            Hidden),
        chk(8, "VerifyPickupPerson", "Verify Pick-up Person at Order Entry Time ?", 5),
        chk(9, "ARInuse", "Is Accounts Receivable System in use ?", 6, Hidden),
        txt(30, "DaysToDueDate", "Number of Days to calculate Invoice Due Date", 50, 6, W::Val,
            Hidden),
        txt(31, "DayInvoicesDue", "Day next month when current invoices are due", 50, 6, W::Val,
            Hidden),
        chk(11, "Discounts", "Can Agencies qualify for discounts on ...", 6, Hidden),
        chk(12, "ServiceFees", "Service Fees ?", 6),
        chk(13, "PurchasedProduct", "Purchased Product ?", 6),
        chk(14, "MiscCharges", "Misc Charges ?", 6),
        txt(32, "DiscountPercent", "Default Discount % =", 50, 6, W::Val),
        chk(10, "PastCredit", "Can Agencies order past Credit Limit ?", 6),
        chk(15, "PromptForOrderInProcess", "Prompt if order in process on new order", 6),
        chk(16, "AllowPickConfirmDuringPhysical", "Allow Pick/Confirm During Physical Inv", 6),
        txt(33, "CurrentValue", "Current Market Value of Food", 50, 7, W::Val),
        chk(17, "AuditGrants", "Keep Audit of grant adjustments ?", 7, Hidden),
        chk(18, "SumByPickupDate", "Keep Summary By Pick-up Date ?", 7, Hidden),
        chk(19, "SumByOrderDate", "Keep Summary By Order Date ?", 7, Hidden),
        chk(20, "DefaultsFromItemMaster", "Use Receipt Defaults from Item Master ?", 7, Hidden),
        chk(21, "LongOnPickTicket", "Print Long Item Descriptions on Pick Ticket ?", 7, Hidden),
        chk(22, "LongOnInvoices", "Print Long Item Descriptions on Invoice ?", 7, Hidden),
        chk(6, "OrderCoForShop", "Use Order Check Out for Shopping ?", 5, Hidden),
        chk(23, "ZARNGLInUse", "Use the ZARN General Ledger", 8),
        txt(34, "ZARNGLCoRef", "ZARN GL Comp Ref", 50, 8),
        txt(35, "ZARNGLEXELaunch", "Command Line for GL", 150, 8),
        chk(24, "ZARNAPInuse", "Use the ZARN Accounts Payable", 8),
        txt(37, "ZARNAPCoRef", "ZARN AP Comp Ref", 50, 8),
        txt(36, "ZARNAPEXELaunch", "Command Line for AP", 150, 8),
        txt(38, "ProductRefBegin", "Product From", 6, 1, W::Long),
        txt(39, "ProductRefEnd", "TO", 6, 1, W::Long, Hidden),
        txt(40, "ProductRef", "Current", 6, 1, W::Long),
        // Shown, unlike the original's: the save refuses any other value than 1, 0 or Auto,
        // and a hidden box would leave a new settings row unsaveable.
        txt(41, "CreditApplyPrompt",
            "Credit Apply Prompt in Order Entry (0=No Prompt, 1=Prompt, Auto= Automatically Apply",
            50, 8),
        chk(25, "AllowChangePrice", "Allow Users to Change price in Order", 6, Hidden),
        chk(26, "AllowChangeSFee", "Allow Users to Change service fee", 6, Hidden),
        txt(42, "OOLFilesPath", "OOL: Files Path", 255, 9),
        chk(27, "UseProductPrefix", "Use Product Reference Prefix?", 7),
        txt(43, "OOLCycleTime", "Cycle Time (seconds)", 50, 9, W::Long),
        chk(28, "UseReleaseOrders", "Use Release Orders Process", 0),
        chk(29, "UsePickingOrders", "Use Pick Orders Process", 0),
        chk(30, "UseDeliverOrders", "Use Deliver/Pick Up Orders (DNR)", 0),
        chk(31, "UseOrvindaleOnLine", "Use Orvindale On Line", 0),
        chk(32, "AllowDeleteLogDet", "Allow Users to DELETE Log Details", 6, Hidden),
        txt(44, "OOLContact", "Contact", 50, 9),
        chk(33, "AutoReviewOOLO", "Auto Review OOL Orders?", 0),
        txt(45, "OOLMessage", "EMail Message:", 0, 9, W::Text, MultiLine),
        chk(34, "UseEntryComplete", "Use Entry Complete", 0),
        txt(46, "TransferCopies", "Number of Transfer Lists to print ?", 50, 5, W::Short),
        chk(37, "UsePickLocations", "Use Pick Locations", 0),
        txt(47, "PrintOnRelease", "Release Report", 50, 0),
        chk(38, "AutoApplyGrants", "Auto Apply Grants at Order Entry", 5),
        chk(39, "SelLabelOrder", "Selection Label Print Order", 0),
        txt(48, "A2HAffiliate", "A2H Affiliate ID", 50, 7),
        txt(49, "EmailBlueToA2H", "Blue to A2H Email", 50, 7),
        chk(40, "KeepOrderEntryPrice", "Keep Order Entry Price", 0),
        chk(41, "PromptUpdateProductDVUC", "Update Product Cost/Price on Receipt", 6),
        chk(42, "StatisticsRequired", "Require Statistics", 5),
        txt(50, "DaysBetweenStats", "Days Between Agency Surveys", 50, 5),
        chk(43, "CheckConfirmedVSPickedUpDate", "Allow PickUp Date Change on Confirm Order", 0),
        chk(44, "AllowPostConfirmOrderChange", "Allow changes to Confirmed Orders", 0),
        chk(45, "LockReferences", "Lock References if Auto assigned", 5),
        txt(51, "EmailServer", "EMail Server Name:", 255, 10),
        {S::Chk, 46, "DefaultProductCoveredByGrant", "Default Product Covered by Grant to False", 0,
         5, L::TickNot, W::FlagNot},
        chk(47, "SMTPUseSSL", "SMTP Use SSL: ", 10),
        txt(52, "SMTPUserName", "SMTP User Name:", 255, 10),
        {S::Txt, 53, "SMTPPassword", "SMTP Password:", 255, 10, L::Secret, W::Secret},
        txt(54, "SMTPPort", "SMTP Port:", 255, 10),
        chk(48, "AllowPartialPalletTransfer", "Allow Partial Pallet Transfer", 0),
        {S::Cmb, 3, "GrantPostDate", "Post Grants to AR by ", 0, 8, L::Combo, W::Text},
        txt(55, "NextMonitoredLeadTime", "Next Monitored Lead Time in Days", 10, 2),
        txt(56, "MaxCaseLabels", "Max Case Labels to Print:", 50, 6, W::Long),
        chk(50, "UseMixedProduct", "Use Mixed Products", 7),
        chk(51, "AllowChangeDV", "Allow Users to Change DV in receipt", 6, Hidden),
        {S::Dtp, 0, "TransCloseDate", "Orvindale Core Close Date", 0, 8, L::Date, W::Date},
        {S::Dtp, 1, "TransEndDate", "Orvindale Core End Date", 0, 8, L::Date, W::Date},
        chk(52, "NeverFromBulk", "Never Commit from Bulk even after Picked", 0, 0,
            "Never Commit from Bulk even after order is set to Picked"),
        chk(53, "InvAdjByProdCat", "Post Adjustments by Product Categories", 0, Hidden),
        chk(54, "ShowVAP", "Display VAP Value on Receipt Details", 7),
        txt(57, "ARStatementsFile", "Statements Report", 50, 8),
        chk(58, "UseProductNutritionFields", "Use Product Nutrition Fields", 7, 0,
            "If unchecked, Use Receipt Nutrition Fields"),
        chk(59, "HideSetToZero", "Hide Set to Zero Check Boxes", 6, Hidden),
        chk(60, "DoingAutoVoidOWW", "Voiding OWW Orders Active", 7),
        chk(61, "AllowChangesToConfirmedReceipts", "Allow changes to Confirmed Receipts", 0),
        txt(59, "MaxQuantity", "Max Quantity", 50, 14, W::Long),
        txt(60, "MaxFoodbankCost", "Max Food Bank Cost", 50, 14, W::Long),
        txt(61, "MaxDonorValue", "Max Donor Value", 50, 14, W::Long),
        txt(62, "MaxPrice", "Max Price", 50, 14, W::Long),
        txt(63, "MaxUnitWeight", "Max Unit Weight", 50, 14, W::Long),
        txt(65, "MaxReceivedWeight", "Max Received Wt", 50, 14, W::Long),
        txt(66, "MaxServiceFee", "Max Service Fee", 50, 14, W::Long),
        chk(62, "CRDMAsSuffix", "CR/DM/MF/FC as suffix", 7),
        {S::Cmb, 4, "agencyPickupReviewDay", "Agency Pickup Review Day", 0, 14, L::Code,
         W::ReviewDay},
        chk(63, "agencyPickupBeingReviewed", "Agency Pickup in Review", 14),
        txt(58, "MaxAgencyPickupQuantity", "Agency Pickup Max Quantity", 50, 14, W::Long),
        chk(64, "transformPCatWarn", "Transform: Warn if Product Cats are Different", 7),
        chk(65, "receiptWarehouseWarn", "Receipt: Warn if warehouse on last receipt is  different",
            7),
        txt(67, "MaxWeightDiffOnTransform", "Max Weight Difference on Transform", 50, 14, W::Long),

        // Switches the other windows read: a new site sets them here, not in SQL.
        chk(35, "UseBarCode", "Use Bar Coding", 0),
        chk(36, "UseGLInventory", "Post Purchased Inventory to GL", 0),
        chk(49, "PostDonated", "Post Donated Inventory to GL", 0),
        chk(57, "UsePalletScanOnPick", "Use Pallet Scan in Pick Orders Process", 0),
        {S::Cmb, 2, "UseARConfirmedDate", "Post Orders to AR by ", 0, 8, L::Code, W::Entry},
        chk(66, "UseAgencyPinCode", "Agencies Sign for Orders with a PIN Code", 5),
        chk(67, "SetPalletIDs", "Pallet IDs Pre-assigned (Generic Pallet Tags)", 0),
        chk(68, "ChangeAllLocationsPrompt", "Ask to Move All Records of a Location", 0),
        chk(69, "DebugMode", "Debug Mode: Check Receipt Lines after Stock Changes", 0),
        // Raised once when a site starts bar coding; the clerks' windows advance it.
        {S::Txt, 68, "PalletID", "Pallet ID", 6, 1, L::Text, W::Counter},

        // Shown, never written: greyed, so that no edit of it is lost at the save.
        {S::Dtp, 4, "agencyPickupLastReviewed", "Agency Pickup Last Reviewed", 0, 14, L::Date,
         W::NotSaved, ReadOnly,
         "Set by the agency pickup review when it runs at sign-in; not changed here."},

        // The appointment hours of the portal row.
        {S::Time, 0, "FirstAppointment", "First Appointment", 0, 12, L::Time, W::Text, Portal},
        {S::Time, 1, "LunchStart", "Lunch Start", 0, 12, L::Time, W::Text, Portal},
        {S::Time, 2, "AfterLunch", "After Lunch", 0, 12, L::Time, W::Text, Portal},
        {S::Time, 3, "LastAppointment", "Last Appointment", 0, 12, L::Time, W::Text, Portal},
        {S::Chk, 55, "OpenSaturdays", "Open Saturdays", 0, 12, L::Tick, W::Flag, Portal},
        {S::Chk, 56, "OpenSundays", "Open Sundays", 0, 12, L::Tick, W::Flag, Portal},
    };
    // Load and save rule of a row have to fit each other, since what one writes the other reads
    // back. A new row needs a free number in its set and a column name spelled as in the database,
    // which the compiler cannot check. A new combo box with fixed choices also needs a case in
    // comboEntries().
    return table;
}

// Returns null for a control without a row, text box 64 for instance, so the caller must test the
// result. If a number were entered twice, the first row would win here, while code that walks the
// table would still meet both.
const FieldBinding *bindingOf(ControlSet set, int index)
{
    // The index alone is not enough: number 0 exists as a text box, combo box, masked box, check
    // box, date box and time box. The search is linear, which suits single lookups; to handle the
    // whole table, walk it directly.
    for (const FieldBinding &b : fieldBindings())
        if (b.set == set && b.index == index)
            return &b;
    return nullptr;
}

// The index is that of the combo box in the table, so 3 belongs to GrantPostDate. Combo box 0,
// State, has no case and gets the empty list, so its choices have to come from elsewhere.
const std::vector<const char *> &comboEntries(int index)
{
    // The function returns a reference, so the empty result must be a lasting object; a temporary
    // would be gone before the caller reads it.
    static const std::vector<const char *> none;
    // PickupTimeDefault is saved by the FirstChar rule, so the leading digits must stay distinct.
    // The words after them can change without touching stored values.
    static const std::vector<const char *> pickup = {
        "1 - From Agency Masterfile", "2 - 24 Hours From Time of Order", "3 - Today's Date"};
    // Position and leading digit differ by one: the entry at position 0 starts with "1" and the
    // one at position 1 with "2". Keep this in mind when turning a stored value into a list
    // position.
    static const std::vector<const char *> arPosting = {"1 - Pickup Date", "2 - Confirmed Date"};
    // GrantPostDate is saved by the text rule, so these spellings are data and not just display:
    // rewording one would no longer match rows already saved.
    static const std::vector<const char *> grantPosting = {"PickupDate", "GrantAppliedDate",
                                                           "ConfirmedDate"};
    // The entries carry no number, so their order is what ties a day to a code. Sunday is at
    // position 0 and Saturday at 6, whereas QDate::dayOfWeek() runs from Monday 1 to Sunday 7:
    // Monday to Saturday agree, but Sunday's 7 has to become 0.
    static const std::vector<const char *> days = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
    switch (index) {
    case 1:
        return pickup;
    case 2:
        return arPosting;
    case 3:
        return grantPosting;
    case 4:
        return days;
    default:
        // An unknown number gives an empty list and no error, so a combo box whose case was
        // forgotten shows up as one without choices.
        return none;
    }
}

} // namespace quiv::console
