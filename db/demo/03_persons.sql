-- Demo data, step 3: households and their members.
--
-- A household is a head (relation 0, carrying its own national identity number
-- and code as head number and head code) and its dependants: a spouse, children
-- and now and then a parent of the head, all pointing at the head's national
-- identity number and code. Households take turns until the requested number
-- of persons is reached; the last one may be cut short.

-- The date window of new persons is the claim registration window when it is
-- set up (one settings row); otherwise the registration date and no end.
CREATE TEMP TABLE demo_window ON COMMIT DROP AS
SELECT CASE WHEN count(*) = 1 THEN max(limit_date_f) END AS date_from,
       CASE WHEN count(*) = 1 THEN max(limit_date_t) END AS date_to
  FROM sup_ins_itm_setting;

CREATE TEMP TABLE demo_household ON COMMIT DROP AS
SELECT s.h,
       s.first,
       least(s.size, p.persons - s.first)::integer AS size,
       s.first + 1 AS head_i,
       p.person_base + s.first + 1 AS head_code,
       CASE WHEN pg_temp.demo_rnd(s.h, 102, 100) < 88 THEN 1 ELSE 2 END AS head_sex,
       least(s.size, p.persons - s.first) >= 2 AND pg_temp.demo_rnd(s.h, 103, 100) < 90 AS has_spouse,
       pg_temp.demo_rnd(s.h, 104, cnt.last_names)::integer AS lname_n,
       CASE WHEN pg_temp.demo_rnd(s.h, 105, 100) < 35 THEN 0
            ELSE 1 + pg_temp.demo_rnd(s.h, 106, cnt.cities - 1)::integer END AS city_n,
       ws.work_status,
       CASE WHEN ws.work_status = -1 THEN 0
            ELSE p.location_base + 1 + pg_temp.demo_rnd(s.h, 108, cnt.locations)
       END::integer AS code_location,
       CASE WHEN ws.work_status = 4
            THEN p.company_base + 1 + pg_temp.demo_rnd(s.h, 109, cnt.companies)
            ELSE -1 END::integer AS code_company,
       (pg_temp.demo_rnd(s.h, 110, 100) < 94)::integer AS active,
       sp.birth_from + pg_temp.demo_rnd(s.h, 112, sp.birth_to - sp.birth_from)::integer AS head_birth,
       sp.reg_from + pg_temp.demo_rnd(s.h, 114, sp.claims_from - sp.reg_from)::integer AS reg,
       sp.deactivate_from + pg_temp.demo_rnd(s.h, 115, sp.last_day - sp.deactivate_from)::integer AS deactivate,
       pg_temp.demo_rnd(s.h, 111, 4)::integer + 2 AS inactive_type,
       pg_temp.demo_rnd(s.h, 116, cnt.streets)::integer AS street_n,
       (2 + pg_temp.demo_rnd(s.h, 117, 8)) || lpad(pg_temp.demo_rnd(s.h, 118, 10000000)::text, 7, '0') AS tel_local,
       (1 + pg_temp.demo_rnd(s.h, 119, 9)) || lpad(pg_temp.demo_rnd(s.h, 120, 1000000000)::text, 9, '0') AS postal_code,
       '2' || lpad(pg_temp.demo_rnd(s.h, 121, 1000000000)::text, 9, '0') AS ins_num,
       '01' || lpad(pg_temp.demo_rnd(s.h, 122, 100000000000)::text, 11, '0') AS acc_num,
       1 + pg_temp.demo_rnd(s.h, 123, 40) AS alley,
       1 + pg_temp.demo_rnd(s.h, 124, 150) AS plate
  FROM (SELECT h, size, sum(size) OVER (ORDER BY h) - size AS first
          FROM (SELECT h,
                       CASE WHEN r < 18 THEN 1 WHEN r < 40 THEN 2 WHEN r < 65 THEN 3
                            WHEN r < 87 THEN 4 WHEN r < 96 THEN 5 ELSE 6 END AS size
                  FROM (SELECT h, pg_temp.demo_rnd(h, 101, 100) AS r
                          FROM demo_param, generate_series(1, persons) AS h) AS r) AS sized) AS s
 CROSS JOIN demo_param p
 CROSS JOIN demo_span sp
 CROSS JOIN demo_count cnt
 CROSS JOIN LATERAL (SELECT CASE WHEN r < 8 THEN -1 WHEN r < 48 THEN 1 WHEN r < 68 THEN 2 WHEN r < 88 THEN 3 ELSE 4 END
                                AS work_status
                       FROM (SELECT pg_temp.demo_rnd(s.h, 107, 100) AS r) AS x) AS ws
 WHERE s.first < p.persons;
ALTER TABLE demo_household ADD PRIMARY KEY (h);
ANALYZE demo_household;

-- One row per person: relation, sex, birth and the national identity number
-- (a place prefix and six digits, both taken from a one-to-one scramble of
-- the person's code modulo 40,000,000, so codes below 40,000,000 never share
-- a number; then the check digit).
CREATE TEMP TABLE demo_member ON COMMIT DROP AS
SELECT b.*,
       lpad(b.nine::text, 9, '0')
           || (CASE WHEN b.ws % 11 < 2 THEN b.ws % 11 ELSE 11 - b.ws % 11 END)::text AS nid
  FROM (SELECT a.*,
               (a.nine / 100000000) % 10 * 10 + (a.nine / 10000000) % 10 * 9 + (a.nine / 1000000) % 10 * 8
                   + (a.nine / 100000) % 10 * 7 + (a.nine / 10000) % 10 * 6 + (a.nine / 1000) % 10 * 5
                   + (a.nine / 100) % 10 * 4 + (a.nine / 10) % 10 * 3 + a.nine % 10 * 2 AS ws
          FROM (SELECT r.*,
                       np.prefix::bigint * 1000000 + r.mix / 40 AS nine,
                       CASE r.rel WHEN 0 THEN r.head_sex WHEN 1 THEN 3 - r.head_sex
                                  WHEN 2 THEN 1 WHEN 3 THEN 2 WHEN 4 THEN 1 ELSE 2 END AS sex
                  FROM (SELECT hh.h, k.k, hh.head_sex, hh.head_i, hh.head_code,
                               hh.first + k.k + 1 AS i,
                               p.person_base + hh.first + k.k + 1 AS code,
                               ((p.person_base + hh.first + k.k + 1) * 12345677 + 4321) % 40000000 AS mix,
                               CASE WHEN k.k = 0 THEN 0
                                    WHEN k.k = 1 AND hh.has_spouse THEN 1
                                    WHEN k.k >= 2 AND k.k = hh.size - 1 AND hh.head_birth > sp.birth_from + 9000
                                         AND pg_temp.demo_rnd(hh.first + k.k + 1, 201, 100) < 12
                                        THEN 4 + pg_temp.demo_rnd(hh.first + k.k + 1, 202, 2)::integer
                                    ELSE 2 + pg_temp.demo_rnd(hh.first + k.k + 1, 203, 2)::integer END AS rel
                          FROM demo_household hh
                         CROSS JOIN demo_param p
                         CROSS JOIN demo_span sp
                         CROSS JOIN LATERAL generate_series(0, hh.size - 1) AS k(k)
                        OFFSET 0) AS r
                  JOIN demo_nid_prefix np ON np.n = r.mix % 40
                OFFSET 0) AS a
        OFFSET 0) AS b;
ALTER TABLE demo_member ADD PRIMARY KEY (i);
ANALYZE demo_member;

-- The numbers follow from the codes, so they can only meet a number that was
-- in the register before.
DO $$
BEGIN
    IF EXISTS (SELECT 1
                 FROM person o
                 JOIN demo_member m ON m.nid = o.national_id
                WHERE o.code_person <= (SELECT person_base FROM demo_param)) THEN
        RAISE EXCEPTION 'demo data: a generated national identity number is already in the register';
    END IF;
END
$$;

-- Birth, marriage and registration days of every member. Children are born
-- after the marriage; a spouse or child who joined later is registered later.
CREATE TEMP TABLE demo_member_day ON COMMIT DROP AS
SELECT d.i, d.birth, d.marriage,
       least(d.last_day, greatest(d.hh_reg, CASE WHEN d.rel IN (2, 3) THEN d.birth + 30
                                                 WHEN d.rel = 1 THEN d.marriage + 30
                                                 ELSE d.hh_reg END)) AS reg
  FROM (SELECT m.i, m.rel, hh.reg AS hh_reg, sp.last_day, mm.marriage,
               CASE m.rel
                   WHEN 0 THEN hh.head_birth
                   WHEN 1 THEN hh.head_birth + (3 - 2 * hh.head_sex) * pg_temp.demo_rnd(m.i, 204, 8 * 365)::integer
                   WHEN 2 THEN mm.marriage + 300 + ((m.k - 1) * 700 + pg_temp.demo_rnd(m.i, 205, 600)::integer)
                                                       % greatest(1, sp.last_day - 330 - mm.marriage)
                   WHEN 3 THEN mm.marriage + 300 + ((m.k - 1) * 700 + pg_temp.demo_rnd(m.i, 205, 600)::integer)
                                                       % greatest(1, sp.last_day - 330 - mm.marriage)
                   ELSE greatest(0, hh.head_birth - 7300 - pg_temp.demo_rnd(m.i, 206, 15 * 365)::integer)
               END AS birth
          FROM demo_member m
          JOIN demo_household hh USING (h)
         CROSS JOIN demo_span sp
         CROSS JOIN LATERAL (SELECT least(hh.head_birth + 7300 + pg_temp.demo_rnd(hh.h, 113, 3650)::integer,
                                          sp.last_day - 400) AS marriage) AS mm
        OFFSET 0) AS d;
ALTER TABLE demo_member_day ADD PRIMARY KEY (i);
ANALYZE demo_member_day;

SELECT pg_temp.demo_set_aside_indexes('person', persons) FROM demo_param;

INSERT INTO person (code_person, name_person, fname, lname, father, mobil, tel, fax, email, web,
                    address1, postal_code1, address2, postal_code2, country, province, city,
                    national_id, economical_id, sdate, edate, ins_time, edi_time, birthdate, marriagedate,
                    active, code_sex, code_job, code_education, code_group, code_sub_group, description,
                    code_relation, up_national_id, up_code_person, ins_num, acc_num, code_bank, have_depend,
                    code_location, ins_code_person, edi_code_person, Code_Work_Status, Code_Company,
                    Code_ActiveType, RegDate, Code_CreateType, under_support_Code, Membership_Fee)
SELECT m.code,
       f.fa || ' ' || l.fa,
       f.fa,
       l.fa,
       fa.fa,
       -- Young children are reached on the head's mobile.
       '09' || mp.prefix || lpad(pg_temp.demo_rnd(x.mobile_of, 210, 10000000)::text, 7, '0'),
       '0' || c.area || hh.tel_local,
       '',
       CASE WHEN md.birth < sp.last_day - 20 * 365 AND pg_temp.demo_rnd(m.i, 212, 100) < 35
            THEN f.en || '.' || l.en || pg_temp.demo_rnd(m.i, 213, 100) || '@'
                 || (ARRAY['gmail.com', 'yahoo.com', 'chmail.ir', 'outlook.com', 'mail.ir'])[1 + pg_temp.demo_rnd(m.i, 214, 5)]
            ELSE '' END,
       '',
       c.city || '، خیابان ' || st.name || '، کوچه ' || hh.alley || '، پلاک ' || hh.plate,
       hh.postal_code,
       '',
       '',
       '0',
       c.province,
       c.city,
       m.nid,
       '',
       coalesce(w.date_from, rd.p),
       CASE WHEN hh.active = 0 THEN dd.p ELSE coalesce(w.date_to, '') END,
       rd.g + interval '8 hours' + make_interval(secs => pg_temp.demo_rnd(m.i, 215, 8 * 3600)),
       NULL,
       bd.p,
       CASE WHEN m.rel = 0 AND hh.has_spouse OR m.rel = 1 THEN coalesce(mdd.p, '') ELSE '' END,
       hh.active,
       m.sex,
       CASE WHEN m.rel = 0 AND hh.work_status = -1 THEN 4
            WHEN m.rel = 0 THEN CASE WHEN hh.work_status IN (3, 4) THEN 2 ELSE 1 END
            WHEN m.rel = 1 AND m.sex = 2 THEN CASE WHEN pg_temp.demo_rnd(m.i, 216, 100) < 60 THEN 5 ELSE 1 END
            WHEN m.rel = 1 THEN 3
            WHEN m.rel IN (4, 5) THEN 4
            WHEN sp.last_day - md.birth < 18 * 365 THEN 6
            WHEN sp.last_day - md.birth < 24 * 365 THEN 7
            ELSE CASE WHEN pg_temp.demo_rnd(m.i, 217, 2) = 0 THEN 3 ELSE 8 END END,
       CASE WHEN m.rel IN (2, 3) AND sp.last_day - md.birth < 7 * 365 THEN 1
            WHEN m.rel IN (2, 3) AND sp.last_day - md.birth < 13 * 365 THEN 2
            WHEN m.rel IN (2, 3) AND sp.last_day - md.birth < 16 * 365 THEN 3
            WHEN m.rel IN (2, 3) AND sp.last_day - md.birth < 19 * 365 THEN 4
            WHEN m.rel IN (4, 5) THEN 1 + pg_temp.demo_rnd(m.i, 218, 3)::integer
            ELSE 4 + pg_temp.demo_rnd(m.i, 219, 5)::integer END,
       0,
       0,
       CASE WHEN pg_temp.demo_rnd(m.i, 220, 100) < 3
            THEN (SELECT note FROM demo_note WHERE n = pg_temp.demo_rnd(m.i, 221, 8)) ELSE '' END,
       m.rel,
       head.nid,
       m.head_code,
       CASE WHEN x.under_support THEN hh.ins_num
            ELSE '2' || lpad(pg_temp.demo_rnd(m.i, 222, 1000000000)::text, 9, '0') END,
       CASE WHEN m.rel = 0 THEN hh.acc_num ELSE '' END,
       0,
       (m.rel = 0 AND hh.size > 1)::integer,
       hh.code_location,
       p.operator,
       NULL,
       hh.work_status,
       hh.code_company,
       CASE WHEN hh.active = 1 THEN 1 ELSE hh.inactive_type END,
       rd.p,
       CASE WHEN m.rel = 0 THEN CASE WHEN pg_temp.demo_rnd(m.i, 223, 100) < 85 THEN 1 ELSE 2 END
            WHEN md.reg > hh.reg AND m.rel = 1 THEN 4
            WHEN md.reg > hh.reg AND m.rel IN (2, 3) THEN 3
            ELSE 1 END,
       CASE WHEN x.under_support THEN m.head_code ELSE 0 END,
       CASE WHEN x.under_support THEN 800000 ELSE 1000000 END
  FROM demo_member m
  JOIN demo_member_day md USING (i)
  JOIN demo_household hh USING (h)
  JOIN demo_member head ON head.i = hh.head_i
 CROSS JOIN demo_param p
 CROSS JOIN demo_span sp
 CROSS JOIN demo_window w
 CROSS JOIN demo_count cnt
 CROSS JOIN LATERAL (SELECT CASE WHEN m.rel IN (2, 3) AND sp.last_day - md.birth < 10 * 365 THEN m.head_i ELSE m.i END
                                AS mobile_of,
                            m.rel <> 0 AND pg_temp.demo_rnd(m.i, 224, 100) < 88 AS under_support) AS x
  JOIN demo_mobile_prefix mp ON mp.n = pg_temp.demo_rnd(x.mobile_of, 211, 32)
  JOIN demo_first_count fc ON fc.sex = m.sex
  JOIN demo_first_name f ON f.sex = m.sex AND f.n = pg_temp.demo_rnd(m.i, 207, fc.cnt)
  JOIN demo_first_count fcm ON fcm.sex = 1
  JOIN demo_first_name fa ON fa.sex = 1
       AND fa.n = CASE WHEN m.rel IN (2, 3) AND hh.head_sex = 1 THEN pg_temp.demo_rnd(m.head_i, 207, fcm.cnt)
                       ELSE pg_temp.demo_rnd(m.i, 209, fcm.cnt) END
  JOIN demo_last_name l
    ON l.n = CASE WHEN m.rel IN (1, 5) THEN pg_temp.demo_rnd(m.i, 208, cnt.last_names)::integer
                  ELSE hh.lname_n END
  JOIN demo_city c ON c.n = hh.city_n
  JOIN demo_street st ON st.n = hh.street_n
  JOIN demo_day bd ON bd.n = md.birth
  JOIN demo_day rd ON rd.n = md.reg
  JOIN demo_day dd ON dd.n = hh.deactivate
  LEFT JOIN demo_day mdd ON mdd.n = md.marriage;
