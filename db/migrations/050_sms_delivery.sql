-- What the sender program did with each queued message.
--   state      'queued' (waiting), 'sent', 'failed' (gave up after its attempts
--              or refused for good), 'old' (queued before this column existed:
--              never sent by this sender, so an upgrade does not send years of
--              old messages at once)
--   attempts   delivery attempts so far
--   sent_time  when the gateway accepted the message
--   last_error the gateway's or the modem's answer to the last failed attempt
--   next_try   not before this time (back-off after a failure); empty: at once
ALTER TABLE sms
    ADD COLUMN state      varchar(10) NOT NULL DEFAULT 'old',
    ADD COLUMN attempts   integer NOT NULL DEFAULT 0,
    ADD COLUMN sent_time  timestamp,
    ADD COLUMN last_error varchar(500),
    ADD COLUMN next_try   timestamp;
ALTER TABLE sms ALTER COLUMN state SET DEFAULT 'queued';
ALTER TABLE sms ADD CONSTRAINT sms_state_check CHECK (state IN ('queued', 'sent', 'failed', 'old'));

-- The sender reads the waiting rows only; the index stays as small as the queue.
CREATE INDEX sms_waiting_idx ON sms (id) WHERE state = 'queued';

-- A new message wakes a waiting sender at once (LISTEN zz_sms_queued).
CREATE FUNCTION sms_notify_queued() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM pg_notify('zz_sms_queued', '');
    RETURN NULL;
END
$$;

CREATE TRIGGER sms_notify_queued AFTER INSERT ON sms
    FOR EACH STATEMENT EXECUTE FUNCTION sms_notify_queued();
