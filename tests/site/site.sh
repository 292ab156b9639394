#!/usr/bin/env bash
# A site of several workstations on one PostgreSQL server over TLS, set up step by step as the
# README's "A site with several workstations" says: the server (a CA and a certificate made here,
# the README's pg_hba.conf lines before Debian's, listening on 127.0.0.1), the first run from one workstation with the
# installed quivconsole under the owner's login, then clerks at two workstations with verify-full
# under the staff login: one receives stock, the other sees it and commits it to an order. The
# staff login reads no password hash and writes no user or right. A workstation given another CA is refused before
# anything is sent; plain text is refused from the server's own host too; a workstation that
# answers "Set to run dataserver locally?" reaches the server over TLS again.
#
# usage: site.sh BUILD_DIR SITE_CLIENT
# Each workstation is a home folder of its own; QUIV_ETC_DIR stands for its /etc/quiv and
# PGPASSFILE names its account's ~/.pgpass (libpq finds the real one by the account, not $HOME).
set -euo pipefail

build=$(cd "$1" && pwd)
client=$(readlink -f "$2")
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/pgcluster.sh
source "$src/scripts/pgcluster.sh"

# Nothing of the test run's own cluster may leak into the site's sessions.
unset PGHOST PGHOSTADDR PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGSSLMODE \
  PGSSLROOTCERT PGOPTIONS

site=$(mktemp -d -t quiv-site.XXXXXX)
chmod 755 "$site" # the server's account passes through to its data folder
PG_BIN=$(pg_bindir)
cleanup() {
  if [[ -f $site/data/postmaster.pid ]]; then
    pg_as_owner "$PG_BIN/pg_ctl" stop -w -m immediate -D "$site/data" >/dev/null 2>&1 || true
  fi
  rm -rf "$site"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }
# expect TEXT LABEL: the last command's output holds TEXT.
expect() { grep -qF -- "$1" <<<"$out" || fail "$2: no \"$1\" in:"$'\n'"$out"; }
refuse() { ! grep -qF -- "$1" <<<"$out" || fail "$2: \"$1\" in:"$'\n'"$out"; }

dbpass=site-$RANDOM-$RANDOM
staffpass=staff-$RANDOM-$RANDOM
adminpass=admin-$RANDOM-$RANDOM
newpass=Clerk-$RANDOM-Pw1

step "the server's certificate, signed by the site's CA"
cd "$site"
openssl req -new -x509 -days 30 -nodes -subj "/CN=quiv site test CA" \
  -keyout ca.key -out root.crt 2>/dev/null
openssl req -new -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA root.crt -CAkey ca.key -CAcreateserial -days 30 \
  -extfile <(printf 'subjectAltName=DNS:localhost') -out server.crt 2>/dev/null
# A CA that did not sign the server's certificate, for the workstation given the wrong one.
openssl req -new -x509 -days 30 -nodes -subj "/CN=another CA" \
  -keyout other.key -out other.crt 2>/dev/null

step "the cluster: TLS on 127.0.0.1, hostssl with scram-sha-256 only"
pg_init_password "$site/data" "$site/secrets" "$dbpass"
install -m 600 server.key server.crt "$site/data/"
if ((EUID == 0)); then chown postgres: "$site/data/server.key" "$site/data/server.crt"; fi
# The server's administrator over TLS in place of the README's local peer line (this cluster has
# no socket), then the README's lines in front of Debian's own, which stay as Debian writes them:
# only TLS with the site's user reaches the site's database, from the server's host too.
{
  echo "hostssl all $(pg_owner) 127.0.0.1/32 scram-sha-256"
  printf '%s\n' 'hostssl quiv  quiv,quiv_admin,quiv_staff  all  scram-sha-256' \
    'local   quiv  all                  reject' 'host    quiv  all       all        reject'
  printf '%s\n' 'local   all             postgres                                peer' \
    'local   all             all                                     peer' \
    'host    all             all             127.0.0.1/32            scram-sha-256' \
    'host    all             all             ::1/128                 scram-sha-256' \
    'local   replication     all                                     peer' \
    'host    replication     all             127.0.0.1/32            scram-sha-256' \
    'host    replication     all             ::1/128                 scram-sha-256'
} >"$site/data/pg_hba.conf"
pg_start_loopback "$site/data" "ssl = on" "ssl_cert_file = 'server.crt'" \
  "ssl_key_file = 'server.key'" "password_encryption = scram-sha-256" "log_connections = on" ||
  fail "the cluster did not start"
port=$PG_LOOPBACK_PORT

# The server's administrator, as its own account would (here over TLS as well).
admin_sql() {
  PGPASSWORD=$dbpass "$PG_BIN/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
    "host=localhost port=$port user=$(pg_owner) dbname=${2:-postgres} sslmode=verify-full \
     sslrootcert=$site/root.crt" -c "$1"
}
admin_sql "CREATE ROLE quiv LOGIN PASSWORD '$dbpass'"
admin_sql "CREATE DATABASE quiv OWNER quiv"
admin_sql "CREATE EXTENSION citext" quiv
admin_sql "CREATE ROLE quiv_query NOLOGIN; GRANT quiv_query TO quiv"
# The administrators' and the workstations' logins, each with a password of the site's own.
admin_sql "CREATE ROLE quiv_admin LOGIN PASSWORD '$adminpass'"
admin_sql "CREATE ROLE quiv_staff LOGIN PASSWORD '$staffpass'"
admin_sql "GRANT quiv_query TO quiv_admin, quiv_staff"

step "the programs, as the packages install them"
for component in common console; do
  cmake --install "$build" --prefix "$site/usr" --component "$component" >/dev/null
done

# workstation NAME ETC CA [HOST [SSLMODE [LOGIN PASSWORD]]]: a workstation's connection file and
# CA in ETC (its /etc/quiv) and an account with its login's password in its libpq password file.
workstation() {
  local name=$1 etc=$2 ca=$3 host=${4:-localhost} sslmode=${5:-verify-full}
  local login=${6:-quiv_staff} pass=${7:-$staffpass}
  mkdir -p "$site/$name" "$etc"
  mkdir -m 700 "$site/$name/.run"
  install -m 644 "$ca" "$etc/root.crt"
  echo "host=$host;port=$port;User ID=$login;dbname=quiv;Initial Catalog=quivsystem;sslmode=$sslmode;sslrootcert=$etc/root.crt" \
    >"$etc/quivconsole.ini"
  echo "*:$port:quiv:$login:$pass" >"$site/$name/.pgpass"
  chmod 600 "$site/$name/.pgpass"
}
# at NAME ETC COMMAND...: runs a program at a workstation, as its account.
at() {
  local name=$1 etc=$2
  shift 2
  env HOME="$site/$name" XDG_CONFIG_HOME="$site/$name/.config" \
    XDG_DATA_HOME="$site/$name/.local/share" XDG_STATE_HOME="$site/$name/.local/state" \
    XDG_RUNTIME_DIR="$site/$name/.run" XDG_DATA_DIRS=/nonexistent QUIV_ETC_DIR="$etc" \
    PGPASSFILE="$site/$name/.pgpass" \
    QT_QPA_PLATFORM=offscreen "$@" </dev/null 2>&1
}
# The administrator's account, whose connection names the owner for the first run and upgrades;
# two clerks' workstations set up alike under the staff login, as the README does it for each
# one, and one given another CA.
workstation admin "$site/admin-etc/quiv" root.crt localhost verify-full quiv "$dbpass"
workstation office "$site/etc/quiv" root.crt
workstation dock "$site/etc/quiv" root.crt
workstation stray "$site/stray-etc/quiv" other.crt
# One that names the server by an address where it does not listen, and one without TLS.
workstation moved "$site/moved-etc/quiv" root.crt 127.0.0.2
workstation plain "$site/plain-etc/quiv" root.crt 127.0.0.1 disable

step "the first run from the administrator's account, over TCP"
out=$(at admin "$site/admin-etc/quiv" "$site/usr/bin/quivconsole" --first-run) ||
  fail "first run: $out"
sed 's/^/  /' <<<"$out"
expect "Created the system schema quivsystem" "first run"
refuse "may not create roles" "first run"
refuse "the server's administrator creates it" "first run"
password=$(sed -n 's/^Password (shown only this once[^:]*): //p' <<<"$out")
[[ -n $password ]] || fail "first run printed no password: $out"
record=$(admin_sql "SELECT FileDSNPath FROM quivsystem.tblSystem1 ORDER BY SysID LIMIT 1" quiv)
[[ $record == *sslmode=verify-full* && $record != *[Pp]assword* ]] ||
  fail "connection record: $record"

# What the site enters in its forms before clerks work: a donor, a product, an agency.
admin_sql "SET search_path = quivdata, public;
  UPDATE tblFoodBank SET TransCloseDate = '2000-01-01', TransEndDate = '2099-12-31';
  INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) VALUES ('Donation', 'G1');
  INSERT INTO tblDonor (DonorRef, DonorName, ReceiptTypeID)
    SELECT 'D100', 'Green Grocer', min(ReceiptTypeID) FROM tblReceiptType;
  INSERT INTO tblProductCat (ProductCatName) VALUES ('Dry');
  INSERT INTO tblUnitMeasure (UnitMeasureName) VALUES ('Case');
  INSERT INTO tblA2HProdCat (A2HProdCatName, QPRGroup) VALUES ('Grocery', 'G1');
  INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, UnitMeasureID, A2HProdCatID,
      UnitWeight)
    SELECT 'BEANS', 'Beans', ProductCatID, UnitMeasureID, A2HProdCatID, 2
    FROM tblProductCat, tblUnitMeasure, tblA2HProdCat;
  INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('AgSiz', 'S', 'Small'),
    ('AgPsz', 'P1', 'Up to 50'), ('AgSsz', 'O1', 'On site small'),
    ('OrdShipVia', 'agency''s VEHICLE', 'Own vehicle');
  INSERT INTO tblAgency (AgencyRef, AgencyName, AgencySizeID, PantrySizeID, OnSiteSizeID)
    VALUES ('A100', 'North Pantry', 'S', 'P1', 'O1');
  INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID)
    SELECT AgencyID, ProductCatID FROM tblAgency, tblProductCat" quiv

step "the office clerk signs in with verify-full and changes the first password"
out=$(at office "$site/etc/quiv" "$client" signin admin "$password" "$newpass") ||
  fail "sign-in at the office: $out"
expect "signed-in=admin" "office sign-in"
expect "system-session=tls localhost" "office sign-in"
expect "business-session=tls localhost" "office sign-in"
refuse "not encrypted" "office sign-in"

step "the office clerk saves a receipt with a line, which places its stock"
out=$(at office "$site/etc/quiv" "$client" receive admin "$newpass" D100 BEANS 12) ||
  fail "receipt: $out"
expect "receipt-id=" "receipt"

step "the dock clerk sees the stock and commits it to an order"
out=$(at dock "$site/etc/quiv" "$client" order admin "$newpass" A100 BEANS 5) ||
  fail "order: $out"
expect "business-session=tls localhost" "dock sign-in"
expect "available=12" "order"
expect "committed=5" "order"
order=$(sed -n 's/^order-id=//p' <<<"$out")
committed=$(admin_sql "SELECT COALESCE(SUM(p.Quantity), 0) FROM quivdata.tblLogDetDet p
  JOIN quivdata.tblOrderDet l ON l.OrderDetID = p.OrderDetID WHERE l.OrderID = $order" quiv)
free=$(admin_sql "SELECT SUM(Quantity) FROM quivdata.tblLogDetDet WHERE OrderDetID = 0" quiv)
[[ $committed == 5 && $free == 7 ]] || fail "committed $committed and free $free, not 5 and 7"

step "the clerks' own database login reads no password hash and changes no user or right"
staff_sql() {
  PGPASSWORD=$staffpass "$PG_BIN/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
    "host=localhost port=$port user=quiv_staff dbname=quiv sslmode=verify-full \
     sslrootcert=$site/root.crt" -c "$1" 2>&1
}
for sql in "SELECT HashPassword FROM quivsystem.tblUser" \
  "UPDATE quivsystem.tblUser SET GroupID = 'ADMINISTRATOR'" \
  "INSERT INTO quivsystem.tblMenuGroup (GroupID, MenuID, SysID) VALUES ('X', '1', 1)" \
  "UPDATE quivsystem.tblSystem1 SET PasswordMinChars = 0" \
  "SELECT OWWUser FROM quivdata.tblFoodbankPortal" \
  "CREATE TABLE quivdata.tblMine (a integer)"; do
  if out=$(staff_sql "$sql"); then fail "the staff login ran: $sql"; fi
  expect "permission denied" "staff login: $sql"
done
out=$(staff_sql "SELECT count(*) FROM quivsystem.tblSignInAudit" || true)
expect "permission denied" "staff login reading the sign-in audit"
audited=$(admin_sql "SELECT count(*) FROM quivsystem.tblSignInAudit WHERE LoginName = 'quiv_staff'
  AND Succeeded = 1" quiv)
((audited >= 2)) || fail "the clerks' sign-ins are not in the audit ($audited)"

step "a workstation with another CA is refused before anything is sent"
authorized=$(grep -c "connection authorized" "$site/data/server.log" || true)
if out=$(at stray "$site/stray-etc/quiv" "$client" signin admin "$newpass"); then
  fail "signed in with a certificate of another CA: $out"
fi
grep '^message:' <<<"$out" || true
expect "certificate verify failed" "wrong CA"
refuse "signed-in=" "wrong CA"
refuse "Set to run dataserver locally" "wrong CA"
[[ $(grep -c "connection authorized" "$site/data/server.log" || true) == "$authorized" ]] ||
  fail "a session was authorized for the workstation with the wrong CA"
grep -q "could not accept SSL connection" "$site/data/server.log" ||
  fail "the server saw no refused TLS handshake"

step "plain text is refused from the server's own host, whatever Debian's lines allow"
for user in quiv "$(pg_owner)"; do
  if out=$(PGPASSWORD=$dbpass "$PG_BIN/psql" -X -q -A -t \
    "host=127.0.0.1 port=$port user=$user dbname=quiv sslmode=disable" -c 'SELECT 1' 2>&1); then
    fail "$user signed in to the site's database over plain text: $out"
  fi
  expect "no encryption" "plain text as $user"
done
if out=$(at plain "$site/plain-etc/quiv" "$client" signin admin "$newpass"); then
  fail "a workstation without TLS signed in: $out"
fi
grep '^message:' <<<"$out" || true
refuse "signed-in=" "plain workstation"
expect "no encryption" "plain workstation"

step "\"Set to run dataserver locally?\" keeps the site's TLS, CA and user"
out=$(at moved "$site/moved-etc/quiv" "$client" local localhost) || fail "local: $out"
grep -E '^(question: |message: |stored=)' <<<"$out" || true
expect "question: Set to run dataserver locally?" "local"
expect "stored=host=localhost;port=$port;User ID=quiv_staff;dbname=quiv;Initial Catalog=quivsystem;sslmode=verify-full;sslrootcert=$site/moved-etc/quiv/root.crt" \
  "local"
out=$(at moved "$site/moved-etc/quiv" "$client" signin admin "$newpass") ||
  fail "sign-in over the local connection: $out"
expect "system-session=tls localhost" "local sign-in"
expect "business-session=tls localhost" "local sign-in"
refuse "not encrypted" "local sign-in"

echo "site test passed"
