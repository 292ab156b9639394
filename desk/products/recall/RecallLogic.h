#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/products/recall/RecallFields.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <utility>

namespace quiv::desk::products::recall {

// The recall the form edits, as its controls hold it.
struct RecallDraft
{
    std::array<QString, 6> txtFields;
    QString mskPhone;               // as the box shows it
    std::array<QDate, 4> DTPFields; // invalid: no date
    std::array<bool, 2> chkFields{};
};

// "Recall Maintenance" without its widgets: one recall, its save and delete, the print of the
// recalls of its UPC, and the scan check that tells whether a scanned UPC is recalled.
class RecallLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // Brings the recall list forward ("Search Grid").
        std::function<void()> showList;
        // Runs the recall report with a selection formula; empty while it cannot be run.
        std::function<void(const QString &formula)> printReport;
    };

    static inline const QString kNewVerb = QStringLiteral("NewRecallList");
    static inline const QString kTable = QStringLiteral("tblRecallList");
    static inline const QString kPhoneMask = QStringLiteral("(###)###-####");

    enum class Result { Idle, Good, Recall };

    explicit RecallLogic(Services services);

    // The opener's choice (PassSelected): a recall's key or kNewVerb; after a save, the saved
    // recall's key.
    void setSelected(const Variant &selected) { m_selected = selected; }
    const Variant &selected() const { return m_selected; }

    // False (the form is not shown) when the recall asked for is not on file.
    bool Pop_frmForm();
    void New_Recall();
    void Pop_Fields();
    bool Save_Recall();
    // True when the form is to close.
    bool cmdAction_Click(int index);
    void chkFields_Click(int index);
    // The scan check of the text in the scan box.
    void Process();
    bool Form_Unload() { return unloadEntry(); }
    // A field of the recall was changed by the user.
    void edited() { booChanged = true; }

    // ---- Values of the controls
    const RecallDraft &draft() const { return m_draft; }
    // The controls as the user left them; the scan's result box is the logic's to fill.
    void setText(int index, const QString &text) { m_draft.txtFields[size_t(index)] = text; }
    void setPhone(const QString &phone) { m_draft.mskPhone = phone; }
    void setDate(int index, const QDate &date) { m_draft.DTPFields[size_t(index)] = date; }
    void setCheck(int index, bool checked) { m_draft.chkFields[size_t(index)] = checked; }
    Result result() const { return m_result; }
    // The control to take the focus, by the original's name, once the step is shown; taking it
    // clears it.
    const QString &focusRequest() const { return m_focusRequest; }
    QString takeFocusRequest() { return std::exchange(m_focusRequest, QString()); }
    // Shows the values at once, while a message holds the result on screen.
    void setShowNow(std::function<void()> show) { m_showNow = std::move(show); }
    const std::function<void()> &showNow() const { return m_showNow; }

    long recallID() const { return m_recallID; }
    bool locked() const { return m_draft.chkFields[kLockScreen]; }
    bool canPrint() const { return bool(m_s.printReport); }
    bool canSearch() const { return bool(m_s.showList); }
    Dialogs &dialogs() const { return m_s.common.dlg(); }

    bool saveEntry() override { return Save_Recall(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    bool readRecord(long recallID);
    void resetScan();

    Services m_s;
    Variant m_selected;
    RecallDraft m_draft;
    Result m_result = Result::Idle;
    QString m_focusRequest;
    std::function<void()> m_showNow;
    Recordset m_record;
    long m_recallID = 0; // of the recall as last read; 0 while none
};

} // namespace quiv::desk::products::recall
