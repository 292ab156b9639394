// A form's Alt keys win over the main window's menu bar while the form has the focus.
#include "platform/ui/FormMnemonics.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quiv;

namespace {

TEST(FormMnemonics, TheFocusedFormsAltKeyWinsOverTheMenuBar)
{
    QMainWindow main;
    ui::FormMnemonics mnemonics;
    qApp->installEventFilter(&mnemonics);
    QMenu *setup = main.menuBar()->addMenu(QStringLiteral("&Setup"));
    setup->addAction(QStringLiteral("Codes"));
    QMenu *tools = main.menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("Options"));
    auto *mdi = new QMdiArea;
    main.setCentralWidget(mdi);

    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    auto *save = new QToolButton; // command bar buttons take no focus
    save->setText(QStringLiteral("&Save and Close"));
    save->setFocusPolicy(Qt::NoFocus);
    auto *name = new QLineEdit;
    auto *label = new QLabel(QStringLiteral("&Name"));
    label->setBuddy(name);
    auto *quantity = new QLineEdit;
    auto *delete1 = new QPushButton(QStringLiteral("&Delete"));
    auto *delete2 = new QPushButton(QStringLiteral("&Disable"));
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("&General"));
    tabs->addTab(new QWidget, QStringLiteral("&Product"));
    for (QWidget *w : std::initializer_list<QWidget *>{save, label, name, quantity, delete1,
                                                       delete2, tabs})
        layout->addWidget(w);
    int saves = 0;
    int deletes = 0;
    QObject::connect(save, &QToolButton::clicked, [&] { ++saves; });
    QObject::connect(delete1, &QPushButton::clicked, [&] { ++deletes; });
    mdi->addSubWindow(form)->show();
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    quantity->setFocus();
    quantity->setText(QStringLiteral("25"));
    const struct
    {
        Qt::Key key;
        int saves;
        int deletes;
        QWidget *focus;
        int tab;
    } cases[] = {
        {Qt::Key_S, 1, 0, quantity, 0}, // the form's button, not the Setup menu
        {Qt::Key_P, 1, 0, quantity, 1}, // a tab of the form
        {Qt::Key_N, 1, 0, name, 1},     // a label's box
        {Qt::Key_D, 1, 0, delete1, 1},  // two buttons underline D: the first gets the focus
        {Qt::Key_D, 1, 0, delete2, 1},  // and the next press the second
    };
    for (const auto &c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(saves, c.saves) << c.key;
        EXPECT_EQ(deletes, c.deletes) << c.key;
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.key;
        EXPECT_EQ(tabs->currentIndex(), c.tab) << c.key;
        EXPECT_FALSE(setup->isVisible()) << c.key;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.key;
    }
    EXPECT_EQ(quantity->text(), QStringLiteral("25")); // no letter went into the box
    EXPECT_TRUE(name->text().isEmpty());

    // A letter the form does not underline is the menu bar's.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_T, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(name->text().isEmpty());
    tools->hide();
    qApp->removeEventFilter(&mnemonics);
}

} // namespace
