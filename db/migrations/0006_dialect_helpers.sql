-- Helper functions of the server's dialect adapter (see server/dialect/README.md).
SET ROLE velmora_owner;

-- Functions the dialect adapter's translations call, for the constructs
-- whose PostgreSQL form depends on a type the adapter cannot see (TRUNC of a
-- column: a date or a number?) or on Oracle rules PostgreSQL's built-ins do
-- not share (SUBSTR with a zero or negative start, INSTR with a start or an
-- occurrence). The database installs them in schema dt; the adapter emits
-- them schema-qualified, so the session's search_path does not matter.
--
-- dt.trunc(x)              TRUNC(x) for an x of unknown type: a date or
--                          timestamp cut to its day, a number cut towards 0.
-- dt.substr(s, p [, l])    Oracle SUBSTR: p = 0 counts as 1, p < 0 counts from
--                          the end, l < 1 or a result of no characters is NULL.
-- dt.instr(s, t, p [, n])  Oracle INSTR: position of the n-th occurrence of t
--                          in s searching from p (backwards when p < 0); 0
--                          when not found; p = 0 gives 0.
-- dt.to_char(x)            TO_CHAR(x) for an x of unknown type: a number
--                          without trailing zeros, a date as DD/MM/YYYY.

CREATE OR REPLACE FUNCTION dt.trunc(v timestamp without time zone) RETURNS timestamp without time zone
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT date_trunc('day', v) $$;
CREATE OR REPLACE FUNCTION dt.trunc(v timestamp with time zone) RETURNS timestamp with time zone
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT date_trunc('day', v) $$;
CREATE OR REPLACE FUNCTION dt.trunc(v date) RETURNS date
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION dt.trunc(v numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc(v) $$;
CREATE OR REPLACE FUNCTION dt.trunc(v double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trunc(v) $$;

CREATE OR REPLACE FUNCTION dt.substr(s text, p numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
           WHEN s IS NULL OR p IS NULL THEN NULL
           WHEN trunc(p) >= 0 THEN nullif(substr(s, greatest(trunc(p), 1)::int), '')
           WHEN -trunc(p) > length(s) THEN NULL
           ELSE nullif(substr(s, (length(s) + trunc(p) + 1)::int), '')
         END $$;

CREATE OR REPLACE FUNCTION dt.substr(s text, p numeric, l numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
           WHEN s IS NULL OR p IS NULL OR l IS NULL OR trunc(l) < 1 THEN NULL
           WHEN trunc(p) >= 0 THEN nullif(substr(s, greatest(trunc(p), 1)::int, trunc(l)::int), '')
           WHEN -trunc(p) > length(s) THEN NULL
           ELSE nullif(substr(s, (length(s) + trunc(p) + 1)::int, trunc(l)::int), '')
         END $$;

CREATE OR REPLACE FUNCTION dt.instr(s text, t text, p numeric, n numeric DEFAULT 1) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  pos integer;
  wanted integer;
  found integer := 0;
  i integer;
BEGIN
  IF s IS NULL OR t IS NULL OR p IS NULL OR n IS NULL THEN
    RETURN NULL;
  END IF;
  pos := trunc(p);
  wanted := trunc(n);
  IF pos = 0 THEN
    RETURN 0;
  END IF;
  IF wanted < 1 THEN
    RAISE EXCEPTION 'argument % is out of range', n USING ERRCODE = 'numeric_value_out_of_range';
  END IF;
  IF pos > 0 THEN
    i := pos;
    WHILE i <= length(s) - length(t) + 1 LOOP
      IF substr(s, i, length(t)) = t THEN
        found := found + 1;
        IF found = wanted THEN
          RETURN i;
        END IF;
      END IF;
      i := i + 1;
    END LOOP;
  ELSE
    i := least(length(s) + pos + 1, length(s) - length(t) + 1);
    WHILE i >= 1 LOOP
      IF substr(s, i, length(t)) = t THEN
        found := found + 1;
        IF found = wanted THEN
          RETURN i;
        END IF;
      END IF;
      i := i - 1;
    END LOOP;
  END IF;
  RETURN 0;
END $$;

CREATE OR REPLACE FUNCTION dt.to_char(v numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT trim_scale(v)::text $$;
CREATE OR REPLACE FUNCTION dt.to_char(v bigint) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION dt.to_char(v integer) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION dt.to_char(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION dt.to_char(v timestamp without time zone) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT to_char(v, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION dt.to_char(v date) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT to_char(v, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION dt.to_char(v text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;

GRANT EXECUTE ON FUNCTION dt.trunc(timestamp without time zone), dt.trunc(timestamp with time zone), dt.trunc(date),
  dt.trunc(numeric), dt.trunc(double precision), dt.substr(text, numeric), dt.substr(text, numeric, numeric),
  dt.instr(text, text, numeric, numeric), dt.to_char(numeric), dt.to_char(bigint), dt.to_char(integer),
  dt.to_char(double precision), dt.to_char(timestamp without time zone), dt.to_char(date), dt.to_char(text)
  TO velmora_student, velmora_staff, velmora_misc;
RESET ROLE;
