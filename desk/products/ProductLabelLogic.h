#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/products/ProductLabelFields.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <utility>

namespace quiv::desk::products {

struct ProductLabelPrinter
{
    QString queue;
    QString name;
};

// The label the window edits: its texts, the six print options, the number of tags and the
// printer they go to.
struct ProductLabelDraft
{
    QString header, detail1, detail2;
    std::array<bool, 6> checks{};
    QString quantity = QStringLiteral("1");
    QList<ProductLabelPrinter> printers;
    bool printerEnabled = false;
    QString queue;
};

// The product information label of one product: its header, two details and their six print
// options in the product's row, and the printing of its tags. No widgets.
class ProductLabelLogic : public common::EntryLogic
{
public:
    // The option boxes, in the window's order.
    enum Check {
        LD1Transform = 0,
        LD1Address = 1,
        LD1Receipt = 2,
        LD2Address = 3,
        LD2Transform = 4,
        LD2Receipt = 5
    };
    // Where the focus goes after a refusal.
    enum Field { Header, Detail1, Detail2, Quantity, None };

    using Printer = ProductLabelPrinter;

    explicit ProductLabelLogic(common::Services services);
    ~ProductLabelLogic() override;

    // Permission and the product's record lock, then the label is loaded. A lock the signed-in
    // user already holds (the product form open on it) is shared and left to its owner.
    bool Pop_frmForm(long productID);
    // Fills the fields, the printer list and its default queue from the database. Throws when
    // the label texts themselves cannot be read, the fields left empty and unchanged.
    void Load_Label();
    // Refuses an empty header or detail 1; writes the label columns.
    bool Save_Label();
    // The commands: 0 Save and Close, 1 Delete, 3 UnDo, 5 Print. True when the window is to
    // hide.
    bool command(int index);
    // The check-box rule: one detail at most prints on transform, one at receipt.
    void setCheck(int index, bool on);
    // The window goes away: gives back a lock it took.
    void releaseLock();
    // The window loses the focus: unsaved edits are saved or kept unsaved on the user's word.
    void Form_Deactivate() override;
    // The window closes: unsaved edits are saved or dropped on the user's word, then the lock
    // goes. True when it may close.
    bool Form_Unload();
    bool saveEntry() override { return Save_Label(); }
    const common::Services &entryServices() const override { return m_s; }
    // The window's size as the user left it last (pixels); an invalid size when none is kept.
    QSize savedSize() const;
    void saveSize(const QSize &size) const;

    const ProductLabelDraft &draft() const { return m_draft; }
    // What the user typed and chose; the queue only while the printer list can be used.
    void setHeader(const QString &text) { m_draft.header = text; }
    void setDetail1(const QString &text) { m_draft.detail1 = text; }
    void setDetail2(const QString &text) { m_draft.detail2 = text; }
    void setQuantity(const QString &text) { m_draft.quantity = text; }
    void setQueue(const QString &queue)
    {
        if (m_draft.printerEnabled)
            m_draft.queue = queue;
    }
    // A field of the label was changed by the user.
    void edited() { booChanged = true; }
    // Where the focus goes after a refusal; taking it clears it.
    Field focus() const { return m_focus; }
    Field takeFocus() { return std::exchange(m_focus, None); }
    long productID() const { return m_product; }
    bool holdsLock() const { return m_lockTaken; }
    Dialogs &dialogs() const { return m_s.dlg(); }

private:
    void releaseEntryLock() override { releaseLock(); }
    bool print();
    void failed(const QString &text);
    // Load_Label; a failure is said, and the answer is false.
    bool loadOrSay();

    common::Services m_s;
    ProductLabelDraft m_draft;
    Field m_focus = None;
    long m_product = 0;
    bool m_lockTaken = false;
};

} // namespace quiv::desk::products
