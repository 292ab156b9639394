#include "console/maintenance/conversion/frmDoc.h"

#include "client/Twips.h"
#include "console/maintenance/conversion/DocFields.h"
#include "platform/ui/CommandGuard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quiv::console::conversion {

frmDoc::frmDoc(DocStoreLogic::Services services, QWidget *parent)
    : QWidget(parent, Qt::Window), m_logic(services)
{
    setObjectName(QStringLiteral("frmDoc"));
    setWindowTitle(DocStoreLogic::kCaption);
    auto *layout = new QVBoxLayout(this);
    const QString paths[2] = {DocStoreLogic::defaultSource(), DocStoreLogic::defaultTarget()};
    const char *captions[2] = {"Read and Store", "Retrieve and Write"};
    for (int i = 0; i < 2; ++i) {
        txtFields[i] = new QLineEdit(paths[i], this);
        txtFields[i]->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setAutoDefault(false);
        layout->addWidget(txtFields[i]);
        layout->addWidget(Command1[i], 0, Qt::AlignLeft);
    }
    layout->addStretch(1);
    connect(Command1[kReadAndStore], &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("frmDoc Read and Store"),
                        [this] { m_logic.ReadAndStore(txtFields[kSourcePath]->text()); }));
    connect(Command1[kRetrieveAndWrite], &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("frmDoc Retrieve and Write"),
                        [this] { m_logic.RetrieveAndWrite(txtFields[kTargetPath]->text()); }));
    resize(7485 / client::kTwipsPerPixel, 3090 / client::kTwipsPerPixel);
}

} // namespace quiv::console::conversion
