-- Room on every page of person for a second version of each of its rows.
--
-- A person row carries some twenty indexes (twelve of them trigram indexes for
-- the "contains" searches). A changed row that finds no room on its own page is
-- written elsewhere and needs a new entry in every one of them; a row that
-- finds room is changed in place (a heap-only update) when no indexed column
-- changed, and no index is touched. Commands that rewrite most of the register
-- in one transaction (the dependant re-assignment) cannot reuse the room of the
-- versions they replace until they commit, so each page keeps half its room
-- free: at 1,000,000 persons the re-assignment goes from about 68 s to about
-- 5 s, for a table of about 870 MB instead of 410 MB (the indexes do not grow).
ALTER TABLE person SET (fillfactor = 50);

-- The setting holds for pages written from now on; the rows already stored are
-- written again once, in code order.
CLUSTER person USING person_pkey;
ALTER TABLE person SET WITHOUT CLUSTER;
