#pragma once

#include "dataserver/grants/GrantMoney.h"

// The grant windows' amounts: the data layer's exact money type, with its parse and format, by
// their own names in the windows' namespace.
namespace quiv::desk::finance::grants {

using quiv::grants::Money;
using quiv::grants::moneyInParentheses;
using quiv::grants::moneyOf;
using quiv::grants::moneyShown;
using quiv::grants::parseMoney;

} // namespace quiv::desk::finance::grants
