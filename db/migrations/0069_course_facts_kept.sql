-- The course list's facts are kept when the records change, not worked out
-- at every list. The fill's one query (the student, his department, his
-- grades, the classes of the period with their parts and prerequisites)
-- cost about twice the plain select of the list; its answers change only
-- when one of those rows does. Now a row per student, COURSE_FACTS, holds
-- the eligibility map (for the day inside the declaration dates and for a
-- day outside them) and the grade map; triggers on the tables they derive
-- from recompute the students a change touches, in the writer's
-- transaction. The list reads that row and picks the map by the records'
-- day, which stays a read-time check. His declarations change at every
-- save, so that map is still read at the list (one index range); saves
-- never write a facts row, so they take no lock a list or another save
-- waits for. The answers are the same.
SET search_path = dt, public;
SET ROLE velmora_owner;

CREATE TABLE dt.course_facts (
  stid          text PRIMARY KEY,
  deptid        text NOT NULL,
  open_from     date,
  open_to       date,
  candhl_open   text NOT NULL,
  candhl_closed text NOT NULL,
  deg           text NOT NULL
);
CREATE INDEX course_facts_dept ON dt.course_facts (deptid);
-- Only the owner's routines read or write it: no session role has a grant.
ALTER TABLE dt.course_facts ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.course_facts FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.course_facts TO velmora_owner USING (true) WITH CHECK (true);

-- A student's facts as of now: the maps of 0067's fill, with the records'
-- day left out. pre_code (-4, -21) comes before the day's check (-22),
-- post_code (-13, -14, -15) after it. No row for an unknown student.
CREATE FUNCTION dt.course_facts_compute(p_stid text)
  RETURNS TABLE (deptid text, open_from date, open_to date, candhl_open text, candhl_closed text, deg text)
  LANGUAGE plpgsql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_generic_plan
  AS $$
#variable_conflict use_column
BEGIN
  RETURN QUERY
  WITH f AS (
    SELECT s.deptid, s.katey, d.reg_period, d.hmerdhl::date AS open_from, d.hmerdhl2::date AS open_to,
           CASE WHEN sem.ey IS NULL OR sem.ek = 0 OR sem.py IS NULL OR sem.pk = 0 THEN NULL
                WHEN sem.cal THEN greatest(1, (sem.py * 3 + sem.pk - 1) - (sem.ey * 3 + sem.ek - 1) + 1 + sem.extra)
                ELSE greatest(1, (sem.py * 2 + least(sem.pk, 2) - 1) - (sem.ey * 2 + least(sem.ek, 2) - 1) + 1
                                 + sem.extra)
           END AS cur,
           CASE
             WHEN s.state IS DISTINCT FROM 1 THEN -4
             WHEN d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN -21
           END AS pre_code,
           CASE
             WHEN pe.id IS NULL THEN -13
             WHEN NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = s.id) THEN -14
             WHEN NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = s.id AND r.perid = d.reg_period) THEN -15
           END AS post_code
      FROM dt.stud s
      LEFT JOIN dt.dept d ON d.id = s.deptid
      LEFT JOIN dt.period pe ON pe.id = d.reg_period
                             AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END
      CROSS JOIN LATERAL (SELECT dt.per_year(s.pereisag) AS ey, dt.per_kind(s.pereisag) AS ek,
                                 dt.per_year(d.reg_period) AS py, dt.per_kind(d.reg_period) AS pk,
                                 dt.is_calendar_dept(s.deptid) AS cal,
                                 coalesce(s.exkatat, 0)::int - coalesce(s.examanast, 0)::int AS extra
                          OFFSET 0) AS sem
     WHERE s.id = p_stid
  ), grades AS (
    SELECT g.prgid, g.deg, g.deg1, g.deg2 FROM dt.stgrad g
     WHERE g.stid = p_stid AND g.prgid = substr(g.prgid, 1, 5) || '0'
  ), blocked AS (
    SELECT r.id1 FROM dt.deptprgd r LEFT JOIN grades g ON g.prgid = substr(r.id2, 1, 5) || '0'
     WHERE coalesce(CASE substr(r.id2, 6, 1) WHEN '0' THEN g.deg WHEN '1' THEN g.deg1 WHEN '2' THEN g.deg2 END, 0) < 5
  ), classes AS (
    SELECT k.id, k.prgid, k.state, k.isactive,
           row_number() OVER (PARTITION BY k.prgid COLLATE "C", k.isactive = '1' ORDER BY k.id) AS nth
      FROM f JOIN dt.class k ON k.deptid = f.deptid AND k.perid = f.reg_period
  ), rows AS (
    SELECT c.id, c.prgid, c.state, c.isactive, c.nth, p.id AS pid, p.semint, p.katey,
           coalesce(CASE substr(c.prgid, 6, 1) WHEN '0' THEN coalesce(g.deg, 0)
                                               WHEN '1' THEN coalesce(g.deg1, 0)
                                               WHEN '2' THEN coalesce(g.deg2, 0) END, 0) AS grade
      FROM classes c
      LEFT JOIN dt.deptprg p ON p.id = c.prgid
      LEFT JOIN grades g ON g.prgid = substr(c.prgid, 1, 5) || '0'
  ), maps AS (
    SELECT coalesce(string_agg(chr(1) || x.pid || chr(2) || coalesce(f.pre_code, f.post_code,
             CASE
               WHEN x.grade >= 5 THEN -1
               WHEN x.state IS DISTINCT FROM 0 THEN -5
               WHEN x.pid IN (SELECT b.id1 FROM blocked b) THEN -3
               WHEN x.semint IS NOT NULL AND f.cur IS NOT NULL AND x.semint > f.cur THEN -6
               WHEN nullif(trim(x.katey), '') IS NOT NULL
                    AND trim(x.katey) IS DISTINCT FROM nullif(trim(f.katey), '') THEN -23
               ELSE 1
             END)::text, '') FILTER (WHERE x.isactive = '1' AND x.nth = 1), '') || chr(1) AS candhl_open,
           coalesce(string_agg(chr(1) || x.pid || chr(2) || coalesce(f.pre_code, -22)::text, '')
                      FILTER (WHERE x.isactive = '1' AND x.nth = 1), '') || chr(1) AS candhl_closed,
           coalesce(string_agg(chr(1) || x.id || chr(2) || x.grade::text, ''), '') || chr(1) AS deg
      FROM rows x CROSS JOIN f
  )
  SELECT f.deptid, f.open_from, f.open_to, maps.candhl_open, maps.candhl_closed, maps.deg
    FROM f CROSS JOIN maps;
END
$$;

-- Recomputes the kept facts of these students (each once, in key order, so
-- two writers touching the same students take their rows in one order).
CREATE FUNCTION dt.course_facts_refresh(p_stids text[]) RETURNS void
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
END
$$;

-- The students of these departments.
CREATE FUNCTION dt.course_facts_refresh_depts(p_depts text[]) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF p_depts IS NULL OR cardinality(p_depts) = 0 THEN RETURN; END IF;
  PERFORM dt.course_facts_refresh(ARRAY(SELECT s.id FROM dt.stud s WHERE s.deptid = ANY (p_depts)));
END
$$;

-- Statement triggers: the rows a statement changed, compared on the
-- columns the facts read, name the students to recompute.

CREATE FUNCTION dt.tg_course_facts_stud() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT n.id FROM new_rows n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT o.id FROM old_rows o));
  ELSE
    PERFORM dt.course_facts_refresh(ARRAY(
      SELECT x.id FROM ((SELECT n.id, n.deptid, n.state, n.katey, n.pereisag, n.exkatat, n.examanast FROM new_rows n
                         EXCEPT SELECT o.id, o.deptid, o.state, o.katey, o.pereisag, o.exkatat, o.examanast FROM old_rows o)
                        UNION
                        (SELECT o.id, o.deptid, o.state, o.katey, o.pereisag, o.exkatat, o.examanast FROM old_rows o
                         EXCEPT SELECT n.id, n.deptid, n.state, n.katey, n.pereisag, n.exkatat, n.examanast FROM new_rows n)) x));
  END IF;
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_dept() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    PERFORM dt.course_facts_refresh_depts(ARRAY(
      SELECT x.id FROM ((SELECT n.id, n.reg_period, n.hmerdhl, n.hmerdhl2 FROM new_rows n
                         EXCEPT SELECT o.id, o.reg_period, o.hmerdhl, o.hmerdhl2 FROM old_rows o)
                        UNION
                        (SELECT o.id, o.reg_period, o.hmerdhl, o.hmerdhl2 FROM old_rows o
                         EXCEPT SELECT n.id, n.reg_period, n.hmerdhl, n.hmerdhl2 FROM new_rows n)) x));
  END IF;
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_period() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  changed text[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    changed := ARRAY(SELECT n.id FROM new_rows n);
  ELSIF TG_OP = 'DELETE' THEN
    changed := ARRAY(SELECT o.id FROM old_rows o);
  ELSE
    changed := ARRAY(SELECT x.id FROM ((SELECT n.id, n.iscal FROM new_rows n EXCEPT SELECT o.id, o.iscal FROM old_rows o)
                                        UNION
                                        (SELECT o.id, o.iscal FROM old_rows o EXCEPT SELECT n.id, n.iscal FROM new_rows n)) x);
  END IF;
  PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT d.id FROM dt.dept d WHERE d.reg_period = ANY (changed)));
  RETURN NULL;
END
$$;

-- Registrations: inserted and deleted ones here; a save rewrites only the
-- totals, which the facts do not read (the row trigger below catches a
-- change of student or period).
CREATE FUNCTION dt.tg_course_facts_studreg() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT n.stid FROM new_rows n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT o.stid FROM old_rows o));
  ELSE
    PERFORM dt.course_facts_refresh(ARRAY[OLD.stid, NEW.stid]);
  END IF;
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_stgrad() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT n.stid FROM new_rows n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM dt.course_facts_refresh(ARRAY(SELECT o.stid FROM old_rows o));
  ELSE
    PERFORM dt.course_facts_refresh(ARRAY(
      SELECT x.stid FROM ((SELECT n.stid, n.prgid, n.deg, n.deg1, n.deg2 FROM new_rows n
                           EXCEPT SELECT o.stid, o.prgid, o.deg, o.deg1, o.deg2 FROM old_rows o)
                          UNION
                          (SELECT o.stid, o.prgid, o.deg, o.deg1, o.deg2 FROM old_rows o
                           EXCEPT SELECT n.stid, n.prgid, n.deg, n.deg1, n.deg2 FROM new_rows n)) x));
  END IF;
  RETURN NULL;
END
$$;

-- Classes: inserted and deleted ones here. Every save's commit updates the
-- counts of its classes one row at a time, so updates are caught by a row
-- trigger that fires only when a column the facts read is set and changed;
-- it notes the department, and the statement trigger after it recomputes
-- the noted departments once.
CREATE FUNCTION dt.tg_course_facts_class() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT DISTINCT n.deptid FROM new_rows n));
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT DISTINCT o.deptid FROM old_rows o));
  END IF;
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_class_note() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM set_config('velmora.cf_depts',
                     coalesce(current_setting('velmora.cf_depts', true), '') || OLD.deptid || ',' || NEW.deptid || ',',
                     true);
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_class_flush() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  noted text := coalesce(current_setting('velmora.cf_depts', true), '');
BEGIN
  IF noted <> '' THEN
    PERFORM set_config('velmora.cf_depts', '', true);
    PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT DISTINCT x FROM unnest(string_to_array(noted, ',')) x
                                                 WHERE x <> ''));
  END IF;
  RETURN NULL;
END
$$;

-- Parts and prerequisites: the departments whose classes are of the parts.
CREATE FUNCTION dt.tg_course_facts_deptprg() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  changed text[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    changed := ARRAY(SELECT n.id FROM new_rows n);
  ELSIF TG_OP = 'DELETE' THEN
    changed := ARRAY(SELECT o.id FROM old_rows o);
  ELSE
    changed := ARRAY(SELECT x.id FROM ((SELECT n.id, n.semint, n.katey FROM new_rows n
                                         EXCEPT SELECT o.id, o.semint, o.katey FROM old_rows o)
                                        UNION
                                        (SELECT o.id, o.semint, o.katey FROM old_rows o
                                         EXCEPT SELECT n.id, n.semint, n.katey FROM new_rows n)) x);
  END IF;
  PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT DISTINCT k.deptid FROM dt.class k WHERE k.prgid = ANY (changed)));
  RETURN NULL;
END
$$;

CREATE FUNCTION dt.tg_course_facts_deptprgd() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  changed text[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    changed := ARRAY(SELECT n.id1 FROM new_rows n);
  ELSIF TG_OP = 'DELETE' THEN
    changed := ARRAY(SELECT o.id1 FROM old_rows o);
  ELSE
    changed := ARRAY(SELECT n.id1 FROM new_rows n UNION SELECT o.id1 FROM old_rows o);
  END IF;
  PERFORM dt.course_facts_refresh_depts(ARRAY(SELECT DISTINCT k.deptid FROM dt.class k WHERE k.prgid = ANY (changed)));
  RETURN NULL;
END
$$;

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.stud REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stud();
CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.stud REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stud();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.stud REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stud();

CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.dept REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_dept();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.period REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_period();
CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.period REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_period();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.period REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_period();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.studreg REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_studreg();
CREATE TRIGGER course_facts_upd AFTER UPDATE OF stid, perid ON dt.studreg
  FOR EACH ROW WHEN (OLD.stid IS DISTINCT FROM NEW.stid OR OLD.perid IS DISTINCT FROM NEW.perid)
  EXECUTE FUNCTION dt.tg_course_facts_studreg();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.studreg REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_studreg();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.stgrad REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stgrad();
CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.stgrad REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stgrad();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.stgrad REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_stgrad();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.class REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_class();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.class REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_class();
CREATE TRIGGER course_facts_note AFTER UPDATE OF id, deptid, perid, prgid, state, isactive ON dt.class
  FOR EACH ROW WHEN ((OLD.id, OLD.deptid, OLD.perid, OLD.prgid, OLD.state, OLD.isactive)
                     IS DISTINCT FROM (NEW.id, NEW.deptid, NEW.perid, NEW.prgid, NEW.state, NEW.isactive))
  EXECUTE FUNCTION dt.tg_course_facts_class_note();
CREATE TRIGGER course_facts_upd AFTER UPDATE OF id, deptid, perid, prgid, state, isactive ON dt.class
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_class_flush();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.deptprg REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprg();
CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.deptprg REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprg();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.deptprg REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprg();

CREATE TRIGGER course_facts_ins AFTER INSERT ON dt.deptprgd REFERENCING NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprgd();
CREATE TRIGGER course_facts_upd AFTER UPDATE ON dt.deptprgd REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprgd();
CREATE TRIGGER course_facts_del AFTER DELETE ON dt.deptprgd REFERENCING OLD TABLE AS old_rows
  FOR EACH STATEMENT EXECUTE FUNCTION dt.tg_course_facts_deptprgd();

-- The list's fill: the kept row, the map for the records' day, and his
-- declarations. A student without a kept row (none should be) is worked
-- out as before, without writing.
CREATE OR REPLACE FUNCTION dt.course_facts_fill(p_stid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_generic_plan
  AS $$
DECLARE
  m_candhl text;
  m_deg    text;
  m_decl   text;
  v_today  date;
BEGIN
  -- As the owner this reads past row-level security: the session's own rows only.
  IF p_stid IS NULL OR p_stid IS DISTINCT FROM dt.session_login()
     OR current_setting('role') IS DISTINCT FROM 'velmora_student' THEN
    RAISE EXCEPTION 'Τα στοιχεία δηλώσεων τηρούνται μόνο για τον δικό σας κωδικό.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  v_today := coalesce((SELECT c.pinned FROM dt.records_clock c), current_date);
  SELECT CASE WHEN v_today BETWEEN k.open_from AND k.open_to THEN k.candhl_open ELSE k.candhl_closed END, k.deg
    INTO m_candhl, m_deg
    FROM dt.course_facts k WHERE k.stid = p_stid;
  IF NOT FOUND THEN
    SELECT CASE WHEN v_today BETWEEN k.open_from AND k.open_to THEN k.candhl_open ELSE k.candhl_closed END, k.deg
      INTO m_candhl, m_deg
      FROM dt.course_facts_compute(p_stid) k;
  END IF;
  -- Every declaration of his, so that a class missing here has none; not
  -- kept when a separator appears inside one.
  SELECT CASE WHEN string_agg(x.clid || coalesce(x.medid, '') || coalesce(x.grp, ''), '') ~ '[\x01-\x03]' THEN NULL
              ELSE coalesce(string_agg(chr(1) || x.clid || chr(2) || x.teliko || chr(3) ||
                                       coalesce(x.medid, '') || ';' || coalesce(x.grp, '') || ';' ||
                                       coalesce(x.teliko, ''), ''), '') || chr(1) END
    INTO m_decl
    FROM dt.classd x WHERE x.stid = p_stid;

  PERFORM set_config('velmora.cl_candhl', coalesce(m_candhl, ''), true),
          set_config('velmora.cl_deg', coalesce(m_deg, ''), true),
          set_config('velmora.cl_decl', coalesce(m_decl, ''), true),
          set_config('velmora.cl_key', dt.course_facts_key(p_stid), true);
  RETURN true;
END
$$;

-- Every student's facts as of now.
DO $$ BEGIN PERFORM dt.course_facts_refresh(ARRAY(SELECT s.id FROM dt.stud s)); END $$;

RESET ROLE;
REVOKE ALL ON FUNCTION dt.course_facts_compute(text), dt.course_facts_refresh(text[]),
                       dt.course_facts_refresh_depts(text[]) FROM PUBLIC;
