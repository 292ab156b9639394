/*
 * Gives the client's routines their parts of the program and settles what happens when one was not
 * supplied. Dialogs and desktop fall back to the program-wide ones, the databases throw a
 * DataServerError, the registries a std::logic_error, and choose() passes over targets that are
 * null.
 */
#include "desk/common/Services.h"

#include "dataserver/DataServerError.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Desktop.h"
#include "desk/common/KeptWindows.h"
#include "platform/dialogs/Dialogs.h"

#include <stdexcept>
#include <string>

namespace quiv::desk::common {
namespace {
// A plain pointer that nothing here deletes; whoever sets it must clear it before the component
// goes.
reports::ReportComponent *g_report = nullptr;

// What the services were made with; std::logic_error, naming what is missing, without it.
template<class T>
T &given(T *part, const char *missing)
{
    if (!part)
        throw std::logic_error(std::string("services made without ") + missing);
    return *part;
}
} // namespace

Dialogs &Services::dlg() const { return dialogs ? *dialogs : quiv::dialogs(); }

// The qualified name is needed: inside the struct, `desktop` alone means the member pointer.
Desktop &Services::desk() const { return desktop ? *desktop : common::desktop(); }

KeptWindows &Services::keptWindows() const { return given(windows, "an owner of kept windows"); }

FormRegistry &Services::registry() const { return given(forms, "a form registry"); }

MenuCommands &Services::commands() const { return given(menu, "menu commands"); }

clsDataServer &Services::dataServer() const
{
    // Thrown as a connection failure, so that code handling data server errors handles a database
    // that is not open as well.
    if (!data)
        throw DataServerError(err::ConnectionFailed, clsDataServer::kSource,
                              QStringLiteral("The business database is not open."));
    return *data;
}

clsSYSServer &Services::sysServer() const
{
    if (!sys)
        throw DataServerError(err::ConnectionFailed, clsSYSServer::kSource,
                              QStringLiteral("The system database is not open."));
    return *sys;
}

void Services::choose(long id) const
{
    if (selection)
        *selection = id;
}

void Services::choose(long id, long detailID) const
{
    choose(id);
    if (selectionDetail)
        *selectionDetail = detailID;
}

void Services::choose(long id, long detailID, const QString &code) const
{
    // The longer forms build on the shorter: choose(7, 3) sets record 7 and detail 3 and leaves
    // the code of the previous choice standing.
    choose(id, detailID);
    if (selectionCode)
        *selectionCode = code;
}

reports::ReportComponent *reportComponent() { return g_report; }

void setReportComponent(reports::ReportComponent *component) { g_report = component; }

} // namespace quiv::desk::common
