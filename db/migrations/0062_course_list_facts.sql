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
    SELECT statement_timestamp()::text || '/' || coalesce(pg_current_xact_id_if_assigned()::text, '') || '/' || p_stid
  $$;

-- Computes and keeps the facts of the session's own student for this
-- statement: velmora.cl_candhl (course part with an active class this
-- period -> eligibility), velmora.cl_deg
-- (class of the current period -> grade), velmora.cl_decl (class -> TELIKO
-- and MEDID;GRP;TELIKO of each of his declarations). Entries are
-- chr(1) key chr(2) value; NULL when a map cannot be kept.
CREATE FUNCTION dt.course_facts_fill(p_stid text) RETURNS void
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  s            dt.stud%ROWTYPE;
  d            dt.dept%ROWTYPE;
  student_code integer;
  cur          integer;
  m_candhl     text;
  m_deg        text;
  m_decl       text;
  passed       text[];
BEGIN
  -- As the owner these read past row-level security: the session's own rows only.
  IF p_stid IS NULL OR p_stid IS DISTINCT FROM dt.session_login()
     OR current_setting('role') IS DISTINCT FROM 'velmora_student' THEN
    RAISE EXCEPTION 'Τα στοιχεία δηλώσεων τηρούνται μόνο για τον δικό σας κωδικό.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT * INTO s FROM dt.stud WHERE id = p_stid;
  IF FOUND THEN
    SELECT * INTO d FROM dt.dept WHERE id = s.deptid;
    -- The refusals that do not depend on the course, in their order.
    IF s.state IS DISTINCT FROM 1 THEN
      student_code := -4;
    ELSIF d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN
      student_code := -21;
    ELSIF dt.today() NOT BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN
      student_code := -22;
    ELSIF NOT EXISTS (SELECT 1 FROM dt.period pe WHERE pe.id = d.reg_period
                         AND pe.iscal = CASE WHEN dt.is_calendar_dept(d.id) THEN '1' ELSE '0' END) THEN
      student_code := -13;
    ELSIF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid) THEN
      student_code := -14;
    ELSIF NOT EXISTS (SELECT 1 FROM dt.studreg r WHERE r.stid = p_stid AND r.perid = d.reg_period) THEN
      student_code := -15;
    END IF;
    cur := dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, s.deptid, s.examanast);

    -- The parts he has passed, as GRADE_OF_COURSE reads them: DEG, DEG1, DEG2
    -- of the whole course's row for parts ...0, ...1, ...2.
    SELECT coalesce(array_agg(substr(g.prgid, 1, 5) || x.part), '{}') INTO passed
      FROM dt.stgrad g
      CROSS JOIN LATERAL (VALUES ('0', g.deg), ('1', g.deg1), ('2', g.deg2)) AS x(part, grade)
     WHERE g.stid = p_stid AND g.prgid = substr(g.prgid, 1, 5) || '0' AND x.grade >= 5;

    SELECT coalesce(string_agg(chr(1) || p.id || chr(2) || coalesce(student_code,
             CASE
               WHEN p.id = ANY (passed) THEN -1
               WHEN c.state IS DISTINCT FROM 0 THEN -5
               WHEN EXISTS (SELECT 1 FROM dt.deptprgd r WHERE r.id1 = p.id AND NOT (r.id2 = ANY (passed))) THEN -3
               WHEN p.semint IS NOT NULL AND cur IS NOT NULL AND p.semint > cur THEN -6
               WHEN nullif(trim(p.katey), '') IS NOT NULL
                    AND trim(p.katey) IS DISTINCT FROM nullif(trim(s.katey), '') THEN -23
               ELSE 1
             END)::text, ''), '') || chr(1)
      INTO m_candhl
      FROM (SELECT DISTINCT ON (k.prgid) k.prgid, k.state
              FROM dt.class k
             WHERE k.deptid = s.deptid AND k.perid = d.reg_period AND k.isactive = '1'
             ORDER BY k.prgid, k.id) c
      JOIN dt.deptprg p ON p.id = c.prgid;

    SELECT coalesce(string_agg(chr(1) || k.id || chr(2) ||
             coalesce(CASE substr(k.prgid, 6, 1) WHEN '0' THEN coalesce(g.deg, 0)
                                                 WHEN '1' THEN coalesce(g.deg1, 0)
                                                 WHEN '2' THEN coalesce(g.deg2, 0) END, 0)::text, ''), '') || chr(1)
      INTO m_deg
      FROM dt.class k
      LEFT JOIN dt.stgrad g ON g.stid = p_stid AND g.prgid = substr(k.prgid, 1, 5) || '0'
     WHERE k.deptid = s.deptid AND k.perid = d.reg_period;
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
END
$$;

-- The value of a key in a kept map; NULL when the key is not there.
CREATE FUNCTION dt.course_fact(p_map text, p_key text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE WHEN strpos(p_map, chr(1) || p_key || chr(2)) > 0
                THEN split_part(substr(p_map, strpos(p_map, chr(1) || p_key || chr(2)) + length(p_key) + 2, 2000),
                                chr(1), 1) END
  $$;

-- The client's functions. For the session's own student (the course list)
-- they look the answer up in the facts kept for the statement, filling them
-- at the first call; for anyone else, or a key the facts do not hold, they
-- compute it directly.

CREATE OR REPLACE FUNCTION dt.f_stud_class_candhl(p_stid text, p_prgid text) RETURNS integer
  LANGUAGE plpgsql STABLE PARALLEL UNSAFE
  AS $$
DECLARE
  v text;
BEGIN
  IF p_stid = dt.session_login() AND current_setting('role') = 'velmora_student' THEN
    IF current_setting('velmora.cl_key', true) IS DISTINCT FROM dt.course_facts_key(p_stid) THEN
      PERFORM dt.course_facts_fill(p_stid);
    END IF;
    v := dt.course_fact(current_setting('velmora.cl_candhl', true), p_prgid);
    IF v IS NOT NULL THEN
      RETURN v::integer;
    END IF;
  END IF;
  RETURN dt.candhl_direct(p_stid, p_prgid);
END
$$;

CREATE OR REPLACE FUNCTION dt.f_stud_classdeg(p_stid text, p_clid text) RETURNS numeric
  LANGUAGE plpgsql STABLE PARALLEL UNSAFE
  AS $$
DECLARE
  v text;
BEGIN
  IF p_stid = dt.session_login() AND current_setting('role') = 'velmora_student' THEN
    IF current_setting('velmora.cl_key', true) IS DISTINCT FROM dt.course_facts_key(p_stid) THEN
      PERFORM dt.course_facts_fill(p_stid);
    END IF;
    v := dt.course_fact(current_setting('velmora.cl_deg', true), p_clid);
    IF v IS NOT NULL THEN
      RETURN v::numeric;
    END IF;
  END IF;
  RETURN coalesce(dt.grade_of_course(p_stid, (SELECT c.prgid FROM dt.class c WHERE c.id = p_clid)), 0);
END
$$;

CREATE OR REPLACE FUNCTION dt.f_classd_dhl(p_clid text, p_stid text) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL UNSAFE
  AS $$
DECLARE
  m text;
BEGIN
  IF p_stid = dt.session_login() AND current_setting('role') = 'velmora_student' THEN
    IF current_setting('velmora.cl_key', true) IS DISTINCT FROM dt.course_facts_key(p_stid) THEN
      PERFORM dt.course_facts_fill(p_stid);
    END IF;
    m := current_setting('velmora.cl_decl', true);
    IF m <> '' THEN
      RETURN split_part(dt.course_fact(m, p_clid), chr(3), 1);
    END IF;
  END IF;
  RETURN (SELECT d.teliko FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid);
END
$$;

CREATE OR REPLACE FUNCTION dt.f_classd_inf1(p_clid text, p_stid text) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL UNSAFE
  AS $$
DECLARE
  m text;
BEGIN
  IF p_stid = dt.session_login() AND current_setting('role') = 'velmora_student' THEN
    IF current_setting('velmora.cl_key', true) IS DISTINCT FROM dt.course_facts_key(p_stid) THEN
      PERFORM dt.course_facts_fill(p_stid);
    END IF;
    m := current_setting('velmora.cl_decl', true);
    IF m <> '' THEN
      RETURN split_part(dt.course_fact(m, p_clid), chr(3), 2);
    END IF;
  END IF;
  RETURN (SELECT coalesce(d.medid, '') || ';' || coalesce(d.grp, '') || ';' || coalesce(d.teliko, '')
            FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid);
END
$$;

RESET ROLE;
REVOKE EXECUTE ON FUNCTION dt.course_facts_fill(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.candhl_direct(text, text), dt.course_facts_key(text), dt.course_fact(text, text)
  TO velmora_student, velmora_staff, velmora_misc;
GRANT EXECUTE ON FUNCTION dt.course_facts_fill(text) TO velmora_student;
