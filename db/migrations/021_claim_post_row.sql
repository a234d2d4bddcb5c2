-- Claims: the ceiling rule shared by the row post and operation 4141, and the
-- row post itself as one call (the sums, the cut and the write in one
-- transaction under the family lock, in one round trip).

-- What a row may be paid under its deciding ceiling: the service ceiling of
-- the beneficiary when the service has one (a dependant's own rows, or the
-- main insured's rows without a dependant), else the section-type ceiling of
-- the family (every row of the main insured, dependants included). The row
-- `exclude_row` (the row being edited) is left out of what was paid.
CREATE FUNCTION _claim_ceiling(main_person integer, dependant integer, service integer, section_type integer,
                               exclude_row integer)
RETURNS TABLE (has_service boolean, has_type boolean, applies boolean, is_service boolean, cap numeric(19, 4),
               used numeric(19, 4))
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    service_cap numeric(19, 4);
    type_cap    numeric(19, 4);
    st          record;
    found_row   boolean := false;
BEGIN
    dependant := coalesce(dependant, 0);
    SELECT l.limits_price INTO service_cap FROM sup_ins_service_limit l WHERE l.code_service = service;
    has_service := FOUND;
    SELECT l.limits_price INTO type_cap FROM sup_ins_service_type_limit l WHERE l.code_type = section_type;
    has_type := FOUND;
    IF exclude_row IS NOT NULL THEN
        SELECT coalesce(i.code_person, 0) AS p, coalesce(i.sub_code_person, 0) AS s,
               coalesce(i.code_service, 0) AS v, coalesce(i.code_type, 0) AS t, coalesce(i.m_repare, 0) AS r
          INTO st FROM sup_ins_itm i WHERE i.id_sup_ins_itm = exclude_row;
        found_row := FOUND;
    END IF;
    used := 0;
    IF has_service THEN
        applies := true;
        is_service := true;
        cap := coalesce(service_cap, 0);
        IF dependant <> 0 THEN
            SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
             WHERE i.sub_code_person = dependant AND i.code_service = service;
            IF found_row THEN
                IF st.s = dependant AND st.v = service THEN
                    used := used - st.r;
                END IF;
            END IF;
        ELSE
            SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
             WHERE i.code_person = main_person AND i.code_service = service
               AND (i.sub_code_person = 0 OR i.sub_code_person IS NULL);
            IF found_row THEN
                IF st.p = main_person AND st.s = 0 AND st.v = service THEN
                    used := used - st.r;
                END IF;
            END IF;
        END IF;
    ELSIF has_type THEN
        applies := true;
        is_service := false;
        cap := coalesce(type_cap, 0);
        SELECT coalesce(sum(i.m_repare), 0) INTO used FROM sup_ins_itm i
         WHERE i.code_person = main_person AND i.code_type = section_type;
        IF found_row THEN
            IF st.p = main_person AND st.t = section_type THEN
                used := used - st.r;
            END IF;
        END IF;
    ELSE
        applies := false;
        is_service := false;
        cap := 0;
    END IF;
    RETURN NEXT;
END
$$;

-- Posts a new claim row (p_row_id NULL) or an edited one. Under the family
-- lock (advisory lock 20141, main insured's code) and, for a new row, the
-- numbering lock of row keys: the indemnity is cut to the damage, then to
-- what is left of the deciding ceiling; the row is written with its stamps.
-- refusal: 0 posted, 1 the document is finalised (p_check_final), 2 the
-- document is gone, 3 the edited row is gone.
CREATE FUNCTION claim_post_row(p_row_id integer, p_header integer, p_num_doc integer, p_person integer,
                               p_sub integer, p_center integer, p_type integer, p_service integer,
                               p_sdate varchar, p_tarkhis varchar, p_regdate varchar, p_damage numeric,
                               p_price numeric, p_repare numeric, p_description varchar, p_num_let varchar,
                               p_name_location varchar, p_user integer, p_time timestamp, p_check_final boolean)
RETURNS TABLE (refusal integer, row_id integer, repare numeric(19, 4), cut_to_damage boolean,
               ceiling_over boolean, over_is_service boolean, cut_to_remaining boolean, applies boolean,
               remaining numeric(19, 4), cap numeric(19, 4), used numeric(19, 4))
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    final_flag integer;
    c          record;
BEGIN
    -- The family first, then the row keys: every post takes them in this order.
    PERFORM pg_advisory_xact_lock(20141, coalesce(p_person, 0));
    IF p_row_id IS NULL THEN
        PERFORM pg_advisory_xact_lock(hashtext('zz_next_code:sup_ins_itm'));
    ELSE
        PERFORM 1 FROM sup_ins_itm WHERE id_sup_ins_itm = p_row_id FOR UPDATE;
        IF NOT FOUND THEN
            RETURN QUERY SELECT 3, p_row_id, p_repare, false, false, false, false, false, 0::numeric(19, 4),
                                0::numeric(19, 4), 0::numeric(19, 4);
            RETURN;
        END IF;
    END IF;
    SELECT coalesce(h.Final_Edit, 0) INTO final_flag FROM sup_ins_hdr h WHERE h.id_sup_ins_hdr = p_header;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 2, p_row_id, p_repare, false, false, false, false, false, 0::numeric(19, 4),
                            0::numeric(19, 4), 0::numeric(19, 4);
        RETURN;
    END IF;
    IF p_check_final AND final_flag <> 0 THEN
        RETURN QUERY SELECT 1, p_row_id, p_repare, false, false, false, false, false, 0::numeric(19, 4),
                            0::numeric(19, 4), 0::numeric(19, 4);
        RETURN;
    END IF;

    refusal := 0;
    repare := coalesce(p_repare, 0);
    cut_to_damage := repare > coalesce(p_damage, 0);
    IF cut_to_damage THEN
        repare := coalesce(p_damage, 0);
    END IF;
    SELECT * INTO c FROM _claim_ceiling(p_person, p_sub, p_service, p_type, p_row_id);
    applies := c.applies;
    cap := c.cap;
    used := c.used;
    ceiling_over := c.applies AND c.used > c.cap;
    over_is_service := c.is_service;
    remaining := CASE WHEN c.applies THEN greatest(c.cap - c.used, 0) ELSE 0 END;
    cut_to_remaining := c.applies AND repare > remaining;
    IF cut_to_remaining THEN
        repare := remaining;
    END IF;

    IF p_row_id IS NULL THEN
        SELECT coalesce(max(i.id_sup_ins_itm), 0) + 1 INTO row_id FROM sup_ins_itm i;
        INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, sub_code_person, code_center,
                                 code_type, code_service, sdate, TarkhisDate, Itm_RegDate, m_damage, m_price,
                                 m_repare, description, num_let, name_location, ins_code_person, ins_time)
        VALUES (row_id, p_header, p_num_doc, p_person, p_sub, p_center, p_type, p_service, p_sdate, p_tarkhis,
                p_regdate, p_damage, p_price, repare, p_description, p_num_let, p_name_location, p_user, p_time);
    ELSE
        row_id := p_row_id;
        UPDATE sup_ins_itm
           SET num_doc = p_num_doc, code_person = p_person, sub_code_person = p_sub, code_center = p_center,
               code_type = p_type, code_service = p_service, sdate = p_sdate, TarkhisDate = p_tarkhis,
               Itm_RegDate = p_regdate, m_damage = p_damage, m_price = p_price, m_repare = repare,
               description = p_description, num_let = p_num_let, name_location = p_name_location,
               edi_code_person = p_user, edi_time = p_time
         WHERE id_sup_ins_itm = p_row_id;
    END IF;
    RETURN NEXT;
END
$$;

-- Operation 4141 answers from the same rule (its contract is in 020).
CREATE OR REPLACE FUNCTION _exec_proc_4141(args text[], lucp integer)
RETURNS TABLE (Has_Limit_Service boolean, Has_Limit_Type_Service boolean, Allow_Continue boolean,
               Difference_Repare numeric(19, 4), limit_Repare numeric(19, 4), Use_Repare numeric(19, 4),
               Temporary_Pre_Payment numeric(19, 4), sp_message text)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    amount    numeric(19, 4) := _claim_amount(args[10]);
    c         record;
    remaining numeric(19, 4);
BEGIN
    SELECT * INTO c FROM _claim_ceiling(coalesce(_claim_int(args[2]), 0), coalesce(_claim_int(args[3]), 0),
                                        coalesce(_claim_int(args[8]), 0), coalesce(_claim_int(args[7]), 0),
                                        _claim_int(args[1]));
    IF amount IS NULL THEN
        RETURN QUERY SELECT c.has_service, c.has_type, false, 0::numeric(19, 4), 0::numeric(19, 4),
                            0::numeric(19, 4), 0::numeric(19, 4),
                            format('مبلغ غرامت «%s» عدد معتبر نیست', coalesce(args[10], ''));
        RETURN;
    END IF;
    IF NOT c.applies THEN
        RETURN QUERY SELECT false, false, true, amount, 0::numeric(19, 4), 0::numeric(19, 4), 0::numeric(19, 4),
                            ''::text;
        RETURN;
    END IF;
    remaining := greatest(c.cap - c.used, 0);
    IF amount <= remaining THEN
        RETURN QUERY SELECT c.has_service, c.has_type, true, remaining, c.cap, c.used, 0::numeric(19, 4), ''::text;
    ELSE
        RETURN QUERY SELECT c.has_service, c.has_type, false, remaining, c.cap, c.used, 0::numeric(19, 4),
                            format('مبلغ غرامت از %s بیشتر است. مبلغ مانده از سقف : %s',
                                   CASE WHEN c.is_service THEN 'سقف سرویس' ELSE 'سقف نوع بخش' END,
                                   trim_scale(remaining)::text);
    END IF;
END
$$;
