-- Demo data of vistrel's local file: a kindergarten with one class of each
-- grade that entered at the start of this school year (1 September), one
-- class that has left, one virtual class, and a few children in each.

INSERT INTO appParamTab (sParam, sParamValue) VALUES ('schoolName', '沐城市实验幼儿园');
INSERT INTO appParamTab (sParam, sParamValue) VALUES ('iSLModel', '0');
INSERT INTO appParamTab (sParam, sParamValue) VALUES ('sSheng', '澜江省');
INSERT INTO appParamTab (sParam, sParamValue) VALUES ('sShi', '沐城市');

-- The school year that runs now began in September of this year or the last.
CREATE TEMP TABLE demoYear AS
  SELECT CAST(strftime('%Y', 'now') AS INTEGER) - (CAST(strftime('%m', 'now') AS INTEGER) < 9) AS y;

INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'T01', printf('%04d-09-01', y), printf('%04d-07-15', y + 4), 1, 0, '王丽', 0 FROM demoYear;
INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'X01', printf('%04d-09-01', y), printf('%04d-07-15', y + 3), 1, 1, '李芳', 0 FROM demoYear;
INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'X02', printf('%04d-09-01', y - 1), printf('%04d-07-15', y + 2), 2, 1, '张敏', 0 FROM demoYear;
INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'D01', printf('%04d-09-01', y), printf('%04d-07-15', y + 1), 1, 3, '陈静', 0 FROM demoYear;
INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'D09', printf('%04d-09-01', y - 4), printf('%04d-07-15', y - 1), 1, 1, '刘洋', 0 FROM demoYear;
INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN)
  SELECT 'XN1', printf('%04d-09-01', y), printf('%04d-07-15', y + 1), 1, 2, '赵琳', 1 FROM demoYear;

-- Children: born so that their ages fit their classes' grades.
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0101', '王子涵', printf('%04d-03-12', y - 2), 1, id, '王强', '林娜', '0591-81234567' FROM classTab, demoYear WHERE sClassID = 'T01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0102', '李思彤', printf('%04d-06-30', y - 2), 0, id, '李军', '周敏', '0591-81234568' FROM classTab, demoYear WHERE sClassID = 'T01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0201', '张喆', printf('%04d-01-08', y - 3), 1, id, '张伟', '吴静', '0591-82345678' FROM classTab, demoYear WHERE sClassID = 'X01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0202', '陈玥', printf('%04d-11-21', y - 4), 0, id, '陈刚', '郑丽', '0591-82345679' FROM classTab, demoYear WHERE sClassID = 'X01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0203', '刘宇轩', printf('%04d-05-02', y - 3), 1, id, '刘斌', '黄燕', '0591-82345680' FROM classTab, demoYear WHERE sClassID = 'X01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0301', '赵一诺', printf('%04d-09-15', y - 5), 0, id, '赵勇', '孙梅', '0591-83456789' FROM classTab, demoYear WHERE sClassID = 'X02';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0302', '孙浩然', printf('%04d-02-27', y - 4), 1, id, '孙涛', '钱红', '0591-83456790' FROM classTab, demoYear WHERE sClassID = 'X02';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0401', '周雨欣', printf('%04d-04-18', y - 6), 0, id, '周磊', '冯雪', '0591-84567890' FROM classTab, demoYear WHERE sClassID = 'D01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth, sHomeTel)
  SELECT '0402', '吴俊杰', printf('%04d-12-03', y - 6), 1, id, '吴鹏', '褚琴', '0591-84567891' FROM classTab, demoYear WHERE sClassID = 'D01';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, iStatus, dLeaveDate, sFather, sMonth)
  SELECT '0901', '郑可欣', printf('%04d-07-07', y - 8), 0, id, 5, printf('%04d-07-15', y - 1), '郑华', '卫兰' FROM classTab, demoYear WHERE sClassID = 'D09';
INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, sFather, sMonth)
  SELECT '0001', '冯乐', printf('%04d-08-19', y - 4), 1, 0, '冯军', '蒋芸' FROM demoYear;

DROP TABLE demoYear;
