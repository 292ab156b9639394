#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/donors/letters/FileLogic.h"

#include <QDialog>

#include <array>
#include <functional>

namespace quiv::desk::donors::letters {

// The modal choice of where a copy of a data file goes (the logic in FileLogic).
class frmFile : public QDialog
{
    Q_OBJECT
public:
    explicit frmFile(FileLogic &logic, QWidget *parent = nullptr);

    QLabel *lblFolder = nullptr;
    QListWidget *Dir1 = nullptr;
    QListWidget *File1 = nullptr;
    std::array<QLineEdit *, 1> txtFields{};
    std::array<QPushButton *, 2> cmdAct{};

private:
    void showFolder();

    FileLogic &m_logic;
};

// Save_File: the full path the user chose for a copy, checked writable; empty for none.
QString Save_File(const common::Services &s, const QString &extension, const QString &exportKind,
                  const std::function<void(QDialog &)> &exec = {});

} // namespace quiv::desk::donors::letters
