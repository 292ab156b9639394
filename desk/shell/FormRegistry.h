#pragma once

#include "dataserver/Variant.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace quiv::desk {

// What an entry form is told when it is opened: the original's Pass properties.
struct OpenRequest
{
    Variant selected;          // PassSelected: a record key or an open verb such as "NewOrder"
    QWidget *parent = nullptr; // PassParent: the list or form that opens it
    int selectedRow = -1;      // PassSelectedRow
    QVariantMap pass;          // any other Pass property by name (PassInteropID, ...)
};

// Builds a form and runs its Pop_frmForm: the form to show, or nullptr when it must not be shown
// (refused lock, no permission, record gone). Ownership passes to the caller.
using FormOpener = std::function<QWidget *(const OpenRequest &)>;

// Domains of the client open each other's windows by name through this registry, never by
// including each other's forms. The client context owns the registry of the run; a form's
// library adds it in a registration function of its Registration.h, which desk/main.cpp calls at
// start-up with the context.
class FormRegistry
{
public:
    void add(const QString &name, FormOpener opener);
    bool has(const QString &name) const;
    QStringList names() const;

    // Opens the form and hands it to the host (the main window's MDI area); without a host it is
    // shown on its own. nullptr when the name is unknown or the form refused to open.
    QWidget *open(const QString &name, const OpenRequest &request = {});
    // Builds the form without showing it (a list shows some forms modally); nullptr as open.
    QWidget *create(const QString &name, const OpenRequest &request = {});
    // Hands a built form to the host, or shows it on its own.
    void host(QWidget *form);
    // Builds the form and shows it modally (showModal); false when the name is unknown or the
    // form refused to open.
    bool openModal(const QString &name, const OpenRequest &request = {});

    using Host = std::function<void(QWidget *)>;
    void setHost(Host host) { m_host = std::move(host); }

private:
    QHash<QString, FormOpener> m_openers;
    Host m_host;
};

// Shows a built entry form modally and waits until it is hidden or gone: a dialog runs its own
// loop, a plain window runs application-modal. The form is made afresh for each opening and is
// deleted afterwards. False when there is no form.
bool showModal(QWidget *form);

} // namespace quiv::desk
