#include "desk/products/frmProductLabel.h"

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

QWidget *openLabel(const OpenRequest &request)
{
    auto *form = new frmProductLabel(common::fromGlobals());
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (!form->Pop_frmForm(long(request.selected.toLong()))) {
        delete form;
        return nullptr;
    }
    return form;
}

} // namespace

frmProductLabel::frmProductLabel(common::Services services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_logic(std::move(services))
{
    setWindowTitle(QStringLiteral("Product Information Label"));
    setWindowModality(Qt::ApplicationModal);
    resize(540, 380);
    // The size the user left it at, unless none is kept.
    if (const QSize kept = m_logic.savedSize(); kept.isValid())
        resize(kept.expandedTo(minimumSizeHint()));

    auto *bar = new QHBoxLayout;
    const std::array<QString, 6> captions{
        QStringLiteral("     &Save and Close"), QStringLiteral("     &Delete"),
        QStringLiteral("     &New Product"),    QStringLiteral("     &UnDo"),
        QStringLiteral("     Search &Grid"),    QStringLiteral("    &Print")};
    for (int i : {0, 1, 3, 5, 2, 4}) {
        auto *b = new QPushButton(captions[size_t(i)], this);
        cmdAction[size_t(i)] = b;
        if (i == 2 || i == 4) {
            b->setVisible(false);
            b->setEnabled(false);
            continue;
        }
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdAction_Click(i); });
    }
    bar->addStretch();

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
            fromWidgets();
            m_logic.setCheck(i, on);
            toWidgets();
        });
    }

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Label Header"), this), 0, 0);
    grid->addWidget(txtHeader, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Label Detail 1"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(txtDetail1, 1, 1, 1, 3);
    grid->addWidget(chkFields[1], 2, 1);
    grid->addWidget(chkFields[0], 2, 2);
    grid->addWidget(chkFields[2], 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Label Detail 2"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(txtDetail2, 3, 1, 1, 3);
    grid->addWidget(chkFields[3], 4, 1);
    grid->addWidget(chkFields[4], 4, 2);
    grid->addWidget(chkFields[5], 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Quantity"), this), 5, 0);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(txtQuantity);
    bottom->addWidget(new QLabel(QStringLiteral("Printer"), this));
    bottom->addWidget(cmbPrinter, 1);
    grid->addLayout(bottom, 5, 1, 1, 3);

    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(grid);

    const auto edited = [this] {
        if (!m_filling)
            m_logic.booChanged = true;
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
    toWidgets();
    return true;
}

void frmProductLabel::cmdAction_Click(int index)
{
    const QScopedValueRollback busy(m_busy, m_busy + 1);
    fromWidgets();
    const bool hide = m_logic.command(index);
    toWidgets();
    if (hide)
        close();
}

void frmProductLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Losing the focus to another window asks about unsaved edits; the window's own messages
    // (a refused save, this question) do not count.
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible() || m_busy > 0)
        return;
    const QScopedValueRollback busy(m_busy, m_busy + 1);
    fromWidgets();
    m_logic.Form_Deactivate();
    toWidgets();
}

void frmProductLabel::closeEvent(QCloseEvent *event)
{
    const QScopedValueRollback busy(m_busy, m_busy + 1);
    fromWidgets();
    if (m_logic.booChanged) {
        switch (m_logic.dialogs().askYesNoCancel(QStringLiteral("Do you want to save changes?"))) {
        case Dialogs::Answer::Cancel:
            event->ignore();
            return;
        case Dialogs::Answer::Yes:
            if (!m_logic.Save_Label()) {
                toWidgets();
                event->ignore();
                return;
            }
            break;
        default:
            m_logic.booChanged = false;
        }
    }
    if (!isMinimized())
        m_logic.saveSize(size());
    m_logic.releaseLock();
    QWidget::closeEvent(event);
}

void frmProductLabel::toWidgets()
{
    m_filling = true;
    const ProductLabelLogic &l = m_logic;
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

void frmProductLabel::fromWidgets()
{
    ProductLabelLogic &l = m_logic;
    l.header = txtHeader->text();
    l.detail1 = txtDetail1->toPlainText();
    l.detail2 = txtDetail2->toPlainText();
    l.quantity = txtQuantity->text();
    if (l.printerEnabled)
        l.queue = cmbPrinter->currentData().toString();
}

void frmProductLabel::applyFocus()
{
    switch (m_logic.focus) {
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
    m_logic.focus = ProductLabelLogic::None;
}

void registerProductLabel()
{
    FormRegistry::instance().add(QStringLiteral("frmProductInfo"), &openLabel);
}

} // namespace quiv::desk::products
