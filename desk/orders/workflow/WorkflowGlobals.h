#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/orders/workflow/OrderWorkflow.h"

namespace quiv::desk::orders {

// The workflow's services in the running client: its servers and user, the closed-period right,
// the shared pick list and the on-line review. The limits hook stays empty until its owner fills
// it.
OrderWorkflow::Services programWorkflowServices(common::ClientContext &context);

} // namespace quiv::desk::orders
