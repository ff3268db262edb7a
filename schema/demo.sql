/*
  Demo data on top of schema.sql: the run-wide options, one tariff term and
  an import definition for each import number, all reading ';'-separated
  files. @INPUT_DIR@ stands for the directory of the input files;
  scripts/demo.sh, and utimport-trial-database in a packaged install,
  replace it before the script runs.
*/

INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('KCNAME', '3', 'Эмитент счетов этой базы');
INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('CURRENCY', '1', 'Валюта по умолчанию');
INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('TARIFPOLITIC', '1', 'Тарифная политика по умолчанию');

INSERT INTO tbTerms (TermID, StartDate, TermName)
  VALUES (1, '2000-01-01', 'Основной');

/* Divider 59 is ';'. */
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (1, 'Абоненты ГТС', 59, 0, '@INPUT_DIR@/subscribers.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (2, 'Счета организаций', 59, 0, '@INPUT_DIR@/organisations.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (3, 'Населенные пункты', 59, 0, '@INPUT_DIR@/localities.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (4, 'Блокированные номера', 59, 0, '@INPUT_DIR@/blocked.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (5, 'Зоны и тарифы', 59, 0, '@INPUT_DIR@/tariffs.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (6, 'Активация счетов', 59, 0, '@INPUT_DIR@/activation.txt');

/* Import 1: account number; group; telephone number and address; FIO and
   ADDRESS of the tbGts row. ACCOUNTGTS must be a base-table field, or no
   later line finds the account by its number. */
INSERT INTO tbExportFields VALUES (1, 'ACCOUNTGTS',       1, 1, 1, 'Лицевой счет ГТС');
INSERT INTO tbExportFields VALUES (1, 'ACCOUNTGROUPNAME', 2, 1, 0, 'Группа счетов');
INSERT INTO tbExportFields VALUES (1, 'NUMBERA',          3, 0, 0, 'Номер телефона');
INSERT INTO tbExportFields VALUES (1, 'GNAME',            4, 0, 0, 'Населенный пункт');
INSERT INTO tbExportFields VALUES (1, 'STREET',           5, 0, 0, 'Улица');
INSERT INTO tbExportFields VALUES (1, 'HOUSE',            6, 0, 0, 'Дом');
INSERT INTO tbExportFields VALUES (1, 'APPARTMENT',       7, 0, 0, 'Квартира');
INSERT INTO tbExportFields VALUES (1, 'ADDITIONALINFO',   8, 0, 0, 'Дополнительно');
INSERT INTO tbExportFields VALUES (1, 'FIO',              9, 0, 1, 'ФИО абонента');
INSERT INTO tbExportFields VALUES (1, 'ADDRESS',         10, 0, 1, 'Адрес абонента');

/* Import 2: group; personal account and the tbPersonalAccounts columns. */
INSERT INTO tbExportFields VALUES (2, 'ACCOUNTGROUPNAME', 1, 1, 0, 'Группа счетов');
INSERT INTO tbExportFields VALUES (2, 'PERSONALACCOUNT',  2, 1, 1, 'Лицевой счет');
INSERT INTO tbExportFields VALUES (2, 'ORGFIO',           3, 0, 1, 'Организация');
INSERT INTO tbExportFields VALUES (2, 'ORGADDRESS',       4, 0, 1, 'Адрес организации');
INSERT INTO tbExportFields VALUES (2, 'PWD',              5, 0, 1, 'Пароль');
INSERT INTO tbExportFields VALUES (2, 'ADDITIONALINFO',   6, 0, 1, 'Дополнительно');

/* Import 3: full code; name and services of the locality. */
INSERT INTO tbExportFields VALUES (3, 'FULLCODE',      1, 1, 0, 'Полный код');
INSERT INTO tbExportFields VALUES (3, 'GEOGRAPHYNAME', 2, 1, 1, 'Название нас. пункта');
INSERT INTO tbExportFields VALUES (3, 'INFSERVICE',    3, 0, 1, 'Справочная служба');
INSERT INTO tbExportFields VALUES (3, 'VRM',           4, 0, 1, 'Служба времени');
INSERT INTO tbExportFields VALUES (3, 'TECHSERVICE',   5, 0, 1, 'Техническая служба');
INSERT INTO tbExportFields VALUES (3, 'CHIEFSERVICE',  6, 0, 1, 'Начальник');

/* Import 4: telephone number; status (1 blocks, anything else unblocks). */
INSERT INTO tbExportFields VALUES (4, 'NUMBERA', 1, 1, 0, 'Номер телефона');
INSERT INTO tbExportFields VALUES (4, 'STATUS',  2, 0, 0, 'Статус');

/* Import 5: locality with its output zone, and a tariff. */
INSERT INTO tbExportFields VALUES (5, 'FULLCODE',        1, 0, 0, 'Полный код');
INSERT INTO tbExportFields VALUES (5, 'GEOGRAPHYNAME',   2, 0, 0, 'Название нас. пункта');
INSERT INTO tbExportFields VALUES (5, 'OUTPUTZONEID',    3, 0, 0, '№ выходной зоны');
INSERT INTO tbExportFields VALUES (5, 'TARIFPOLITICID',  4, 0, 0, '№ тарифной политики');
INSERT INTO tbExportFields VALUES (5, 'SERVICEID',       5, 0, 0, '№ услуги');
INSERT INTO tbExportFields VALUES (5, 'INPUTZONEID',     6, 0, 0, '№ входной зоны');
INSERT INTO tbExportFields VALUES (5, 'TARIF1',          7, 0, 0, 'Тариф 1');
INSERT INTO tbExportFields VALUES (5, 'TARIF2',          8, 0, 0, 'Тариф 2');
INSERT INTO tbExportFields VALUES (5, 'CURRENCYID',      9, 0, 0, 'Валюта');
INSERT INTO tbExportFields VALUES (5, 'GRAPHID',        10, 0, 0, 'График');
INSERT INTO tbExportFields VALUES (5, 'PARAMID',        11, 0, 0, 'Параметр');

/* Import 6: account number; date of first use; activation date; days. */
INSERT INTO tbExportFields VALUES (6, 'ACCOUNTID',   1, 1, 0, 'Счет');
INSERT INTO tbExportFields VALUES (6, 'FIRSTACCESS', 2, 0, 0, 'Дата первого использования');
INSERT INTO tbExportFields VALUES (6, 'STARTTIME',   3, 0, 0, 'Дата активации');
INSERT INTO tbExportFields VALUES (6, 'DAYSLIMIT',   4, 0, 0, 'Срок действия, дней');
