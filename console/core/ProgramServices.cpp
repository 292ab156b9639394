/*
 * Copies the program-wide values into a ClientValues; the two server pointers are borrowed and
 * stay valid only while Globals keeps those servers.
 */
#include "console/core/ProgramServices.h"

#include "console/core/Globals.h"

namespace quiv::console {

ClientValues fromGlobals()
{
    const Globals &gl = g();
    ClientValues v;
    v.sys = gl.gSysServer.get();
    v.data = gl.gDataServer.get();
    v.userName = gl.gUserName;
    v.sysID = gl.gSysID;
    v.connectSys = gl.gConnectSys;
    v.connectData = gl.gConnectData;
    v.allowCodeDelete = gl.gAllowCodeDelete;
    return v;
}

} // namespace quiv::console
