# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: the Windows Installer packages of
# scripts/build_msi.sh, one for each bitness, and beside them a later
# version of each (made by build_all) to upgrade to.
#
# Without Wine: the tables that matter, read with msiinfo (the files and
# their components, import.ini's component kept and never overwritten, the
# executable's version, the upgrade, the order of the actions, where the
# program goes); the task template against the part of the Task
# Scheduler's schema that it uses (tests/windows/TaskTemplate.xsd), and
# its action.
#
# Under Wine, in a prefix of their own, a copy of the leg's taken before
# anything ran in it, for each bitness:
#   msiexec /i ... /qn INSTALLDIR=... IMPORTACCOUNT=...: the files there,
#     import.ini the example, icacls called for the account (Wine's icacls
#     only prints what it is asked), the version resource of the installed
#     utimport.exe (tests/windows/VersionProbe.cpp) that of the File table;
#     schtasks /Create /XML accepts the installed template (Wine stores the
#     task, without its triggers, principal and action, and never runs it);
#   import.ini changed as an operator would, then the later package without
#     INSTALLDIR: it finds the directory, keeps import.ini, lays down its
#     own utimport.exe, and is the one version registered;
#   the installed utimport.exe imports the demo's blocked numbers (import
#     4), compared with the Linux build as compare.sh compares;
#   msiexec /x ... /qn: the program's files gone, import.ini, import.log and
#     Logs\ kept, nothing registered.

readonly msi_account='BILLING\svc-import'
msi_prefix=""

# The project's version, which the packages and the executables carry, and
# the later one of the upgrade.
msi_versions() {
  msi_version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win64/CMakeCache.txt)"
  local patch="${msi_version##*.}"
  msi_next="${msi_version%.*}.$((patch + 1))"
}

# The packages: build-msi/ and the later ones in $work/msi-next.
build_packages() {
  msi_versions
  if ! { bash scripts/build_msi.sh >"$work/build_msi.out" 2>&1 &&
         bash scripts/build_msi.sh --product-version "$msi_next" --out "$work/msi-next" >>"$work/build_msi.out" 2>&1; }
  then
    cat "$work/build_msi.out"
    return 1
  fi
}

# The copy of the prefix as wineboot made it, for the packages.
keep_fresh_prefix() {
  msi_prefix="$work/msi-prefix"
  cp -a --reflink=auto "$WINEPREFIX" "$msi_prefix"
}

# --- The tables ----------------------------------------------------------------

# msi_rows MSI TABLE: the table's rows, tab-separated, without its headers.
msi_rows() { msiinfo export "$1" "$2" | tail -n +4 | tr -d '\r'; }
msi_property() { msi_rows "$1" Property | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
msi_sequence() { msi_rows "$1" InstallExecuteSequence | awk -F '\t' -v name="$2" '$1 == name { print $3 }'; }

# expect WHAT GOT WANTED: says what differs.
expect() { [[ "$2" == "$3" ]] || { echo "        $1: \"$2\", expected \"$3\""; return 1; }; }

tables_present() {
  local msi="$1" table absent=()
  local tables
  tables="$(msiinfo tables "$msi" | tr -d '\r')"
  for table in File Component FeatureComponents Directory Upgrade Property InstallExecuteSequence CustomAction \
    Registry AppSearch RegLocator LaunchCondition Media; do
    grep -qx "$table" <<<"$tables" || absent+=("$table")
  done
  expect "missing tables" "${absent[*]}" ""
}

# The four files, each the key of its own component; the executable with
# its version.
file_table() {
  local msi="$1" files
  files="$(msi_rows "$msi" File | awk -F '\t' '{ print $3 "|" $2 "|" $5 }' | LC_ALL=C sort | tr '\n' ' ')"
  expect "File table (name|component|version)" "$files" \
    "import.ini|Settings| utimport-task.xml|TaskTemplate| utimport.exe|Program|$msi_version.0 utimport.txt|Manual| "
}

# import.ini's component: permanent (16), never overwritten (128); every
# component 64-bit (256) in the 64-bit package and none in the other.
component_attributes() {
  local msi="$1" bits="$2" wide=0 name attributes
  [[ $bits == 64 ]] && wide=256
  while IFS=$'\t' read -r name _ _ attributes _; do
    local wanted=$wide
    [[ $name == Settings ]] && wanted=$((wide | 16 | 128))
    [[ $name == InstallDirRecord ]] && wanted=$((wide | 4))  # its key is a registry value
    expect "the attributes of component $name" "$attributes" "$wanted" || return 1
  done < <(msi_rows "$msi" Component)
}

# An older version of the same upgrade code is removed; a newer one stops
# the installation (the launch condition).
upgrade_table() {
  local msi="$1" version="$2" code
  code="$(msi_property "$msi" UpgradeCode)"
  local rows
  rows="$(msi_rows "$msi" Upgrade | awk -F '\t' '{ print $1 "|" $2 "|" $3 "|" $7 }' | LC_ALL=C sort | tr '\n' ' ')"
  expect "the upgrade rows" "$rows" "$code|$version||WIX_DOWNGRADE_DETECTED $code||$version|WIX_UPGRADE_DETECTED " &&
    expect "the launch condition" "$(msi_rows "$msi" LaunchCondition | cut -f1)" "NOT WIX_DOWNGRADE_DETECTED"
}

# The saved directory is read before costing; the older package goes after
# the installation is validated and before anything is laid down; the
# rights after the files.
action_order() {
  local msi="$1"
  local appsearch restore cost validate remove init files grant close
  appsearch="$(msi_sequence "$msi" AppSearch)" restore="$(msi_sequence "$msi" RestoreInstallDir)"
  cost="$(msi_sequence "$msi" CostFinalize)" validate="$(msi_sequence "$msi" InstallValidate)"
  remove="$(msi_sequence "$msi" RemoveExistingProducts)" init="$(msi_sequence "$msi" InstallInitialize)"
  files="$(msi_sequence "$msi" InstallFiles)" grant="$(msi_sequence "$msi" GrantImportAccount)"
  close="$(msi_sequence "$msi" CloseSettings)"
  if ! ((appsearch < restore && restore < cost && validate < remove && remove < init && files < grant &&
         grant < close)); then
    echo "        AppSearch $appsearch, RestoreInstallDir $restore, CostFinalize $cost, InstallValidate $validate,"
    echo "        RemoveExistingProducts $remove, InstallInitialize $init, InstallFiles $files,"
    echo "        GrantImportAccount $grant, CloseSettings $close"
    return 1
  fi
}

# INSTALLDIR is "utimport" under the Program Files of the bitness.
install_dir_default() {
  local msi="$1" bits="$2" parent=ProgramFilesFolder
  [[ $bits == 64 ]] && parent=ProgramFiles64Folder
  expect "INSTALLDIR" "$(msi_rows "$msi" Directory | awk -F '\t' '$1 == "INSTALLDIR" { print $2 "|" $3 }')" \
    "$parent|utimport"
}

# The component codes of a package, sorted.
component_codes() { msi_rows "$1" Component | cut -f2 | LC_ALL=C sort | tr '\n' ' '; }

table_checks() {
  local bits msi next other platform
  echo "test_windows: the packages' tables (msiinfo)"
  for bits in 64 32; do
    msi="build-msi/utimport-$msi_version-win$bits.msi"
    next="$work/msi-next/utimport-$msi_next-win$bits.msi"
    check "win$bits: $msi has the tables that matter" tables_present "$msi"
    check "win$bits: its files, and utimport.exe's version $msi_version.0" file_table "$msi"
    check "win$bits: import.ini's component is permanent and never overwritten" component_attributes "$msi" "$bits"
    platform=Intel
    [[ $bits == 64 ]] && platform=x64
    check "win$bits: version $msi_version, for $platform machines" expect "version and platform" \
      "$(msi_property "$msi" ProductVersion) $(msiinfo suminfo "$msi" | sed -n 's/^Template: //p' | tr -d '\r')" \
      "$msi_version $platform;1033"
    check "win$bits: it replaces older versions and refuses to replace a newer one" upgrade_table "$msi" "$msi_version"
    check "win$bits: the older package goes before the new one is laid down; the rights after the files" \
      action_order "$msi"
    check "win$bits: INSTALLDIR defaults to utimport under Program Files" install_dir_default "$msi" "$bits"
    check "win$bits: the package of $msi_next is a later version of the same product" \
      expect "upgrade code and components" \
      "$(msi_property "$next" UpgradeCode) $(component_codes "$next") $(msi_property "$next" ProductVersion)" \
      "$(msi_property "$msi" UpgradeCode) $(component_codes "$msi") $msi_next"
  done
  other="build-msi/utimport-$msi_version-win32.msi"
  msi="build-msi/utimport-$msi_version-win64.msi"
  check "the two bitnesses are products of their own (both may be installed)" \
    test "$(msi_property "$msi" UpgradeCode)" != "$(msi_property "$other" UpgradeCode)" \
    -a -z "$(comm -12 <(component_codes "$msi" | tr ' ' '\n') <(component_codes "$other" | tr ' ' '\n') | grep .)"
}

# --- The task template -----------------------------------------------------------

valid_task() {
  local out
  out="$(xmllint --noout --schema tests/windows/TaskTemplate.xsd "$1" 2>&1)" ||
    { ut_explain "$out"; return 1; }
}

# task_value FILE ELEMENT: the text of the template's first ELEMENT.
task_value() { xmllint --xpath "string(//*[local-name()='$2'])" "$1"; }

# task_action FILE DIR: the action runs DIR\utimport.exe --resume N in DIR,
# as the task's principal, "whether logged on or not", every day at a time
# of day, never beside a running instance.
task_action() {
  local file="$1" dir="$2"
  expect "Command" "$(task_value "$file" Command)" "$dir\\utimport.exe" &&
    expect "WorkingDirectory" "$(task_value "$file" WorkingDirectory)" "$dir" &&
    expect "Arguments" "$(task_value "$file" Arguments | sed 's/^--resume [1-9][0-9]*$/--resume N/')" "--resume N" &&
    expect "LogonType" "$(task_value "$file" LogonType)" Password &&
    expect "DaysInterval" "$(task_value "$file" DaysInterval)" 1 &&
    expect "StartBoundary" \
      "$(task_value "$file" StartBoundary | sed 's/^[0-9-]*T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$/a time/')" "a time" &&
    expect "MultipleInstancesPolicy" "$(task_value "$file" MultipleInstancesPolicy)" IgnoreNew
}

template_checks() {
  local bits dir template
  echo "test_windows: the task template"
  for bits in 64 32; do
    dir='C:\Program Files\utimport'
    [[ $bits == 32 ]] && dir='C:\Program Files (x86)\utimport'
    template="build-msi/win$bits/utimport-task.xml"
    check "win$bits: utimport-task.xml is valid by tests/windows/TaskTemplate.xsd" valid_task "$template"
    check "win$bits: its action is $dir\\utimport.exe --resume N, daily, as a password logon, one at a time" \
      task_action "$template" "$dir"
  done
}

# --- Under Wine ------------------------------------------------------------------

# run_msiexec ARGS...: msiexec of the 64-bit side (which installs both
# bitnesses, as on Windows) without its user interface, with what Wine's
# icacls prints in $work/msiexec.err; sets status.
run_msiexec() {
  WINEDEBUG=-all,fixme+icacls timeout 300 "$WINE64" msiexec "$@" /qn 2>"$work/msiexec.err"
  status=$?
  wineserver -w
}
msiexec_succeeded() {
  [[ $status == 0 ]] ||
    { echo "        exit code $status"; ut_explain "$(tail -20 "$work/msiexec.err")"; return 1; }
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# icacls_asked DIR_WIN: Wine's icacls printed both calls of the package.
icacls_asked() {
  local dir="${1//\\/\\\\}" account="${msi_account//\\/\\\\}"
  if grep -qF "\"${dir}.\" \"/grant\" \"$account:(AD,WD)\"" "$work/msiexec.err" &&
     grep -qF "\"${dir}import.ini\" \"/inheritance:r\" \"/grant:r\" \"*S-1-5-32-544:F\" \"*S-1-5-18:F\" \"$account:R\"" \
       "$work/msiexec.err"; then
    return 0
  fi
  ut_explain "$(grep icacls "$work/msiexec.err")"
  return 1
}

# installed_as_built APP BITS: the four files of the package, as built.
installed_as_built() {
  local name
  for name in utimport.exe import.ini utimport.txt utimport-task.xml; do
    cmp -s "$1/$name" "build-msi/win$2/$name" || { echo "        $name is not the package's"; return 1; }
  done
}

# nothing_in_default_dir BITS: no "utimport" under Program Files.
nothing_in_default_dir() {
  local dir="$msi_prefix/drive_c/Program Files/utimport"
  [[ $1 == 32 ]] && dir="$msi_prefix/drive_c/Program Files (x86)/utimport"
  [[ ! -e "$dir" ]] || { echo "        $dir: $(ls "$dir")"; return 1; }
}

# version_resource EXE_WIN: what Explorer's Properties show, against the
# project's version and the File table's.
version_resource() {
  local out
  out="$("$WINE64" 'D:\msi-probe\versionprobe.exe' "$1" 2>&1 | tr -d '\r')"
  if expect "the version resource" "$(grep -E '^(fixed FileVersion|ProductName|ProductVersion) ' <<<"$out" |
       tr '\n' '|')" "fixed FileVersion $msi_version.0|ProductName utimport|ProductVersion $msi_version|" &&
     grep -q '^FileDescription .*importer' <<<"$out"; then
    return 0
  fi
  ut_explain "$out" "probe: "
  return 1
}

# registered_versions NAME: the DisplayVersion of every product called NAME
# in Programs and Features (either registry view).
registered_versions() {
  local key
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    "$WINE64" reg query "$key" /s 2>/dev/null | tr -d '\r'
  done | awk -v name="$1" '/^HKEY/ { found = 0 }
    $1 == "DisplayName" { found = (substr($0, index($0, "REG_SZ") + 10) == name) }
    found && $1 == "DisplayVersion" { print $3 }' | LC_ALL=C sort | tr '\n' ' '
}

# the_task_stored NAME: Wine's copy of a registered task keeps its settings.
the_task_stored() {
  local stored="$msi_prefix/drive_c/windows/system32/tasks/$1"
  [[ -f "$stored" ]] || { echo "        no $stored"; return 1; }
  if grep -q '<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>' "$stored" &&
     grep -q '<StartWhenAvailable>true</StartWhenAvailable>' "$stored"; then
    return 0
  fi
  ut_explain "$(cat "$stored")" "stored: "
  return 1
}

msi_leg() {
  local leg="$1" bits loader
  case "$leg" in
    win64) bits=64 loader="$WINE64" ;;
    win32) bits=32 loader=wine ;;
  esac
  local msi="build-msi/utimport-$msi_version-win$bits.msi"
  local next="$work/msi-next/utimport-$msi_next-win$bits.msi"
  local side="$work/d/msi-$leg" lin="$work/msi-$leg-linux"
  local app="$side/app" app_win="D:\\msi-$leg\\app\\" input_prefix="D:\\msi-$leg\\in\\"
  local lin_db="$lin/demo.fdb" win_db="$work/msi-$leg-windows.fdb"
  local lin_database="$lin_db" win_database="$win_db"
  if [[ $bits == 32 ]]; then
    lin_database="127.0.0.1/$server_port:$lin_db"
    win_database="127.0.0.1/$server_port:$win_db"
  fi
  echo "test_windows: $leg: $msi installed, upgraded to $msi_next and removed under Wine"
  if ! side_setup "$lin" "$lin/in/" "$lin_db" || ! side_setup "$side" "$input_prefix" "$win_db"; then
    check "$leg: the databases are made" false
    return
  fi
  rmdir "$app"  # the installer makes it

  run_msiexec /i "$(windows_path "$PWD/$msi")" "INSTALLDIR=$app_win" "IMPORTACCOUNT=$msi_account"
  check "$leg: msiexec /i $(basename "$msi") /qn INSTALLDIR=$app_win IMPORTACCOUNT=...: exit code 0" \
    msiexec_succeeded || return
  check "$leg: the program, import.ini (the example), the manual and the task template in INSTALLDIR" \
    installed_as_built "$app" "$bits"
  check "$leg: nothing went to the default directory" nothing_in_default_dir "$bits"
  check "$leg: icacls was asked to let $msi_account create its files and read import.ini (Wine's only prints it)" \
    icacls_asked "$app_win"
  check "$leg: the installed utimport.exe's version resource: utimport $msi_version, file version $msi_version.0" \
    version_resource "${app_win}utimport.exe"
  "$WINE64" schtasks /Create /TN "utimport 4 $leg" /XML "${app_win}utimport-task.xml" /RU "$msi_account" \
    >"$work/schtasks.out" 2>&1
  check "$leg: schtasks /Create /XML takes the installed template" test $? = 0
  check "$leg: Wine stored the task with its settings (it keeps no trigger or action, and runs nothing)" \
    the_task_stored "utimport 4 $leg"

  # The operator's settings, and a mark on the executable that the later
  # package must replace.
  write_ini "$app" "$win_database"
  cp "$app/import.ini" "$work/msi-$leg.ini"
  touch -d 2001-01-01 "$app/utimport.exe"
  run_msiexec /i "$(windows_path "$next")"
  check "$leg: msiexec /i of $msi_next without INSTALLDIR: exit code 0" msiexec_succeeded
  check "$leg: import.ini kept as the operator changed it" cmp "$app/import.ini" "$work/msi-$leg.ini"
  check "$leg: utimport.exe is the one the later package laid down" \
    test "$(stat -c %Y "$app/utimport.exe")" -gt "$(date -d 2001-01-02 +%s)"
  check "$leg: the later package found INSTALLDIR (nothing in the default directory)" nothing_in_default_dir "$bits"
  check "$leg: Programs and Features lists $msi_next only" \
    expect "versions of utimport ($bits-bit)" "$(registered_versions "utimport ($bits-bit)")" "$msi_next "

  if build_fbclient "$bits" "$app"; then
    cp build/utimport "$lin/app/"
    write_ini "$lin/app" "$lin_database"
    local side_imports=(4)
    run_side "$lin" "$lin_database" "$lin/in/" timeout 300 "$lin/app/utimport"
    set_graphics null
    run_side "$side" "$win_database" "$input_prefix" timeout 900 "$loader" "${app_win}utimport.exe"
    wineserver -w
    check "$leg: the installed utimport.exe imports the blocked numbers as the Linux build" \
      same_results 4 "$lin" "$side"
  else
    check "$leg: fbclient.dll is made" false
  fi

  run_msiexec /x "$(windows_path "$next")"
  check "$leg: msiexec /x: exit code 0" msiexec_succeeded
  check "$leg: the program, the manual and the task template are gone" \
    test ! -e "$app/utimport.exe" -a ! -e "$app/utimport.txt" -a ! -e "$app/utimport-task.xml"
  check "$leg: import.ini, import.log and Logs\\ are kept" \
    test -f "$app/import.log" -a -n "$(find "$app/Logs" -type f 2>/dev/null)" -a -f "$app/import.ini"
  check "$leg: import.ini is the operator's" cmp "$app/import.ini" "$work/msi-$leg.ini"
  check "$leg: nothing of it is registered" \
    expect "versions registered" "$(registered_versions "utimport ($bits-bit)")" ""
}

msi_checks() {
  table_checks
  template_checks
  local saved_prefix="$WINEPREFIX"
  export WINEPREFIX="$msi_prefix"
  mkdir -p "$work/d/msi-probe"
  cp build-win64/versionprobe.exe "$work/d/msi-probe/"
  local leg
  for leg in ${UTIMPORT_WINE_LEGS:-win64 win32}; do
    [[ $leg == win32 && ( $i386_ok == 0 || -z "$server_port" ) ]] && continue
    msi_leg "$leg"
  done
  wineserver -k >/dev/null 2>&1 || true
  export WINEPREFIX="$saved_prefix"
  rm -rf "$msi_prefix"
  msi_prefix=""
  phase "the packages are checked"
}
