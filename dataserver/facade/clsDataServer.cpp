/*
 * Creates an empty data server and lets openAsWorkerOf set it up from this one.
 */
#include "dataserver/facade/clsDataServer.h"

namespace quiv {

std::unique_ptr<clsDataServer> clsDataServer::openWorker(Dialogs &dialogs) const
{
    auto worker = std::make_unique<clsDataServer>();
    worker->openAsWorkerOf(*this, dialogs);
    return worker;
}

} // namespace quiv
