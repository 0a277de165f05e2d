-- Demo data for a new install: users, parameters and a small check-item
-- catalogue, so that a first start shows a working program.

INSERT INTO xx_lsxx (sName, sPWD, sPopedom) VALUES
  ('adm', '', '777777777777777'),
  ('hushi', '', '00010000000');

INSERT INTO appParamTab (sParamName, sParamValue) VALUES
  ('sHistolName', '沐城市妇幼保健院'),
  ('iWeightHeight', '3'),
  ('iSLModel', '0'),
  ('iYingYangModel', '1'),
  ('sCompany', '沐城市妇幼保健院'),
  ('sTel', '0000-0000000');

INSERT INTO checkBodyBigItemTab (id, sName, iLocked, iTeacher) VALUES
  (1, '体格检查', 1, 0),
  (2, '五官检查', 1, 0),
  (3, '内科检查', 0, 0),
  (4, '化验检查', 0, 0),
  (5, '健康状况', 0, 1);

INSERT INTO checkBodySmallItemTab (id, iBigID, sName, sDanWei, iGradeType, iGradeNum, iOrder, iHidden, iLocked) VALUES
  (1, 1, '身高', 'cm', 0, 0, 1, 0, 1),
  (2, 1, '体重', 'kg', 0, 0, 2, 0, 1),
  (3, 1, '身高评价', '', 0, 0, 3, 1, 1),
  (4, 1, '体重评价', '', 0, 0, 4, 1, 1),
  (5, 1, '营养状况', '', 0, 0, 5, 1, 1),
  (167, 1, '头围', 'cm', 0, 0, 6, 0, 1),
  (168, 1, '胸围', 'cm', 0, 0, 7, 0, 1),
  (169, 1, '头围评价', '', 0, 0, 8, 1, 1),
  (170, 1, '胸围评价', '', 0, 0, 9, 1, 1),
  (11, 2, '左眼视力', '', 0, 0, 1, 0, 1),
  (12, 2, '右眼视力', '', 0, 0, 2, 0, 1),
  (13, 2, '沙眼', '', 2, 2, 3, 0, 0),
  (14, 2, '龋齿', '颗', 1, 3, 4, 0, 0),
  (20, 3, '心脏', '', 2, 2, 1, 0, 0),
  (21, 3, '肺部', '', 2, 2, 2, 0, 0),
  (6, 4, '血红蛋白', 'g/L', 1, 3, 1, 0, 1),
  (30, 5, '一般情况', '', 3, 0, 1, 0, 0);

INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, iNeedCure) VALUES
  (13, 0, 1, '无', 0),
  (13, 1, 2, '有', 1),
  (14, 0, 1, '无龋齿', 0),
  (14, 1, 4, '轻度', 1),
  (14, 4, 999999999, '重度', 1),
  (20, 0, 1, '正常', 0),
  (20, 1, 2, '异常', 1),
  (21, 0, 1, '正常', 0),
  (21, 1, 2, '异常', 1),
  (6, 0, 90, '中度贫血', 1),
  (6, 90, 110, '轻度贫血', 1),
  (6, 110, 999999999, '正常', 0);

INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES
  (6, '多吃含铁丰富的食物'),
  (14, '注意口腔卫生，少吃甜食'),
  (9999, '生长发育良好，继续保持');
