#!/usr/bin/env bash
# The backups and the standby of docs/operations.md, done as written there
# on a throw-away cluster made by velmoractl: a dump restored over the
# database; a base backup with archived WAL recovered to a point in time
# (what came after the target is gone, what came before is back); a
# streaming standby that follows the primary, is promoted when the primary
# is lost, and is what the servers' two-host connection string then reaches.
set -euo pipefail
velmoractl=$1
PGBIN=${VELMORA_PGBIN:-/usr/lib/postgresql/15/bin}
export PGOPTIONS='-c client_min_messages=warning'

as_owner() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
. "$(dirname "${BASH_SOURCE[0]}")/../support/free_port.sh"

base=$(mktemp -d /tmp/velmora-backup.XXXXXX)
[ "$(id -u)" -ne 0 ] || chown postgres: "$base"
D=$base/db
P=$(free_port)
archive=$base/wal
cleanup() {
  as_owner "$PGBIN/pg_ctl" -D "$D/pgdata" -m immediate -w stop >/dev/null 2>&1 || true
  as_owner "$PGBIN/pg_ctl" -D "$base/standby/pgdata" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$base"
}
trap cleanup EXIT

"$velmoractl" init --dir "$D" --port "$P" >/dev/null
psql_admin() { as_owner "$PGBIN/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$D/run" -p "$P" "$@"; }
pg() { as_owner "$PGBIN/pg_ctl" -D "$D/pgdata" -l "$D/log/postgres.log" -w -t 60 "$@" >/dev/null; }
rows() { psql_admin -d velmora -c 'select string_agg(n::text, $$,$$ order by n) from public.backup_probe'; }

# WAL archiving and a replication connection on the socket, as the guide says.
as_owner mkdir -p "$archive"
as_owner tee -a "$D/pgdata/postgresql.conf" >/dev/null <<CONF
wal_level = replica
archive_mode = on
archive_command = 'test ! -f $archive/%f && cp %p $archive/%f'
CONF
as_owner sed -i '1i local replication postgres trust' "$D/pgdata/pg_hba.conf"
pg restart

psql_admin -d velmora -c 'create table public.backup_probe(n int primary key)' -c 'insert into public.backup_probe values (1)'

echo "== dump and restore"
as_owner "$PGBIN/pg_dump" -h "$D/run" -p "$P" -Fc -f "$base/velmora.dump" velmora
psql_admin -d velmora -c 'insert into public.backup_probe values (99)'
psql_admin -d postgres -c 'DROP DATABASE velmora WITH (FORCE)'
as_owner "$PGBIN/pg_restore" -h "$D/run" -p "$P" -d postgres --create --exit-on-error "$base/velmora.dump"
[ "$(rows)" = 1 ] || { echo "FAIL: the restored database holds $(rows), expected 1" >&2; exit 1; }
[ "$(psql_admin -d velmora -c 'show DateStyle')" = "ISO, DMY" ] || { echo "FAIL: the database's DateStyle did not come back" >&2; exit 1; }
[ "$(psql_admin -d velmora -c "select count(*) from public.schema_version")" -gt 0 ] || { echo "FAIL: no migrations recorded after the restore" >&2; exit 1; }

echo "== base backup, archived WAL, point-in-time recovery"
as_owner "$PGBIN/pg_basebackup" -h "$D/run" -p "$P" -D "$base/base" -Ft -z -X fetch -c fast
psql_admin -d velmora -c 'insert into public.backup_probe values (2)'
sleep 1.2
target=$(psql_admin -d velmora -c "select to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.US TZH')")
sleep 1.2
psql_admin -d velmora -c 'insert into public.backup_probe values (3)'
last=$(psql_admin -d velmora -c 'select pg_walfile_name(pg_current_wal_lsn())')
psql_admin -d velmora -c 'select pg_switch_wal()' >/dev/null
for _ in $(seq 1 100); do
  [ -f "$archive/$last" ] && break
  sleep 0.1
done
[ -f "$archive/$last" ] || { echo "FAIL: $last was not archived" >&2; exit 1; }

pg stop -m fast
as_owner mv "$D/pgdata" "$D/pgdata.broken"
as_owner install -d -m 0700 "$D/pgdata"
as_owner tar -xzf "$base/base/base.tar.gz" -C "$D/pgdata"
as_owner tee -a "$D/pgdata/postgresql.conf" >/dev/null <<CONF
restore_command = 'cp $archive/%f %p'
recovery_target_time = '$target'
recovery_target_action = 'promote'
CONF
as_owner touch "$D/pgdata/recovery.signal"
pg start
for _ in $(seq 1 300); do
  [ "$(psql_admin -d postgres -c 'select pg_is_in_recovery()' 2>/dev/null)" = f ] && break
  sleep 0.1
done
[ "$(psql_admin -d postgres -c 'select pg_is_in_recovery()')" = f ] || { echo "FAIL: recovery did not end" >&2; exit 1; }
[ "$(rows)" = "1,2" ] || { echo "FAIL: recovered to $target the database holds $(rows), expected 1,2" >&2; exit 1; }
echo "dump restored; recovered to $target: rows 1,2 (3 came later)"
# As the guide says: the recovery lines go once the database is open.
as_owner sed -i -e '/^restore_command = /d' -e '/^recovery_target_time = /d' -e '/^recovery_target_action = /d' \
  "$D/pgdata/postgresql.conf"
pg reload

echo "== streaming standby and failover"
S=$base/standby
P2=$(free_port)
[ "$P2" != "$P" ] || P2=$((P + 1))
psql_admin -d postgres -c "CREATE ROLE velmora_replica REPLICATION LOGIN PASSWORD 'replica-secret'"
as_owner sed -i '1i host replication velmora_replica 127.0.0.1/32 scram-sha-256' "$D/pgdata/pg_hba.conf"
pg reload
as_owner install -d -m 0700 "$S/pgdata" "$S/run"
as_owner env PGPASSWORD=replica-secret "$PGBIN/pg_basebackup" -h 127.0.0.1 -p "$P" -U velmora_replica \
  -D "$S/pgdata" -X stream -C -S velmora_standby -R
# The copy carries the primary's port and socket folder: the standby's own.
as_owner tee -a "$S/pgdata/postgresql.conf" >/dev/null <<CONF
port = $P2
unix_socket_directories = '$S/run'
CONF
as_owner "$PGBIN/pg_ctl" -D "$S/pgdata" -l "$S/postgres.log" -w -t 60 start >/dev/null
standby() { as_owner "$PGBIN/psql" -X -q -At -v ON_ERROR_STOP=1 -h "$S/run" -p "$P2" "$@"; }
[ "$(standby -d postgres -c 'select pg_is_in_recovery()')" = t ] || { echo "FAIL: the standby is not in recovery" >&2; exit 1; }
psql_admin -d velmora -c 'insert into public.backup_probe values (4)'
for _ in $(seq 1 100); do
  [ "$(standby -d velmora -c 'select count(*) from public.backup_probe where n = 4')" = 1 ] && break
  sleep 0.1
done
[ "$(standby -d velmora -c 'select count(*) from public.backup_probe where n = 4')" = 1 ] || { echo "FAIL: the standby did not receive a committed row" >&2; exit 1; }
[ "$(psql_admin -d postgres -c "select state from pg_stat_replication where application_name <> ''" | head -1)" = streaming ] \
  || { echo "FAIL: pg_stat_replication shows no streaming standby" >&2; exit 1; }

# The primary is lost; the standby is promoted and takes writes.
pg stop -m immediate
standby -d postgres -c 'select pg_promote()' >/dev/null
for _ in $(seq 1 100); do
  [ "$(standby -d postgres -c 'select pg_is_in_recovery()')" = f ] && break
  sleep 0.1
done
standby -d velmora -c 'insert into public.backup_probe values (5)'
# The servers' connection string lists both hosts; libpq takes the one that writes.
gateway=$(as_owner cat "$D/gateway.pass")
reached=$(PGPASSWORD=$gateway "$PGBIN/psql" -X -At \
  "host=127.0.0.1,127.0.0.1 port=$P,$P2 dbname=velmora user=velmora_gateway target_session_attrs=read-write" \
  -c 'select inet_server_port()')
[ "$reached" = "$P2" ] || { echo "FAIL: the two-host connection reached port '$reached', expected the promoted $P2" >&2; exit 1; }
as_owner "$PGBIN/pg_ctl" -D "$S/pgdata" -m fast -w stop >/dev/null
echo "standby followed the primary, was promoted, and the two-host connection reached it"
