#include "desk/products/frmProductLabel.h"

#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/products/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace quiv::desk::products {
namespace {

// The detail boxes hold what the tag has room for: 19 and 10 lines of 70 characters.
constexpr int kDetail1Limit = 1330;
constexpr int kDetail2Limit = 700;

void limit(QPlainTextEdit *box, int max)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, max] {
        const QString text = box->toPlainText();
        if (text.size() <= max)
            return;
        box->setPlainText(text.left(max));
        QTextCursor c = box->textCursor();
        c.movePosition(QTextCursor::End);
        box->setTextCursor(c);
    });
}

} // namespace

frmProductLabel::frmProductLabel(common::Services services, QWidget *parent)
    : EntryForm(QStringLiteral("frmProductInfo"), QStringLiteral("Product Information Label"),
                Lifetime::Closes, parent, Qt::Window),
      m_logic(std::move(services))
{
    setWindowModality(Qt::ApplicationModal);
    resize(540, 380);
    // The size the user left it at, unless none is kept.
    if (const QSize kept = m_logic.savedSize(); kept.isValid())
        resize(kept.expandedTo(minimumSizeHint()));

    // New Product and Search Grid have no use here.
    QWidget *bar = commandBar({
        {common::kSaveAndClose, QStringLiteral("     &Save and Close")},
        {common::kDelete, QStringLiteral("     &Delete")},
        {common::kUnDo, QStringLiteral("     &UnDo")},
        {kLabelPrint, QStringLiteral("    &Print")},
        {common::kNewRecord, QStringLiteral("     &New Product"), kNoIcon, false},
        {common::kSearchGrid, QStringLiteral("     Search &Grid"), kNoIcon, false},
    });
    cmdAction(common::kNewRecord)->setEnabled(false);
    cmdAction(common::kSearchGrid)->setEnabled(false);

    txtHeader = new QLineEdit(this);
    txtDetail1 = new QPlainTextEdit(this);
    txtDetail2 = new QPlainTextEdit(this);
    limit(txtDetail1, kDetail1Limit);
    limit(txtDetail2, kDetail2Limit);
    txtQuantity = new QLineEdit(this);
    txtQuantity->setAlignment(Qt::AlignRight);
    txtQuantity->setMaximumWidth(80);
    cmbPrinter = new QComboBox(this);
    const std::array<QString, 6> checkCaptions{
        QStringLiteral("Print on Transform"), QStringLiteral("Print Warehouse Address"),
        QStringLiteral("Print on Receipt"),   QStringLiteral("Print Warehouse Address"),
        QStringLiteral("Print on Transform"), QStringLiteral("Print on Receipt")};
    for (int i = 0; i < 6; ++i) {
        chkFields[size_t(i)] = new QCheckBox(checkCaptions[size_t(i)], this);
        connect(chkFields[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            pull();
            m_logic.setCheck(i, on);
            refresh();
        });
    }

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Label Header"), this), 0, 0);
    grid->addWidget(txtHeader, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Label Detail 1"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(txtDetail1, 1, 1, 1, 3);
    grid->addWidget(chkFields[ProductLabelLogic::LD1Address], 2, 1);
    grid->addWidget(chkFields[ProductLabelLogic::LD1Transform], 2, 2);
    grid->addWidget(chkFields[ProductLabelLogic::LD1Receipt], 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Label Detail 2"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(txtDetail2, 3, 1, 1, 3);
    grid->addWidget(chkFields[ProductLabelLogic::LD2Address], 4, 1);
    grid->addWidget(chkFields[ProductLabelLogic::LD2Transform], 4, 2);
    grid->addWidget(chkFields[ProductLabelLogic::LD2Receipt], 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Quantity"), this), 5, 0);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(txtQuantity);
    bottom->addWidget(new QLabel(QStringLiteral("Printer"), this));
    bottom->addWidget(cmbPrinter, 1);
    grid->addLayout(bottom, 5, 1, 1, 3);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addLayout(grid);

    const auto edited = [this] {
        if (!m_filling)
            m_logic.edited();
    };
    connect(txtHeader, &QLineEdit::textEdited, this, edited);
    connect(txtDetail1, &QPlainTextEdit::textChanged, this, edited);
    connect(txtDetail2, &QPlainTextEdit::textChanged, this, edited);
    connect(txtQuantity, &QLineEdit::textEdited, this, edited);
    connect(cmbPrinter, &QComboBox::activated, this, edited);
}

bool frmProductLabel::Pop_frmForm(long productID)
{
    if (!m_logic.Pop_frmForm(productID))
        return false;
    refresh();
    return true;
}

common::EntryForm::After frmProductLabel::command(int index)
{
    return m_logic.command(index) ? After::Close : After::Stay;
}

bool frmProductLabel::unload()
{
    if (!m_logic.Form_Unload())
        return false;
    if (!isMinimized())
        m_logic.saveSize(size());
    return true;
}

void frmProductLabel::refresh()
{
    m_filling = true;
    const ProductLabelDraft &l = m_logic.draft();
    if (txtHeader->text() != l.header)
        txtHeader->setText(l.header);
    if (txtDetail1->toPlainText() != l.detail1)
        txtDetail1->setPlainText(l.detail1);
    if (txtDetail2->toPlainText() != l.detail2)
        txtDetail2->setPlainText(l.detail2);
    txtQuantity->setText(l.quantity);
    for (int i = 0; i < 6; ++i)
        chkFields[size_t(i)]->setChecked(l.checks[size_t(i)]);
    if (cmbPrinter->count() != l.printers.size()) {
        cmbPrinter->clear();
        for (const auto &p : l.printers)
            cmbPrinter->addItem(p.name, p.queue);
    }
    cmbPrinter->setCurrentIndex(cmbPrinter->findData(l.queue));
    cmbPrinter->setEnabled(l.printerEnabled);
    m_filling = false;
    applyFocus();
}

void frmProductLabel::pull()
{
    ProductLabelLogic &l = m_logic;
    l.setHeader(txtHeader->text());
    l.setDetail1(txtDetail1->toPlainText());
    l.setDetail2(txtDetail2->toPlainText());
    l.setQuantity(txtQuantity->text());
    l.setQueue(cmbPrinter->currentData().toString());
}

void frmProductLabel::applyFocus()
{
    switch (m_logic.takeFocus()) {
    case ProductLabelLogic::Header:
        txtHeader->setFocus();
        break;
    case ProductLabelLogic::Detail1:
        txtDetail1->setFocus();
        break;
    case ProductLabelLogic::Quantity:
        txtQuantity->setFocus();
        break;
    default:
        break;
    }
}

void registerProductLabel(common::ClientContext &context)
{
    common::registerEachOpening<frmProductLabel>(
        context, {QStringLiteral("frmProductInfo")},
        [&context](const OpenRequest &) {
            auto *form = new frmProductLabel(context.services());
            form->setAttribute(Qt::WA_DeleteOnClose);
            return form;
        },
        [](frmProductLabel &form, const OpenRequest &request) {
            return form.Pop_frmForm(long(request.selected.toLong()));
        });
}

} // namespace quiv::desk::products
