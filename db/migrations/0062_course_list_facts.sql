-- The course list of the declaration window calls four functions per class
-- row (eligibility, grade, declared state, declaration details), all for the
-- session's own student. Their facts are worked out once per statement: the
-- first call of a statement computes the answers for every course and class
-- of the student's department in one pass and keeps them, for the rest of the
-- statement, in transaction-local settings only owner code can write; each
-- further call is a lookup. Calls about another student (staff, the admin)
-- compute directly, under the caller's rights, as before.
SET search_path = dt, public;

-- The owner's routines keep the facts with set_config; sessions still may not.
GRANT EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) TO velmora_owner;

SET ROLE velmora_owner;

-- The classes of a department's period, for the facts below.
CREATE INDEX class_dept_period ON dt.class (deptid, perid);

-- Eligibility computed row by row (the rules of F_STUD_CLASS_CANDHL).
CREATE FUNCTION dt.candhl_direct(p_stid text, p_prgid text) RETURNS integer
  LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$
DECLARE
  s   dt.stud%ROWTYPE;
  p   dt.deptprg%ROWTYPE;
  d   dt.dept%ROWTYPE;
  c   dt.class%ROWTYPE;
  cur integer;
BEGIN
  SELECT * INTO s FROM dt.stud WHERE id = p_stid;
  IF NOT FOUND THEN RETURN -11; END IF;
  SELECT * INTO p FROM dt.deptprg WHERE id = p_prgid;
  IF NOT FOUND THEN RETURN -12; END IF;
  IF s.state IS DISTINCT FROM 1 THEN RETURN -4; END IF;
  SELECT * INTO d FROM dt.dept WHERE id = s.deptid;
  IF d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN RETURN -21; END IF;
  IF dt.today() NOT BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN RETURN -22; END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.period pe WHERE pe.id = d.reg_period
                    AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END) THEN
    RETURN -13;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid) THEN RETURN -14; END IF;
  IF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid AND r.perid = d.reg_period) THEN
    RETURN -15;
  END IF;
  IF coalesce(dt.grade_of_course(p_stid, p_prgid), 0) >= 5 THEN RETURN -1; END IF;
  SELECT * INTO c FROM dt.class k
   WHERE k.prgid = p_prgid AND k.perid = d.reg_period AND k.deptid = s.deptid AND k.isactive = '1'
   ORDER BY k.id LIMIT 1;
  IF NOT FOUND THEN RETURN -2; END IF;
  IF c.state IS DISTINCT FROM 0 THEN RETURN -5; END IF;
  IF EXISTS (SELECT 1 FROM dt.deptprgd r WHERE r.id1 = p_prgid
                AND coalesce(dt.grade_of_course(p_stid, r.id2), 0) < 5) THEN
    RETURN -3;
  END IF;
  cur := dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, s.deptid, s.examanast);
  IF p.semint IS NOT NULL AND cur IS NOT NULL AND p.semint > cur THEN RETURN -6; END IF;
  IF nullif(trim(p.katey), '') IS NOT NULL
     AND trim(p.katey) IS DISTINCT FROM nullif(trim(s.katey), '') THEN
    RETURN -23;
  END IF;
  RETURN 1;
END
$$;

-- Which statement the kept facts belong to.
CREATE FUNCTION dt.course_facts_key(p_stid text) RETURNS text
  LANGUAGE sql STABLE
  AS $$
    SELECT date_part('epoch', statement_timestamp())::text || '/' || coalesce(pg_current_xact_id_if_assigned()::text, '')
           || '/' || p_stid
  $$;

-- Computes and keeps the facts of the session's own student for this
-- statement: velmora.cl_candhl (course part with an active class this
-- period -> eligibility), velmora.cl_deg
-- (class of the current period -> grade), velmora.cl_decl (class -> TELIKO
-- and MEDID;GRP;TELIKO of each of his declarations). Entries are
-- chr(1) key chr(2) value; NULL when a map cannot be kept.
-- Its statements keep one plan per session (no planning at each call).
CREATE FUNCTION dt.course_facts_fill(p_stid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp SET plan_cache_mode = force_generic_plan
  AS $$
DECLARE
  f            record;
  student_code integer;
  m_candhl     text;
  m_deg        text;
  m_decl       text;
BEGIN
  -- As the owner these read past row-level security: the session's own rows only.
  IF p_stid IS NULL OR p_stid IS DISTINCT FROM dt.session_login()
     OR current_setting('role') IS DISTINCT FROM 'velmora_student' THEN
    RAISE EXCEPTION 'Τα στοιχεία δηλώσεων τηρούνται μόνο για τον δικό σας κωδικό.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- The student, his department and what does not depend on the course.
  SELECT s.deptid, s.state, s.katey, d.reg_period, d.hmerdhl, d.hmerdhl2,
         dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, s.deptid, s.examanast) AS cur,
         EXISTS (SELECT 1 FROM dt.period pe WHERE pe.id = d.reg_period
                    AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END) AS period_known,
         EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid) AS registered,
         EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid AND r.perid = d.reg_period) AS registered_now
    INTO f
    FROM dt.stud s LEFT JOIN dt.dept d ON d.id = s.deptid
   WHERE s.id = p_stid;
  IF FOUND THEN
    -- The refusals that do not depend on the course, in their order.
    student_code := CASE
      WHEN f.state IS DISTINCT FROM 1 THEN -4
      WHEN f.reg_period IS NULL OR f.hmerdhl IS NULL OR f.hmerdhl2 IS NULL THEN -21
      WHEN dt.today() NOT BETWEEN f.hmerdhl::date AND f.hmerdhl2::date THEN -22
      WHEN NOT f.period_known THEN -13
      WHEN NOT f.registered THEN -14
      WHEN NOT f.registered_now THEN -15
    END;
    -- Eligibility of each part with an active class this period (its first
    -- class decides), and the grade of each class of the period. The parts
    -- he has passed are read as GRADE_OF_COURSE reads them: DEG, DEG1, DEG2
    -- of the whole course's row for parts ...0, ...1, ...2.
    WITH grades AS (
      SELECT g.prgid, g.deg, g.deg1, g.deg2 FROM dt.stgrad g
       WHERE g.stid = p_stid AND g.prgid = substr(g.prgid, 1, 5) || '0'
    ), passed AS (
      SELECT coalesce(array_agg(substr(g.prgid, 1, 5) || x.part), '{}') AS parts
        FROM grades g CROSS JOIN LATERAL (VALUES ('0', g.deg), ('1', g.deg1), ('2', g.deg2)) AS x(part, grade)
       WHERE x.grade >= 5
    ), classes AS (
      SELECT k.id, k.prgid, k.state, k.isactive,
             row_number() OVER (PARTITION BY k.prgid, k.isactive = '1' ORDER BY k.id) AS nth
        FROM dt.class k WHERE k.deptid = f.deptid AND k.perid = f.reg_period
    )
    SELECT coalesce(string_agg(chr(1) || p.id || chr(2) || coalesce(student_code,
             CASE
               WHEN p.id = ANY (ps.parts) THEN -1
               WHEN c.state IS DISTINCT FROM 0 THEN -5
               WHEN EXISTS (SELECT 1 FROM dt.deptprgd r WHERE r.id1 = p.id AND NOT (r.id2 = ANY (ps.parts))) THEN -3
               WHEN p.semint IS NOT NULL AND f.cur IS NOT NULL AND p.semint > f.cur THEN -6
               WHEN nullif(trim(p.katey), '') IS NOT NULL
                    AND trim(p.katey) IS DISTINCT FROM nullif(trim(f.katey), '') THEN -23
               ELSE 1
             END)::text, '') FILTER (WHERE c.isactive = '1' AND c.nth = 1), '') || chr(1),
           coalesce(string_agg(chr(1) || c.id || chr(2) ||
             coalesce(CASE substr(c.prgid, 6, 1) WHEN '0' THEN coalesce(g.deg, 0)
                                                 WHEN '1' THEN coalesce(g.deg1, 0)
                                                 WHEN '2' THEN coalesce(g.deg2, 0) END, 0)::text, ''), '') || chr(1)
      INTO m_candhl, m_deg
      FROM classes c
      CROSS JOIN passed ps
      LEFT JOIN dt.deptprg p ON p.id = c.prgid
      LEFT JOIN grades g ON g.prgid = substr(c.prgid, 1, 5) || '0';
  END IF;

  -- Every declaration of his, so that a class missing here has none.
  SELECT CASE WHEN bool_or(x.clid ~ '[\x01-\x03]' OR coalesce(x.medid, '') ~ '[\x01-\x03]'
                           OR coalesce(x.grp, '') ~ '[\x01-\x03]') THEN NULL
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

-- The value of a key in a kept map; NULL when the key is not there (no
-- value is empty). The map is read once.
CREATE FUNCTION dt.course_fact(p_map text, p_key text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT nullif(split_part(split_part(p_map, chr(1) || p_key || chr(2), 2), chr(1), 1), '') $$;

-- Is the call about the session's own student?
CREATE FUNCTION dt.course_facts_own(p_stid text) RETURNS boolean
  LANGUAGE sql STABLE
  AS $$ SELECT p_stid = dt.session_login() AND current_setting('role') = 'velmora_student' $$;

-- True when this statement's facts of the student are kept: at once when
-- they are (only the fill, for the session's own student, sets the key);
-- else, for the session's own student, after computing them (the first call
-- of a statement); false for anyone else.
CREATE FUNCTION dt.course_facts_ready(p_stid text) RETURNS boolean
  LANGUAGE sql STABLE
  AS $$
    SELECT CASE WHEN current_setting('velmora.cl_key', true) = dt.course_facts_key(p_stid) THEN true
                WHEN NOT coalesce(dt.course_facts_own(p_stid), false) THEN false
                ELSE dt.course_facts_fill(p_stid) END
  $$;

-- The answers computed row by row, for anyone else and for what the facts
-- do not hold.
CREATE FUNCTION dt.classdeg_direct(p_stid text, p_clid text) RETURNS numeric
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce(dt.grade_of_course(p_stid, (SELECT c.prgid FROM dt.class c WHERE c.id = p_clid)), 0)
  $$;

CREATE FUNCTION dt.dhl_direct(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT d.teliko FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid $$;

CREATE FUNCTION dt.inf1_direct(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce(d.medid, '') || ';' || coalesce(d.grp, '') || ';' || coalesce(d.teliko, '')
      FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid
  $$;

-- The client's functions. Plain expressions, so that the planner inlines
-- them into the course-list statement: for the session's own student each
-- row then costs a few lookups in the kept facts and no function call; the
-- first row of a statement fills the facts.

CREATE OR REPLACE FUNCTION dt.f_stud_class_candhl(p_stid text, p_prgid text) RETURNS integer
  LANGUAGE sql STABLE PARALLEL UNSAFE
  AS $$
    SELECT coalesce(CASE WHEN dt.course_facts_ready(p_stid) THEN
                      dt.course_fact(current_setting('velmora.cl_candhl', true), p_prgid)::integer END,
                    dt.candhl_direct(p_stid, p_prgid))
  $$;

CREATE OR REPLACE FUNCTION dt.f_stud_classdeg(p_stid text, p_clid text) RETURNS numeric
  LANGUAGE sql STABLE PARALLEL UNSAFE
  AS $$
    SELECT coalesce(CASE WHEN dt.course_facts_ready(p_stid) THEN
                      dt.course_fact(current_setting('velmora.cl_deg', true), p_clid)::numeric END,
                    dt.classdeg_direct(p_stid, p_clid))
  $$;

CREATE OR REPLACE FUNCTION dt.f_classd_dhl(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL UNSAFE
  AS $$
    SELECT CASE WHEN dt.course_facts_ready(p_stid) AND current_setting('velmora.cl_decl', true) <> ''
                THEN split_part(dt.course_fact(current_setting('velmora.cl_decl', true), p_clid), chr(3), 1)
                ELSE dt.dhl_direct(p_clid, p_stid) END
  $$;

CREATE OR REPLACE FUNCTION dt.f_classd_inf1(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL UNSAFE
  AS $$
    SELECT CASE WHEN dt.course_facts_ready(p_stid) AND current_setting('velmora.cl_decl', true) <> ''
                THEN split_part(dt.course_fact(current_setting('velmora.cl_decl', true), p_clid), chr(3), 2)
                ELSE dt.inf1_direct(p_clid, p_stid) END
  $$;

RESET ROLE;
REVOKE EXECUTE ON FUNCTION dt.course_facts_fill(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.candhl_direct(text, text), dt.course_facts_key(text), dt.course_fact(text, text),
                          dt.course_facts_ready(text), dt.course_facts_own(text), dt.classdeg_direct(text, text),
                          dt.dhl_direct(text, text), dt.inf1_direct(text, text)
  TO velmora_student, velmora_staff, velmora_misc;
GRANT EXECUTE ON FUNCTION dt.course_facts_fill(text) TO velmora_student;
