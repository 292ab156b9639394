/*
 * Lets the user walk through folders and name a copy of a data file. Save_File loads a FileLogic
 * with the extension and export kind, runs the window over it and returns the path the logic
 * worked out. The current folder lives in the logic, not in the widgets, so the window redraws
 * from it after each change of folder.
 */
#include "desk/donors/letters/frmFile.h"

#include "desk/common/ChoiceDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quiv::desk::donors::letters {

frmFile::frmFile(FileLogic &logic, QWidget *parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("frmFile"));
    setWindowTitle(QStringLiteral("Choose file"));
    resize(600, 400);
    auto *grid = new QGridLayout(this);
    lblFolder = new QLabel(this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setWordWrap(true);
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    txtFields[kMergeFileName] = new QLineEdit(this);
    txtFields[kMergeFileName]->setObjectName(QStringLiteral("txtFields_0"));
    QHBoxLayout *buttons = common::okCancelRow(this, cmdAct);
    grid->addWidget(lblFolder, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Existing files:"), this), 0, 1);
    grid->addWidget(Dir1, 1, 0);
    grid->addWidget(File1, 1, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Base file name to save as (Will keep same extension):"), this),
        2, 0, 1, 2);
    grid->addWidget(txtFields[kMergeFileName], 3, 0, 1, 2);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Folders change on activation, not on a single click. A folder the logic refuses leaves the
    // label and both lists as they were, and a name already typed survives the change.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (m_logic.setFolder(item->text()))
            showFolder();
    });
    // Picking an existing file offers its base name, since the copy keeps the extension given to
    // Save_File.
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        txtFields[kMergeFileName]->setText(FileLogic::baseName(item->text()));
    });
    connect(cmdAct[kLetterOK], &QPushButton::clicked, this, [this] {
        if (m_logic.ok(txtFields[kMergeFileName]->text()))
            accept();
    });
    connect(cmdAct[kLetterCancel], &QPushButton::clicked, this, &QDialog::reject);
    showFolder();
}

void frmFile::showFolder()
{
    // setFolder must have succeeded first, as the label and both lists are read back from the
    // logic.
    lblFolder->setText(m_logic.folder());
    Dir1->clear();
    Dir1->addItems(m_logic.folders());
    File1->clear();
    File1->addItems(m_logic.files());
}

QString Save_File(const common::Services &s, const QString &extension, const QString &exportKind,
                  const std::function<void(QDialog &)> &exec)
{
    FileLogic logic(s);
    logic.load(extension, exportKind);
    frmFile form(logic);
    common::runChoice(form, exec);
    // The path is read only after an accepted window, so a cancel gives an empty string whatever
    // the logic holds.
    return form.result() == QDialog::Accepted ? logic.saveAsFile() : QString();
}

} // namespace quiv::desk::donors::letters
