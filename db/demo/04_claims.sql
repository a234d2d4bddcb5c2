-- Demo data, step 4: claim documents and their rows, from 1399/01/01 to the
-- end of 1403, in date order.
--
-- Document types and their rows:
--    1 group documents            3 to 20 rows of outpatient services (section 501)
--    2 contracted centres         5 to 40 rows of hospital services at one hospital
--   -2 pharmacy                   5 to 30 rows of medicines at one pharmacy
--   -1 dentistry                  2 to 12 rows of dental services at one dental clinic
--    3 letters of introduction    1 row (section 501, with a letter number), number 0
--    4 other documents            1 to 4 rows of any service, number 0
-- Numbers run on per group over the types below 3; types 3 and 4 carry 0.
-- Amounts follow the service's tariff, grow about 35% a year and keep
-- paid (m_repare) <= tariff (m_price) <= claimed (m_damage).

CREATE TEMP TABLE demo_center_count ON COMMIT DROP AS
SELECT kind, count(*)::integer AS cnt FROM demo_center GROUP BY kind;

CREATE TEMP TABLE demo_number_base ON COMMIT DROP AS
SELECT g.code_group,
       coalesce((SELECT max(num_sup_ins_hdr) FROM Sup_Ins_hdr WHERE code_type < 3 AND code_group = g.code_group), 0)
           AS base
  FROM (VALUES (0), (1), (2)) AS g(code_group);

CREATE TEMP TABLE demo_header ON COMMIT DROP AS
WITH candidate AS (
    SELECT j, t.code_type,
           CASE t.code_type
               WHEN 1 THEN 3 + pg_temp.demo_rnd(j, 402, 18)
               WHEN 2 THEN 5 + pg_temp.demo_rnd(j, 402, 36)
               WHEN -2 THEN 5 + pg_temp.demo_rnd(j, 402, 26)
               WHEN -1 THEN 2 + pg_temp.demo_rnd(j, 402, 11)
               WHEN 3 THEN 1
               ELSE 1 + pg_temp.demo_rnd(j, 402, 4) END::integer AS size
      FROM demo_param p
     CROSS JOIN generate_series(1, p.claim_rows / 3 + 1000) AS j
     CROSS JOIN LATERAL (SELECT CASE WHEN r < 35 THEN 1 WHEN r < 55 THEN 2 WHEN r < 70 THEN -2
                                     WHEN r < 80 THEN -1 WHEN r < 90 THEN 3 ELSE 4 END AS code_type
                           FROM (SELECT pg_temp.demo_rnd(j, 401, 100) AS r) AS x) AS t
), placed AS (
    SELECT c.*, sum(c.size) OVER (ORDER BY c.j) - c.size AS first FROM candidate c
), kept AS (
    SELECT pl.j, pl.code_type, pl.first, least(pl.size, p.claim_rows - pl.first)::integer AS size,
           count(*) OVER () AS total
      FROM placed pl CROSS JOIN demo_param p
     WHERE pl.first < p.claim_rows
)
SELECT k.j, k.code_type, k.first, k.size,
       p.header_base + k.j AS id_sup_ins_hdr,
       CASE k.code_type WHEN 1 THEN 1 WHEN 3 THEN 0 WHEN 4 THEN 0 ELSE 2 END AS code_group,
       sp.claims_from + ((k.j - 1) * (sp.last_day - sp.claims_from) / k.total)::integer AS day,
       -- The centre of the whole document where the type has one.
       CASE k.code_type WHEN -2 THEN 2 WHEN -1 THEN 6 WHEN 2 THEN 1 END AS center_kind,
       pg_temp.demo_rnd(k.j, 403, 1000000000) AS center_pick,
       CASE k.code_type WHEN 1 THEN 1 WHEN 3 THEN 1 WHEN -2 THEN 2 WHEN -1 THEN 3 WHEN 2 THEN 4 ELSE 5 END AS pool
  FROM kept k
 CROSS JOIN demo_param p
 CROSS JOIN demo_span sp;
ALTER TABLE demo_header ADD PRIMARY KEY (j);

-- Every requested row must have found its document.
DO $$
BEGIN
    IF (SELECT coalesce(sum(size), 0) FROM demo_header) <> (SELECT claim_rows FROM demo_param) THEN
        RAISE EXCEPTION 'demo data: claim documents do not hold the requested number of rows';
    END IF;
END
$$;

ALTER TABLE demo_header ADD COLUMN num integer;
UPDATE demo_header h
   SET num = CASE WHEN h.code_type < 3 THEN n.base + x.seq ELSE 0 END
  FROM (SELECT j, row_number() OVER (PARTITION BY code_group ORDER BY j) AS seq FROM demo_header) AS x,
       demo_number_base n
 WHERE x.j = h.j AND n.code_group = h.code_group;
ANALYZE demo_header;

SELECT pg_temp.demo_set_aside_indexes('sup_ins_itm', claim_rows) FROM demo_param;
SELECT pg_temp.demo_set_aside_indexes('sup_ins_hdr', count(*)) FROM demo_header;

INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, code_group, ins_code_person,
                         ins_time, edi_code_person, edi_time, Final_Edit, Final_Date)
SELECT h.id_sup_ins_hdr, h.num, d.p, h.code_type, h.code_group, p.operator,
       d.g + interval '9 hours' + make_interval(secs => pg_temp.demo_rnd(h.j, 404, 7 * 3600)),
       NULL, NULL,
       -- Documents older than three months are finalised.
       (h.day < sp.last_day - 90 AND pg_temp.demo_rnd(h.j, 405, 100) < 97)::integer,
       CASE WHEN h.day < sp.last_day - 90 AND pg_temp.demo_rnd(h.j, 405, 100) < 97 THEN fd.p ELSE '' END
  FROM demo_header h
 CROSS JOIN demo_param p
 CROSS JOIN demo_span sp
  JOIN demo_day d ON d.n = h.day
  JOIN demo_day fd ON fd.n = least(h.day + 10 + pg_temp.demo_rnd(h.j, 406, 30)::integer, sp.last_day)
 ORDER BY h.j;

-- The rows: one per (document, k). The beneficiary is any person (a few of
-- them claim more often); the row names the head of the household as the
-- insured person and the member as the dependant (0 for the head himself).
INSERT INTO Sup_Ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, sub_code_person, code_center,
                         code_type, code_service, sdate, TarkhisDate, Itm_RegDate, m_damage, m_price, m_repare,
                         description, num_let, name_location, ins_code_person, ins_time, edi_code_person, edi_time)
SELECT p.row_base + r.r,
       r.id_sup_ins_hdr,
       r.num,
       m.head_code,
       CASE WHEN m.rel = 0 THEN 0 ELSE m.code END,
       coalesce(dc.code_center, rc.code_center),
       CASE WHEN r.code_type IN (1, 3) THEN 501 ELSE s.c1 END,
       s.code_service,
       sd.p,
       td.p,
       hd.p,
       a.damage,
       a.price,
       a.repare,
       CASE WHEN pg_temp.demo_rnd(r.r, 420, 100) < 12
            THEN (ARRAY['طبق فاکتور پیوست', 'با معرفی نامه', 'اورژانسی', 'بیمار خاص', 'نسخه الکترونیک',
                        'مدارک کامل است'])[1 + pg_temp.demo_rnd(r.r, 421, 6)]
            ELSE '' END,
       CASE WHEN r.code_type = 3 THEN left(hd.p, 4) || '/' || (100 + pg_temp.demo_rnd(r.j, 422, 9900)) ELSE '' END,
       '',
       p.operator,
       hd.g + interval '9 hours' + make_interval(secs => pg_temp.demo_rnd(r.j, 404, 7 * 3600) + 40 * r.k),
       NULL,
       NULL
  FROM (SELECT h.j, h.id_sup_ins_hdr, h.num, h.code_type, h.day, h.pool, h.center_kind, h.center_pick, k.k,
               h.first + k.k + 1 AS r
          FROM demo_header h
         CROSS JOIN LATERAL generate_series(0, h.size - 1) AS k(k)) AS r
 CROSS JOIN demo_param p
 CROSS JOIN demo_span sp
  JOIN demo_member m
    ON m.i = 1 + CASE WHEN pg_temp.demo_rnd(r.r, 410, 100) < 60 THEN pg_temp.demo_rnd(r.r, 411, p.persons)
                      ELSE pg_temp.demo_rnd(r.r, 412, greatest(1, p.persons / 8)) END
  JOIN demo_pool pl ON pl.pool = r.pool
  JOIN demo_pool_slot ps ON ps.pool = r.pool AND ps.n = pg_temp.demo_rnd(r.r, 413, pl.cnt)
  JOIN demo_service s ON s.code_service = ps.code_service
  JOIN demo_center_count rcc ON rcc.kind = s.kind
  JOIN demo_center rc ON rc.kind = s.kind AND rc.n = pg_temp.demo_rnd(r.r, 414, rcc.cnt)
  LEFT JOIN demo_center_count dcc ON dcc.kind = r.center_kind
  LEFT JOIN demo_center dc ON dc.kind = r.center_kind AND dc.n = r.center_pick % dcc.cnt
 CROSS JOIN LATERAL (SELECT CASE WHEN s.c1 IN (502, 503) THEN 1 + pg_temp.demo_rnd(r.r, 415, 6)::integer ELSE 0 END
                                AS stay,
                            pg_temp.demo_rnd(r.r, 416, 40)::integer AS lag) AS st
  JOIN demo_day hd ON hd.n = r.day
  JOIN demo_day sd ON sd.n = r.day - st.lag - st.stay
  JOIN demo_day td ON td.n = r.day - st.lag
 CROSS JOIN LATERAL (SELECT dm.damage, pr.price,
                            CASE WHEN pg_temp.demo_rnd(r.r, 417, 100) < 4 THEN 0
                                 ELSE floor(pr.price * (50 + pg_temp.demo_rnd(r.r, 418, 51)) / 100 / 10000) * 10000
                            END::numeric(19, 4) AS repare
                       FROM (SELECT greatest(10000, floor(s.price * power(1.35::float8, (r.day - sp.tariff_year) / 365.0::float8)
                                                          * (60 + pg_temp.demo_rnd(r.r, 419, 141)) / 100 / 10000)
                                                    * 10000)::numeric(19, 4) AS damage) AS dm
                      CROSS JOIN LATERAL (SELECT greatest(10000, floor(dm.damage * (70 + pg_temp.demo_rnd(r.r, 423, 31))
                                                                       / 100 / 10000) * 10000)::numeric(19, 4)
                                                     AS price) AS pr) AS a
 ORDER BY r.r;
