/*
 * Ties the letter windows and commands to the rest of the client through stored callbacks.
 * registerLetters hands over one callback for the donor and agency lists and one for reminders,
 * and each builds a fresh LetterRun from letterServices when it is called. The callbacks hold the
 * client context by reference, so the context must outlive them.
 */
#include "desk/donors/letters/Registration.h"

#include "desk/common/ClientContext.h"
#include "desk/donors/letters/frmDocument.h"
#include "desk/donors/letters/frmFile.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "desk/shell/ContextCommands.h"

namespace quiv::desk::donors::letters {
namespace {

const QString kMergeType = QStringLiteral("Reminder Letter");

void fill(common::ClientContext &context, ContextServices &s)
{
    // A letter to the donor or agency of a list row.
    s.sendCorrespondenceLetter = [&context](const QString &partyKind, const QString &condition) {
        LetterRun(letterServices(context))
            .Send_Correspondence(kMergeType, partyKind, condition, {}, {}, partyKind);
    };
}

} // namespace

LetterRun::Services letterServices(common::ClientContext &context)
{
    LetterRun::Services s;
    s.common = context.services();
    // No `exec` is passed on here, so Choose_Document shows its window modally by itself.
    s.chooseDocument = [&context](const QString &mergeType) {
        return Choose_Document(context.services(), mergeType);
    };
    s.saveFile = [&context](const QString &extension, const QString &exportKind) {
        return Save_File(context.services(), extension, exportKind);
    };
    return s;
}

void registerLetters(common::ClientContext &context)
{
    addContextServices([&context](ContextServices &s) { fill(context, s); });
    relations::setFollowUpLetterRun([&context](const QString &mergeType, const QString &selection) {
        LetterRun(letterServices(context)).FollowUp_Correspondence(mergeType, selection);
    });
}

} // namespace quiv::desk::donors::letters
