/*
 * Builds the window that changes chosen codes of one type into another value, and carries its
 * clicks to CleanUpLogic, which holds the lists and does the work. Picking a code type makes the
 * logic load its lists, which are then copied into the widgets. A move button hands over the
 * selected row numbers, and both lists are filled again from the logic's state. The target text
 * reaches the logic when Process is clicked.
 */
#include "console/setup/frmCleanUp.h"

#include "client/Twips.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::console::setup {

frmCleanUp::frmCleanUp(SetupServices services, QWidget *parent)
    : QWidget(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmCleanUp"));
    setWindowTitle(CleanUpLogic::kCaption);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto *grid = new QGridLayout(this);
    cmbCodeToChange = new QComboBox(this);
    cmbCodeToChange->setObjectName(QStringLiteral("cmbCodeToChange"));
    cmbCodeToChange->addItems(m_logic.codeTypes());
    // Filling an empty combo box selects its first entry; -1 undoes that, so no code type looks
    // chosen before the user picks one.
    cmbCodeToChange->setCurrentIndex(-1);
    grid->addWidget(new QLabel(QStringLiteral("Select the Code to Change"), this), 0, 2);
    grid->addWidget(cmbCodeToChange, 1, 2);

    auto *available = new QLabel(QStringLiteral("Available Values"), this);
    grid->addWidget(available, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Select the Values to Change"), this), 2, 2);
    auto *heading = new QLabel(CleanUpLogic::kHeading, this);
    heading->setFont(fixed);
    grid->addWidget(heading, 3, 0);

    lstAvailableCodes = new QListWidget(this);
    lstCodesToChange = new QListWidget(this);
    lstAvailableCodes->setObjectName(QStringLiteral("lstAvailableCodes_0"));
    lstCodesToChange->setObjectName(QStringLiteral("lstCodesToChange_0"));
    for (QListWidget *l : {lstAvailableCodes, lstCodesToChange}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setFont(fixed);
    }
    grid->addWidget(lstAvailableCodes, 4, 0);
    grid->addWidget(lstCodesToChange, 4, 2);

    auto *moves = new QVBoxLayout;
    const char *captions[5] = {">", ">>", "<", "<<", "Process"};
    for (int i = 0; i < 5; ++i) {
        cmdAction1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdAction1[i]->setObjectName(QStringLiteral("cmdAction1_%1").arg(i));
        connect(cmdAction1[i], &QPushButton::clicked, this, [this, i] { cmdAction1_Click(i); });
        // Process shares the array and the click handler, so its index stays in step with the
        // logic's constants, but it is placed under the target box instead of in this column.
        if (i != CleanUpLogic::kProcess)
            moves->addWidget(cmdAction1[i]);
    }
    moves->addStretch(1);
    grid->addLayout(moves, 4, 1);

    cmbChangeTo = new QComboBox(this);
    cmbChangeTo->setObjectName(QStringLiteral("cmbChangeTo"));
    cmbChangeTo->setEditable(true);
    cmbChangeTo->setFont(fixed);
    grid->addWidget(
        new QLabel(QStringLiteral("Change the selected values above to this value ->"), this), 5, 0,
        Qt::AlignRight);
    grid->addWidget(cmbChangeTo, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("(and then delete selected values)"), this), 6, 0,
                    Qt::AlignRight);
    grid->addWidget(cmdAction1[CleanUpLogic::kProcess], 6, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    // The activated signal comes from a user's choice, not from setCurrentIndex, so the reset to
    // -1 in the constructor loads nothing. The target box is refilled for the new type and left
    // without a choice, so a value of the previous type can't linger in it.
    connect(cmbCodeToChange, &QComboBox::activated, this, [this] {
        m_logic.cmbCodeToChange_Click(cmbCodeToChange->currentText());
        showLists();
        cmbChangeTo->clear();
        cmbChangeTo->addItems(m_logic.lists().cmbChangeToItems);
        cmbChangeTo->setCurrentIndex(-1);
    });
    resize(11295 / client::kTwipsPerPixel, 5500 / client::kTwipsPerPixel);
}

void frmCleanUp::showLists()
{
    lstAvailableCodes->clear();
    lstAvailableCodes->addItems(m_logic.lists().lstAvailableCodes);
    lstCodesToChange->clear();
    lstCodesToChange->addItems(m_logic.lists().lstCodesToChange);
}

void frmCleanUp::cmdAction1_Click(int index)
{
    if (index == CleanUpLogic::kProcess) {
        // The box's edits aren't connected to anything, so its text, typed or picked, has to be
        // handed over before Process runs.
        m_logic.cmbChangeTo_Change(cmbChangeTo->currentText());
        m_logic.Process();
        return;
    }
    QListWidget *from =
        index < CleanUpLogic::kMoveChosenBack ? lstAvailableCodes : lstCodesToChange;
    // Row numbers in ascending order: with the second and fourth rows selected, the logic gets 1
    // and 3. They count positions as showLists filled them, so sorting the widget would make them
    // point at other codes.
    QList<int> selected;
    for (int r = 0; r < from->count(); ++r)
        if (from->item(r)->isSelected())
            selected.append(r);
    m_logic.move(index, selected);
    showLists();
}

} // namespace quiv::console::setup
