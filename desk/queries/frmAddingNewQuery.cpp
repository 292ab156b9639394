/*
 * Asks for a query's name, template and privacy and leaves the answers as strings in the Pass
 * members. For a rename, Form_Load() must run before showQuery(), which looks the template up in
 * the filled list and then locks it. OK, Cancel and the close box all end in cmdAction_Click(),
 * which either copies the controls or clears them.
 */
#include "desk/queries/frmAddingNewQuery.h"

#include "desk/queries/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::desk::queries {

frmAddingNewQuery::frmAddingNewQuery(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddingNewQuery"));
    setWindowTitle(QStringLiteral("Adding New Query"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    txtFields = new QLineEdit(this);
    txtFields->setObjectName(QStringLiteral("txtFields"));
    txtFields->setMinimumWidth(260);
    cmbFields = new QComboBox(this);
    cmbFields->setObjectName(QStringLiteral("cmbFields"));
    chkFields = new QCheckBox(QStringLiteral("Query is Private"), this);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    chkFields->setChecked(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("New Query Name"), txtFields);
    form->addRow(QStringLiteral("Select Query Template"), cmbFields);
    form->addRow(QString(), chkFields);
    QHBoxLayout *buttons = okCancelRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"),
                                       cmdAction, [this](int i) { cmdAction_Click(i); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void frmAddingNewQuery::Form_Load(const Recordset &templates)
{
    cmbFields->clear();
    // Column 1 is the text shown; column 0, the template's number, travels along as the item's
    // data.
    for (int i = 0; i < templates.RecordCount(); ++i)
        cmbFields->addItem(templates.value(i, 1).toString(), templates.value(i, 0).toString());
    // A combo box selects its first item by itself when it is filled, so the choice is taken back
    // here.
    cmbFields->setCurrentIndex(-1);
    cmbFields->setEnabled(true);
}

void frmAddingNewQuery::showQuery(const QString &name, const QString &templateName, bool isPrivate)
{
    txtFields->setText(name);
    chkFields->setChecked(isPrivate);
    // A rename never changes the template.
    cmbFields->setCurrentIndex(cmbFields->findText(templateName));
    cmbFields->setEnabled(false);
}

void frmAddingNewQuery::cmdAction_Click(int index)
{
    if (index == kOk) {
        PassQryName = txtFields->text();
        PassPrivate = chkFields->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        PassQryTemplate = cmbFields->currentIndex() < 0 ? QStringLiteral("0")
                                                        : cmbFields->currentData().toString();
        accept();
        return;
    }
    // An empty PassPrivate tells the caller of a Cancel, since OK writes "1" or "0".
    PassPrivate.clear();
    PassQryTemplate.clear();
    txtFields->clear();
    chkFields->setChecked(true);
    cmbFields->setCurrentIndex(-1);
    // The base class is named because a plain reject() would come back here without end.
    QDialog::reject();
}

void frmAddingNewQuery::reject() { cmdAction_Click(kCancel); }

} // namespace quiv::desk::queries
