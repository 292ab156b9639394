/*
 * Checks window sizes kept in the settings as twips: how they are read, written and put back on a
 * window. The fixture points the settings at a temporary folder for each test and restores the old
 * root afterwards. The expected numbers count 15 twips to a pixel.
 */
#include "desk/common/KeptSize.h"

#include "platform/settings/Settings.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk::common;

namespace {

const QString kProgram = QStringLiteral("quivdesk");
const QString kSection = QStringLiteral("Settings");
const QString kWidth = QStringLiteral("TestWidth");
const QString kHeight = QStringLiteral("TestHeight");

class KeptSize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldRoot = settings::configRoot();
        settings::setConfigRoot(m_dir.path());
    }
    // The old root comes back before m_dir is destroyed and removes its folder.
    void TearDown() override { settings::setConfigRoot(m_oldRoot); }

    // Writes the raw texts without going through keepTwips, so that a test can store a side that
    // is no number, such as "wide".
    static void store(const QString &width, const QString &height)
    {
        settings::saveSetting(kProgram, kSection, kWidth, width);
        settings::saveSetting(kProgram, kSection, kHeight, height);
    }

private:
    QTemporaryDir m_dir;
    QString m_oldRoot;
};

TEST_F(KeptSize, ReadsEachSideAsWrittenAndNoneThatIsNotAPositiveWholeNumber)
{
    struct Row
    {
        const char *width;
        const char *height;
        QSize twips;
    };
    // A side that cannot be used reads as 0 and does not spoil the other one: "9000" by "-15"
    // gives 9000 x 0.
    const Row rows[] = {
        {"9000", "7500", {9000, 7500}}, {"wide", "7500", {0, 7500}}, {"9000", "-15", {9000, 0}},
        {"", "0", {0, 0}},              {"10", "14.5", {10, 0}},
    };
    for (const Row &r : rows) {
        store(QString::fromLatin1(r.width), QString::fromLatin1(r.height));
        EXPECT_EQ(keptTwips(kProgram, kWidth, kHeight), r.twips) << r.width << " x " << r.height;
    }
}

TEST_F(KeptSize, KeepsPixelsAsTwips)
{
    // 700 x 15 = 10500 and 520 x 15 = 7800.
    keepTwips(kProgram, kWidth, kHeight, QSize(700, 520));
    EXPECT_EQ(settings::getSetting(kProgram, kSection, kWidth), QStringLiteral("10500"));
    EXPECT_EQ(settings::getSetting(kProgram, kSection, kHeight), QStringLiteral("7800"));
    EXPECT_EQ(keptTwips(kProgram, kWidth, kHeight), QSize(10500, 7800));
}

TEST_F(KeptSize, RestoresEachKeptSideAndLeavesTheOther)
{
    QWidget window;
    window.resize(400, 300);
    store(QStringLiteral("9000"), QStringLiteral("high"));
    restoreKeptSize(window, kProgram, kWidth, kHeight);
    EXPECT_EQ(window.size(), QSize(600, 300));

    // The width stays at the 600 that the first restore set (9000 / 15); only the height changes,
    // to 7500 / 15 = 500.
    store(QStringLiteral("none"), QStringLiteral("7500"));
    restoreKeptSize(window, kProgram, kWidth, kHeight);
    EXPECT_EQ(window.size(), QSize(600, 500));
}

TEST_F(KeptSize, AMaximizedWindowKeepsItsSize)
{
    QWidget window;
    window.resize(400, 300);
    window.showMaximized();
    // Taken once the window is maximized: the stored 600 x 500 must not replace this size.
    const QSize shown = window.size();
    store(QStringLiteral("9000"), QStringLiteral("7500"));
    restoreKeptSize(window, kProgram, kWidth, kHeight);
    EXPECT_EQ(window.size(), shown);
}

} // namespace
