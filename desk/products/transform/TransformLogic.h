#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "desk/products/transform/TransformFields.h"
#include "platform/serial/FloorScale.h"

#include <QDate>
#include <QString>

#include "platform/dialogs/Dialogs.h"

#include <array>
#include <functional>
#include <utility>

namespace quiv::desk::products::transform {

enum LookupOption { kByPallet = 0, kByLocation = 1, kByReceipt = 2 };

struct Box
{
    QString text;
    QString tag;
    bool enabled = true;
    bool visible = true;
};

struct Check
{
    QString caption;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
};

// A data combo: shows `listField` of its list and keeps `boundField` of the chosen row.
struct Combo
{
    QString listField;
    QString boundField;
    Recordset list;
    int generation = 0; // grows with every new list
    QString text;
    Variant bound;
    QString tag;
    bool enabled = true;
};

// What the Transform / Move window shows: both sides' boxes, lists and check boxes, the lookup
// options, the buttons and the product grid's side.
struct TransformDraft
{
    std::array<Box, 20> txtFields;
    std::array<Combo, 5> cmbFields;
    std::array<Combo, 3> cmbFields2; // [kFromProduct]: the FROM product
    std::array<Check, 6> chkFields;
    std::array<bool, 3> Option1{};
    std::array<bool, 3> Option1Enabled{true, true, true};
    std::array<QString, 4> cmdCaption{QStringLiteral("&Transform/Move"), QStringLiteral("&Clear"),
                                      QStringLiteral("Set"), QStringLiteral("Update")};
    std::array<bool, 4> cmdEnabled{true, true, true, true};
    bool tiHiVisible = false;
    bool dateEnabled = true;
    QDate date;
    QString sourceCaption = QStringLiteral("Location (?)");
    int gridSide = 0; // the product grid's side: 0 TO, 2 FROM
    bool gridVisible = false;
    QString transformMode; // "", "Transform" or "Move"
};

// The Transform / Move window without its widgets: both sides and their state, the look-ups
// that fill them, the field events with the weight arithmetic and the FROM lock. The widget
// shows draft(), hands over what the user typed and chose through the commands and calls the
// handlers; every handler leaves in focus() the control that takes the focus next ("" where it
// moves on as Tab does).
class TransformLogic
{
public:
    struct Services
    {
        common::Services common;
        bool useBarcode = false;
        bool showVAP = false;
        // Check_Permission with its message; empty: the client's own.
        std::function<bool(const QString &key)> permitted;
        // The shared pick list: the chosen row's ReturnID (0 for none); "Location/Receipt"
        // also gives the chosen row's LogID.
        std::function<long(const QString &name, const QString &sql, Variant &logID)> pickList;
        // Whether a typed text is the signed-in user's password; empty: the system's own check.
        std::function<bool(const QString &password)> passwordMatches;
        // Port.ini; empty: the one of the user's configuration folder.
        QString portFile;
        // How long the scale's first character is awaited.
        int scaleWaitMs = 3000;
    };

    static inline const QString kNoScale = QStringLiteral("**NONE**");
    static inline const QString kPermissionKey = QStringLiteral("mnuActionsInvTransform");

    explicit TransformLogic(Services services);
    const common::Services &services() const { return m_s.common; }

    const TransformDraft &draft() const { return m_draft; }
    // What the user typed and chose. A list is named by its index in cmbFields, or by
    // kFromProductBox for the FROM product (cmbFields2(2)).
    void setText(int box, const QString &text) { m_draft.txtFields[size_t(box)].text = text; }
    void setChecked(int box, bool checked) { m_draft.chkFields[size_t(box)].checked = checked; }
    void setDate(const QDate &date) { m_draft.date = date; }
    // The typed text of a list, with the bound value of the row that shows it (typeText).
    void typeCombo(int list, const QString &text) { typeText(combo(list), text); }
    // A list's text and bound value, as a row of its drop-down or a look-up leaves them.
    void setComboText(int list, const QString &text) { combo(list).text = text; }
    void setComboBound(int list, const Variant &bound) { combo(list).bound = bound; }
    // The list row of a bound value chosen (setBound).
    void bindCombo(int list, const Variant &value) { setBound(combo(list), value); }
    // The product grid could not be shown: it stays hidden.
    void hideGrid() { m_draft.gridVisible = false; }
    // The control that takes the focus next; taking it clears it.
    const QString &focus() const { return m_focus; }
    QString takeFocus() { return std::exchange(m_focus, QString()); }

    // Product grid: its side (0 TO, 2 FROM) and whether it shows; the widget runs the query.
    QString gridQuery() const
    {
        return m_draft.gridSide == 2 ? m_fromProductQuery : m_toProductQuery;
    }
    QString layoutFile() const;

    bool locked() const { return m_locked; }
    const Recordset &toProduct() const { return m_toProduct; }
    bool hasToProduct() const { return m_hasToProduct; }
    const Variant &inquiryLogID() const { return m_inquiryLogID; }
    QString fromSourceQuery() const { return m_fromSourceQuery; }

    // What the opener passes (PassSelected, kept only).
    void setSelected(const Variant &selected) { m_selected = selected; }
    const Variant &selected() const { return m_selected; }
    // Replenishment mode: set when a replenishment row opens the window (Pop_frmForm), ended
    // by a finished run and by an opening from the menu.
    bool replenishing() const { return m_replenishing; }
    void endReplenishment() { m_replenishing = false; }

    void Form_Load(long warehouseID);
    void Form_Activate();
    // True when the closing must wait: a shown grid is only hidden.
    bool Form_QueryUnload();
    bool Pop_frmForm(const Variant &productID, const Variant &fromLocationID,
                     const Variant &toLocationID);

    bool Pop_FromInfo(long productID);
    bool Pop_TOInfo(long productID);
    void Load_FromLocations();
    void Load_FromProducts();
    void Show_ProductGrid();
    void Clear_Form();
    void Get_SourceQuantity(long id);

    // Events of the fields.
    void warehouseChanged();
    void toLocationChanged();
    void scaleTypeChanged();
    void Option1_Click(int index);
    // After the box's state changed.
    void chkFields_Click(int index);
    void cmbFields_LostFocus(int index);
    void cmbFields2_LostFocus();
    void cmbFields2_GotFocus();
    void txtFields_LostFocus(int index);
    // "?" in the FROM source.
    void sourcePickList();
    // A row of the product grid chosen, Esc on it.
    void gridChoose(long productID);
    void gridEscape();

    // The four buttons: "&Transform/Move", "&Clear", "Set" and "Update", each in the busy state.
    void cmdAction_Click(int index);
    // The checks of "&Transform/Move" in their order: true when the run may start, with the
    // override marker (" OR" once mismatching weights were accepted).
    bool Check_Transform(QString &overrideMark);
    // The stock taken and moved or transformed; false when it stopped before writing.
    bool Run_Transform(const QString &overrideMark);
    void Update_TIHI();
    void Set_PortSettings();
    // Weighs a mixed TO product when no quantity is typed and a scale is chosen.
    // False when the scale did not answer (or its port would not open): the clerk was told, the
    // command ends.
    bool Read_Scale();
    const serial::PortSettings &port() const { return m_port; }

    // A combo's typed text: the bound value of the list row that shows it, else none.
    static void typeText(Combo &combo, const QString &text);
    static void setBound(Combo &combo, const Variant &value);

    QString setting(const QString &key) const;
    void saveSetting(const QString &key, const QString &value) const;

private:
    PgConnection &db() const;
    Dialogs &dlg() const { return m_s.common.dlg(); }
    long warehouse() const;
    long boundKey(const Combo &combo) const;
    bool scaleChosen() const;
    // The lookup option, scale type and check boxes the user last chose.
    void rememberedChoices();
    bool sameProductTexts() const;
    void setList(Combo &combo, const Recordset &rows);
    void lockFrom();
    void unlockFrom();
    void enableLockable(bool enabled, bool quantities);
    void choseFromProduct();
    void choseToProduct();
    // A typed reference looked up and its side filled; "?" toggles the product grid instead.
    // False leaves the focus request on `field`.
    bool lookUp(Combo &combo, const QString &field, long &key);

    QString portFile() const;
    // The FROM side's available quantity and weight, from the availability row (the weight
    // from the receipts summary where that row gives none).
    void showFromAvailable(const Recordset &available, const Recordset &summary);
    // After a run that keeps the FROM product: its availability and source list as they are
    // now.
    void refreshFromSide();
    QString scaleSilentText(serial::ExchangeFailure failure, const QString &detail) const;
    bool refuse(const QString &text, const QString &field, Dialogs::Icon icon = Dialogs::Icon::None,
                const QString &title = {});

    Combo &combo(int list)
    {
        return list == kFromProductBox ? m_draft.cmbFields2[kFromProduct]
                                       : m_draft.cmbFields[size_t(list)];
    }

    Services m_s;
    TransformDraft m_draft;
    Variant m_selected;
    bool m_replenishing = false;
    QString m_focus;
    serial::PortSettings m_port;
    bool m_locked = false;
    bool m_runReady = true;
    bool m_hasToProduct = false;
    bool m_hasFromProduct = false;
    Recordset m_toProduct;
    Recordset m_fromSummary;
    QString m_toProductQuery;
    QString m_fromProductQuery;
    QString m_fromSourceQuery;
    Variant m_inquiryLogID;
};

// Text of a unit weight as the window shows it: three decimals, no digit grouping.
QString unitWeightText(double weight);
// The whole text of a box as a number of the C locale; text that is none ends the command in
// its error report, naming the box.
double wholeNumber(const QString &text, const QString &what);

} // namespace quiv::desk::products::transform
