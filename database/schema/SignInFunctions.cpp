/*
 * Installs the database functions through which a login proves a password, learns the outcome and
 * changes the password. procSignInSubmit compares the proof, updates the failure count and writes
 * a ticket row; procSignInResult and procChangePassword redeem that ticket through fnSignInTaken,
 * which deletes the row, so a ticket serves once. The functions marked SECURITY DEFINER run with
 * their owner's rights, which is why their search path is pinned.
 */
#include "database/schema/SignInFunctions.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::schema {

// The CREATE statements name no schema, so the functions land in the connection's current schema;
// `schema` only goes into their search path. fnSignInDelayBase has to come before fnSignInWait,
// whose SQL body is checked when it is created.
void createSignInFunctions(PgConnection &c, const QString &schema)
{
    // The schema's own tables, then the schema of the text type (citext), nothing else before
    // the temporary one: a caller's search path reaches none of it.
    const Recordset ext = c.query(QStringLiteral(
        "SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'citext'"));
    QString path = QStringLiteral("SET search_path = ") + sql::identifier(schema);
    if (!ext.eof() && ext.Fields(0).toString() != schema)
        path += QStringLiteral(", ") + sql::identifier(ext.Fields(0).toString());
    // PostgreSQL searches the temporary schema first for tables unless the path names it, so it is
    // named here, at the end.
    path += QStringLiteral(", pg_temp");
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION fnSignInDelayBase() RETURNS interval
LANGUAGE sql IMMUTABLE
RETURN interval '1 second')"));
    // Up to 4 failures wait nothing; 5 wait 1 second, 6 wait 2, 10 wait 32, and 11 would wait 64
    // but are cut to 60. The exponent stops at 30, so a large count cannot overflow. A percent
    // sign followed by a digit in these texts would be taken as a place for arg().
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION fnSignInWait(intFailures integer) RETURNS interval
LANGUAGE sql STABLE %1
AS $fn$
SELECT CASE WHEN intFailures < 5 THEN interval '0'
  ELSE least(interval '60 seconds',
             fnSignInDelayBase() * power(2, least(intFailures - 5, 30))::double precision) END
$fn$)")
               .arg(path));
    // Returns the stored form without its hash: $argon2id$a$b$salt$hash gives $argon2id$a$b$salt$,
    // and the 0x form gives just its prefix. Another form or a null gives an empty string, an
    // unknown user NULL.
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION procSignInSalt(strUser text, intSysID integer) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER %1
AS $fn$
SELECT CASE WHEN u.HashPassword::text ~ '^0x[0-9A-Fa-f]{40}$' THEN '0x'
            WHEN u.HashPassword::text LIKE '$argon2id$%' THEN
              substring(u.HashPassword::text FROM '^(.*\$)[^$]*$')
            ELSE '' END
FROM tblUser u WHERE u.UserName = strUser::citext AND u.SysID = intSysID
$fn$)")
               .arg(path));
    // The attempt row is made when missing and then locked, so a second check of the same user
    // waits for the first transaction to end. With 7 failures, the last 1.5 seconds ago, the wait
    // of 4 seconds leaves 2.5 to sleep; a null LastFailure makes the pause null and skips the
    // sleep. The hash is read after the wait, and an empty hash or proof counts as a failure. The
    // ticket row keeps the transaction's number for fnSignInTaken to compare.
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION procSignInSubmit(strUser text, intSysID integer, strProof text)
RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER %1
AS $fn$
DECLARE
  vWho citext;
  vStored text;
  vTries integer;
  vLast timestamp;
  vPause interval;
  vOk boolean;
  vTicket text := gen_random_uuid()::text;
BEGIN
  SELECT u.UserName INTO vWho FROM tblUser u
  WHERE u.UserName = strUser::citext AND u.SysID = intSysID;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  INSERT INTO tblSignInAttempt (UserName, SysID) VALUES (vWho, intSysID) ON CONFLICT DO NOTHING;
  SELECT a.Failures, a.LastFailure INTO vTries, vLast FROM tblSignInAttempt a
  WHERE a.UserName = vWho AND a.SysID = intSysID FOR UPDATE;
  vPause := vLast + fnSignInWait(vTries) - clock_timestamp()::timestamp;
  IF vPause > interval '0' THEN
    PERFORM pg_sleep(extract(epoch FROM vPause)::double precision);
  END IF;
  SELECT u.HashPassword::text INTO vStored FROM tblUser u
  WHERE u.UserName = vWho AND u.SysID = intSysID;
  vOk := COALESCE(vStored, '') <> '' AND COALESCE(strProof, '') <> ''
         AND (vStored = strProof
              OR (vStored ~ '^0x[0-9A-Fa-f]{40}$' AND upper(vStored) = upper(strProof)));
  UPDATE tblSignInAttempt SET Failures = CASE WHEN vOk THEN 0 ELSE Failures + 1 END,
    LastFailure = CASE WHEN vOk THEN NULL ELSE clock_timestamp()::timestamp(3) END
  WHERE UserName = vWho AND SysID = intSysID
  RETURNING Failures INTO vTries;
  INSERT INTO tblSignInAudit (UserName, SysID, AttemptDate, Succeeded, Failures, LoginName,
                              ClientAddress)
  VALUES (vWho, intSysID, clock_timestamp()::timestamp(3), CASE WHEN vOk THEN 1 ELSE 0 END,
          vTries, session_user, COALESCE(host(inet_client_addr()), ''));
  DELETE FROM tblSignInTicket WHERE Submitted < LOCALTIMESTAMP - interval '1 hour';
  INSERT INTO tblSignInTicket (Ticket, UserName, SysID, Succeeded, SubmittedBy)
  VALUES (vTicket, vWho, intSysID, CASE WHEN vOk THEN 1 ELSE 0 END,
          pg_current_xact_id()::text::bigint);
  RETURN vTicket;
END
$fn$)")
               .arg(path));
    // A ticket handed in by the transaction that made it is refused like a wrong password: its
    // count could still be rolled back.
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION fnSignInTaken(strTicket text, OUT strUser citext, OUT intSysID integer,
                                         OUT blnOk boolean)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER %1
AS $fn$
BEGIN
  DELETE FROM tblSignInTicket t WHERE t.Ticket = strTicket::citext
    AND t.SubmittedBy IS DISTINCT FROM pg_current_xact_id_if_assigned()::text::bigint
  RETURNING t.UserName, t.SysID, t.Succeeded = 1 INTO strUser, intSysID, blnOk;
  blnOk := COALESCE(blnOk, false);
END
$fn$)")
               .arg(path));
    // A right password kept in a stale form may be stored again in the current one, and only
    // then: a change made meanwhile wins.
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION procSignInResult(strTicket text, strNewHash text DEFAULT NULL)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER %1
AS $fn$
DECLARE
  t record;
BEGIN
  t := fnSignInTaken(strTicket);
  IF t.blnOk AND strNewHash LIKE '$argon2id$%' THEN
    UPDATE tblUser SET HashPassword = strNewHash
    WHERE UserName = t.strUser AND SysID = t.intSysID
      AND (HashPassword::text ~ '^0x[0-9A-Fa-f]{40}$'
           OR substring(HashPassword::text FROM '^(\$[^$]*\$[^$]*\$[^$]*)\$')
              IS DISTINCT FROM substring(strNewHash FROM '^(\$[^$]*\$[^$]*\$[^$]*)\$'));
  END IF;
  RETURN t.blnOk;
END
$fn$)")
               .arg(path));
    // The ticket, not the caller, says whose password changes. The exception for a wrong form also
    // undoes the ticket's deletion, so the ticket can be used again.
    c.execute(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION procChangePassword(strTicket text, strNewHash text, dtmChanged date)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER %1
AS $fn$
DECLARE
  t record;
BEGIN
  t := fnSignInTaken(strTicket);
  IF NOT t.blnOk THEN
    RETURN false;
  END IF;
  IF strNewHash IS NULL OR strNewHash NOT LIKE '$argon2id$%' THEN
    RAISE EXCEPTION 'The new password is not in the stored form.';
  END IF;
  UPDATE tblUser SET HashPassword = strNewHash, LastPasswordChange = dtmChanged,
    PasswordChangeRequired = 0
  WHERE UserName = t.strUser AND SysID = t.intSysID;
  RETURN true;
END
$fn$)")
               .arg(path));
}

} // namespace quiv::schema
