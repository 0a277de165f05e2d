-- The check items every new local file of vistrel starts with: the eight
-- vision items of the entry windows under one group. Acuity, sphere and
-- cylinder (type 0) are graded by the program's own rules; the eye position
-- (type 2) is chosen among three options and stored as the option's start
-- number. These ids are vistrel's own: in vanto 147 and 148 are other items.
INSERT INTO checkBodyBigItemTab (id, sName, iLocked, iTeacher) VALUES (1, '视力', 1, 0);

INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden, iLocked) VALUES
  (12, 1, '右眼视力', '', 0, 0, 1, 0, 1),
  (11, 1, '左眼视力', '', 0, 0, 2, 0, 1),
  (131, 1, '右眼球镜', 'D', 0, 0, 3, 0, 1),
  (129, 1, '左眼球镜', 'D', 0, 0, 4, 0, 1),
  (132, 1, '右眼柱镜', 'D', 0, 0, 5, 0, 1),
  (130, 1, '左眼柱镜', 'D', 0, 0, 6, 0, 1),
  (148, 1, '右眼眼位', '', 2, 3, 7, 0, 1),
  (147, 1, '左眼眼位', '', 2, 3, 8, 0, 1);

INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, iNeedCure) VALUES
  (148, 0, 1, '正位', 0),
  (148, 1, 2, '斜视', 1),
  (148, 2, 3, '其他', 1),
  (147, 0, 1, '正位', 0),
  (147, 1, 2, '斜视', 1),
  (147, 2, 3, '其他', 1);
