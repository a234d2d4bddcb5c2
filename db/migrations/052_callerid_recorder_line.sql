-- Where a caller-ID recorder listens, kept with a user's caller-ID settings:
-- the modem's serial device and the telephone line number of its calls
-- (zuzuduzar-callerid-recorder --setting <code_person>).
ALTER TABLE callerid_setting
    ADD COLUMN recorder_device varchar(255),
    ADD COLUMN recorder_line   integer;
