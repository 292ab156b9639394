#pragma once

#include <QString>

// Statements of the user-defined field editor. Parameters: $1 the entity key, $2 the entity type
// code, $3 the group, $4 the entry, as each statement says.
namespace quiv::desk::lists::udq {

// $1 type: the groups that have a field of the type.
extern const QString groups;
// $1 entity, $2 type, $3 group: the fields of the group while its link is active.
extern const QString fields;
// $1 entity, $2 type, $3 group, $4 entry: an empty value row for every field the entry lacks.
extern const QString addMissingValues;
// $1 entity, $2 type, $3 group, $4 entry: the entry's values with their fields.
extern const QString values;
// $1 entity, $2 group, $3 type: the link, locked for the save.
extern const QString findLink;
extern const QString insertLink;
extern const QString reactivateLink;
extern const QString deactivateLink;
// $1 entity, $2 entry date: the new entry's key.
extern const QString insertEntry;
// $1 entry, $2 value, $3 field, $4 comment.
extern const QString insertValue;
// $1 value row, $2 value / comment.
extern const QString updateValue;
extern const QString updateComment;

} // namespace quiv::desk::lists::udq
