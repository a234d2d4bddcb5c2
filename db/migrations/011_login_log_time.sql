-- The login log keeps the moment of a login or logout as a time stamp. It
-- used to keep a text in the workstation's own date and time format, cut to
-- 19 characters, which lost the last digit of the seconds on some formats and
-- could not be compared or shown in another calendar. The old texts stay in
-- stime_text.
ALTER TABLE log_users_login RENAME COLUMN stime TO stime_text;
ALTER TABLE log_users_login ADD COLUMN stime timestamp;
CREATE INDEX log_users_login_stime_idx ON log_users_login (stime);

-- The login log as users read it: the Solar Hijri date and the time of day.
CREATE VIEW log_users_login_view AS
SELECT l.id, l.code_person,
       (SELECT p.name_person FROM person p WHERE p.code_person = l.code_person) AS name_person,
       persian_date(l.stime::date) AS sdate,
       to_char(l.stime, 'HH24:MI:SS') AS time_of_day,
       l.stime, l.stime_text, l.login, l.sys_name, l.sys_ip
FROM log_users_login l;
