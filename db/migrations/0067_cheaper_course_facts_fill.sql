-- A cheaper fill of the course list's facts. Profiled per list (backend
-- CPU, the demo's largest student): the fill took about half of the list's
-- time; within it the period check scanned every period and evaluated the
-- department's calendar rule per period, F_STUD_SEM (PL/pgSQL) set up its
-- expressions again in every transaction, and each declaration ran three
-- regular expressions. Now the period is found by its key, the semester is
-- worked out inline with each code read once (the rule of F_STUD_SEM), and
-- one expression tests all declarations. The answers are the same.
SET search_path = dt, public;
SET ROLE velmora_owner;

CREATE OR REPLACE FUNCTION dt.course_facts_fill(p_stid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_generic_plan
  AS $$
DECLARE
  m_candhl text;
  m_deg    text;
  m_decl   text;
BEGIN
  -- As the owner this reads past row-level security: the session's own rows only.
  IF p_stid IS NULL OR p_stid IS DISTINCT FROM dt.session_login()
     OR current_setting('role') IS DISTINCT FROM 'velmora_student' THEN
    RAISE EXCEPTION 'Τα στοιχεία δηλώσεων τηρούνται μόνο για τον δικό σας κωδικό.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  WITH f AS (
    -- The student, his department, his current semester (the rule of
    -- F_STUD_SEM with each code read once) and the refusals that do not
    -- depend on the course, in their order (NULL: none).
    SELECT s.deptid, s.katey, d.reg_period,
           CASE WHEN sem.ey IS NULL OR sem.ek = 0 OR sem.py IS NULL OR sem.pk = 0 THEN NULL
                WHEN sem.cal THEN greatest(1, (sem.py * 3 + sem.pk - 1) - (sem.ey * 3 + sem.ek - 1) + 1 + sem.extra)
                ELSE greatest(1, (sem.py * 2 + least(sem.pk, 2) - 1) - (sem.ey * 2 + least(sem.ek, 2) - 1) + 1
                                 + sem.extra)
           END AS cur,
           CASE
             WHEN s.state IS DISTINCT FROM 1 THEN -4
             WHEN d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN -21
             WHEN coalesce((SELECT c.pinned FROM dt.records_clock c), current_date)
                  NOT BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN -22
             WHEN pe.id IS NULL THEN -13
             WHEN NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = s.id) THEN -14
             WHEN NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = s.id AND r.perid = d.reg_period) THEN -15
           END AS student_code
      FROM dt.stud s
      LEFT JOIN dt.dept d ON d.id = s.deptid
      -- The period by its key, not a scan of every period.
      LEFT JOIN dt.period pe ON pe.id = d.reg_period
                             AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END
      CROSS JOIN LATERAL (SELECT dt.per_year(s.pereisag) AS ey, dt.per_kind(s.pereisag) AS ek,
                                 dt.per_year(d.reg_period) AS py, dt.per_kind(d.reg_period) AS pk,
                                 dt.is_calendar_dept(s.deptid) AS cal,
                                 coalesce(s.exkatat, 0)::int - coalesce(s.examanast, 0)::int AS extra
                          OFFSET 0) AS sem
     WHERE s.id = p_stid
  ), grades AS (
    -- His course rows (...0), read as GRADE_OF_COURSE reads them: DEG, DEG1,
    -- DEG2 for parts ...0, ...1, ...2.
    SELECT g.prgid, g.deg, g.deg1, g.deg2 FROM dt.stgrad g
     WHERE g.stid = p_stid AND g.prgid = substr(g.prgid, 1, 5) || '0'
  ), blocked AS (
    -- Parts with a prerequisite he has not passed.
    SELECT r.id1 FROM dt.deptprgd r LEFT JOIN grades g ON g.prgid = substr(r.id2, 1, 5) || '0'
     WHERE coalesce(CASE substr(r.id2, 6, 1) WHEN '0' THEN g.deg WHEN '1' THEN g.deg1 WHEN '2' THEN g.deg2 END, 0) < 5
  ), classes AS (
    -- Every class of the period; of a part's active classes the first decides.
    SELECT k.id, k.prgid, k.state, k.isactive,
           row_number() OVER (PARTITION BY k.prgid COLLATE "C", k.isactive = '1' ORDER BY k.id) AS nth
      FROM f JOIN dt.class k ON k.deptid = f.deptid AND k.perid = f.reg_period
  ), rows AS (
    -- Each class with its part and his grade of that part.
    SELECT c.id, c.prgid, c.state, c.isactive, c.nth, p.id AS pid, p.semint, p.katey,
           coalesce(CASE substr(c.prgid, 6, 1) WHEN '0' THEN coalesce(g.deg, 0)
                                               WHEN '1' THEN coalesce(g.deg1, 0)
                                               WHEN '2' THEN coalesce(g.deg2, 0) END, 0) AS grade
      FROM classes c
      LEFT JOIN dt.deptprg p ON p.id = c.prgid
      LEFT JOIN grades g ON g.prgid = substr(c.prgid, 1, 5) || '0'
  ), maps AS (
    SELECT coalesce(string_agg(chr(1) || x.pid || chr(2) || coalesce(f.student_code,
             CASE
               WHEN x.grade >= 5 THEN -1
               WHEN x.state IS DISTINCT FROM 0 THEN -5
               WHEN x.pid IN (SELECT b.id1 FROM blocked b) THEN -3
               WHEN x.semint IS NOT NULL AND f.cur IS NOT NULL AND x.semint > f.cur THEN -6
               WHEN nullif(trim(x.katey), '') IS NOT NULL
                    AND trim(x.katey) IS DISTINCT FROM nullif(trim(f.katey), '') THEN -23
               ELSE 1
             END)::text, '') FILTER (WHERE x.isactive = '1' AND x.nth = 1), '') || chr(1) AS candhl,
           coalesce(string_agg(chr(1) || x.id || chr(2) || x.grade::text, ''), '') || chr(1) AS deg
      FROM rows x CROSS JOIN f
  ), decl AS (
    -- Every declaration of his, so that a class missing here has none; not
    -- kept when a separator appears inside one (one test over them all).
    SELECT CASE WHEN string_agg(x.clid || coalesce(x.medid, '') || coalesce(x.grp, ''), '') ~ '[\x01-\x03]' THEN NULL
                ELSE coalesce(string_agg(chr(1) || x.clid || chr(2) || x.teliko || chr(3) ||
                                         coalesce(x.medid, '') || ';' || coalesce(x.grp, '') || ';' ||
                                         coalesce(x.teliko, ''), ''), '') || chr(1) END AS m
      FROM dt.classd x WHERE x.stid = p_stid
  )
  -- An unknown student keeps no eligibility or grades: each row answers directly.
  SELECT CASE WHEN EXISTS (SELECT 1 FROM f) THEN maps.candhl END,
         CASE WHEN EXISTS (SELECT 1 FROM f) THEN maps.deg END,
         decl.m
    INTO m_candhl, m_deg, m_decl
    FROM maps CROSS JOIN decl;

  PERFORM set_config('velmora.cl_candhl', coalesce(m_candhl, ''), true),
          set_config('velmora.cl_deg', coalesce(m_deg, ''), true),
          set_config('velmora.cl_decl', coalesce(m_decl, ''), true),
          set_config('velmora.cl_key', dt.course_facts_key(p_stid), true);
  RETURN true;
END
$$;


RESET ROLE;
