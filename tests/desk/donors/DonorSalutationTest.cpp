/*
 * Checks the text that heads a letter to a donor. The sender's address is read from the food
 * bank's record, the donor's comes from a recordset built by hand, and the finished text comes
 * back through the last argument.
 */
#include "desk/donors/DonorSalutation.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::donors;
using namespace quiv::test;

namespace {

class Salutation : public CommonDb
{};

} // namespace

TEST_F(Salutation, DonorLetterHeading)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET Name = 'Valley Food Bank', "
                                        "Addr1 = '1 Main St', Addr2 = NULL, City = 'Springfield', "
                                        "State = 'IL', Zip = '62701'"));
    const Recordset donor = Recordset::fromRows(
        {"DonorName", "Addr1", "Addr2", "City", "State", "Zip", "Contact"},
        {{Variant(QStringLiteral("Corner Grocer")), Variant(QStringLiteral("9 Elm Rd")),
          Variant::null(), Variant(QStringLiteral("Shelbyville")), Variant(QStringLiteral("IL")),
          Variant(QStringLiteral("62565")), Variant(QStringLiteral("Pat Doe"))}});
    QString heading;
    Make_Salutation(services(), donor, heading);
    const QString tabs(8, QLatin1Char('\t'));
    // The two missing second address lines are treated differently: the sender's leaves a line
    // with only its eight tabs, while the donor's is dropped, so "Shelbyville" follows directly
    // after "9 Elm Rd".
    EXPECT_EQ(heading, tabs + QStringLiteral("Valley Food Bank\n") + tabs
                           + QStringLiteral("1 Main St\n") + tabs + QStringLiteral("\n") + tabs
                           + QStringLiteral("Springfield, IL  62701\n\n\nCorner Grocer\n9 Elm Rd\n"
                                            "Shelbyville, IL  62565\n\nDear: Pat Doe\n"));
}
