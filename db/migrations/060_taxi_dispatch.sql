-- Taxi dispatch: the keys that keep the turn queue and the waiting list whole,
-- and who settled a trip.

-- A driver stands in the turn queue once, a customer in the waiting list once.
-- Rows that repeat a person are kept aside (nothing is lost) before the keys
-- are made; the earliest row of each person stays in its queue.
CREATE TABLE taxitel_queue_duplicate_review (
    queue       varchar(20) NOT NULL,
    id          integer NOT NULL,
    code_person integer,
    descrip     varchar(200),
    sdate       timestamp,
    found_at    timestamptz NOT NULL DEFAULT now()
);

INSERT INTO taxitel_queue_duplicate_review (queue, id, code_person, sdate)
SELECT 'taxitel_turn', t.id, t.code_person, t.sdate
FROM taxitel_turn t
WHERE EXISTS (SELECT 1 FROM taxitel_turn o
              WHERE o.code_person = t.code_person
                AND (o.sdate, o.id) < (t.sdate, t.id));
DELETE FROM taxitel_turn t USING taxitel_queue_duplicate_review r
WHERE r.queue = 'taxitel_turn' AND t.id = r.id;

INSERT INTO taxitel_queue_duplicate_review (queue, id, code_person, descrip, sdate)
SELECT 'taxitel_expect', e.id, e.code_person, e.descrip, e.sdate
FROM taxitel_expect e
WHERE EXISTS (SELECT 1 FROM taxitel_expect o
              WHERE o.code_person = e.code_person
                AND (o.sdate, o.id) < (e.sdate, e.id));
DELETE FROM taxitel_expect e USING taxitel_queue_duplicate_review r
WHERE r.queue = 'taxitel_expect' AND e.id = r.id;

DO $$
DECLARE
    n bigint;
BEGIN
    SELECT count(*) INTO n FROM taxitel_queue_duplicate_review;
    IF n > 0 THEN
        RAISE WARNING '% turn-queue or waiting-list rows repeated a person; they were moved to taxitel_queue_duplicate_review', n;
    END IF;
END $$;

CREATE UNIQUE INDEX taxitel_turn_person_key ON taxitel_turn (code_person);
CREATE UNIQUE INDEX taxitel_expect_person_key ON taxitel_expect (code_person);

-- The head of the queue is the oldest stamp; the id breaks ties of one moment.
DROP INDEX IF EXISTS taxitel_turn_sdate_idx;
CREATE INDEX taxitel_turn_order_idx ON taxitel_turn (sdate, id);
ALTER TABLE taxitel_turn ALTER COLUMN sdate SET DEFAULT localtimestamp(0);
ALTER TABLE taxitel_expect ALTER COLUMN sdate SET DEFAULT localtimestamp(0);

-- Settling records who settled and when.
ALTER TABLE taxitel_service ADD COLUMN tasviye_code_person integer;
ALTER TABLE taxitel_service ADD COLUMN tasviye_time timestamp;

-- The agency's percent is a share of the fare: 0 to 100. Trips stored before
-- are not checked (NOT VALID); every new or changed trip is.
ALTER TABLE taxitel_service
    ADD CONSTRAINT taxitel_service_darsad_percent CHECK (darsad BETWEEN 0 AND 100) NOT VALID;
ALTER TABLE taxitel_setting
    ADD CONSTRAINT taxitel_setting_darsad_percent CHECK (darsad BETWEEN 0 AND 100) NOT VALID;

-- The searches by departure date with the other filters, and the totals.
CREATE INDEX IF NOT EXISTS taxitel_service_path_idx ON taxitel_service (code_path);
CREATE INDEX IF NOT EXISTS taxitel_service_machine_idx ON taxitel_service (code_machine);
