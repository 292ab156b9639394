#pragma once

namespace quiv::desk::products {

// The label form's commands (cmdAction): New Product and Search Grid stay on its bar, disabled.
enum ProductLabelCommand : int {
    kLabelSaveAndClose = 0,
    kLabelDelete = 1,
    kLabelNewProduct = 2,
    kLabelUnDo = 3,
    kLabelSearchGrid = 4,
    kLabelPrint = 5,
};

} // namespace quiv::desk::products
