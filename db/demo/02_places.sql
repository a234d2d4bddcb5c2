-- Demo data, step 2: workplaces, companies, medical centres, section types,
-- services and their ceilings. The counts grow with the number of persons.

-- Workplaces ("محل خدمت"): an office in a city.
INSERT INTO service_location (code_location, name_location)
SELECT p.location_base + w.i,
       u.unit || ' ' || c.city
           || CASE WHEN w.i > u.cnt * c.cnt THEN ' - واحد ' || ((w.i - 1) / (u.cnt * c.cnt) + 1) ELSE '' END
  FROM demo_param p
 CROSS JOIN LATERAL generate_series(1, greatest(20, least(2000, p.persons / 400))::integer) AS w(i)
  JOIN (SELECT (row_number() OVER ())::integer - 1 AS n, count(*) OVER ()::integer AS cnt, unit FROM (VALUES
            ('اداره کل آموزش و پرورش'), ('اداره آموزش و پرورش'), ('دانشگاه علوم پزشکی'), ('اداره کل راه و شهرسازی'),
            ('شرکت آب و فاضلاب'), ('شرکت توزیع نیروی برق'), ('اداره کل دامپزشکی'), ('اداره کل منابع طبیعی'),
            ('فرمانداری'), ('شهرداری'), ('اداره ثبت اسناد و املاک'), ('دادگستری'), ('اداره پست'),
            ('شرکت گاز'), ('اداره کل تعاون، کار و رفاه اجتماعی'), ('اداره کل امور مالیاتی'),
            ('اداره کل ورزش و جوانان'), ('اداره کل فرهنگ و ارشاد اسلامی'), ('کتابخانه های عمومی'),
            ('اداره کل استاندارد'), ('جهاد کشاورزی'), ('اداره کل بهزیستی'), ('دانشگاه'), ('اداره کل میراث فرهنگی')
        ) AS v(unit)) AS u ON u.n = (w.i - 1) % u.cnt
  JOIN (SELECT n, count(*) OVER ()::integer AS cnt, city FROM demo_city) AS c
    ON c.n = ((w.i - 1) / u.cnt) % c.cnt;

-- Companies of contracted staff; -1 ("بدون شرکت") is left as it is.
INSERT INTO person_Company (Code_Copany, Name_Company)
SELECT p.company_base + w.i,
       'شرکت ' || k.kind || ' ' || s.name
           || CASE WHEN w.i > k.cnt * s.cnt THEN ' ' || ((w.i - 1) / (k.cnt * s.cnt) + 1) ELSE '' END
  FROM demo_param p
 CROSS JOIN LATERAL generate_series(1, greatest(10, least(300, p.persons / 5000))::integer) AS w(i)
  JOIN (SELECT (row_number() OVER ())::integer - 1 AS n, count(*) OVER ()::integer AS cnt, kind FROM (VALUES
            ('خدمات'), ('مهندسی'), ('بازرگانی'), ('صنایع'), ('فنی و مهندسی'), ('پیمانکاری'),
            ('حمل و نقل'), ('نرم افزاری'), ('ساختمانی'), ('تولیدی')
        ) AS v(kind)) AS k ON k.n = (w.i - 1) % k.cnt
  JOIN (SELECT (row_number() OVER ())::integer - 1 AS n, count(*) OVER ()::integer AS cnt, name FROM (VALUES
            ('آرمان'), ('پارس'), ('سپهر'), ('البرز'), ('آریا'), ('کاوش'), ('نوین'), ('پیشگامان'),
            ('مهراز'), ('دنا'), ('زاگرس'), ('سپیدار'), ('آسمان'), ('توسعه'), ('امید'), ('آفتاب'),
            ('کیهان'), ('رهپویان'), ('سامان'), ('تدبیر')
        ) AS v(name)) AS s ON s.n = ((w.i - 1) / k.cnt) % s.cnt;

-- Medical centres of eight kinds; each kind gets its share of the codes.
--   1 hospital, 2 pharmacy, 3 laboratory, 4 clinic, 5 doctor's office,
--   6 dental clinic, 7 imaging centre, 8 optician
CREATE TEMP TABLE demo_center_kind ON COMMIT DROP AS
SELECT * FROM (VALUES
    (1, 'بیمارستان', 10), (2, 'داروخانه دکتر', 20), (3, 'آزمایشگاه', 12), (4, 'کلینیک', 12),
    (5, 'مطب دکتر', 24), (6, 'کلینیک دندانپزشکی', 10), (7, 'مرکز تصویربرداری', 6), (8, 'عینک سازی', 6)
) AS v(kind, title, share);

CREATE TEMP TABLE demo_center ON COMMIT DROP AS
WITH total AS (
    SELECT greatest(40, least(3000, persons / 250))::integer AS n FROM demo_param
), per_kind AS (
    SELECT k.kind, k.title, greatest(2, t.n * k.share / 100) AS cnt,
           sum(greatest(2, t.n * k.share / 100)) OVER (ORDER BY k.kind) - greatest(2, t.n * k.share / 100) AS before
      FROM demo_center_kind k CROSS JOIN total t
)
SELECT k.kind, (i - 1)::integer AS n, k.cnt::integer AS cnt, (p.center_base + k.before + i)::integer AS code_center,
       k.title || ' '
           || CASE WHEN k.kind IN (2, 5) THEN l.fa
                   ELSE (ARRAY['امام رضا', 'شفا', 'پارس', 'سینا', 'رازی', 'میلاد', 'آتیه', 'مهر', 'نور', 'امید',
                               'بهار', 'قائم', 'پاستور', 'ابن سینا', 'شهید بهشتی', 'آسیا'])[1 + (i - 1) % 16] END
           || ' ' || c.city AS name_center
  FROM per_kind k
 CROSS JOIN demo_param p
 CROSS JOIN LATERAL generate_series(1, k.cnt) AS i
  JOIN demo_last_name l ON l.n = pg_temp.demo_rnd(k.kind * 100000 + i, 301, (SELECT count(*) FROM demo_last_name))
  JOIN demo_city c ON c.n = pg_temp.demo_rnd(k.kind * 100000 + i, 302, (SELECT count(*) FROM demo_city));
ALTER TABLE demo_center ADD PRIMARY KEY (kind, n);
ANALYZE demo_center;

INSERT INTO sup_ins_center (code_center, name_center)
SELECT code_center, name_center FROM demo_center ORDER BY code_center;

-- Section types of services (501 comes with a new database).
INSERT INTO sup_ins_service_type (code_type, name_type) VALUES
    (501, 'سرپایی و پاراکلینیک'),
    (502, 'بستری و جراحی'),
    (503, 'زایمان و ناباروری'),
    (504, 'عینک و سمعک'),
    (505, 'فیزیوتراپی و توانبخشی')
ON CONFLICT (code_type) DO NOTHING;

-- Services: code (its first three digits are the section type), name, the
-- usual tariff in rials in 1402, where it is given (centre kind), how often it
-- is claimed, whether retired members may claim it, and its ceiling per
-- beneficiary (0: none). The dental services share the prefix 501101 and the
-- pharmacy service is 501099, as the claim window's searches expect.
CREATE TEMP TABLE demo_service ON COMMIT DROP AS
SELECT code_service, name_service, left(code_service::text, 3)::integer AS c1, price, kind, weight,
       retiree, ceiling
  FROM (VALUES
    (501001, 'ویزیت پزشک عمومی', 1500000, 5, 60, 1, 20000000),
    (501002, 'ویزیت پزشک متخصص', 2500000, 5, 50, 1, 30000000),
    (501003, 'ویزیت پزشک فوق تخصص', 3500000, 5, 15, 1, 30000000),
    (501004, 'ویزیت روانپزشک', 3000000, 5, 6, 1, 20000000),
    (501010, 'آزمایش خون (CBC)', 800000, 3, 40, 1, 0),
    (501011, 'آزمایش قند و چربی خون', 1200000, 3, 35, 1, 0),
    (501012, 'آزمایش تیروئید', 1800000, 3, 15, 1, 0),
    (501013, 'آزمایش ادرار', 400000, 3, 20, 1, 0),
    (501014, 'پاتولوژی', 4000000, 3, 5, 1, 40000000),
    (501020, 'رادیولوژی ساده', 1500000, 7, 20, 1, 0),
    (501021, 'سونوگرافی', 3000000, 7, 20, 1, 30000000),
    (501022, 'سی تی اسکن', 8000000, 7, 8, 1, 50000000),
    (501023, 'ام آر آی', 15000000, 7, 8, 1, 60000000),
    (501024, 'ماموگرافی', 4000000, 7, 4, 1, 20000000),
    (501025, 'تراکم سنجی استخوان', 3500000, 7, 3, 1, 15000000),
    (501030, 'نوار قلب', 700000, 4, 12, 1, 0),
    (501031, 'اکوکاردیوگرافی', 5000000, 4, 6, 1, 30000000),
    (501032, 'تست ورزش', 4500000, 4, 3, 1, 20000000),
    (501033, 'هولتر مانیتورینگ', 3800000, 4, 2, 1, 20000000),
    (501034, 'آندوسکوپی', 9000000, 1, 3, 1, 40000000),
    (501035, 'کولونوسکوپی', 11000000, 1, 2, 1, 40000000),
    (501099, 'داروی سرپایی', 2000000, 2, 80, 1, 0),
    (501101, 'خدمات دندانپزشکی عمومی', 5000000, 6, 10, 1, 0),
    (5011011, 'جرم گیری و بروساژ', 3000000, 6, 8, 1, 10000000),
    (5011012, 'ترمیم دندان (کامپوزیت)', 6000000, 6, 10, 1, 40000000),
    (5011013, 'درمان ریشه (عصب کشی)', 12000000, 6, 6, 1, 50000000),
    (5011014, 'کشیدن دندان', 2500000, 6, 5, 1, 15000000),
    (5011015, 'روکش دندان', 20000000, 6, 3, 1, 60000000),
    (5011016, 'ایمپلنت دندان', 60000000, 6, 2, 0, 120000000),
    (502001, 'بستری در بخش داخلی', 30000000, 1, 6, 1, 0),
    (502002, 'جراحی عمومی', 60000000, 1, 4, 1, 0),
    (502003, 'جراحی قلب باز', 400000000, 1, 1, 1, 600000000),
    (502004, 'آنژیوگرافی', 40000000, 1, 2, 1, 100000000),
    (502005, 'آنژیوپلاستی', 150000000, 1, 1, 1, 300000000),
    (502006, 'جراحی ارتوپدی', 120000000, 1, 2, 1, 300000000),
    (502007, 'جراحی آب مروارید', 50000000, 1, 2, 1, 120000000),
    (502008, 'جراحی لیزیک چشم', 70000000, 4, 1, 0, 100000000),
    (502009, 'شیمی درمانی', 80000000, 1, 1, 1, 0),
    (502010, 'دیالیز', 10000000, 1, 2, 1, 0),
    (502011, 'بستری در بخش مراقبت های ویژه', 200000000, 1, 1, 1, 0),
    (503001, 'زایمان طبیعی', 40000000, 1, 2, 1, 80000000),
    (503002, 'سزارین', 60000000, 1, 2, 1, 100000000),
    (503003, 'درمان ناباروری', 150000000, 4, 1, 0, 200000000),
    (504001, 'عینک طبی', 8000000, 8, 8, 1, 15000000),
    (504002, 'لنز تماسی', 5000000, 8, 2, 1, 10000000),
    (504003, 'سمعک', 60000000, 4, 1, 1, 80000000),
    (505001, 'فیزیوتراپی (هر جلسه)', 1200000, 4, 10, 1, 40000000),
    (505002, 'گفتار درمانی', 1500000, 4, 2, 1, 30000000),
    (505003, 'کاردرمانی', 1500000, 4, 2, 1, 30000000)
  ) AS v(code_service, name_service, price, kind, weight, retiree, ceiling);
ALTER TABLE demo_service ADD PRIMARY KEY (code_service);

INSERT INTO sup_ins_service (code_service, name_service, cns, c1, Active, Bazneshateh)
SELECT code_service, name_service, '0' || code_service, c1, 1, retiree FROM demo_service
ON CONFLICT (code_service) DO NOTHING;

INSERT INTO sup_ins_service_limit (code_service, limits_price)
SELECT code_service, ceiling FROM demo_service WHERE ceiling > 0
ON CONFLICT (code_service) DO NOTHING;

INSERT INTO sup_ins_service_type_limit (code_type, limits_price) VALUES
    (501, 300000000), (502, 1500000000), (503, 250000000), (504, 100000000), (505, 80000000)
ON CONFLICT (code_type) DO NOTHING;

-- Which services a claim row may name, by document type, each service
-- repeated by its weight so that a uniform pick follows the weights:
--   1 outpatient services of section 501 (documents of types 1 and 3)
--   2 pharmacy (type -2)      3 dental (type -1)
--   4 hospital services (type 2)          5 every service (type 4)
CREATE TEMP TABLE demo_pool_slot ON COMMIT DROP AS
SELECT pool, (row_number() OVER (PARTITION BY pool ORDER BY code_service, w))::integer - 1 AS n, code_service
  FROM (SELECT s.code_service, pool.pool
          FROM demo_service s
          JOIN (VALUES (1), (2), (3), (4), (5)) AS pool(pool)
            ON CASE pool.pool
                   WHEN 1 THEN s.c1 = 501 AND s.kind NOT IN (2, 6)
                   WHEN 2 THEN s.kind = 2
                   WHEN 3 THEN s.kind = 6
                   WHEN 4 THEN s.kind IN (1, 3, 7)
                   ELSE true END) AS sp
  JOIN demo_service s USING (code_service)
 CROSS JOIN LATERAL generate_series(1, s.weight) AS w;
ALTER TABLE demo_pool_slot ADD PRIMARY KEY (pool, n);
CREATE TEMP TABLE demo_pool ON COMMIT DROP AS
SELECT pool, count(*)::integer AS cnt FROM demo_pool_slot GROUP BY pool;
ANALYZE demo_pool_slot;

-- How many of each list there are, for the picks of the next steps.
CREATE TEMP TABLE demo_count ON COMMIT DROP AS
SELECT (SELECT count(*) FROM service_location, demo_param WHERE code_location > location_base) AS locations,
       (SELECT count(*) FROM person_Company, demo_param WHERE Code_Copany > company_base) AS companies,
       (SELECT count(*) FROM demo_last_name) AS last_names,
       (SELECT count(*) FROM demo_city) AS cities,
       (SELECT count(*) FROM demo_street) AS streets;
