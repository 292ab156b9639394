#include "desk/donors/letters/Registration.h"

#include "desk/donors/letters/frmDocument.h"
#include "desk/donors/letters/frmFile.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "desk/shell/ContextCommands.h"

namespace quiv::desk::donors::letters {
namespace {

const QString kMergeType = QStringLiteral("Reminder Letter");

void fill(ContextServices &s)
{
    // A letter to the donor or agency of a list row.
    s.sendCorrespondenceLetter = [](const QString &partyKind, const QString &condition) {
        LetterRun(letterServicesFromGlobals())
            .Send_Correspondence(kMergeType, partyKind, condition, {}, {}, partyKind);
    };
}

} // namespace

LetterRun::Services letterServicesFromGlobals()
{
    LetterRun::Services s;
    s.common = common::fromGlobals();
    s.chooseDocument = [](const QString &mergeType) {
        return Choose_Document(common::fromGlobals(), mergeType);
    };
    s.saveFile = [](const QString &extension, const QString &exportKind) {
        return Save_File(common::fromGlobals(), extension, exportKind);
    };
    return s;
}

void registerLetters()
{
    addContextServices(&fill);
    relations::setFollowUpLetterRun([](const QString &mergeType, const QString &selection) {
        LetterRun(letterServicesFromGlobals()).FollowUp_Correspondence(mergeType, selection);
    });
}

} // namespace quiv::desk::donors::letters
