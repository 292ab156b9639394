#pragma once

namespace quiv::console {

class frmMain;

// The signed-in clients (tblUsage of the business database) in a list window. One such list
// exists at a time: a second call shows it again, re-read.
void ShowUsers(frmMain &main);
// The connection records of the system database in a new list window whose rows open the
// connection editor.
void ShowConnections(frmMain &main);

} // namespace quiv::console
