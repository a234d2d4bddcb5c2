-- Persian input in one form: ASCII digits in the number-like columns of a
-- person, the Persian letters ی and ک in its texts, and a search key of the
-- name that ignores half-spaces and blanks (src/common/core/PersianInput does
-- the same to what users type).

-- ۰–۹ and ٠–٩ to 0–9.
CREATE FUNCTION zz_digits(t text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURNS NULL ON NULL INPUT
AS $$ SELECT translate(t, '۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩', '01234567890123456789') $$;

-- ي to ی and ك to ک.
CREATE FUNCTION zz_letters(t text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURNS NULL ON NULL INPUT
AS $$ SELECT translate(t, 'يك', 'یک') $$;

-- Both, without half-spaces (U+200C) and blanks: the searched form of a name.
CREATE FUNCTION zz_search_key(t text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURNS NULL ON NULL INPUT
AS $$ SELECT translate(t, 'يك۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩' || U&'\200C' || ' ', 'یک01234567890123456789') $$;

-- National ids that the normalisation made equal to another person's are
-- listed here for a clerk to resolve; the rows themselves are not merged.
CREATE TABLE person_national_id_review (
    national_id  varchar(15) NOT NULL,
    code_person  integer NOT NULL,
    stored_as    varchar(15),
    found_at     timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (national_id, code_person)
);

CREATE TEMP TABLE zz_changed_national_id ON COMMIT DROP AS
    SELECT code_person, national_id AS stored_as
    FROM person
    WHERE national_id IS DISTINCT FROM zz_digits(national_id);

UPDATE person SET
    national_id = zz_digits(national_id),
    up_national_id = zz_digits(up_national_id),
    economical_id = zz_digits(economical_id),
    mobil = zz_digits(mobil),
    tel = zz_digits(tel),
    fax = zz_digits(fax),
    postal_code1 = zz_digits(postal_code1),
    postal_code2 = zz_digits(postal_code2),
    acc_num = zz_digits(acc_num),
    ins_num = zz_digits(ins_num),
    sdate = zz_digits(sdate),
    edate = zz_digits(edate),
    birthdate = zz_digits(birthdate),
    marriagedate = zz_digits(marriagedate),
    RegDate = zz_digits(RegDate),
    country = zz_digits(zz_letters(country)),
    name_person = zz_letters(name_person),
    fname = zz_letters(fname),
    lname = zz_letters(lname),
    father = zz_letters(father),
    address1 = zz_letters(address1),
    address2 = zz_letters(address2),
    province = zz_letters(province),
    city = zz_letters(city),
    description = zz_letters(description)
WHERE concat_ws(chr(1), national_id, up_national_id, economical_id, mobil, tel, fax, postal_code1,
                postal_code2, acc_num, ins_num, sdate, edate, birthdate, marriagedate, RegDate, country,
                name_person, fname, lname, father, address1, address2, province, city, description)
      COLLATE "C" ~ '[۰-۹٠-٩يك]';

-- Every person that shares a national id with a person whose number changed.
INSERT INTO person_national_id_review (national_id, code_person, stored_as)
SELECT p.national_id, p.code_person, COALESCE(c.stored_as, p.national_id)
FROM person p
LEFT JOIN zz_changed_national_id c ON c.code_person = p.code_person
WHERE btrim(p.national_id) <> ''
  AND p.national_id IN (SELECT q.national_id FROM person q
                        JOIN zz_changed_national_id k ON k.code_person = q.code_person)
  AND (SELECT count(*) FROM person o WHERE o.national_id = p.national_id) > 1;

DO $$
DECLARE
    n integer;
BEGIN
    SELECT count(DISTINCT national_id) INTO n FROM person_national_id_review;
    IF n > 0 THEN
        RAISE WARNING '% national ids are held by more than one person after the digits were made ASCII; '
                      'see the table person_national_id_review', n;
    END IF;
END $$;

UPDATE Person_National_temp SET NationalCode = zz_digits(NationalCode) WHERE NationalCode ~ '[۰-۹٠-٩]';
UPDATE users SET username = zz_letters(username) WHERE username ~ '[يك]';
UPDATE service_location SET name_location = zz_letters(name_location) WHERE name_location COLLATE "C" ~ '[يك]';
UPDATE person_company SET name_company = zz_letters(name_company) WHERE name_company COLLATE "C" ~ '[يك]';

-- The searched form of the name: an index on the key, which the database keeps
-- for every writer. Searches write "zz_search_key(name_person) ILIKE ?" with
-- the pattern of PersianInput::searchKey. (A stored column would add a column
-- to every "SELECT *" of person: lists, exports and the exchange file.)
CREATE INDEX person_name_key_trgm ON person USING gin (zz_search_key(name_person) gin_trgm_ops);
