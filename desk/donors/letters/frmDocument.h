#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/donors/letters/DocumentLogic.h"
#include "desk/donors/letters/LetterRun.h"

#include <QDialog>

#include <array>
#include <functional>

namespace quiv::desk::donors::letters {

// The modal choice of a merge type's template (the logic in DocumentLogic).
class frmDocument : public QDialog
{
    Q_OBJECT
public:
    explicit frmDocument(DocumentLogic &logic, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QListWidget *File1 = nullptr;
    QLineEdit *txtDocument = nullptr;
    std::array<QCheckBox *, 1> chkFields{};
    std::array<QPushButton *, 2> cmdAct{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    DocumentLogic &m_logic;
};

// Choose_Document: the template of a merge type, asked for unless the remembered one is to be
// taken without asking. `exec` shows the window modally (tests drive it instead).
DocumentChoice Choose_Document(const common::Services &s, const QString &mergeType,
                               const std::function<void(QDialog &)> &exec = {});

} // namespace quiv::desk::donors::letters
