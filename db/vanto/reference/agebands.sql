-- The age bands of the guidance texts: the ages of the routine child
-- check-ups, in completed months, named as the guidance editor lists them.
-- The six texts of each band are left for the clinic to write; the editor
-- changes texts only and never adds or removes a band.
INSERT INTO jk_month (iMonth, sName, sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL) VALUES
  (1, '满月', '', '', '', '', '', ''),
  (3, '3个月', '', '', '', '', '', ''),
  (6, '6个月', '', '', '', '', '', ''),
  (8, '8个月', '', '', '', '', '', ''),
  (12, '1岁', '', '', '', '', '', ''),
  (18, '1岁半', '', '', '', '', '', ''),
  (24, '2岁', '', '', '', '', '', ''),
  (30, '2岁半', '', '', '', '', '', ''),
  (36, '3岁', '', '', '', '', '', ''),
  (48, '4岁', '', '', '', '', '', ''),
  (60, '5岁', '', '', '', '', '', ''),
  (72, '6岁', '', '', '', '', '', '');
