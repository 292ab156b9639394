#pragma once

#include "console/maintenance/conversion/DocStoreLogic.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

namespace quiv::console::conversion {

// "Read and Write PDF Documents": the source path with "Read and Store" and the target path
// with "Retrieve and Write". A window of its own, not a child of the main window. Layout and
// wiring only.
class frmDoc : public QWidget
{
    Q_OBJECT

public:
    explicit frmDoc(DocStoreLogic::Services services, QWidget *parent = nullptr);

    DocStoreLogic &logic() { return m_logic; }

    std::array<QLineEdit *, 2> txtFields{};
    std::array<QPushButton *, 2> Command1{};

private:
    DocStoreLogic m_logic;
};

} // namespace quiv::console::conversion
