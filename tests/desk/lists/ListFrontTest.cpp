// A kept list brought to the front: hosted when made without a parent, shown with the rows it is
// given or those of its chosen query, or left with the rows it has, a mode's caption kept over
// the one the window takes when it first loads, and the wait pointer off.
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QTemporaryDir>

#include <memory>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Each test calls showListInFront on a list over three agencies and looks at what it leaves
// behind: the rows, the title, the visibility, and the calls it made outside the window. The
// registry's host and the pointer service are stand-alone recorders that fill two lists, so a test
// can tell whether a call came, how often and with what value.
class ListFrontShowing : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) VALUES "
                                            "('A-1', 'Hope'), ('A-2', 'Mercy'), ('A-3', 'Grace')"));
        // Only notes the window. It takes no ownership, so the test's unique_ptr still deletes it.
        registry.setHost([this](QWidget *w) { hosted.append(w); });
    }

    SearchServices listServices()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.pointer = [this](bool busy) { pointer.append(busy); };
        return s;
    }

    // Setup_Grid is not called here, so the rows a test counts were read by showListInFront.
    std::unique_ptr<frmSearch> agencies(const SearchServices &s)
    {
        auto w = std::make_unique<frmSearch>(s);
        ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("Agency");
        l.PassColID = QStringLiteral("AgencyID");
        l.PassCAP = {QStringLiteral("All Agencies"), {}, {}, {}};
        l.PassSQL = {QStringLiteral("SELECT AgencyID, AgencyRef FROM tblAgency"), {}, {}, {}};
        l.PassConnect = s.connectData;
        w->logic().setList(std::move(l));
        return w;
    }

    QTemporaryDir layouts;
    FormRegistry registry;
    QList<QWidget *> hosted;
    QList<bool> pointer;
};

TEST_F(ListFrontShowing, RowsCaptionAndHostAsTheOpeningSays)
{
    // Declared before the loop, so it outlives each window that may take it as its parent.
    QWidget parent;
    // An empty statement stands for the list's chosen query, an empty caption for that query's own
    // caption.
    const struct
    {
        const char *name;
        bool created;
        bool withParent;
        const char *statement;
        const char *caption;
        bool load;
        int rows;
        const char *title;
        bool hosted;
    } cases[] = {
        {"new, its chosen query", true, false, "", "", true, 3, "All Agencies", true},
        {"new, a mode's rows and caption", true, false,
         "SELECT AgencyID, AgencyRef FROM tblAgency WHERE AgencyRef = 'A-2'", "Agency A-2", true, 1,
         "Agency A-2", true},
        {"new with a parent: not hosted", true, true, "", "", true, 3, "All Agencies", false},
        {"kept: not hosted again", false, false, "", "Again", true, 3, "Again", false},
        {"nothing to read: no rows", true, false, "", "", false, 0, "All Agencies", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders last for the whole test. Without clearing, the second case would find two
        // pointer calls and fail.
        hosted.clear();
        pointer.clear();
        const SearchServices s = listServices();
        std::unique_ptr<frmSearch> w = agencies(s);
        // The kept case also gets a new window; c.created alone says that it is kept.
        showListInFront(w.get(), s, c.created, c.withParent ? &parent : nullptr,
                        QString::fromLatin1(c.statement), QString::fromLatin1(c.caption), c.load);
        w->gridSearch->waitForLoad();
        EXPECT_EQ(w->gridSearch->rowCount(), c.rows);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(hosted.contains(w.get()), c.hosted);
        // Exactly one call, with false: a second call or a true before it would fail too.
        EXPECT_EQ(pointer, QList<bool>{false});
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(ListFrontShowing, NothingToReadLeavesTheRowsTheListHas)
{
    const SearchServices s = listServices();
    std::unique_ptr<frmSearch> w = agencies(s);
    showListInFront(w.get(), s, true, nullptr, {});
    w->gridSearch->waitForLoad();
    ASSERT_EQ(w->gridSearch->rowCount(), 3);
    // The table now holds two agencies and the grid three, so the count tells whether the rows
    // were read again.
    db.data_db().execute(QStringLiteral("DELETE FROM tblAgency WHERE AgencyRef = 'A-3'"));
    showListInFront(w.get(), s, false, nullptr, {}, {}, false);
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->gridSearch->rowCount(), 3);
    // The same call without the last argument reads again: three rows become two.
    showListInFront(w.get(), s, false, nullptr, {});
    w->gridSearch->waitForLoad();
    EXPECT_EQ(w->gridSearch->rowCount(), 2);
}

} // namespace
