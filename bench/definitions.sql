/*
  What every benchmark database holds besides schema.sql: the run-wide
  options, one tariff term, and the definitions of imports 1, 3, 4 and 5,
  each reading its ';'-separated file import<N>.txt. @INPUT_DIR@ stands for
  the directory of the input files; bench/run.sh replaces it.
*/

INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('KCNAME', '3', 'Эмитент счетов этой базы');
INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('CURRENCY', '1', 'Валюта по умолчанию');
INSERT INTO DBOptions (OptionName, DefaultValue, Description)
  VALUES ('TARIFPOLITIC', '1', 'Тарифная политика по умолчанию');

INSERT INTO tbTerms (TermID, StartDate, TermName)
  VALUES (1, '2000-01-01', 'Основной');

/* Divider 59 is ';'; no pause after a line. */
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (1, 'Абоненты ГТС', 59, 0, '@INPUT_DIR@/import1.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (3, 'Населенные пункты', 59, 0, '@INPUT_DIR@/import3.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (4, 'Блокированные номера', 59, 0, '@INPUT_DIR@/import4.txt');
INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName)
  VALUES (5, 'Зоны и тарифы', 59, 0, '@INPUT_DIR@/import5.txt');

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

INSERT INTO tbExportFields VALUES (3, 'FULLCODE',      1, 1, 0, 'Полный код');
INSERT INTO tbExportFields VALUES (3, 'GEOGRAPHYNAME', 2, 1, 1, 'Название нас. пункта');
INSERT INTO tbExportFields VALUES (3, 'INFSERVICE',    3, 0, 1, 'Справочная служба');
INSERT INTO tbExportFields VALUES (3, 'VRM',           4, 0, 1, 'Служба времени');
INSERT INTO tbExportFields VALUES (3, 'TECHSERVICE',   5, 0, 1, 'Техническая служба');
INSERT INTO tbExportFields VALUES (3, 'CHIEFSERVICE',  6, 0, 1, 'Начальник');

/* The third column of the files (a note) has no row: the importer never
   asks for it. */
INSERT INTO tbExportFields VALUES (4, 'NUMBERA', 1, 1, 0, 'Номер телефона');
INSERT INTO tbExportFields VALUES (4, 'STATUS',  2, 0, 0, 'Статус');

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
