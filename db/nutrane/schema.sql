-- nutrane's local file (vanto-data/data/Tessel20040729.wdx), a SQLite
-- database. The build makes the shipped file from this schema and the growth
-- rows of db/nutrane/reference/growth.sql; the program never creates it.
-- Dates are 'yyyy-MM-dd' text.

-- The stored assessments: one row per diet analysis (iType 1) or guidance
-- report (iType 0), with the report's HTML. The columns iSex, iType and sTMP1
-- are added by the program's start-up, as a file of the first release lacks
-- them.
CREATE TABLE checkTab (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dCheckTime DATE,
  iS_Id INTEGER,
  sWeb TEXT,
  lHeight DOUBLE,
  lWeight DOUBLE,
  iHRate INTEGER,
  iWRate INTEGER,
  iShengZhangFaYu INTEGER,
  iWHModel INTEGER,
  iYingYangModel INTEGER
);
CREATE INDEX checkTab_child ON checkTab (iS_Id);

-- The program's own parameters (growth standard, meal shares); names are
-- matched ignoring case.
CREATE TABLE appParamTab (
  sParamName VARCHAR(50) COLLATE NOCASE,
  sParamValue TEXT
);
CREATE INDEX appParamTab_name ON appParamTab (sParamName);

-- Growth by age: one row per sex (1 boy, 0 girl) and completed month, the age
-- coded as the date 1900 + years, month + 1, day 1. Five cut points each for
-- weight (kg), height (cm), head and chest circumference (cm); NULL where the
-- standard has no reference.

CREATE TABLE HWDegreeTab (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

CREATE TABLE HWDegreeChinaTab (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

CREATE TABLE hwdegree2006tab (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

CREATE TABLE hwdegreechina2005tab (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

CREATE TABLE hwdegreechina2005tab_jq (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

CREATE TABLE hwdegreechina2009tab (
  iSex INTEGER NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE,
  fw2 DOUBLE,
  fw3 DOUBLE,
  fw4 DOUBLE,
  fw5 DOUBLE,
  fh1 DOUBLE,
  fh2 DOUBLE,
  fh3 DOUBLE,
  fh4 DOUBLE,
  fh5 DOUBLE,
  ft1 DOUBLE,
  ft2 DOUBLE,
  ft3 DOUBLE,
  ft4 DOUBLE,
  ft5 DOUBLE,
  fx1 DOUBLE,
  fx2 DOUBLE,
  fx3 DOUBLE,
  fx4 DOUBLE,
  fx5 DOUBLE,
  PRIMARY KEY (iSex, dAge)
);

-- Weight for height: one row per sex and 0.1 cm step (iHeight = cm x 10),
-- five weight cut points in kg, fr3 the median.

CREATE TABLE HWDegreeWHTab (
  iSex INTEGER NOT NULL,
  iHeight INTEGER NOT NULL,
  fr1 DOUBLE,
  fr2 DOUBLE,
  fr3 DOUBLE,
  fr4 DOUBLE,
  fr5 DOUBLE,
  PRIMARY KEY (iSex, iHeight)
);

CREATE TABLE hwdegreewh2006tab (
  iSex INTEGER NOT NULL,
  iHeight INTEGER NOT NULL,
  fr1 DOUBLE,
  fr2 DOUBLE,
  fr3 DOUBLE,
  fr4 DOUBLE,
  fr5 DOUBLE,
  PRIMARY KEY (iSex, iHeight)
);

CREATE TABLE hwdegreewh2009tab (
  iSex INTEGER NOT NULL,
  iHeight INTEGER NOT NULL,
  fr1 DOUBLE,
  fr2 DOUBLE,
  fr3 DOUBLE,
  fr4 DOUBLE,
  fr5 DOUBLE,
  PRIMARY KEY (iSex, iHeight)
);
