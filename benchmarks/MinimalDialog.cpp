// The yardstick of the start-up measurement (benchmarks/startup.sh): the least Qt program that
// shows one dialog, timed the same way as the administration program's way to its sign-in window.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("One dialog"), &dialog));
    return dialog.exec();
}
