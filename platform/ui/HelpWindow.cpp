#include "platform/ui/HelpWindow.h"

#include "platform/ui/WindowPlace.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace quiv {

bool showHelpFile(const QString &path, const QString &title, QWidget *parent)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    auto *window = new QWidget(parent, Qt::Window);
    window->setObjectName(QStringLiteral("HelpWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto *browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpText"));
    browser->setOpenExternalLinks(true);
    browser->setSearchPaths({file.absolutePath()});
    browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(720, 640);
    // Placed by the program, over the window it was opened from and inside the screen: left
    // to the window manager it may open partly past the screen's edge.
    ui::placeOnScreen(window, parent ? parent->window() : nullptr);
    window->show();
    return true;
}

} // namespace quiv
