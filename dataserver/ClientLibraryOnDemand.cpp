// The database's client library, loaded when the first session opens instead of when the
// program starts. libpq brings some twenty libraries of its own (TLS, Kerberos, LDAP); loading
// and binding them before main() cost the desktop programs a good part of their way to the
// sign-in window. The programs link this file in place of libpq: every libpq function they call
// is defined here and goes to the real one, which the first call loads (the sessions opened
// ahead on a worker make that call while the window system starts).
//
// A function the programs call that is missing here makes the linker take libpq as before; the
// desk_start_libraries and console_start_libraries tests report that.

#include "platform/loading/LoadedLibrary.h"

#include <libpq-fe.h>

// Every libpq function the programs call: its result, name, parameters and arguments.
#define QUIV_CLIENT_FUNCTIONS(X)                                                                   \
    X(PGconn *, PQconnectdbParams,                                                                 \
      (const char *const *keywords, const char *const *values, int expand_dbname),                 \
      (keywords, values, expand_dbname))                                                           \
    X(void, PQfinish, (PGconn * conn), (conn))                                                     \
    X(PQconninfoOption *, PQconndefaults, (void), ())                                              \
    X(void, PQconninfoFree, (PQconninfoOption * connOptions), (connOptions))                       \
    X(ConnStatusType, PQstatus, (const PGconn *conn), (conn))                                      \
    X(PGTransactionStatusType, PQtransactionStatus, (const PGconn *conn), (conn))                  \
    X(char *, PQerrorMessage, (const PGconn *conn), (conn))                                        \
    X(char *, PQhost, (const PGconn *conn), (conn))                                                \
    X(char *, PQhostaddr, (const PGconn *conn), (conn))                                            \
    X(int, PQsocket, (const PGconn *conn), (conn))                                                 \
    X(int, PQsslInUse, (PGconn * conn), (conn))                                                    \
    X(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void *arg), \
      (conn, proc, arg))                                                                           \
    X(char *, PQencryptPasswordConn,                                                               \
      (PGconn * conn, const char *passwd, const char *user, const char *algorithm),                \
      (conn, passwd, user, algorithm))                                                             \
    X(PGcancel *, PQgetCancel, (PGconn * conn), (conn))                                            \
    X(int, PQcancel, (PGcancel * cancel, char *errbuf, int errbufsize),                            \
      (cancel, errbuf, errbufsize))                                                                \
    X(void, PQfreeCancel, (PGcancel * cancel), (cancel))                                           \
    X(void, PQfreemem, (void *ptr), (ptr))                                                         \
    X(PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query))                       \
    X(PGresult *, PQexecParams,                                                                    \
      (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,                     \
       const char *const *paramValues, const int *paramLengths, const int *paramFormats,           \
       int resultFormat),                                                                          \
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)) \
    X(PGresult *, PQprepare,                                                                       \
      (PGconn * conn, const char *stmtName, const char *query, int nParams,                        \
       const Oid *paramTypes),                                                                     \
      (conn, stmtName, query, nParams, paramTypes))                                                \
    X(PGresult *, PQexecPrepared,                                                                  \
      (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,           \
       const int *paramLengths, const int *paramFormats, int resultFormat),                        \
      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))            \
    X(int, PQsendQueryParams,                                                                      \
      (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,                     \
       const char *const *paramValues, const int *paramLengths, const int *paramFormats,           \
       int resultFormat),                                                                          \
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)) \
    X(int, PQsendPrepare,                                                                          \
      (PGconn * conn, const char *stmtName, const char *query, int nParams,                        \
       const Oid *paramTypes),                                                                     \
      (conn, stmtName, query, nParams, paramTypes))                                                \
    X(int, PQsendQueryPrepared,                                                                    \
      (PGconn * conn, const char *stmtName, int nParams, const char *const *paramValues,           \
       const int *paramLengths, const int *paramFormats, int resultFormat),                        \
      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))            \
    X(PGresult *, PQgetResult, (PGconn * conn), (conn))                                            \
    X(int, PQconsumeInput, (PGconn * conn), (conn))                                                \
    X(int, PQisBusy, (PGconn * conn), (conn))                                                      \
    X(int, PQenterPipelineMode, (PGconn * conn), (conn))                                           \
    X(int, PQexitPipelineMode, (PGconn * conn), (conn))                                            \
    X(int, PQpipelineSync, (PGconn * conn), (conn))                                                \
    X(int, PQputCopyData, (PGconn * conn, const char *buffer, int nbytes), (conn, buffer, nbytes)) \
    X(int, PQputCopyEnd, (PGconn * conn, const char *errormsg), (conn, errormsg))                  \
    X(ExecStatusType, PQresultStatus, (const PGresult *res), (res))                                \
    X(char *, PQresultErrorMessage, (const PGresult *res), (res))                                  \
    X(char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode))          \
    X(void, PQclear, (PGresult * res), (res))                                                      \
    X(char *, PQcmdTuples, (PGresult * res), (res))                                                \
    X(int, PQntuples, (const PGresult *res), (res))                                                \
    X(int, PQnfields, (const PGresult *res), (res))                                                \
    X(char *, PQfname, (const PGresult *res, int field_num), (res, field_num))                     \
    X(Oid, PQftype, (const PGresult *res, int field_num), (res, field_num))                        \
    X(int, PQfmod, (const PGresult *res, int field_num), (res, field_num))                         \
    X(Oid, PQftable, (const PGresult *res, int field_num), (res, field_num))                       \
    X(int, PQftablecol, (const PGresult *res, int field_num), (res, field_num))                    \
    X(char *, PQgetvalue, (const PGresult *res, int tup_num, int field_num),                       \
      (res, tup_num, field_num))                                                                   \
    X(int, PQgetlength, (const PGresult *res, int tup_num, int field_num),                         \
      (res, tup_num, field_num))                                                                   \
    X(int, PQgetisnull, (const PGresult *res, int tup_num, int field_num),                         \
      (res, tup_num, field_num))

namespace {

struct Functions
{
#define QUIV_MEMBER(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    QUIV_CLIENT_FUNCTIONS(QUIV_MEMBER)
#undef QUIV_MEMBER
};

// Loaded and bound once, by whichever thread calls first (the statics are thread-safe, so the
// worker that opens sessions ahead and the window thread may both be first).
const Functions &functions()
{
    static const Functions loaded = [] {
        Functions f;
        static quiv::LoadedLibrary library(QStringLiteral("pq"), 5);
        bool complete = library.load();
        if (complete) {
#define QUIV_BIND(result, name, parameters, arguments) library.bind(f.name, #name);
            QUIV_CLIENT_FUNCTIONS(QUIV_BIND)
#undef QUIV_BIND
            complete = library.complete();
        }
        if (!complete)
            quiv::endWithoutLibrary("the database client library libpq.so.5");
        return f;
    }();
    return loaded;
}

} // namespace

extern "C" {
#define QUIV_FORWARD(result, name, parameters, arguments)                                          \
    result name parameters { return functions().name arguments; }
QUIV_CLIENT_FUNCTIONS(QUIV_FORWARD)
#undef QUIV_FORWARD
}
