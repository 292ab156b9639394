/*
 * Opens forms through a registry and checks that a name finds its factory whatever its case, that
 * the request reaches that factory, and that the host gets the widget made.
 */
#include "desk/shell/FormRegistry.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace quiv::desk;

namespace {

TEST(FormRegistry, OpensByNameIgnoringCaseAndHandsTheFormToTheHost)
{
    FormRegistry registry;
    QString seen;
    // Returning nullptr stands for a form that declines to open; the host must then be given no
    // widget.
    registry.add(QStringLiteral("frmTest"), [&](const OpenRequest &request) -> QWidget * {
        seen = request.selected.toString();
        return request.selected.toString() == QLatin1String("refuse") ? nullptr : new QWidget;
    });
    QWidget *hosted = nullptr;
    registry.setHost([&](QWidget *w) { hosted = w; });

    EXPECT_TRUE(registry.has(QStringLiteral("FRMTEST")));
    EXPECT_FALSE(registry.has(QStringLiteral("frmOther")));
    EXPECT_EQ(registry.open(QStringLiteral("frmOther")), nullptr);

    OpenRequest refused;
    refused.selected = quiv::Variant(QStringLiteral("refuse"));
    EXPECT_EQ(registry.open(QStringLiteral("frmTest"), refused), nullptr);
    EXPECT_EQ(hosted, nullptr);

    OpenRequest request;
    request.selected = quiv::Variant(QStringLiteral("NewOrder"));
    QWidget *form = registry.open(QStringLiteral("frmtest"), request);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(hosted, form);
    EXPECT_EQ(seen, QStringLiteral("NewOrder"));
    // This host just notes the pointer, so the test still owns the widget.
    delete form;
}

} // namespace
