-- Claims: the last guard of document numbers, and operation 4141 (the
-- ceiling check of a claim row) of the dispatcher _exec_proc.

-- Document numbers of types below 3 are one sequence per group: a number
-- appears once in its group. The program takes numbers under a lock in the
-- posting transaction; this index is the last guard. A database that already
-- holds duplicate numbers (written before the lock existed) keeps working
-- without the index, and says so.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM Sup_Ins_hdr
                WHERE code_type < 3 AND num_sup_ins_hdr > 0
                GROUP BY code_group, num_sup_ins_hdr HAVING count(*) > 1) THEN
        RAISE NOTICE 'sup_ins_hdr holds duplicate document numbers: their unique index is not created';
    ELSE
        CREATE UNIQUE INDEX sup_ins_hdr_number_group_uq ON Sup_Ins_hdr (code_group, num_sup_ins_hdr)
            WHERE code_type < 3 AND num_sup_ins_hdr > 0;
    END IF;
END
$$;

-- A whole number of the parameter text, or NULL (blank, not a number, out of range).
CREATE FUNCTION _claim_int(v text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN btrim(coalesce(v, '')) ~ '^[+-]?[0-9]{1,9}$' THEN btrim(v)::integer END
$$;

-- An amount of the parameter text ("1,500,000.5" or "1500000"), or NULL.
CREATE FUNCTION _claim_amount(v text) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN replace(btrim(coalesce(v, '')), ',', '') ~ '^[+-]?[0-9]{1,15}(\.[0-9]{1,4})?$'
                THEN replace(btrim(v), ',', '')::numeric(19, 4) END
$$;

-- Operation 4141: may this row pay this indemnity?
--
-- Values (args): 1 id_sup_ins_itm (empty for a new row), 2 code_person (the
-- main insured), 3 sub_code_person (the dependant, 0 or empty for none),
-- 4 code_center, 5 sub_code_person again, 6 code_center again, 7 code_type
-- (the row's section type), 8 code_service, 9 sdate, 10 the indemnity,
-- 11 the document's type, 12 the user's code.
--
-- The ceilings are those of the claims data module: per beneficiary and
-- service (sup_ins_service_limit; a dependant's own rows, or the main
-- insured's rows without a dependant), else per family and section type
-- (sup_ins_service_type_limit; every row of the main insured, dependants
-- included). The row being edited is left out of what was paid, so a row is
-- never counted against itself.
--
-- Always exactly one row. Allow_Continue is false when the indemnity passes
-- the deciding ceiling (Difference_Repare then holds what is left) or cannot
-- be read; sp_message says why, in Persian.
CREATE FUNCTION _exec_proc_4141(args text[], lucp integer)
RETURNS TABLE (Has_Limit_Service boolean, Has_Limit_Type_Service boolean, Allow_Continue boolean,
               Difference_Repare numeric(19, 4), limit_Repare numeric(19, 4), Use_Repare numeric(19, 4),
               Temporary_Pre_Payment numeric(19, 4), sp_message text)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    row_id       integer := _claim_int(args[1]);
    main_person  integer := coalesce(_claim_int(args[2]), 0);
    dependant    integer := coalesce(_claim_int(args[3]), 0);
    section_type integer := coalesce(_claim_int(args[7]), 0);
    service      integer := coalesce(_claim_int(args[8]), 0);
    amount       numeric(19, 4) := _claim_amount(args[10]);
    service_cap  numeric(19, 4);
    type_cap     numeric(19, 4);
    has_service  boolean;
    has_type     boolean;
    cap          numeric(19, 4);
    used         numeric(19, 4) := 0;
    remaining    numeric(19, 4);
    has_stored   boolean := false;
    st_person    integer := 0;
    st_sub       integer := 0;
    st_service   integer := 0;
    st_type      integer := 0;
    st_repare    numeric(19, 4) := 0;
    cap_name     text;
BEGIN
    SELECT l.limits_price INTO service_cap FROM sup_ins_service_limit l WHERE l.code_service = service;
    has_service := FOUND;
    SELECT l.limits_price INTO type_cap FROM sup_ins_service_type_limit l WHERE l.code_type = section_type;
    has_type := FOUND;

    IF amount IS NULL THEN
        RETURN QUERY SELECT has_service, has_type, false, 0::numeric(19, 4), 0::numeric(19, 4),
                            0::numeric(19, 4), 0::numeric(19, 4),
                            format('مبلغ غرامت «%s» عدد معتبر نیست', coalesce(args[10], ''));
        RETURN;
    END IF;

    IF row_id IS NOT NULL THEN
        SELECT coalesce(i.code_person, 0), coalesce(i.sub_code_person, 0), coalesce(i.code_service, 0),
               coalesce(i.code_type, 0), coalesce(i.m_repare, 0)
          INTO st_person, st_sub, st_service, st_type, st_repare
          FROM sup_ins_itm i WHERE i.id_sup_ins_itm = row_id;
        has_stored := FOUND;
    END IF;

    IF has_service THEN
        cap := coalesce(service_cap, 0);
        cap_name := 'سقف سرویس';
        IF dependant <> 0 THEN
            SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
             WHERE i.sub_code_person = dependant AND i.code_service = service;
            IF has_stored AND st_sub = dependant AND st_service = service THEN
                used := used - st_repare;
            END IF;
        ELSE
            SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
             WHERE i.code_person = main_person AND i.code_service = service
               AND (i.sub_code_person = 0 OR i.sub_code_person IS NULL);
            IF has_stored AND st_person = main_person AND st_sub = 0 AND st_service = service THEN
                used := used - st_repare;
            END IF;
        END IF;
    ELSIF has_type THEN
        cap := coalesce(type_cap, 0);
        cap_name := 'سقف نوع بخش';
        SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
         WHERE i.code_person = main_person AND i.code_type = section_type;
        IF has_stored AND st_person = main_person AND st_type = section_type THEN
            used := used - st_repare;
        END IF;
    ELSE
        RETURN QUERY SELECT false, false, true, amount, 0::numeric(19, 4), 0::numeric(19, 4), 0::numeric(19, 4), ''::text;
        RETURN;
    END IF;

    remaining := greatest(cap - used, 0);
    IF amount <= remaining THEN
        RETURN QUERY SELECT has_service, has_type, true, remaining, cap, used, 0::numeric(19, 4), ''::text;
    ELSE
        RETURN QUERY SELECT has_service, has_type, false, remaining, cap, used, 0::numeric(19, 4),
                            format('مبلغ غرامت از %s بیشتر است. مبلغ مانده از سقف : %s', cap_name,
                                   trim_scale(remaining)::text);
    END IF;
END
$$;
