-- Operation 4142: the services a person has used, for the per-person service
-- list of the claims window.
--
-- The ten values: id_sup_ins_itm, code_person, sub_code_person, (empty),
-- (empty), code_center, (empty), code_service, sdate, the user's code. They
-- are read as data (_claim_int; a value that is not a whole number counts as
-- none), never run. The rows are those of the beneficiary the values name: a
-- dependant's own rows, or the main person's rows without a dependant; newest
-- first, with the document, the centre, the service and the three amounts, and
-- beside each row what the beneficiary has been paid for that service so far.
CREATE FUNCTION _exec_proc_4142(args text[], lucp integer)
RETURNS TABLE ("تاریخ" varchar(10), "شماره سند" integer, "نوع سند" text, "کد سرویس" integer,
               "نام سرویس" text, "نوع بخش" text, "مرکز" text, "خسارت" numeric(19, 4),
               "تعرفه" numeric(19, 4), "غرامت" numeric(19, 4), "جمع غرامت سرویس" numeric(19, 4),
               "شماره نامه" varchar(20), "ثبت نهایی" text)
LANGUAGE sql STABLE
AS $$
    WITH who AS (
        SELECT coalesce(_claim_int(args[2]), 0) AS main_person, coalesce(_claim_int(args[3]), 0) AS dependant
    ), beneficiary_rows AS (
        SELECT i.*
          FROM sup_ins_itm i, who
         WHERE (who.dependant <> 0 AND i.sub_code_person = who.dependant)
            OR (who.dependant = 0 AND who.main_person <> 0 AND i.code_person = who.main_person
                AND coalesce(i.sub_code_person, 0) = 0)
    )
    SELECT r.sdate, r.num_doc, t.name_type::text, r.code_service, s.name_service::text, st.name_type::text,
           c.name_center::text, r.m_damage, r.m_price, r.m_repare,
           sum(r.m_repare) OVER (PARTITION BY r.code_service ORDER BY r.sdate, r.id_sup_ins_itm),
           r.num_let, CASE WHEN h.final_edit = 1 THEN h.final_date::text ELSE '' END
      FROM beneficiary_rows r
      LEFT JOIN sup_ins_hdr h ON h.id_sup_ins_hdr = r.id_sup_ins_hdr
      LEFT JOIN sup_ins_type t ON t.code_type = h.code_type
      LEFT JOIN sup_ins_service s ON s.code_service = r.code_service
      LEFT JOIN sup_ins_service_type st ON st.code_type = r.code_type
      LEFT JOIN sup_ins_center c ON c.code_center = r.code_center
     ORDER BY r.sdate DESC, r.id_sup_ins_itm DESC
$$;
