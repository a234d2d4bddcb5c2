-- Demo data, step 5: build the indexes and foreign keys that a large load set
-- aside, and drop the helper functions (the helper tables go at commit).

SELECT pg_temp.demo_restore_indexes();

DROP FUNCTION pg_temp.demo_restore_indexes();
DROP FUNCTION pg_temp.demo_set_aside_indexes(regclass, bigint);
DROP FUNCTION pg_temp.demo_year_start(integer);
DROP FUNCTION pg_temp.demo_rnd(bigint, bigint, bigint);
