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
  (171, 1, '坐高', 'cm', 3, 0, 10, 0, 1),
  (172, 1, '臀围', 'cm', 3, 0, 11, 0, 1),
  (173, 1, '前囟', 'cm', 3, 0, 12, 0, 1),
  (40, 1, '皮肤', '', 2, 2, 13, 0, 0),
  (41, 1, '淋巴结', '', 2, 2, 14, 0, 0),
  (42, 1, '脊柱四肢', '', 2, 2, 15, 0, 0),
  (43, 1, '外生殖器', '', 2, 2, 16, 0, 1),
  (44, 1, '睾丸', '', 2, 2, 17, 0, 1),
  (45, 1, '包皮', '', 2, 2, 18, 0, 1),
  (11, 2, '左眼视力', '', 0, 0, 1, 0, 1),
  (12, 2, '右眼视力', '', 0, 0, 2, 0, 1),
  (13, 2, '沙眼', '', 2, 2, 3, 0, 0),
  (14, 2, '龋齿', '颗', 1, 3, 4, 0, 0),
  (20, 3, '心脏', '', 2, 2, 1, 0, 0),
  (21, 3, '肺部', '', 2, 2, 2, 0, 0),
  (166, 3, '智力', '', 3, 0, 3, 0, 1),
  (6, 4, '血红蛋白', 'g/L', 1, 3, 1, 0, 1),
  (30, 5, '一般情况', '', 3, 0, 1, 0, 0);

INSERT INTO checkBodyGradeTab (iSmallID, fEveryGradeStartNum, fEveryGradeEndNum, sEveryGradeName, iNeedCure) VALUES
  (40, 0, 1, '正常', 0),
  (40, 1, 2, '异常', 1),
  (41, 0, 1, '正常', 0),
  (41, 1, 2, '肿大', 1),
  (42, 0, 1, '正常', 0),
  (42, 1, 2, '异常', 1),
  (43, 0, 1, '正常', 0),
  (43, 1, 2, '异常', 1),
  (44, 0, 1, '正常', 0),
  (44, 1, 2, '隐睾', 1),
  (45, 0, 1, '正常', 0),
  (45, 1, 2, '包茎', 1),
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

-- Value lists of the child forms.
INSERT INTO datatab (indexkey, sParamName, sParamVaue) VALUES
  (1, '血型', 'A型'), (1, '血型', 'B型'), (1, '血型', 'O型'), (1, '血型', 'AB型'), (1, '血型', '不详'),
  (3, '文化程度', '小学'), (3, '文化程度', '初中'), (3, '文化程度', '高中'), (3, '文化程度', '中专'),
  (3, '文化程度', '大专'), (3, '文化程度', '本科'), (3, '文化程度', '研究生'),
  (4, '职业', '工人'), (4, '职业', '农民'), (4, '职业', '干部'), (4, '职业', '教师'), (4, '职业', '医务人员'),
  (4, '职业', '个体'), (4, '职业', '其他'),
  (7, '户籍情况', '本市户籍'), (7, '户籍情况', '外地户籍'),
  (8, '分娩方式', '顺产'), (8, '分娩方式', '剖宫产'), (8, '分娩方式', '产钳'),
  (9, '会阴侧切', '无'), (9, '会阴侧切', '有'),
  (10, '胎次', '第一胎'), (10, '胎次', '第二胎'), (10, '胎次', '第三胎'),
  (11, '新生儿情况', '正常'), (11, '新生儿情况', '窒息'), (11, '新生儿情况', '早产'), (11, '新生儿情况', '低体重'),
  (12, '出生地点', '市妇幼保健院'), (12, '出生地点', '市人民医院'), (12, '出生地点', '乡镇卫生院'), (12, '出生地点', '家中'),
  (13, '喂养情况', '母乳喂养'), (13, '喂养情况', '混合喂养'), (13, '喂养情况', '人工喂养');

INSERT INTO schooltab (sName, sCode) VALUES ('花园幼儿园', 'hy'), ('阳光幼儿园', 'yg');

-- Ages of the check-ups, in months.
INSERT INTO jk_month_tj (iMonth, sName, iTJ) VALUES
  (1, '满月', 1), (3, '3个月', 1), (6, '6个月', 1), (8, '8个月', 1), (12, '1岁', 1), (18, '1岁半', 1),
  (24, '2岁', 1), (30, '2岁半', 1), (36, '3岁', 1), (48, '4岁', 1), (60, '5岁', 1), (72, '6岁', 1);

-- Vaccination rules: the month from which each dose is due.
INSERT INTO jk_yfjz_sort (iStartMonth, sMonthName, sName, sJieDuanName) VALUES
  (0, '出生', '乙肝疫苗', '第1剂'), (0, '出生', '卡介苗', '第1剂'), (1, '1月龄', '乙肝疫苗', '第2剂'),
  (2, '2月龄', '脊灰疫苗', '第1剂'), (3, '3月龄', '脊灰疫苗', '第2剂'), (3, '3月龄', '百白破疫苗', '第1剂'),
  (4, '4月龄', '脊灰疫苗', '第3剂'), (4, '4月龄', '百白破疫苗', '第2剂'), (5, '5月龄', '百白破疫苗', '第3剂'),
  (6, '6月龄', '乙肝疫苗', '第3剂'), (8, '8月龄', '麻疹疫苗', '第1剂'), (18, '18月龄', '百白破疫苗', '加强'),
  (48, '4周岁', '脊灰疫苗', '加强'), (72, '6周岁', '白破疫苗', '加强');

-- Registered children (the registration program registers; pelmora checks
-- them up): boys and girls from a few months to six years old on the day
-- the demo database is made, one name outside GB2312 (玥). A card number is
-- the month of registration and a running number.
INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, dCreateDate, sTel, sAddr, sFather, sFHeight, sMonth,
                        sMHeight, sCMB1, sCMB2)
SELECT CONCAT(DATE_FORMAT(c.born + INTERVAL 1 MONTH, '%Y%m'), c.n), c.name, c.sex, c.born,
       c.born + INTERVAL 1 MONTH, c.tel, c.addr, c.father, c.fh, c.mother, c.mh, c.blood, c.school
FROM (
  SELECT '0001' AS n, '王小明' AS name, 1 AS sex, CURDATE() - INTERVAL 5 MONTH AS born, '0000-1111111' AS tel,
         '沐城市东街1号' AS addr, '王大海' AS father, '175' AS fh, '林月' AS mother, '162' AS mh,
         'A型' AS blood, '' AS school
  UNION ALL SELECT '0002', '李欣怡', 0, CURDATE() - INTERVAL 14 MONTH, '0000-2222222', '沐城市南街8号',
         '李强', '170', '周敏', '158', 'O型', ''
  UNION ALL SELECT '0003', '张子轩', 1, CURDATE() - INTERVAL 31 MONTH, '0000-3333333', '沐城市西街12号',
         '张伟', '178', '陈静', '165', 'B型', '花园幼儿园'
  UNION ALL SELECT '0004', '陈玥', 0, CURDATE() - INTERVAL 48 MONTH - INTERVAL 10 DAY, '0000-4444444',
         '沐城市北街3号', '陈刚', '172', '吴丽', '160', 'AB型', '阳光幼儿园'
  UNION ALL SELECT '0005', '刘浩然', 1, CURDATE() - INTERVAL 6 YEAR - INTERVAL 2 MONTH, '0000-5555555',
         '沐城市中山路20号', '刘军', '180', '杨洁', '163', 'A型', '阳光幼儿园'
) AS c;
