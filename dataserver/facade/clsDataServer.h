#pragma once

#include "dataserver/stock/DataServerStock.h"

#include <memory>

namespace quiv {

// The data server as the programs know it: every member under its original name. The members
// live with what they do, each layer on the one below: the connection, statements, totals and
// prices in DataServerCore (dataserver/), the labels in DataServerLabels (dataserver/labels/),
// the stock in DataServerStock (dataserver/stock/).
class clsDataServer final : public DataServerStock
{
public:
    // A data server for work on another thread (a long run): the same connection record over a
    // business connection of its own, opened here. Its members ask through `dialogs`.
    std::unique_ptr<clsDataServer> openWorker(Dialogs &dialogs) const;
};

} // namespace quiv
