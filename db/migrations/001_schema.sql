-- The program's tables. (Being filled in.)
CREATE EXTENSION IF NOT EXISTS pg_trgm;
