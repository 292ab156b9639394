#pragma once

namespace quiv::desk::products {

// The label form's own command (cmdAction) after its bar's (common::RecordCommand up to Search
// Grid): New Product and Search Grid stay on its bar, disabled.
enum ProductLabelCommand : int { kLabelPrint = 5 };

} // namespace quiv::desk::products
