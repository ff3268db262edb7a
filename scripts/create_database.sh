#!/usr/bin/env bash
# Creates a fresh database from schema/schema.sql and any extra scripts:
#   scripts/create_database.sh <path> [extra.sql ...]
# Embedded mode (no server), SQL dialect 1, default character set WIN1251,
# page size 8192. The scripts are UTF-8; isql-fb gets them in Windows-1251
# because the connection speaks WIN1251. Forced writes are switched off at the
# end: the databases made here are for tests and demos, where speed matters
# more than surviving a power cut.
#
# With UTIMPORT_FIREBIRD4_CHROOT naming the chroot that
# scripts/firebird4_chroot.sh makes, the database is made by Firebird 4's
# isql-fb and gfix inside it, in Firebird 4's on-disk format (which Firebird 3
# cannot open, nor Firebird 4 Firebird 3's: databases move between the two by
# backup and restore). The path must then mean the same file inside the
# chroot, as the directories that the chroot shares do.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 <database path> [extra.sql ...]" >&2
  exit 64
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
db="$(realpath -m -- "$1")"  # the engine would resolve a relative path on its own terms
shift

if [[ -e "$db" ]]; then
  echo "$0: $db already exists" >&2
  exit 1
fi
for script in "$root/schema/schema.sql" "$@"; do
  [[ -r "$script" ]] || { echo "$0: cannot read $script" >&2; exit 1; }
done

engine=()
if [[ -n "${UTIMPORT_FIREBIRD4_CHROOT:-}" ]]; then
  [[ -x "$UTIMPORT_FIREBIRD4_CHROOT/usr/bin/isql-fb" ]] ||
    { echo "$0: no Firebird 4 isql-fb in $UTIMPORT_FIREBIRD4_CHROOT" >&2; exit 1; }
  # The machine's own Firebird variables name its directories, not the chroot's.
  engine=(env -u FIREBIRD -u FIREBIRD_LOCK -u FIREBIRD_TMP chroot "$UTIMPORT_FIREBIRD4_CHROOT")
fi

# Beside the database, where the engine in a chroot sees it too.
[[ -d "$(dirname "$db")" ]] || { echo "$0: no directory $(dirname "$db")" >&2; exit 1; }
work="$(mktemp -d "$(dirname "$db")/.create-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One isql session: the database is created, then each script runs and is
# committed. Single quotes in the path are doubled for the SQL literal.
{
  echo "SET SQL DIALECT 1;"
  echo "SET NAMES WIN1251;"
  echo "CREATE DATABASE '${db//\'/\'\'}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251;"
  for script in "$root/schema/schema.sql" "$@"; do
    iconv -f UTF-8 -t CP1251 "$script"
    printf '\nCOMMIT;\n'
  done
} > "$work/create.sql"

# -bail stops at the first failing statement and makes isql-fb exit non-zero.
if ! "${engine[@]}" isql-fb -q -bail -user SYSDBA -i "$work/create.sql" > "$work/isql.out" 2>&1; then
  iconv -f CP1251 -t UTF-8 "$work/isql.out" >&2 || cat "$work/isql.out" >&2
  rm -f "$db"
  echo "$0: creating $db failed" >&2
  exit 1
fi

"${engine[@]}" gfix -user SYSDBA -write async "$db"
