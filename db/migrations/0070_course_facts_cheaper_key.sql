-- A cheaper key for the course list's kept facts. Each of the four per-row
-- functions compares the key at every call (192 times in a 48-row list);
-- its transaction id part kept facts from going stale when a write came
-- before the list in the same message (same statement time). Writes that
-- change what the facts hold now drop the key instead: a change of the
-- session's declarations (statement trigger on CLASSD) and every
-- recomputation of kept facts. The key is the statement's start and the
-- student.
SET search_path = dt, public;
SET ROLE velmora_owner;

CREATE OR REPLACE FUNCTION dt.course_facts_key(p_stid text) RETURNS text
  LANGUAGE sql STABLE
  AS $$ SELECT date_part('epoch', statement_timestamp())::text || '/' || p_stid $$;

-- Drops this transaction's kept facts, if any.
CREATE FUNCTION dt.course_facts_forget() RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF coalesce(current_setting('velmora.cl_key', true), '') <> '' THEN
    PERFORM set_config('velmora.cl_key', '', true);
  END IF;
END
$$;

CREATE FUNCTION dt.tg_course_facts_forget() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM dt.course_facts_forget();
  RETURN NULL;
END
$$;

CREATE TRIGGER course_facts_forget AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_forget();

CREATE OR REPLACE FUNCTION dt.course_facts_refresh(p_stids text[]) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  s text;
BEGIN
  FOR s IN SELECT DISTINCT x COLLATE "C" FROM unnest(p_stids) AS x WHERE x IS NOT NULL ORDER BY 1 LOOP
    INSERT INTO dt.course_facts AS k (stid, deptid, open_from, open_to, candhl_open, candhl_closed, deg)
    SELECT s, c.deptid, c.open_from, c.open_to, c.candhl_open, c.candhl_closed, c.deg
      FROM dt.course_facts_compute(s) c
    ON CONFLICT (stid) DO UPDATE
      SET deptid = excluded.deptid, open_from = excluded.open_from, open_to = excluded.open_to,
          candhl_open = excluded.candhl_open, candhl_closed = excluded.candhl_closed, deg = excluded.deg
      WHERE (k.deptid, k.open_from, k.open_to, k.candhl_open, k.candhl_closed, k.deg)
            IS DISTINCT FROM (excluded.deptid, excluded.open_from, excluded.open_to, excluded.candhl_open,
                              excluded.candhl_closed, excluded.deg);
    IF NOT EXISTS (SELECT 1 FROM dt.stud WHERE id = s) THEN
      DELETE FROM dt.course_facts WHERE stid = s;
    END IF;
  END LOOP;
  PERFORM dt.course_facts_forget();
END
$$;

RESET ROLE;
REVOKE ALL ON FUNCTION dt.course_facts_forget() FROM PUBLIC;
