#pragma once

#include "dataserver/Variant.h"

namespace quiv::console {

class frmSearch;

// What a list window needs of the entry form it opens for a row or for a new record.
class EntryForm
{
public:
    virtual ~EntryForm() = default;

    // The record's key, or the open verb ("New" followed by the list's key) for a new one.
    virtual Variant PassSelected() const = 0;
    virtual void setPassSelected(const Variant &value) = 0;
    // Source row of the list (-1 for none) and the list itself; kept, for forms that want them.
    virtual void setPassSelectedRow(int row) = 0;
    virtual void setPassParent(frmSearch *parent) = 0;
    // Loads the record PassSelected names; false when the form is not to be shown. Failures to
    // read the record are raised (DataServerError) to the list, which reports them.
    virtual bool Pop_frmForm() = 0;
    // Shows the form, restored when minimised, in front of the others.
    virtual void showForm() = 0;
};

} // namespace quiv::console
