-- The tables of the database vanto. MyISAM, as the programs assume: a table
-- can be repaired in place, and a database is one folder of the server's data
-- directory. Table names are matched ignoring case (lower_case_table_names=1).
--
-- Column types. A text that a statement joins on, groups, sorts or searches
-- with LIKE is a bounded VARCHAR: on TEXT the server groups and sorts in an
-- on-disk temporary table, ten times slower on a clinic's years of check-ups.
-- TEXT is kept for long free text that no statement groups or sorts (advice,
-- remarks, guidance, parameter values). The lengths count characters and hold
-- what staff type:
--   card number                     30   ten generated digits, or an 18-character
--                                        identity number with room for a prefix
--   person's name                   50   children, fathers, mothers; long
--                                        transliterated names included
--   telephone, mobile               30   with an area code and an extension
--   address                        200
--   small figures typed as text     20   ages, heights, weights, pregnancy,
--                                        delivery and gestation numbers
--   photo file name                100   made by the program (date, time, number)
--   value-list text, kindergarten  100   also the register's sCMB1..sCMB16, which
--                                        hold such texts (sCMB2 a kindergarten)
--   kindergarten code               50   also the name of its own database
--   check item, grade, list name   100
--   group name, unit, age label     50
--   vaccine name                   100   with its dose ("乙肝疫苗(第一针)")
-- The server's non-strict sql_mode would cut a longer value silently, so every
-- form limits its fields to these lengths and every store refuses a longer
-- value with a message; both read the lengths from this file (common/columns).
-- An existing database is brought to these types when a program connects
-- (common/schemaupgrade).

-- Program parameters, one row per name; names are compared ignoring case.
CREATE TABLE IF NOT EXISTS appParamTab (
  sParamName VARCHAR(50) NOT NULL,
  sParamValue TEXT NULL
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Users and their rights strings; kept by the suite's launcher, read here.
CREATE TABLE IF NOT EXISTS xx_lsxx (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sName VARCHAR(50) NOT NULL,
  sPWD VARCHAR(100) NULL,
  sPopedom VARCHAR(50) NULL
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The check-item catalogue: big items (groups), small items (check items),
-- grade bands or options of an item, advice phrases per item.
CREATE TABLE IF NOT EXISTS checkBodyBigItemTab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sName VARCHAR(50) NULL,
  iLocked INT NOT NULL DEFAULT 0,
  iTeacher INT NOT NULL DEFAULT 0
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS checkBodySmallItemTab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iBigID INT NOT NULL DEFAULT 0,
  sName VARCHAR(100) NULL,
  sDanWei VARCHAR(50) NULL,
  iGradeType INT NOT NULL DEFAULT 0,
  iGradeNum INT NOT NULL DEFAULT 0,
  iOrder INT NOT NULL DEFAULT 0,
  iHidden INT NOT NULL DEFAULT 0,
  iLocked INT NOT NULL DEFAULT 0,
  KEY idx_big (iBigID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS checkBodyGradeTab (
  iSmallID INT NOT NULL,
  fEveryGradeStartNum DOUBLE NULL,
  fEveryGradeEndNum DOUBLE NULL,
  sEveryGradeName VARCHAR(100) NULL,
  iNeedCure INT NOT NULL DEFAULT 0,
  KEY idx_small (iSmallID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS checkbodysmalliteminfotab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iSmallId INT NOT NULL,
  sInfo TEXT NULL,
  KEY idx_small (iSmallId)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS checkBodyMain_SmallItemTab (
  iMainID INT NOT NULL,
  iSmallItemID INT NOT NULL
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Kindergartens; the code is also the name of the kindergarten's database.
CREATE TABLE IF NOT EXISTS schooltab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sName VARCHAR(100) NULL,
  sCode VARCHAR(50) NULL
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Entries of the value lists that the child windows offer; indexkey is the
-- list number (1..16), sParamName the list's name (spelled so).
CREATE TABLE IF NOT EXISTS datatab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  indexkey INT NULL,
  sParamName VARCHAR(100) NULL,
  sParamVaue VARCHAR(100) NULL,
  KEY idx_datatab_indexkey (indexkey)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The child register: one row per child, sNo the card number that check-up
-- rows refer to.
CREATE TABLE IF NOT EXISTS childsjtab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sNo VARCHAR(30) NULL,
  sName VARCHAR(50) NULL,
  iSex INT NULL,
  dBirthday DATE NULL,
  dCreateDate DATE NULL,
  sTel VARCHAR(30) NULL,
  sAddr VARCHAR(200) NULL,
  sPic VARCHAR(100) NULL,
  sFather VARCHAR(50) NULL,
  sFAge VARCHAR(20) NULL,
  sFHeight VARCHAR(20) NULL,
  sFMP VARCHAR(30) NULL,
  sMonth VARCHAR(50) NULL,
  sMAge VARCHAR(20) NULL,
  sMHeight VARCHAR(20) NULL,
  sMMP VARCHAR(30) NULL,
  sTC VARCHAR(20) NULL,
  sCC VARCHAR(20) NULL,
  sYZ VARCHAR(20) NULL,
  sYT VARCHAR(20) NULL,
  sWeight VARCHAR(20) NULL,
  sHeight VARCHAR(20) NULL,
  sCMB1 VARCHAR(100) NULL, sCMB2 VARCHAR(100) NULL, sCMB3 VARCHAR(100) NULL, sCMB4 VARCHAR(100) NULL,
  sCMB5 VARCHAR(100) NULL, sCMB6 VARCHAR(100) NULL, sCMB7 VARCHAR(100) NULL, sCMB8 VARCHAR(100) NULL,
  sCMB9 VARCHAR(100) NULL, sCMB10 VARCHAR(100) NULL, sCMB11 VARCHAR(100) NULL, sCMB12 VARCHAR(100) NULL,
  sCMB13 VARCHAR(100) NULL, sCMB14 VARCHAR(100) NULL, sCMB15 VARCHAR(100) NULL, sCMB16 VARCHAR(100) NULL,
  KEY idx_childsjtab_sno (sNo)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Check-up results: one row per child (sNo), check date and item. The
-- history joins on the card number within a range of check dates, the
-- follow-up list reads the check dates of a period and each child's latest
-- (both from the keys alone), and the entry window lists the advice given
-- under one item. iSLModel is the notation an acuity (items 11 and 12) was
-- taken in, as the setting iSLModel names it (0 five-point, 1 decimal): a
-- value from 0 to 2.0 fits both, and is rated in its own. Rows stored before
-- it was kept take the notation in force when the column is added.
CREATE TABLE IF NOT EXISTS checkbodysjtab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  dCheckTime DATETIME NULL,
  sNo VARCHAR(30) NULL,
  iSmallItemID INT NULL,
  sValue TEXT NULL,
  iCure INT NULL,
  iCheck INT NULL,
  sJianKangJianYi TEXT NULL,
  iSLModel INT NULL,
  KEY idx_checkbodysjtab_sno (sNo, dCheckTime),
  KEY idx_checkbodysjtab_time (dCheckTime, sNo),
  KEY idx_checkbodysjtab_item (iSmallItemID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The vaccinations given to a child: one row per card number.
CREATE TABLE IF NOT EXISTS jk_yfjz_tab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sNo VARCHAR(30) NULL,
  sValue TEXT NULL,
  KEY idx_jk_yfjz_tab_sno (sNo)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Changes of a child's records not yet finished: a check-up save, a history
-- delete, a card change, a child registered, edited or deleted. MyISAM
-- undoes nothing, so a change first copies what it may change (for a
-- check-up the rows of its card number and check dates and the child's
-- vaccination row; for a whole child, iWhole 1, every row of its card
-- numbers in the three tables, of sNewNo too for a card change) into the
-- undo tables below under its id sSaveId, then writes its row here, makes
-- the change, deletes its row and then its copies. A row found here is a
-- change cut short (the server or the program gone): the copies are put
-- back, and a photo file the change added (sAddedPhoto) is removed, at the
-- programs' start, before every change of a child's records and before a
-- list or report reads the check-ups; until then no list shows the
-- check-up. Copies without a row here belong to a change that never got
-- that far, or that ended, and are dropped. While a change or its putting
-- back runs, its program holds the server lock of each child named here.
CREATE TABLE IF NOT EXISTS checkbodysjsavetab (
  sSaveId VARCHAR(36) NOT NULL,
  sNo VARCHAR(30) NULL,
  sNewNo VARCHAR(30) NULL,
  dCheckTime DATETIME NULL,
  dOldCheckTime DATETIME NULL,
  iWhole INT NULL,
  sAddedPhoto VARCHAR(100) NULL,
  PRIMARY KEY (sSaveId)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The check-up rows a change replaces, ids kept, as checkbodysjtab holds them.
CREATE TABLE IF NOT EXISTS checkbodysjundotab (
  sSaveId VARCHAR(36) NOT NULL,
  id INT NOT NULL,
  dCheckTime DATETIME NULL,
  sNo VARCHAR(30) NULL,
  iSmallItemID INT NULL,
  sValue TEXT NULL,
  iCure INT NULL,
  iCheck INT NULL,
  sJianKangJianYi TEXT NULL,
  iSLModel INT NULL,
  KEY idx_checkbodysjundotab_save (sSaveId)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The vaccination rows a change replaces, ids kept, as jk_yfjz_tab holds them.
CREATE TABLE IF NOT EXISTS jk_yfjz_undotab (
  sSaveId VARCHAR(36) NOT NULL,
  id INT NOT NULL,
  sNo VARCHAR(30) NULL,
  sValue TEXT NULL,
  KEY idx_jk_yfjz_undotab_save (sSaveId)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The register rows a change replaces, ids kept, as childsjtab holds them.
CREATE TABLE IF NOT EXISTS childsjundotab (
  sSaveId VARCHAR(36) NOT NULL,
  id INT NOT NULL,
  sNo VARCHAR(30) NULL,
  sName VARCHAR(50) NULL,
  iSex INT NULL,
  dBirthday DATE NULL,
  dCreateDate DATE NULL,
  sTel VARCHAR(30) NULL,
  sAddr VARCHAR(200) NULL,
  sPic VARCHAR(100) NULL,
  sFather VARCHAR(50) NULL,
  sFAge VARCHAR(20) NULL,
  sFHeight VARCHAR(20) NULL,
  sFMP VARCHAR(30) NULL,
  sMonth VARCHAR(50) NULL,
  sMAge VARCHAR(20) NULL,
  sMHeight VARCHAR(20) NULL,
  sMMP VARCHAR(30) NULL,
  sTC VARCHAR(20) NULL,
  sCC VARCHAR(20) NULL,
  sYZ VARCHAR(20) NULL,
  sYT VARCHAR(20) NULL,
  sWeight VARCHAR(20) NULL,
  sHeight VARCHAR(20) NULL,
  sCMB1 VARCHAR(100) NULL, sCMB2 VARCHAR(100) NULL, sCMB3 VARCHAR(100) NULL, sCMB4 VARCHAR(100) NULL,
  sCMB5 VARCHAR(100) NULL, sCMB6 VARCHAR(100) NULL, sCMB7 VARCHAR(100) NULL, sCMB8 VARCHAR(100) NULL,
  sCMB9 VARCHAR(100) NULL, sCMB10 VARCHAR(100) NULL, sCMB11 VARCHAR(100) NULL, sCMB12 VARCHAR(100) NULL,
  sCMB13 VARCHAR(100) NULL, sCMB14 VARCHAR(100) NULL, sCMB15 VARCHAR(100) NULL, sCMB16 VARCHAR(100) NULL,
  KEY idx_childsjundotab_save (sSaveId)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Medicines and vaccines by number, with their name and maker: a page's
-- number field picked in the report window fills its name and maker fields.
CREATE TABLE IF NOT EXISTS jk_ypgl (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sNo VARCHAR(30) NULL,
  sName VARCHAR(100) NULL,
  sCompany VARCHAR(100) NULL,
  KEY idx_jk_ypgl_sno (sNo)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Check-up ages: the ages in completed months that the clinic looks at, with
-- a label and whether a check-up is due (iTJ 1) at that age.
CREATE TABLE IF NOT EXISTS jk_month_tj (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iMonth INT NULL,
  sName VARCHAR(50) NULL,
  iTJ INT NULL,
  KEY idx_jk_month_tj_imonth (iMonth)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Guidance texts by age band: one row per band, starting at iMonth.
CREATE TABLE IF NOT EXISTS jk_month (
  iMonth INT NOT NULL,
  sName VARCHAR(50) NULL,
  sCXDZJYX TEXT NULL,
  sXWNLJXW TEXT NULL,
  sZQJY TEXT NULL,
  sYYSS TEXT NULL,
  sJBFZ TEXT NULL,
  sHL TEXT NULL,
  KEY idx_jk_month_imonth (iMonth)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The immunisation schedule: one row per vaccine dose; children's stored
-- vaccination lists hold these ids, so rows are updated in place.
CREATE TABLE IF NOT EXISTS jk_yfjz_sort (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iStartMonth INT NULL,
  sMonthName VARCHAR(50) NULL,
  sName VARCHAR(100) NULL,
  sJieDuanName VARCHAR(50) NULL,
  KEY idx_jk_yfjz_sort_month (iStartMonth)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Growth references by age: one row per sex (1 boy, 0 girl) and completed
-- month of age, keyed by the date 1900 + years, month + 1, day 1. Five
-- ascending cut points per measurement (the third is the median): weight
-- (kg), height (cm), head and chest circumference (cm). A measurement that
-- the standard has no reference for keeps NULL cut points.
CREATE TABLE IF NOT EXISTS HWDegreeTab (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS HWDegreeChinaTab (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS hwdegree2006tab (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS hwdegreechina2005tab (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS hwdegreechina2005tab_jq (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS hwdegreechina2009tab (
  iSex INT NOT NULL,
  dAge DATE NOT NULL,
  fw1 DOUBLE NULL,
  fw2 DOUBLE NULL,
  fw3 DOUBLE NULL,
  fw4 DOUBLE NULL,
  fw5 DOUBLE NULL,
  fh1 DOUBLE NULL,
  fh2 DOUBLE NULL,
  fh3 DOUBLE NULL,
  fh4 DOUBLE NULL,
  fh5 DOUBLE NULL,
  ft1 DOUBLE NULL,
  ft2 DOUBLE NULL,
  ft3 DOUBLE NULL,
  ft4 DOUBLE NULL,
  ft5 DOUBLE NULL,
  fx1 DOUBLE NULL,
  fx2 DOUBLE NULL,
  fx3 DOUBLE NULL,
  fx4 DOUBLE NULL,
  fx5 DOUBLE NULL,
  PRIMARY KEY (iSex, dAge)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Weight for height: one row per sex and 0.1 cm step (iHeight = cm x 10),
-- five weight cut points in kg, fr3 the median.
CREATE TABLE IF NOT EXISTS HWDegreeWHTab (
  iSex INT NOT NULL,
  iHeight INT NOT NULL,
  fr1 DOUBLE NULL,
  fr2 DOUBLE NULL,
  fr3 DOUBLE NULL,
  fr4 DOUBLE NULL,
  fr5 DOUBLE NULL,
  PRIMARY KEY (iSex, iHeight)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- The food library. Nutrient amounts are per 1000 g of the edible part;
-- fPrec is the edible part in percent of the food as bought (the diet
-- analysis applies it to an amount as bought). A NULL amount is unknown.
-- Ids up to 1962 are the built-in foods, never deleted; the users' foods
-- are numbered from 1963. iFoodClass is the code of the food's sub-category
-- (group number followed by two digits); an INT compares both as a number
-- and, in LIKE and LENGTH, as its digit text ('12%', length 3, <>'402').
-- Text lengths: name and pinyin initials 50 (the editor takes 20), region 50.
CREATE TABLE IF NOT EXISTS foodtab_new (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iFoodClass INT NULL,
  iFoodType INT NULL,
  sFoodName VARCHAR(50) NULL,
  sPinYin VARCHAR(50) NULL,
  sArea VARCHAR(50) NULL,
  fPrec DOUBLE NULL,
  fEnergy DOUBLE NULL,
  fProtein DOUBLE NULL,
  fFat DOUBLE NULL,
  fCH2O DOUBLE NULL,
  fCa DOUBLE NULL,
  fP DOUBLE NULL,
  fFe DOUBLE NULL,
  fZn DOUBLE NULL,
  fX DOUBLE NULL,
  fI DOUBLE NULL,
  fWine DOUBLE NULL,
  fB1 DOUBLE NULL,
  fB2 DOUBLE NULL,
  fAcid DOUBLE NULL,
  fC DOUBLE NULL,
  fD DOUBLE NULL,
  fE DOUBLE NULL,
  fM DOUBLE NULL,
  fCu DOUBLE NULL,
  sInfo TEXT NULL,
  iN1 INT NULL,
  iCY1 INT NULL,
  iCY2 INT NULL,
  iCY3 INT NULL,
  iFS INT NULL,
  iUpdate INT NULL DEFAULT 0,
  KEY idx_foodtab_new_class (iFoodClass),
  KEY idx_foodtab_new_pinyin (sPinYin)
) ENGINE=MyISAM AUTO_INCREMENT=1963 DEFAULT CHARSET=utf8mb4;

-- Food categories, two levels: a group (iFId 0, iFoodClass its number) and
-- its sub-categories (iFId the group's iFoodClass). Name length 50.
CREATE TABLE IF NOT EXISTS foodsorttab_new (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iFId INT NULL,
  iFoodClass INT NULL,
  sFoodClassName VARCHAR(50) NULL,
  iLock INT NULL DEFAULT 0,
  KEY idx_foodsorttab_new_parent (iFId, iFoodClass),
  KEY idx_foodsorttab_new_class (iFoodClass)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

-- Recipes and the home-dish list of the suite's other programs; here only
-- counted, so that a food they use is not deleted.
CREATE TABLE IF NOT EXISTS nutritionalltab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iFoodID INT NULL,
  KEY idx_nutritionalltab_food (iFoodID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS nutritionfacttab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iFactFoodID INT NULL,
  KEY idx_nutritionfacttab_food (iFactFoodID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS nutritionallonecookfoodtab (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  iFoodID INT NULL,
  KEY idx_nutritionallonecookfoodtab_food (iFoodID)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;
