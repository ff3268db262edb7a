#!/usr/bin/env bash
# Creates a fresh database from schema/schema.sql and any extra scripts:
#   scripts/create_database.sh <path> [extra.sql ...]
# Embedded mode (no server), SQL dialect 1, default character set WIN1251,
# page size 8192. The scripts are UTF-8; isql-fb gets them in Windows-1251
# because the connection speaks WIN1251. Forced writes are switched off at the
# end: the databases made here are for tests and demos, where speed matters
# more than surviving a power cut.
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

work="$(mktemp -d)"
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
if ! isql-fb -q -bail -user SYSDBA -i "$work/create.sql" > "$work/isql.out" 2>&1; then
  iconv -f CP1251 -t UTF-8 "$work/isql.out" >&2 || cat "$work/isql.out" >&2
  rm -f "$db"
  echo "$0: creating $db failed" >&2
  exit 1
fi

gfix -user SYSDBA -write async "$db"
