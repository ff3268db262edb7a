# Writes the input file of one benchmark import, and what a correct run of it
# must leave behind:
#   awk -v import=4 -v lines=10000 -v meta=FILE -f bench/generate.awk > UTF-8 text
# import is 1, 3, 4 or 5, or 0 for the baseline's isql script (then also
# -v db=PATH). Imports 3 and 5 run against localities stored beforehand;
# -v stored=N (default 0) counts them in the rows a correct run leaves, and
#   awk -v import=stored -v lines=N -f bench/generate.awk > UTF-8 SQL
# writes the script that stores them (no meta file). The text is UTF-8,
# input files with CR LF line ends; run.sh converts it to Windows-1251. The
# content is pure arithmetic on the line number, so the same arguments
# always give the same bytes.
#
# Every import gets the same mix, by the line number i:
#   i % 100 == 0   a failing line (a required value missing)
#   i % 10 == 3    the line of i-2 again: its key is stored, nothing new
#   i % 10 == 7    the key of i-6 with other values: an update
#   the rest       new rows (import 1 and 5 turn a few of them into lines
#                  of their other paths, see below)
# so a run of N lines imports N lines with N/100 errors. The meta file says
# so ("lines N", "errors M") and gives, per table, the rows a correct run
# leaves ("rows TABLE COUNT").
#
# Numbers go through sprintf("%d") only while they fit in 32 bits: mawk,
# Debian's awk, cuts larger ones. Telephone numbers are built as text.

function phone(j) { return "495" sprintf("%07d", j) }

# Input lines end in CR LF, as files from Windows do; SQL scripts in LF.
function put(text) { printf "%s%s", text, (import == 0 || import == "stored" ? "\n" : "\r\n") }

function fail(j) { return j % 100 == 0 }
function repeat(j) { return j % 10 == 3 }
function update(j) { return j % 10 == 7 }

# ------------------------------------------------------------ import 4
# NUMBERA;STATUS and a note that the definition does not read.
function blocked(i) {
  if (fail(i)) { put(";1;Без номера"); return }
  if (repeat(i)) { put(phone(i - 2) ";1;Повторная блокировка"); return }
  if (update(i)) { put(phone(i - 6) ";0;Разблокирован по заявлению"); rows["tbBadPhones"]--; return }
  if (i % 10 == 9) put("\"" phone(i) "\";\"1\";\"Блокировка \"\"по заявлению\"\"\"")
  else put(phone(i) ";1;Блокировка по заявлению")
  rows["tbBadPhones"]++
}

# ------------------------------------------------------------ import 1
# ACCOUNTGTS;ACCOUNTGROUPNAME;NUMBERA;GNAME;STREET;HOUSE;APPARTMENT;
# ADDITIONALINFO;FIO;ADDRESS. Besides the common mix: i % 20 == 9 names the
# account of i-4 without a number (its telephone row goes), i % 20 == 19 a
# new account without a number.
function account(j) { return 100000 + j }

function subscriberLine(acc, number, j, extra) {
  g = j % 5
  grp = (j % 50 == 21) ? groupUpper[g] : group[g]
  fio = (j % 7 == 0) ? "\"Д'Артаньян " surname[j % 8] " \"\"мл.\"\"\"" : surname[j % 8] " " initials[j % 6]
  street = streets[j % 6]
  house = j % 200 + 1
  flat = j % 120 + 1
  note = (j % 4 == 0) ? "\"подъезд " (j % 6 + 1) "; код " (j % 90 + 10) "\"" : extra
  put(acc ";" grp ";" number ";" towns[j % 4] ";" street ";" house ";" flat ";" note ";" fio ";" \
      "\"" towns[j % 4] ", " street " " house "-" flat "\"")
}

function subscriber(i) {
  if (fail(i)) { subscriberLine("", phone(i), i, ""); return }
  if (repeat(i)) { subscriberLine(account(i - 2), phone(i - 2), i - 2, "повторно"); return }
  if (update(i)) { subscriberLine(account(i), phone(i - 6), i, "переехал"); rows["tbGts"]++; return }
  if (i % 20 == 9) { subscriberLine(account(i - 4), "", i, "снят номер"); rows["tbPhones"]--; return }
  if (i % 20 == 19) { subscriberLine(account(i), "", i, ""); rows["tbGts"]++; return }
  subscriberLine(account(i), phone(i), i, "")
  rows["tbGts"]++
  rows["tbPhones"]++
}

# --------------------------------------------------------- imports 3 and 5
# Full codes: every block of 1,000 lines opens with its area (a locality at
# the top, "71000", "71001"...); the other localities of the block are filed
# beneath it. Both kinds have fixed widths, so no code is a prefix of
# another block's codes.
function area(j) { return j % 1000 == 1 }
function fullCode(j) {
  a = "7" (1000 + int((j - 1) / 1000))
  return area(j) ? a : a sprintf("%07d", j)
}
function localityName(j) { return area(j) ? "Район " int((j - 1) / 1000 + 1) : places[j % 8] " " j }
function localityNameUpper(j) { return area(j) ? "РАЙОН " int((j - 1) / 1000 + 1) : placesUpper[j % 8] " " j }

# FULLCODE;GEOGRAPHYNAME;INFSERVICE;VRM;TECHSERVICE;CHIEFSERVICE
function locality(i) {
  if (fail(i)) { put(";Без кода;09;100;;"); return }
  if (repeat(i)) { put(fullCode(i - 2) ";" localityNameUpper(i - 2) ";09;100;\"8-800-000-" sprintf("%02d", i % 100) ", доб. 2\";Петров"); return }
  if (update(i)) { put(fullCode(i - 6) ";Новое имя " (i - 6) ";09;101;;Сидоров"); return }
  chief = (i % 9 == 0) ? "\"Д'Артаньян\"" : surname[i % 8]
  put(fullCode(i) ";" localityName(i) ";09;100;8-800-000-" sprintf("%02d", i % 100) ";" chief)
  rows["tbGeography"]++
}

# FULLCODE;GEOGRAPHYNAME;OUTPUTZONEID;TARIFPOLITICID;SERVICEID;INPUTZONEID;
# TARIF1;TARIF2;CURRENCYID;GRAPHID;PARAMID, rates with a decimal comma (the
# run is under ru_RU). An area line files its locality and zone only; the
# others also carry a tariff whose input zone is the line number, so every
# new line makes a tariff of its own. Besides the common mix: i % 20 == 9 is
# a new tariff without a locality (output zone -1), i % 20 == 19 that
# tariff of i-10 again with other rates.
function zone(j) { return 1 + j % 50 }
function rate(j) { return sprintf("%d,%02d", j % 9 + 1, (j % 4) * 25) }
function tariffPart(j, r) {
  return (1 + j % 3) ";" (1 + j % 5) ";" j ";" rate(j + r) ";" rate(j + r + 1) ";" (j % 10 == 5 ? 2 : "") ";" (j % 3 == 0 ? 5 : "") ";"
}
function useZone(z) { if (!(z in zones)) { zones[z] = 1; rows["tbOutputZones"]++ } }
function tariffLine(code, j, z, r) {
  put(code ";" localityName(j) ";" z ";" (area(j) ? ";;;;;;;" : tariffPart(j, r)))
}

function tariff(i) {
  if (fail(i)) { put(";;;;;;;;;;"); return }
  if (repeat(i)) { tariffLine(fullCode(i - 2), i - 2, zone(i - 2), 0); return }
  if (update(i)) {
    z = 1 + (zone(i - 6) % 50)
    useZone(z)
    tariffLine(fullCode(i - 6), i - 6, z, 1)
    if (!area(i - 6)) rows["tbMtrParams"]++
    return
  }
  if (i % 20 == 9) { useZone(-1); put(";;;" tariffPart(i, 0)); rows["tbMtrParams"]++; return }
  if (i % 20 == 19) { put(";;;" tariffPart(i - 10, 3)); return }
  useZone(zone(i))
  tariffLine(fullCode(i), i, zone(i), 0)
  rows["tbGeography"]++
  rows["tbOutput"]++
  if (!area(i)) rows["tbMtrParams"]++
}

# ------------------------------------------------- stored localities
# The localities a production tbGeography already holds when a numbering
# plan is loaded again, made by the engine itself in one block (isql would
# take minutes over as many INSERTs): areas "61000", "61001"... at the top
# and the rest beneath them, 1,000 to an area, with codes of the same shape
# as the input's. They start with 6 and the input's with 7, so none is a
# prefix of an input code and the input's lines do what they do without
# them. Dialect 1 divides integers into a double, so the area is counted
# rather than computed.
function storedLocalities(n) {
  put("SET TERM ^ ;")
  put("EXECUTE BLOCK AS")
  put("  DECLARE i INTEGER = 0;")
  put("  DECLARE area INTEGER = 999;")
  put("  DECLARE parent INTEGER;")
  put("BEGIN")
  put("  WHILE (i < " n ") DO")
  put("  BEGIN")
  put("    IF (MOD(i, 1000) = 0) THEN")
  put("    BEGIN")
  put("      area = area + 1;")
  put("      INSERT INTO tbGeography (Code, GeographyName) VALUES ('6' || :area, 'Район ' || :area)")
  put("        RETURNING GeographyID INTO :parent;")
  put("    END")
  put("    ELSE")
  put("      INSERT INTO tbGeography (ParentID, Code, GeographyName)")
  put("        VALUES (:parent, LPAD(:i, 7, '0'), 'Пункт ' || :i);")
  put("    i = i + 1;")
  put("  END")
  put("END^")
  put("SET TERM ; ^")
}

# ------------------------------------------------------------- baseline
# One single-row insert and one commit per line, distinct keys.
function baseline(i) {
  put("INSERT INTO tbBadPhones (NumberA, Status, AddDate) VALUES ('" phone(i) "', 1, '2024-01-01 09:00:00');")
  put("COMMIT;")
  rows["tbBadPhones"]++
}

BEGIN {
  if (lines !~ /^[0-9]+$/ || lines < 1) { print "generate.awk: lines must be a positive number" > "/dev/stderr"; exit 2 }
  if (stored !~ /^[0-9]*$/) { print "generate.awk: stored must be a number" > "/dev/stderr"; exit 2 }
  if (import == "stored") { storedLocalities(lines); exit 0 }
  if (import == 3 || import == 5) rows["tbGeography"] = stored + 0
  split("Льготный Обычный Пенсионный Служебный Коммерческий", tmp, " ")
  for (k = 0; k < 5; k++) group[k] = tmp[k + 1]
  split("ЛЬГОТНЫЙ ОБЫЧНЫЙ ПЕНСИОННЫЙ СЛУЖЕБНЫЙ КОММЕРЧЕСКИЙ", tmp, " ")
  for (k = 0; k < 5; k++) groupUpper[k] = tmp[k + 1]
  split("Иванов Петров Сидорова Кузнецов Смирнова Попов Васильев Новикова", tmp, " ")
  for (k = 0; k < 8; k++) surname[k] = tmp[k + 1]
  split("И.И. П.П. А.А. К.К. С.С. В.В.", tmp, " ")
  for (k = 0; k < 6; k++) initials[k] = tmp[k + 1]
  split("Тверская Арбат Ленина Садовая Лесная Мира", tmp, " ")
  for (k = 0; k < 6; k++) streets[k] = tmp[k + 1]
  split("Москва Зеленоград Подольск Химки", tmp, " ")
  for (k = 0; k < 4; k++) towns[k] = tmp[k + 1]
  split("Березовка Сосновка Ивановка Петровское Заречье Луговое Каменка Озерки", tmp, " ")
  for (k = 0; k < 8; k++) places[k] = tmp[k + 1]
  split("БЕРЕЗОВКА СОСНОВКА ИВАНОВКА ПЕТРОВСКОЕ ЗАРЕЧЬЕ ЛУГОВОЕ КАМЕНКА ОЗЕРКИ", tmp, " ")
  for (k = 0; k < 8; k++) placesUpper[k] = tmp[k + 1]

  if (import == 0) {
    put("SET SQL DIALECT 1;")
    put("SET NAMES WIN1251;")
    put("CONNECT '" db "' USER 'SYSDBA';")
  }
  errors = 0
  for (i = 1; i <= lines; i++) {
    if (import != 0 && fail(i)) errors++
    if (import == 1) subscriber(i)
    else if (import == 3) locality(i)
    else if (import == 4) blocked(i)
    else if (import == 5) tariff(i)
    else if (import == 0) baseline(i)
    else { print "generate.awk: no generator for import " import > "/dev/stderr"; exit 2 }
  }
  print "lines " lines > meta
  print "errors " errors > meta
  for (t in rows) print "rows " t " " rows[t] > meta
  close(meta)
}
