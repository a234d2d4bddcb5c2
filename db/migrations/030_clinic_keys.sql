-- Clinic: the keys that keep services, acts and attendance whole.

-- An act item names a catalogue service: a service that acts use cannot be
-- deleted. Items stored before this key are not checked (NOT VALID); every
-- new item and every deletion of a service is.
CREATE INDEX IF NOT EXISTS actitm_service_idx ON actitm (code_service);
ALTER TABLE actitm
    ADD CONSTRAINT actitm_service_fkey FOREIGN KEY (code_service) REFERENCES service (code_service) NOT VALID;

-- A quantity is positive; a zero or negative one is refused by the window too.
ALTER TABLE actitm ADD CONSTRAINT actitm_qout_positive CHECK (qout IS NULL OR qout > 0) NOT VALID;

-- One attendance row per person, date and minute: a double scan or two
-- readers at the door add one row. Rows that already repeat a person's minute
-- are kept aside for a clerk (nothing is lost) before the key is made.
CREATE TABLE attendance_duplicate_review (
    id              integer PRIMARY KEY,
    code_person     integer,
    sdate           varchar(10),
    stime           varchar(5),
    ins_time        timestamp,
    edi_time        timestamp,
    ins_code_person integer,
    edi_code_person integer,
    found_at        timestamptz NOT NULL DEFAULT now()
);

INSERT INTO attendance_duplicate_review (id, code_person, sdate, stime, ins_time, edi_time, ins_code_person,
                                         edi_code_person)
SELECT a.id, a.code_person, a.sdate, a.stime, a.ins_time, a.edi_time, a.ins_code_person, a.edi_code_person
FROM attendance a
WHERE EXISTS (SELECT 1 FROM attendance o
              WHERE o.code_person = a.code_person AND o.sdate = a.sdate AND o.stime = a.stime AND o.id < a.id);

DELETE FROM attendance a USING attendance_duplicate_review r WHERE a.id = r.id;

DO $$
DECLARE
    n bigint;
BEGIN
    SELECT count(*) INTO n FROM attendance_duplicate_review;
    IF n > 0 THEN
        RAISE WARNING '% attendance rows repeated a person''s minute; they were moved to attendance_duplicate_review', n;
    END IF;
END $$;

DROP INDEX IF EXISTS attendance_person_time_idx;
CREATE UNIQUE INDEX attendance_person_minute_key ON attendance (code_person, sdate, stime);
