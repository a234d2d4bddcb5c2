-- The dispatcher of numbered database operations ("_Exec_Proc").
--
-- The client passes the operation number, the operation's values as one text
-- ("'v1','v2',...": each value in single quotes, a quote inside doubled, the
-- values separated by commas) and the user's code. The values are parsed as
-- data by _exec_proc_args and handed to the operation as a text array; the
-- text is never run as SQL.
--
-- Two entry points:
--   SELECT * FROM _exec_proc(procname, params, lucp)
--       answers with a status row (s_result, s_message, s_param); s_result
--       below 1 means failure. An operation that answers with a status is
--       written as a function _exec_proc_<number>(args text[], lucp integer)
--       RETURNS TABLE (s_result integer, s_message text, s_param text) and
--       listed in _exec_proc below.
--   SELECT _exec_proc_open(procname, params, lucp); FETCH ALL FROM exec_proc_rows;
--       (inside one transaction) for operations that answer with rows of their
--       own columns (4141, 4142). Such an operation is a function
--       _exec_proc_<number>(args text[], lucp integer) RETURNS TABLE (...);
--       _exec_proc_open finds it by its number, so adding the function is all
--       that is needed. For a number without such a function the cursor holds
--       _exec_proc's status row.

-- Splits a parameter text into its values. Blanks around a value are ignored;
-- a value may also be written without quotes (it then ends at the next comma
-- and is trimmed). An empty or blank text gives an empty array. A malformed
-- text (an unterminated quote, text after a closing quote) raises
-- invalid_text_representation.
CREATE FUNCTION _exec_proc_args(params text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
    s      text := coalesce(params, '');
    n      integer := length(s);
    i      integer := 1;
    c      text;
    val    text;
    result text[] := ARRAY[]::text[];
BEGIN
    IF btrim(s) = '' THEN
        RETURN result;
    END IF;
    LOOP
        -- Blanks before a value.
        WHILE i <= n AND substr(s, i, 1) IN (' ', E'\t', E'\r', E'\n') LOOP
            i := i + 1;
        END LOOP;
        val := '';
        IF i <= n AND substr(s, i, 1) = '''' THEN
            i := i + 1;
            LOOP
                IF i > n THEN
                    RAISE EXCEPTION USING ERRCODE = 'invalid_text_representation',
                        MESSAGE = 'unterminated quoted value in the parameter text';
                END IF;
                c := substr(s, i, 1);
                IF c = '''' THEN
                    IF substr(s, i + 1, 1) = '''' THEN
                        val := val || '''';
                        i := i + 2;
                    ELSE
                        i := i + 1;
                        EXIT;
                    END IF;
                ELSE
                    val := val || c;
                    i := i + 1;
                END IF;
            END LOOP;
            WHILE i <= n AND substr(s, i, 1) IN (' ', E'\t', E'\r', E'\n') LOOP
                i := i + 1;
            END LOOP;
            IF i <= n AND substr(s, i, 1) <> ',' THEN
                RAISE EXCEPTION USING ERRCODE = 'invalid_text_representation',
                    MESSAGE = format('unexpected text after a quoted value at position %s', i);
            END IF;
        ELSE
            WHILE i <= n AND substr(s, i, 1) <> ',' LOOP
                c := substr(s, i, 1);
                IF c = '''' THEN
                    RAISE EXCEPTION USING ERRCODE = 'invalid_text_representation',
                        MESSAGE = format('unexpected quote at position %s', i);
                END IF;
                val := val || c;
                i := i + 1;
            END LOOP;
            val := btrim(val, E' \t\r\n');
        END IF;
        result := result || val;
        IF i > n THEN
            RETURN result;
        END IF;
        i := i + 1; -- the comma
    END LOOP;
END
$$;

-- The user code as an integer, or NULL when the text is not a whole number.
CREATE FUNCTION _exec_proc_user(lucp text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN btrim(coalesce(lucp, '')) ~ '^-?[0-9]{1,9}$' THEN btrim(lucp)::integer END
$$;

-- The operation function of a number, when there is one.
CREATE FUNCTION _exec_proc_function(op text) RETURNS regprocedure
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT CASE WHEN op ~ '^[0-9]{1,9}$'
                THEN to_regprocedure(format('%I(text[], integer)', '_exec_proc_' || op)) END
$$;

CREATE FUNCTION _exec_proc(procname text, params text, lucp text)
RETURNS TABLE (s_result integer, s_message text, s_param text)
LANGUAGE plpgsql
AS $$
DECLARE
    op        text := btrim(coalesce(procname, ''));
    args      text[];
    user_code integer := _exec_proc_user(lucp);
BEGIN
    BEGIN
        args := _exec_proc_args(params);
    EXCEPTION WHEN invalid_text_representation THEN
        RETURN QUERY SELECT 0, format('Operation %s: the parameter text cannot be read (%s)', op, SQLERRM), op;
        RETURN;
    END;
    IF user_code IS NULL THEN
        RETURN QUERY SELECT 0, format('Operation %s: the user code "%s" is not a number', op, coalesce(lucp, '')), op;
        RETURN;
    END IF;

    -- Operations that answer with a status row are dispatched here, e.g.
    --   IF op = '4150' THEN RETURN QUERY SELECT * FROM _exec_proc_4150(args, user_code); RETURN; END IF;

    IF _exec_proc_function(op) IS NOT NULL THEN
        RETURN QUERY SELECT 0, format('Operation %s answers with rows of its own: run it through _exec_proc_open', op), op;
        RETURN;
    END IF;
    RETURN QUERY SELECT 0, format('Unknown operation "%s": nothing was done', op), op;
END
$$;

-- Opens the cursor exec_proc_rows on the answer of an operation and returns
-- its name. Call it inside a transaction and fetch the rows before the end of
-- that transaction.
CREATE FUNCTION _exec_proc_open(procname text, params text, lucp text) RETURNS refcursor
LANGUAGE plpgsql
AS $$
DECLARE
    op        text := btrim(coalesce(procname, ''));
    fn        regprocedure := _exec_proc_function(btrim(coalesce(procname, '')));
    args      text[];
    user_code integer := _exec_proc_user(lucp);
    rows      refcursor := 'exec_proc_rows';
BEGIN
    IF EXISTS (SELECT 1 FROM pg_cursors WHERE name = 'exec_proc_rows') THEN
        CLOSE rows;
    END IF;
    IF fn IS NOT NULL AND user_code IS NOT NULL THEN
        BEGIN
            args := _exec_proc_args(params);
        EXCEPTION WHEN invalid_text_representation THEN
            fn := NULL; -- _exec_proc reports the unreadable text
        END;
    END IF;
    IF fn IS NOT NULL AND user_code IS NOT NULL THEN
        -- The function name is made from a validated number and quoted; the
        -- values travel as data.
        OPEN rows FOR EXECUTE format('SELECT * FROM %I($1, $2)', '_exec_proc_' || op) USING args, user_code;
    ELSE
        OPEN rows FOR SELECT * FROM _exec_proc(procname, params, lucp);
    END IF;
    RETURN rows;
END
$$;
