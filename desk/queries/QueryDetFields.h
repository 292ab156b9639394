#pragma once

namespace quiv::desk::queries {

// The indexes of the condition editor's control arrays.
enum QueryDetColumn : int { // cmbFields1
    kOpenParen = 0,
    kCloseParen = 1,
    kColumnName = 2,
};

enum QueryDetJoin : int { // optFields1
    kJoinAnd = 1,
    kJoinOr = 2,
};

enum QueryDetOperator : int { // cmbFields2, one a tab that has an operator
    kTextOperator = 0,
    kDateOperator = 1,
    kListOperator = 2,
};

enum QueryDetTruth : int { // optFields
    kTruthTrue = 0,
    kTruthFalse = 1,
};

// The one-element arrays of the Text, Date and List tabs.
enum QueryDetValue : int {
    kTextValue = 0,     // txtFields1
    kDateValue = 0,     // dtpFields
    kStatementList = 0, // cmbFields3: the list a statement fills
    kFixedList = 0,     // cmbFields4: the fixed list
};

enum QueryDetCommand : int { // cmdAction
    kSaveCondition = 0,      // "&Save"
};

} // namespace quiv::desk::queries
