-- The planner's estimate of the persons that meet a search condition of the
-- program, for choosing how to read the first page of a search. The condition
-- refers to its values as ($1)[1], ($1)[2], ...; it is only planned, never run
-- (EXPLAIN without ANALYZE), with the caller's own rights.
CREATE FUNCTION zz_person_rows_estimate(condition text, vals text[]) RETURNS double precision
LANGUAGE plpgsql
AS $$
DECLARE
    plan json;
BEGIN
    EXECUTE 'EXPLAIN (FORMAT JSON) SELECT 1 FROM person WHERE ' || condition INTO plan USING vals;
    RETURN (plan -> 0 -> 'Plan' ->> 'Plan Rows')::double precision;
END
$$;
