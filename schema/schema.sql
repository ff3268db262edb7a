/*
  Reference schema of the database that utimport imports into.

  SQL dialect 1, default character set WIN1251. Feed it to isql-fb after a
  CREATE DATABASE (scripts/create_database.sh adds that statement) with
  SET NAMES WIN1251 and the script's bytes converted to Windows-1251: the
  file is kept in UTF-8.

  Only what the importer reads, writes or relies on is here. Things to know
  when comparing it with a production database:
  - Dialect 1: text in double quotes is a string literal, which the
    importer's statements depend on. DATE holds a date and a time of day;
    the columns below say TIMESTAMP, which is the same type here.
  - The importer writes keys of account groups, account values and localities
    nowhere: the triggers below draw them from their generators, and the
    importer reads the generators' current values right after the insert.
  - The importer never writes tbAccounts.EmitterKCID or tbAccountsUpdate rows:
    the triggers fill the one from the KCNAME option and add the other.
  - Every column that a lookup of the importer names in its WHERE clause is
    indexed; without these indexes each line of an import scans its table.
*/

SET SQL DIALECT 1;

/* ---------------------------------------------------------------- options */

/* Run-wide reference values. The importer reads KCNAME (the emitter of the
   accounts of this database), CURRENCY (default currency) and TARIFPOLITIC
   (default tariff policy). DefaultValue is text, but each of these must read
   as a whole number. */
CREATE TABLE DBOptions (
  OptionName    VARCHAR(32) NOT NULL,
  DefaultValue  VARCHAR(255),
  Description   VARCHAR(255),
  CONSTRAINT PK_DBOPTIONS PRIMARY KEY (OptionName)
);

/* Tariff terms. The current term is the latest one that has begun. */
CREATE TABLE tbTerms (
  TermID     INTEGER NOT NULL,
  StartDate  TIMESTAMP NOT NULL,
  TermName   VARCHAR(50),
  CONSTRAINT PK_TBTERMS PRIMARY KEY (TermID)
);

/* ------------------------------------------------------ import definitions */

/* One row per import number (ExportID). Divider is the character code of the
   field separator (188 is read as the comma), SleepPause the pause after each
   line in milliseconds, FileName the full path of the input file. Every
   column must be filled for the import to start. */
CREATE TABLE tbExport (
  ExportID    INTEGER NOT NULL,
  ExportName  VARCHAR(100),
  Divider     INTEGER,
  SleepPause  INTEGER,
  FileName    VARCHAR(255),
  CONSTRAINT PK_TBEXPORT PRIMARY KEY (ExportID)
);

/* The fields of an import's input line. FieldNameEng must be stored in upper
   case (the importer looks names up upper-cased); FieldIndex counts from 1;
   Required = 1 makes the field mandatory; BaseTable = 1 makes it a column of
   the import's base table (tbGts, tbPersonalAccounts, tbGeography), written
   under the same name. FieldName is for people only. */
CREATE TABLE tbExportFields (
  ExportID      INTEGER NOT NULL,
  FieldNameEng  VARCHAR(32) NOT NULL,
  FieldIndex    INTEGER,
  Required      INTEGER,
  BaseTable     INTEGER,
  FieldName     VARCHAR(100),
  CONSTRAINT PK_TBEXPORTFIELDS PRIMARY KEY (ExportID, FieldNameEng)
);

/* --------------------------------------------------------------- accounts */

CREATE GENERATOR gnAccountGroupID;
CREATE GENERATOR gnAccountValueID;
/* New accounts get temporary negative numbers: the importer steps this
   generator by -1 and uses the result as AccountID. */
CREATE GENERATOR gnTmpAccountID;

/* AuthorizationTypeID: 0 for subscribers of the city network (import 1),
   5 for organisations (import 2). Groups are matched on UFLOWERCASE of the
   name, so the name keeps the letter case it was imported in. */
CREATE TABLE tbAccountGroups (
  AccountGroupID       INTEGER NOT NULL,
  AccountGroupName     VARCHAR(50),
  AuthorizationTypeID  INTEGER,
  TarifPoliticID       INTEGER,
  CONSTRAINT PK_TBACCOUNTGROUPS PRIMARY KEY (AccountGroupID)
);

/* Account values are named "номинал_" and the group name; they are shared by
   imports 1 and 2 and matched by the exact name. */
CREATE TABLE tbAccountValues (
  AccountValueID    INTEGER NOT NULL,
  AccountValueName  VARCHAR(50),
  AccountTypeID     INTEGER,
  StartAvans        INTEGER,
  CONSTRAINT PK_TBACCOUNTVALUES PRIMARY KEY (AccountValueID)
);
CREATE INDEX IX_TBACCOUNTVALUES_NAME ON tbAccountValues (AccountValueName);

/* An account is known by its emitter and number. FirstAccess, StartTime and
   DaysLimit are the activation data of import 6. */
CREATE TABLE tbAccounts (
  EmitterKCID     INTEGER NOT NULL,
  AccountID       INTEGER NOT NULL,
  ACCOUNTVALUEID  INTEGER,
  ACCOUNTGROUPID  INTEGER,
  ROUMINGMODE     INTEGER DEFAULT 0,
  FIO             VARCHAR(100),
  MAXCONNECTIONS  INTEGER DEFAULT 1,
  FirstAccess     TIMESTAMP,
  StartTime       TIMESTAMP,
  DaysLimit       INTEGER,
  CONSTRAINT PK_TBACCOUNTS PRIMARY KEY (EmitterKCID, AccountID)
);

/* The state of each account as the billing side sees it. A new account gets
   its row from a trigger, with Status -10 (not yet active); the importer sets
   Status and Summ to 0 when it creates an account, and import 6 turns -10
   into 0. */
CREATE TABLE tbAccountsUpdate (
  EmitterKCID  INTEGER NOT NULL,
  AccountID    INTEGER NOT NULL,
  Status       INTEGER,
  Summ         INTEGER,
  CONSTRAINT PK_TBACCOUNTSUPDATE PRIMARY KEY (EmitterKCID, AccountID)
);

/* Base table of import 1. AccountGts is the subscriber's account number in
   the city network; it arrives as a base-table field (ACCOUNTGTS) and is
   looked up as an integer. The other columns are the ones an import-1
   definition may list as base-table fields. */
CREATE TABLE tbGts (
  EmitterKCID     INTEGER NOT NULL,
  AccountID       INTEGER NOT NULL,
  AccountGts      INTEGER,
  FIO             VARCHAR(100),
  ADDRESS         VARCHAR(100),
  ADDITIONALINFO  VARCHAR(100),
  CONSTRAINT PK_TBGTS PRIMARY KEY (EmitterKCID, AccountID)
);
CREATE INDEX IX_TBGTS_ACCOUNTGTS ON tbGts (AccountGts);

/* Telephone numbers of import-1 accounts. One number may stand in several
   rows. The importer never writes AuthorizationTypeID but looks numbers up
   with AuthorizationTypeID = 0, which is therefore the default. */
CREATE TABLE tbPhones (
  EmitterKCID          INTEGER NOT NULL,
  AccountID            INTEGER NOT NULL,
  NumberA              VARCHAR(32),
  GName                VARCHAR(100),
  Street               VARCHAR(100),
  House                VARCHAR(10),
  Appartment           VARCHAR(10),
  AdditionalInfo       VARCHAR(100),
  AuthorizationTypeID  INTEGER DEFAULT 0 NOT NULL
);
CREATE INDEX IX_TBPHONES_NUMBERA ON tbPhones (NumberA);
CREATE INDEX IX_TBPHONES_ACCOUNT ON tbPhones (EmitterKCID, AccountID);

/* Base table of import 2. PersonalAccount arrives as a base-table field
   (PERSONALACCOUNT) and is looked up as text. */
CREATE TABLE tbPersonalAccounts (
  EmitterKCID      INTEGER NOT NULL,
  AccountID        INTEGER NOT NULL,
  PersonalAccount  VARCHAR(32),
  ORGFIO           VARCHAR(100),
  ORGADDRESS       VARCHAR(100),
  PWD              VARCHAR(100),
  ADDITIONALINFO   VARCHAR(100),
  CONSTRAINT PK_TBPERSONALACCOUNTS PRIMARY KEY (EmitterKCID, AccountID)
);
CREATE INDEX IX_TBPERSONALACCOUNTS_PA ON tbPersonalAccounts (PersonalAccount);

/* ------------------------------------------------------------- localities */

CREATE GENERATOR GNGEOGRAPHYID;

/* The hierarchy of localities. FullCode is the parent's FullCode followed by
   Code; the importer finds localities by FullCode but usually writes only
   Code and ParentID, so a trigger fills FullCode. GeographyName may hold
   several names joined by commas. INFSERVICE .. CHIEFSERVICE are the columns
   an import-3 definition may list as base-table fields. Imports 3 and 5 look
   up every prefix of a line's full code through IX_TBGEOGRAPHY_FULLCODE to
   find the line's locality and its parent: without it, every line reads the
   whole table. */
CREATE TABLE tbGeography (
  GeographyID    INTEGER NOT NULL,
  ParentID       INTEGER,
  Code           VARCHAR(32),
  FullCode       VARCHAR(32),
  GeographyName  VARCHAR(100),
  INFSERVICE     VARCHAR(72),
  VRM            VARCHAR(72),
  TECHSERVICE    VARCHAR(72),
  CHIEFSERVICE   VARCHAR(72),
  CONSTRAINT PK_TBGEOGRAPHY PRIMARY KEY (GeographyID)
);
CREATE INDEX IX_TBGEOGRAPHY_FULLCODE ON tbGeography (FullCode);
CREATE INDEX IX_TBGEOGRAPHY_PARENT ON tbGeography (ParentID);

/* ------------------------------------------------------- zones and tariffs */

CREATE TABLE tbOutputZones (
  OutputZoneID    INTEGER NOT NULL,
  OutputZoneName  VARCHAR(50),
  CONSTRAINT PK_TBOUTPUTZONES PRIMARY KEY (OutputZoneID)
);

/* Binds a locality to its output zone; the importer uses LinesGroupID -1. */
CREATE TABLE tbOutput (
  LinesGroupID  INTEGER NOT NULL,
  GeographyID   INTEGER NOT NULL,
  OutputZoneID  INTEGER,
  CONSTRAINT PK_TBOUTPUT PRIMARY KEY (LinesGroupID, GeographyID)
);

/* One tariff per policy, service, zones, account type and term. The rates
   are floating-point; GraphID and ParamID may be NULL. */
CREATE TABLE tbMtrParams (
  TermID          INTEGER NOT NULL,
  TarifPoliticID  INTEGER NOT NULL,
  ServiceID       INTEGER NOT NULL,
  InputZoneID     INTEGER NOT NULL,
  OutputZoneID    INTEGER NOT NULL,
  AccountTypeID   INTEGER NOT NULL,
  Tarif1          DOUBLE PRECISION,
  Tarif2          DOUBLE PRECISION,
  CurrencyID      INTEGER,
  GraphID         INTEGER,
  ParamID         INTEGER,
  CONSTRAINT PK_TBMTRPARAMS PRIMARY KEY
    (TarifPoliticID, ServiceID, OutputZoneID, InputZoneID, AccountTypeID, TermID)
);

/* ---------------------------------------------------------- blocked numbers */

/* A number may stand in several rows; the importer only ever stores Status 1.
   AddDate is the date and time the number was added. */
CREATE TABLE tbBadPhones (
  NumberA  VARCHAR(32),
  Status   INTEGER,
  AddDate  TIMESTAMP
);
CREATE INDEX IX_TBBADPHONES_NUMBERA ON tbBadPhones (NumberA);

COMMIT;

/* ---------------------------------------- functions, procedures, triggers */

SET TERM ^ ;

/* Lower-cases Windows-1251 text, Cyrillic included (LOWER does so for a
   WIN1251 string). Groups are found by comparing UFLOWERCASE of the stored
   name with the name the importer has lower-cased itself. LOWER turns the
   one unassigned byte of the code page, 0x98, into a NUL, where the
   importer keeps it; it is put back, or a name holding it would never be
   found again and every line would add its group anew. */
CREATE FUNCTION UFLOWERCASE (S VARCHAR(255)) RETURNS VARCHAR(255)
AS
BEGIN
  RETURN REPLACE(LOWER(S), ASCII_CHAR(0), ASCII_CHAR(152));
END^

/* The KCNAME option as a number; 0 when it is missing or not a number, as
   the importer reads it. */
CREATE PROCEDURE GetEmitterKCID RETURNS (EmitterKCID INTEGER)
AS
BEGIN
  EmitterKCID = 0;
  BEGIN
    SELECT CAST(DefaultValue AS INTEGER) FROM DBOptions
      WHERE OptionName = 'KCNAME' INTO :EmitterKCID;
    EmitterKCID = COALESCE(EmitterKCID, 0);
    WHEN ANY DO EmitterKCID = 0;
  END
END^

/* The current tariff term: the latest term that has begun. Selectable, so
   "Select * From int_getcurrentterm" gives one row with TermID, or no row
   while no term has begun. */
CREATE PROCEDURE int_getcurrentterm RETURNS (TermID INTEGER)
AS
BEGIN
  FOR SELECT FIRST 1 TermID FROM tbTerms
      WHERE StartDate <= CURRENT_TIMESTAMP
      ORDER BY StartDate DESC
      INTO :TermID
  DO
    SUSPEND;
END^

/* The importer takes the key of a group it has just inserted as the
   generator's current value plus EmitterKCID shifted left by 16 bits. */
CREATE TRIGGER tbAccountGroups_BI FOR tbAccountGroups
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE kc INTEGER;
BEGIN
  IF (NEW.AccountGroupID IS NULL) THEN
  BEGIN
    EXECUTE PROCEDURE GetEmitterKCID RETURNING_VALUES :kc;
    NEW.AccountGroupID = GEN_ID(gnAccountGroupID, 1) + kc * 65536;
  END
END^

/* The importer takes the key of a value it has just inserted as the
   generator's current value. */
CREATE TRIGGER tbAccountValues_BI FOR tbAccountValues
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.AccountValueID IS NULL) THEN
    NEW.AccountValueID = GEN_ID(gnAccountValueID, 1);
END^

/* Accounts belong to this database's emitter; the importer does not name it. */
CREATE TRIGGER tbAccounts_BI FOR tbAccounts
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.EmitterKCID IS NULL) THEN
    EXECUTE PROCEDURE GetEmitterKCID RETURNING_VALUES NEW.EmitterKCID;
END^

/* Every account has its tbAccountsUpdate row, not yet active (-10). The
   importer only updates it. A row entered beforehand is kept. */
CREATE TRIGGER tbAccounts_AI FOR tbAccounts
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM tbAccountsUpdate
                  WHERE EmitterKCID = NEW.EmitterKCID
                    AND AccountID = NEW.AccountID)) THEN
    INSERT INTO tbAccountsUpdate (EmitterKCID, AccountID, Status, Summ)
      VALUES (NEW.EmitterKCID, NEW.AccountID, -10, 0);
END^

/* The importer looks numbers up with AuthorizationTypeID = 0 and never writes
   the column; an explicit NULL is taken as 0 too. */
CREATE TRIGGER tbPhones_BI FOR tbPhones
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.AuthorizationTypeID IS NULL) THEN
    NEW.AuthorizationTypeID = 0;
END^

/* The importer reads the key of a new locality back from GNGEOGRAPHYID and
   finds localities by FullCode, which it usually does not write. */
CREATE TRIGGER tbGeography_BI FOR tbGeography
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE parentCode VARCHAR(32);
BEGIN
  IF (NEW.GeographyID IS NULL) THEN
    NEW.GeographyID = GEN_ID(GNGEOGRAPHYID, 1);
  IF (NEW.FullCode IS NULL) THEN
  BEGIN
    parentCode = NULL;
    IF (NEW.ParentID IS NOT NULL) THEN
      SELECT FullCode FROM tbGeography WHERE GeographyID = NEW.ParentID
        INTO :parentCode;
    NEW.FullCode = COALESCE(parentCode, '') || COALESCE(NEW.Code, '');
  END
END^

SET TERM ; ^

COMMIT;
