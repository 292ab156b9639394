// The setup codes followed while the client runs: what the administration program (here another
// connection) stores is seen at the next look, handed on as a change of its table, and a form
// put away is made afresh at its next opening.
#include "desk/common/CodeWatch.h"
#include "dataserver/PgConnection.h"
#include "desk/common/ClientContext.h"
#include "desk/common/EntryForm.h"
#include "desk/common/RecordChanges.h"
#include "desk/shell/FormRegistry.h"
#include "tests/desk/common/CommonFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using desk::common::CodeWatch;
using desk::common::RecordChange;
using desk::common::RecordChanges;

namespace {

class CodeWatchTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        watch().setConnection([this] { return &data->connection(); });
        QObject::connect(&RecordChanges::instance(), &RecordChanges::changed, &spy,
                         [this](const QList<RecordChange> &changes) {
                             for (const RecordChange &c : changes)
                                 published.append(c.table);
                         });
    }
    void TearDown() override
    {
        watch().setConnection({});
        CommonDb::TearDown();
    }

    // A look, and what it handed on.
    QStringList look()
    {
        published.clear();
        watch().look();
        RecordChanges::instance().flush();
        return published;
    }

    // The client's context, kept for the whole run as the program keeps its own: the window
    // below stays registered in it.
    static common::ClientContext &context()
    {
        static common::ClientContext c(
            [](const common::ClientContext &) { return common::Services{}; });
        return c;
    }
    static CodeWatch &watch() { return context().codeWatch(); }

    QObject spy;
    QStringList published;
};

TEST_F(CodeWatchTest, EveryKindOfChangeToACodeTableIsSeenOnce)
{
    CodeWatch &watch = CodeWatchTest::watch();
    EXPECT_TRUE(look().isEmpty()); // the first look takes the stamps
    const quint64 start = watch.generation();
    PgConnection &console = db.data_db(); // stands for the administration program
    const struct
    {
        const char *what;
        const char *statement;
        const char *table;
    } rows[] = {
        {"a code added",
         "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('AgPsz', "
         "'P9', 'Large')",
         "tblcode"},
        {"a code renamed", "UPDATE tblCode SET CodeName = 'Larger' WHERE CodeID = 'P9'", "tblcode"},
        {"a code removed", "DELETE FROM tblCode WHERE CodeID = 'P9'", "tblcode"},
        {"a unit added",
         "INSERT INTO tblUnitMeasure (UnitMeasureRef, UnitMeasureName) VALUES "
         "('CS', 'Case')",
         "tblunitmeasure"},
        {"a location added",
         "INSERT INTO tblLocation (LocationRef, LocationName) VALUES ('A1', "
         "'Aisle 1')",
         "tbllocation"},
    };
    quint64 generation = start;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        console.execute(QString::fromLatin1(r.statement));
        EXPECT_EQ(look(), QStringList{QString::fromLatin1(r.table)});
        EXPECT_EQ(watch.generation(), ++generation);
        // Looked at again without a change: nothing.
        EXPECT_TRUE(look().isEmpty());
        EXPECT_EQ(watch.generation(), generation);
    }
    // Rows of other tables are no codes.
    console.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) VALUES ('D1', "
                                   "'Acme')"));
    EXPECT_TRUE(look().isEmpty());

    // While a unit of work runs on the connection nothing is looked at (a failing look would
    // break it), and the change is seen afterwards.
    console.execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID) VALUES ('AgSsz', "
                                   "'O9')"));
    {
        Transaction tx(data->connection());
        EXPECT_TRUE(look().isEmpty());
        tx.commit();
    }
    EXPECT_EQ(look(), QStringList{QStringLiteral("tblcode")});
    // Without a connection there is nothing to look at.
    watch.setConnection({});
    EXPECT_FALSE(watch.look());
}

TEST_F(CodeWatchTest, AFormPutAwayIsMadeAfreshOnceTheCodesChangedAndAFormOnScreenIsNot)
{
    // The registry keeps the window for the whole run, as the client's forms are kept.
    static int made = 0;
    made = 0;
    static const common::SingleWindow<QWidget> window{
        context(),
        {QStringLiteral("frmCodesTest")},
        [] {
            ++made;
            return new QWidget;
        },
        [](QWidget &, const OpenRequest &) { return true; }};
    FormRegistry &forms = context().forms();
    QMdiArea area;
    forms.setHost([&area](QWidget *form) { area.addSubWindow(form)->show(); });
    area.show();
    const auto open = [&forms] {
        return QPointer<QWidget>(forms.open(QStringLiteral("frmCodesTest")));
    };

    QPointer<QWidget> first = open();
    ASSERT_TRUE(first);
    EXPECT_EQ(made, 1);
    qobject_cast<QMdiSubWindow *>(first->parentWidget())->hide(); // put away, as a close does
    EXPECT_EQ(open(), first);                                     // no change: the same form
    EXPECT_EQ(made, 1);

    // Codes added while it is on screen: it stays, with what it shows.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID) VALUES "
                                        "('AgPsz', 'P8')"));
    EXPECT_EQ(open(), first);
    EXPECT_EQ(made, 1);
    // Put away meanwhile: the next opening makes it afresh, and its old frame goes with it.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID) VALUES "
                                        "('AgPsz', 'P7')"));
    QPointer<QWidget> frame = first->parentWidget();
    frame->hide();
    QPointer<QWidget> second = open();
    EXPECT_EQ(made, 2);
    EXPECT_NE(second, first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(second && second->isVisible());
    forms.setHost({});
}

} // namespace
