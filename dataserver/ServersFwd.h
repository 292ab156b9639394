#pragma once

// The data servers, their connection and failure, and the dialogs they ask through, by name
// only: for the headers that take them by pointer or reference without their definitions.

namespace quiv {
class DataServerCore;
class DataServerError;
class Dialogs;
class PgConnection;
class clsDataServer;
class clsSYSServer;
} // namespace quiv
