-- Demo definitions of the report builder, so that a new installation has
-- reports to run: persons by workplace, member counts per workplace, claims per
-- centre in a date range, and the claims of one person (a statement report).
-- The definition tables are maintained by the administrator; these rows are a
-- starting point and may be changed or removed freely.

INSERT INTO tbl_Top_RPT (ID, Name) VALUES
    (1, 'گزارشهای اعضا'),
    (2, 'گزارشهای اسناد خسارت');

-- Condition kinds. OPR_Action is written between the expression and the value.
INSERT INTO TBL_RPT_PARAMETERS (PRM_ID, PRM_TITLE, PRM_TYPE, OPR_Action, PRM_PROPERTY) VALUES
    (1, 'محل خدمت', 5, ' IN ', '[SQL=select name_location as name, code_location as id from service_location order by name_location]'),
    (2, 'تاریخ ثبت از', 3, ' >= ', NULL),
    (3, 'تاریخ ثبت تا', 3, ' <= ', NULL),
    (4, 'نسبت', 2, ' = ', '[SQL=select name_relation as name, code_relation as id from person_relation order by code_relation]'),
    (5, 'نام خانوادگی (شروع با)', 7, ' ^@ ', NULL),
    (6, 'فقط اعضای فعال', 6, ' = ', NULL),
    (7, 'کد عضو', 1, ' = ', NULL),
    (8, 'مرکز درمانی', 5, ' IN ', '[SQL=select name_center as name, code_center as id from sup_ins_center order by name_center]'),
    (9, 'تاریخ سند از', 3, ' >= ', NULL),
    (10, 'تاریخ سند تا', 3, ' <= ', NULL),
    (11, 'کد عضو', 1, '', NULL);

INSERT INTO tbl_RPTS (RPT_ID, TOP_RPT_ID, RPT_TITLE, SOURCE_TYPE, LAST_SQL, LAST_SQL2, SELF_WHERE, GROUP_TITLE, HAVEING_Titlle, WHERE_RPT_ID) VALUES
    (1, 1, 'فهرست اعضا به تفکیک محل خدمت', 1,
     'FROM person p LEFT OUTER JOIN service_location l ON p.code_location = l.code_location',
     'LEFT OUTER JOIN person_relation r ON p.code_relation = r.code_relation', NULL, NULL, NULL, NULL),
    (2, 1, 'تعداد اعضا به تفکیک محل خدمت', 1,
     'FROM person p LEFT OUTER JOIN service_location l ON p.code_location = l.code_location', NULL,
     'p.code_location IS NOT NULL', 'GROUP BY l.name_location', NULL, NULL),
    (3, 2, 'خسارتها به تفکیک مرکز درمانی', 1,
     'FROM sup_ins_itm i LEFT OUTER JOIN sup_ins_center c ON i.code_center = c.code_center', NULL,
     'i.sdate IS NOT NULL', 'GROUP BY c.name_center', NULL, NULL),
    (4, 2, 'ردیفهای خسارت یک عضو', 2,
     'SELECT * FROM rpt_person_claims({values})', NULL, NULL, NULL, NULL, NULL);

-- DTL_TYPE 1 column, 4 condition, 5 sort key.
INSERT INTO tbl_RPT_Detail (RPT_ID, DTL_ID, DTL_TYPE, DTL_TITLE, DTL_FTITLE, INDEX_ID, AD_ID, Prm_ID) VALUES
    (1, 1, 1, 'p.code_person', 'کد عضو', 1, NULL, NULL),
    (1, 2, 1, 'p.name_person', 'نام', 2, NULL, NULL),
    (1, 3, 1, 'p.national_id', 'کد ملی', 3, NULL, NULL),
    (1, 4, 1, 'l.name_location', 'محل خدمت', 4, NULL, NULL),
    (1, 5, 1, 'r.name_relation', 'نسبت', 5, NULL, NULL),
    (1, 6, 1, 'p.sdate', 'تاریخ ثبت', 6, NULL, NULL),
    (1, 7, 1, 'p.mobil', 'موبایل', 7, NULL, NULL),
    (1, 20, 5, 'l.name_location', 'محل خدمت', NULL, 1, NULL),
    (1, 21, 5, 'p.name_person', 'نام', NULL, 2, NULL),
    (1, 30, 4, 'p.code_location', NULL, 1, NULL, 1),
    (1, 31, 4, 'p.sdate', NULL, 2, NULL, 2),
    (1, 32, 4, 'p.sdate', NULL, 3, NULL, 3),
    (1, 33, 4, 'p.code_relation', NULL, 4, NULL, 4),
    (1, 34, 4, 'p.lname', NULL, 5, NULL, 5),
    (1, 35, 4, 'p.active', NULL, 6, NULL, 6),
    (1, 36, 4, 'p.code_person', NULL, 7, NULL, 7),

    (2, 1, 1, 'l.name_location', 'محل خدمت', 1, NULL, NULL),
    (2, 2, 1, 'count(p.code_person)', 'تعداد اعضا', 2, NULL, NULL),
    (2, 20, 5, 'l.name_location', 'محل خدمت', NULL, 1, NULL),
    (2, 30, 4, 'p.sdate', NULL, 1, NULL, 2),
    (2, 31, 4, 'p.sdate', NULL, 2, NULL, 3),
    (2, 32, 4, 'p.active', NULL, 3, NULL, 6),

    (3, 1, 1, 'c.name_center', 'مرکز درمانی', 1, NULL, NULL),
    (3, 2, 1, 'count(*)', 'تعداد ردیف', 2, NULL, NULL),
    (3, 3, 1, 'sum(i.m_damage)', 'خسارت', 3, NULL, NULL),
    (3, 4, 1, 'sum(i.m_price)', 'تعرفه', 4, NULL, NULL),
    (3, 5, 1, 'sum(i.m_repare)', 'پرداختی', 5, NULL, NULL),
    (3, 20, 5, 'c.name_center', 'مرکز درمانی', NULL, 1, NULL),
    (3, 30, 4, 'i.sdate', NULL, 1, NULL, 9),
    (3, 31, 4, 'i.sdate', NULL, 2, NULL, 10),
    (3, 32, 4, 'i.code_center', NULL, 3, NULL, 8),

    (4, 1, 1, 'sdate', 'تاریخ', 1, NULL, NULL),
    (4, 2, 1, 'name_center', 'مرکز درمانی', 2, NULL, NULL),
    (4, 3, 1, 'name_service', 'خدمت', 3, NULL, NULL),
    (4, 4, 1, 'm_repare', 'پرداختی', 4, NULL, NULL),
    (4, 30, 4, '', NULL, 1, NULL, 11);

-- The statement report's rows: the claim rows of a member and dependants.
CREATE FUNCTION rpt_person_claims(p_code_person text)
RETURNS TABLE (sdate varchar, name_center varchar, name_service varchar, m_damage numeric, m_price numeric,
               m_repare numeric)
LANGUAGE sql STABLE AS $$
    SELECT i.sdate, c.name_center, s.name_service, i.m_damage, i.m_price, i.m_repare
      FROM sup_ins_itm i
      LEFT OUTER JOIN sup_ins_center c ON i.code_center = c.code_center
      LEFT OUTER JOIN sup_ins_service s ON i.code_service = s.code_service
     WHERE i.code_person::text = p_code_person OR i.sub_code_person::text = p_code_person
     ORDER BY i.sdate, i.id_sup_ins_itm
$$;
