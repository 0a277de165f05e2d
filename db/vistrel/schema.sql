-- The local file of vistrel (vanto-data/data/Tessel20040729.qalv), an SQLite
-- database: the kindergarten's classes and children, its screening sessions
-- and results, its copy of the check-item catalogue and its parameters. The
-- walk-in table sj is not here: the program creates and extends it at every
-- start. Dates are kept as "yyyy-MM-dd" text.

-- Parameters, one row per key; keys are compared ignoring case.
CREATE TABLE IF NOT EXISTS appParamTab (
  sParam varchar(50) COLLATE NOCASE NOT NULL,
  sParamValue varchar(255)
);

-- Classes; iXN 1 marks a virtual class (children gathered for a weekend or a
-- special course), left out of screening and head counts.
CREATE TABLE IF NOT EXISTS classTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sClassID varchar(20),
  dCreateTime date,
  dLeaveTime date,
  iSequence integer DEFAULT 0,
  iStartClass integer DEFAULT 0,
  sTeacher varchar(50),
  iXN integer DEFAULT 0
);

-- Children; iC_id 0 is no class. A child inserted without a status is in
-- the kindergarten (1): the stores rely on it.
CREATE TABLE IF NOT EXISTS studentTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sStudentID varchar(20),
  sName varchar(50),
  sPic varchar(255),
  dBirthday date,
  iSex integer,
  iC_id integer DEFAULT 0,
  iStatus integer DEFAULT 1,
  dLeaveDate date,
  dInsertDate date,
  sHomeAddr varchar(100),
  sHomeTel varchar(30),
  sCardNo varchar(20),
  sMZ varchar(10),
  sHJAddr varchar(100),
  sPCS varchar(50),
  sBirthAddr varchar(100),
  sFather varchar(50),
  sFatherPhone varchar(30),
  sFatherCompany varchar(100),
  sMonth varchar(50),
  sMotherPhone varchar(30),
  sMontherCompany varchar(100),
  sInfo varchar(255)
);
CREATE INDEX IF NOT EXISTS idx_studentTab_class ON studentTab (iC_id, sStudentID);

-- Screening sessions, the check items each records, and the results per
-- session, child and item (item 9999 holds a child's overall advice).
CREATE TABLE IF NOT EXISTS checkBodyMainTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dCheckTime date,
  iType integer DEFAULT 0,
  sInfo varchar(50),
  iTeacher integer DEFAULT 0
);

CREATE TABLE IF NOT EXISTS checkBodyMain_SmallItemTab (
  iMainID integer NOT NULL,
  iSmallItemID integer NOT NULL
);

CREATE TABLE IF NOT EXISTS checkBodyAllTab (
  iMainID integer NOT NULL,
  iS_id integer NOT NULL,
  iSmallItemID integer NOT NULL,
  sValue varchar(50),
  iCure integer DEFAULT -1,
  sJianKangJianYi varchar(255),
  -- The notation an acuity was taken in: 0 five-point, 1 decimal (a file
  -- of before gains the column at start-up).
  iSLModel integer
);
CREATE INDEX IF NOT EXISTS idx_checkBodyAllTab_child ON checkBodyAllTab (iMainID, iS_id);

-- The program's copy of the check-item catalogue: groups, items, the grade
-- bands or options of an item, and the advice phrases learned per item.
CREATE TABLE IF NOT EXISTS checkBodyBigItemTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sName varchar(50),
  iLocked integer DEFAULT 0,
  iTeacher integer DEFAULT 0
);

CREATE TABLE IF NOT EXISTS checkBodySmallItemTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  iBigID integer DEFAULT 0,
  sName varchar(100),
  sDanWei varchar(50),
  iGradeType integer DEFAULT 0,
  iGradeNum integer DEFAULT 0,
  iOrder integer DEFAULT 0,
  iHidden integer DEFAULT 0,
  iLocked integer DEFAULT 0
);

CREATE TABLE IF NOT EXISTS checkBodyGradeTab (
  iSmallID integer NOT NULL,
  fEveryGradeStartNum double,
  fEveryGradeEndNum double,
  sEveryGradeName varchar(100),
  iNeedCure integer DEFAULT 0
);

CREATE TABLE IF NOT EXISTS checkbodysmalliteminfotab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  iSmallId integer NOT NULL,
  sInfo varchar(255)
);
