-- Every recorded call is announced to the caller-ID monitors (LISTEN zz_callerid)
-- with its id, when the inserting transaction commits.
CREATE FUNCTION callerid_notify_new() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM pg_notify('zz_callerid', NEW.id::text);
    RETURN NULL;
END
$$;

CREATE TRIGGER callerid_notify_new AFTER INSERT ON callerid
    FOR EACH ROW EXECUTE FUNCTION callerid_notify_new();
