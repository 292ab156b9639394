#pragma once

#include "desk/lists/frmSearchIrop.h"

#include <QString>

namespace quiv::desk::lists {

// A kept interop list of records with an active and an inactive view and a New button.
struct ActiveInactiveList
{
    QString name;            // PassName
    QString idColumn;        // PassColID
    QString form;            // PassForm: the entry form a row opens
    QString activeCaption;   // window caption of each view
    QString inactiveCaption;
    QString activeSQL;       // statement of each view
    QString inactiveSQL;
    QString activeAction;    // caption of the first view's button, e.g. "&1 Recalls"
    QString newAction;       // caption of the New button
};

// Shows the list on its active view, hosted by the main window unless a parent holds it: one
// window of it, kept under its name, made at the first call and again once it is gone.
frmSearchIrop *showActiveInactiveList(const ActiveInactiveList &list,
                                      const SearchServices &services, QWidget *parent);

} // namespace quiv::desk::lists
