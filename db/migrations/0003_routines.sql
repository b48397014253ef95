-- Stored functions and procedures the client calls, and their helpers.
-- Routines that only read run with the caller's rights, so row-level
-- security decides what they see. SECURITY DEFINER routines check the
-- session identity themselves and pin search_path.
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Session identity ------------------------------------------------------
-- The records server's gateway sets velmora.login / velmora.address before
-- any client statement runs (they stand for the package variables
-- P1.USRID / P1.USRIP); nobody else may call set_config.

CREATE FUNCTION dt.session_login() RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT nullif(upper(current_setting('velmora.login', true)), '') $$;

CREATE FUNCTION dt.session_address() RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT nullif(current_setting('velmora.address', true), '') $$;

-- Period codes -----------------------------------------------------------

CREATE FUNCTION dt.is_calendar_dept(p_dept text) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT upper(coalesce(p_dept, '')) IN ('DT', 'BP') $$;

-- Four-digit year of a period code (00-70 -> 20xx, 71-99 -> 19xx); NULL when unreadable.
CREATE FUNCTION dt.per_year(p_code text) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE WHEN substr(trim(coalesce(p_code, '')), 1, 2) ~ '^[0-9]{2}$' THEN
             CASE WHEN substr(p_code, 1, 2)::int <= 70 THEN 2000 + substr(p_code, 1, 2)::int
                  ELSE 1900 + substr(p_code, 1, 2)::int END
           END
  $$;

-- Kind of a period code from its third character (digit or letter form); 0 when none.
CREATE FUNCTION dt.per_kind(p_code text) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE
             WHEN substr(p_code, 3, 1) IN ('3', 'Γ', 'γ') THEN 3
             WHEN substr(p_code, 3, 1) IN ('2', 'B', 'b', 'Β', 'β') THEN 2
             WHEN substr(p_code, 3, 1) IN ('1', 'A', 'a', 'Α', 'α') THEN 1
             ELSE 0
           END
  $$;

-- Running number of a teaching period: two a year in an academic-year
-- department (a kind-3 period counts with the spring), three in a calendar-year one.
CREATE FUNCTION dt.per_index(p_code text, p_dept text) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE
             WHEN dt.per_year(p_code) IS NULL OR dt.per_kind(p_code) = 0 THEN NULL
             WHEN dt.is_calendar_dept(p_dept) THEN dt.per_year(p_code) * 3 + dt.per_kind(p_code) - 1
             ELSE dt.per_year(p_code) * 2 + least(dt.per_kind(p_code), 2) - 1
           END
  $$;

-- Sortable key of a period: year * 10 + kind.
CREATE FUNCTION dt.per_sortkey(p_code text) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT dt.per_year(p_code) * 10 + nullif(dt.per_kind(p_code), 0) $$;

-- Period description: year text, a blank, period name.
CREATE FUNCTION dt.f_perdsc(p_period text, p_dept text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE
             WHEN dt.per_year(p_period) IS NULL OR dt.per_kind(p_period) = 0 THEN ''
             WHEN dt.is_calendar_dept(p_dept) THEN
               dt.per_year(p_period)::text || ' ' ||
               (ARRAY['ΠΡΩΤΟ', 'ΔΕΥΤΕΡΟ', 'ΤΡΙΤΟ'])[dt.per_kind(p_period)]
             ELSE
               rtrim(dt.per_year(p_period)::text || '-' || (dt.per_year(p_period) + 1)::text || ' ' ||
                     coalesce((ARRAY['ΧΕΙΜΕΡΙΝΟ', 'ΕΑΡΙΝΟ'])[dt.per_kind(p_period)], ''))
           END
  $$;

-- Current semester of a student in a period, at least 1.
CREATE FUNCTION dt.f_stud_sem(p_entry text, p_exkatat numeric, p_period text, p_dept text,
                              p_examanast numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE
             WHEN dt.per_index(p_entry, p_dept) IS NULL OR dt.per_index(p_period, p_dept) IS NULL THEN NULL
             ELSE greatest(1, dt.per_index(p_period, p_dept) - dt.per_index(p_entry, p_dept) + 1
                              + coalesce(p_exkatat, 0)::int - coalesce(p_examanast, 0)::int)
           END
  $$;

-- Courses and grades -------------------------------------------------------

CREATE FUNCTION dt.f_deptprg_mastid(p_code text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce((SELECT p.mastid FROM dt.deptprg p WHERE p.id = p_code),
                    CASE WHEN length(p_code) >= 6 THEN substr(p_code, 1, 5) || '0' END)
  $$;

-- Grade of a course or one of its parts from the student's STGRAD row:
-- part digit 0 -> DEG, 1 -> DEG1, 2 -> DEG2; 0 for a NULL grade, NULL without a row.
CREATE FUNCTION dt.grade_of_course(p_stid text, p_code text) RETURNS numeric
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT CASE substr(p_code, 6, 1)
             WHEN '0' THEN coalesce(g.deg, 0)
             WHEN '1' THEN coalesce(g.deg1, 0)
             WHEN '2' THEN coalesce(g.deg2, 0)
           END
      FROM dt.stgrad g
     WHERE g.stid = p_stid AND g.prgid = substr(p_code, 1, 5) || '0'
  $$;

CREATE FUNCTION dt.f_stud_classdeg(p_stid text, p_clid text) RETURNS numeric
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce(dt.grade_of_course(p_stid, (SELECT c.prgid FROM dt.class c WHERE c.id = p_clid)), 0)
  $$;

CREATE FUNCTION dt.f_classd_dhl(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT d.teliko FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid $$;

CREATE FUNCTION dt.f_classd_inf1(p_clid text, p_stid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce(d.medid, '') || ';' || coalesce(d.grp, '') || ';' || coalesce(d.teliko, '')
      FROM dt.classd d WHERE d.clid = p_clid AND d.stid = p_stid
  $$;

CREATE FUNCTION dt.f_classd_cnt1(p_prgid text, p_stid text) RETURNS integer
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT count(*)::int FROM dt.classd d WHERE d.prgid = p_prgid AND d.stid = p_stid $$;

CREATE FUNCTION dt.f_classd_deptprgname(p_id numeric) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT p.name FROM dt.classd d JOIN dt.deptprg p ON p.id = d.prgid WHERE d.id = p_id
  $$;

CREATE FUNCTION dt.f_dept_sname(p_dept text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT d.sname FROM dt.dept d WHERE d.id = p_dept $$;

-- Groups -------------------------------------------------------------------

CREATE FUNCTION dt.f_clgrp_get1(p_clid text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT string_agg(g.grp, ',' ORDER BY g.grp) FROM dt.clgrp g WHERE g.clid = p_clid $$;

-- The teacher's groups of a class: "*" for the responsible teacher (all
-- groups), else the groups whose STAFFIDS name him.
CREATE FUNCTION dt.f_clgrp_get1(p_clid text, p_mode numeric, p_staff text) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT CASE
             WHEN EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = p_staff) THEN '*'
             ELSE (SELECT string_agg(g.grp, ',' ORDER BY g.grp) FROM dt.clgrp g
                    WHERE g.clid = p_clid AND position(p_staff || ';' IN coalesce(g.staffids, '')) > 0)
           END
  $$;

CREATE FUNCTION dt.f_clgrp_cnt(p_clid text, p_grp text) RETURNS integer
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT count(*)::int FROM dt.classd d WHERE d.clid = p_clid AND d.grp = p_grp $$;

-- Departments whose classes the person teaches (responsible or group teacher).
CREATE FUNCTION dt.f_staff_symb_ae(p_staff text, p_mode numeric) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT string_agg(DISTINCT c.deptid, ',' ORDER BY c.deptid)
      FROM dt.class c
     WHERE c.staffid = p_staff
        OR EXISTS (SELECT 1 FROM dt.clgrp g WHERE g.clid = c.id
                      AND position(p_staff || ';' IN coalesce(g.staffids, '')) > 0)
  $$;

CREATE FUNCTION dt.fx_getmess(p_id numeric) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT coalesce((SELECT h.txt FROM dt.helptext h WHERE h.id = p_id), '') $$;

-- Declarations open ----------------------------------------------------------

-- 0 while today lies within HMERDHL..HMERDHL2, 1 outside, 2 when the period
-- or a date is missing (or the department is unknown).
CREATE FUNCTION dt.f_dept_candhl(p_dept text) RETURNS integer
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce((
      SELECT CASE
               WHEN d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN 2
               WHEN current_date BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN 0
               ELSE 1
             END
        FROM dt.dept d WHERE d.id = p_dept), 2)
  $$;

-- Reason text of an eligibility code, as the client shows it.
CREATE FUNCTION dt.candhl_mess(p_code integer) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE p_code
             WHEN -1 THEN 'Περασμένο μάθημα'
             WHEN -2 THEN 'Δεν διδάσκεται την περίοδο αυτή  (CLASS)'
             WHEN -3 THEN 'Αλυσίδα! '
             WHEN -4 THEN 'Μη ενεργός φοιτητής'
             WHEN -5 THEN 'Η τάξη είναι σε εξέλιξη (STATE<>0)'
             WHEN -6 THEN '>του τυπικού εξαμήνου'
             WHEN -11 THEN 'Άκυρος Κωδικός Φοιτητή'
             WHEN -12 THEN 'Άκυρος Κωδικός Μαθήματος (DEPTPRG)'
             WHEN -13 THEN 'Άκυρος Κωδικός Περιόδου  (PERIOD)'
             WHEN -14 THEN 'Ο φοιτητής δεν έχει εγγραφή (STUDREG)'
             WHEN -15 THEN 'Η περίοδος της εγγραφής δεν είναι η τρέχουσα (STUDREG)'
             WHEN -21 THEN 'Δεν έχει καθοριστεί Περίοδος Εγγραφών και Ημερομηνίες στα στοιχεία τμήματος'
             WHEN -22 THEN 'Εκτός Ημ/νιών Εγγραφών'
             WHEN -23 THEN 'Μάθημα Άλλης Κατεύθυνσης'
             ELSE 'Σφάλμα CanDhlMess:' || p_code
           END
  $$;

-- May the student declare this course part now? 1 yes; otherwise the
-- negative code of the first refusal.
CREATE FUNCTION dt.f_stud_class_candhl(p_stid text, p_prgid text) RETURNS integer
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
  IF current_date NOT BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN RETURN -22; END IF;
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

-- NULL when the registration may be finalised, else one Greek sentence.
CREATE FUNCTION dt.f_dhlosh_check_fin(p_streg numeric) RETURNS text
  LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$
DECLARE
  r    dt.studreg%ROWTYPE;
  d    dt.dept%ROWTYPE;
  x    record;
  code integer;
BEGIN
  SELECT * INTO r FROM dt.studreg WHERE id = p_streg;
  IF NOT FOUND THEN
    RETURN 'Η δήλωση με αριθμό ' || coalesce(p_streg::text, '') || ' δεν υπάρχει.';
  END IF;
  IF r.finalized = 1 THEN
    RETURN 'Η δήλωση έχει ήδη οριστικοποιηθεί.';
  END IF;
  SELECT * INTO d FROM dt.dept WHERE id = r.deptid;
  IF d.reg_period IS DISTINCT FROM r.perid THEN
    RETURN 'Η δήλωση δεν αφορά την τρέχουσα περίοδο εγγραφών του τμήματος (' || coalesce(d.reg_period, '-') || ').';
  END IF;
  IF dt.f_dept_candhl(r.deptid) <> 0 THEN
    RETURN 'Οι δηλώσεις δεν είναι ανοικτές (' || coalesce(to_char(d.hmerdhl, 'DD/MM/YYYY'), '') || '-' ||
           coalesce(to_char(d.hmerdhl2, 'DD/MM/YYYY'), '') || ').';
  END IF;
  FOR x IN SELECT cd.clid, cd.prgid, k.isactive, k.state, k.perid, p.name
             FROM dt.classd cd
             JOIN dt.class k ON k.id = cd.clid
             LEFT JOIN dt.deptprg p ON p.id = cd.prgid
            WHERE cd.streg = r.id
            ORDER BY cd.clid LOOP
    IF x.isactive IS DISTINCT FROM '1' OR x.state IS DISTINCT FROM 0 OR x.perid IS DISTINCT FROM r.perid THEN
      RETURN 'Η τάξη ' || x.clid || ' (' || coalesce(x.name, '') || ') δεν προσφέρεται πλέον.';
    END IF;
    code := dt.f_stud_class_candhl(r.stid, x.prgid);
    IF code < 1 THEN
      RETURN 'Το μάθημα ' || x.prgid || ' (' || coalesce(x.name, '') || ') δεν μπορεί πλέον να δηλωθεί: ' ||
             dt.candhl_mess(code);
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;

-- Final grade of a declaration by the class's calculation type.
CREATE FUNCTION dt.final_grade(p_calctyp text, p_deg1 numeric, p_deg2 numeric, p_deg3 numeric)
  RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT CASE coalesce(p_calctyp, '1')
             WHEN '3' THEN p_deg2
             WHEN '2' THEN
               CASE WHEN greatest(p_deg2, p_deg3) >= 5 AND coalesce(p_deg1, 0) > 0
                    THEN round(0.3 * p_deg1 + 0.7 * greatest(p_deg2, p_deg3), 2)
                    ELSE greatest(p_deg2, p_deg3) END
             ELSE greatest(p_deg2, p_deg3)
           END
  $$;

-- Rights of the session's teacher -----------------------------------------
-- These read past row-level security (they are its building blocks), so
-- they answer only about the session's own login.

CREATE FUNCTION dt.teaches_class(p_clid text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT dt.session_login() IS NOT NULL AND (
             EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login())
          OR EXISTS (SELECT 1 FROM dt.clgrp g WHERE g.clid = p_clid
                        AND position(dt.session_login() || ';' IN coalesce(g.staffids, '')) > 0))
  $$;

-- Responsible teacher of the class, or teacher of the given group of it.
CREATE FUNCTION dt.teaches_group(p_clid text, p_grp text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT dt.session_login() IS NOT NULL AND (
             EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login())
          OR EXISTS (SELECT 1 FROM dt.clgrp g WHERE g.clid = p_clid AND g.grp = p_grp
                        AND position(dt.session_login() || ';' IN coalesce(g.staffids, '')) > 0))
  $$;

CREATE FUNCTION dt.is_responsible(p_clid text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login())
  $$;

-- A declaration the teacher may read: of a class he teaches, or an earlier
-- declaration of the same course by a student of such a class.
CREATE FUNCTION dt.staff_sees_classd(p_stid text, p_prgid text, p_clid text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT dt.teaches_class(p_clid)
        OR EXISTS (SELECT 1 FROM dt.classd d
                    WHERE d.stid = p_stid AND d.prgid = p_prgid AND d.clid <> p_clid
                      AND dt.teaches_class(d.clid))
  $$;

CREATE FUNCTION dt.staff_sees_student(p_stid text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT EXISTS (SELECT 1 FROM dt.classd d WHERE d.stid = p_stid AND dt.teaches_class(d.clid))
  $$;

-- The grading rule: NULL when kind n of the class may be changed today,
-- else the reason (the client's own messages).
CREATE FUNCTION dt.grade_kind_refusal(p_clid text, p_kind integer) RETURNS text
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  c        dt.class%ROWTYPE;
  dtn      timestamp;
  deadline timestamp;
BEGIN
  SELECT * INTO c FROM dt.class WHERE id = p_clid;
  IF NOT FOUND OR c.isactive IS DISTINCT FROM '1' THEN
    RETURN 'Η τάξη δεν είναι ενεργή!. Δεν μπορείτε να κάνετε αλλαγές στην βαθμολογία!';
  END IF;
  IF c.state IS DISTINCT FROM 1 THEN
    RETURN 'Η κατάσταση της τάξης (' || coalesce(c.state::text, '') || ')  δεν επιτρέπει αλλαγές στην βαθμολογία!';
  END IF;
  IF p_kind NOT BETWEEN 1 AND 3 THEN
    RETURN 'Άκυρο είδος βαθμολογίας ' || p_kind;
  END IF;
  dtn := CASE p_kind WHEN 1 THEN c.dt1 WHEN 2 THEN c.dt2 ELSE c.dt3 END;
  deadline := CASE p_kind WHEN 1 THEN c.dtdeg1 WHEN 2 THEN c.dtdeg2 ELSE c.dtdeg3 END;
  IF dtn IS NOT NULL THEN
    RETURN 'Η βαθμολογία έχει παραδοθεί στις ' || to_char(dtn, 'DD/MM/YYYY HH24:MI:SS') || '. Δεν επιτρέπονται αλλαγές!';
  END IF;
  IF c.dt0 IS NOT NULL THEN
    RETURN 'Η οριστική βαθμολογία έχει παραδοθεί στις ' || to_char(c.dt0, 'DD/MM/YYYY HH24:MI:SS') || '. Δεν επιτρέπονται αλλαγές!';
  END IF;
  IF deadline IS NOT NULL AND deadline::date < current_date THEN
    RETURN 'Η προθεσμία παράδοσης της βαθμολογίας ήταν ' || to_char(deadline, 'DD/MM/YYYY') || '. Δεν επιτρέπονται αλλαγές!';
  END IF;
  RETURN NULL;
END
$$;

-- Refuses unless the session's teacher may change grade kind n of this
-- student's declaration in this class.
CREATE FUNCTION dt.assert_may_grade(p_clid text, p_grp text, p_kind integer) RETURNS void
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  why text;
BEGIN
  IF NOT dt.teaches_group(p_clid, p_grp) THEN
    RAISE EXCEPTION 'Δεν είστε διδάσκων της τάξης % για τον σπουδαστή αυτό.', p_clid
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  why := dt.grade_kind_refusal(p_clid, p_kind);
  IF why IS NOT NULL THEN
    RAISE EXCEPTION '%', why USING ERRCODE = 'check_violation';
  END IF;
END
$$;

-- Procedures -----------------------------------------------------------------

-- One checker finding of the session's own student.
CREATE PROCEDURE dt.studregerr_ins(p_stid text, p_prgid text, p_comm text, p_aitiol numeric, p_erper text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF p_stid IS NULL OR p_stid IS DISTINCT FROM dt.session_login() THEN
    RAISE EXCEPTION 'Επιτρέπεται μόνο για τον δικό σας κωδικό.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  INSERT INTO dt.studregerr (stid, prgid, comm, aitiol, erper, postch, dt)
  VALUES (p_stid, p_prgid, left(p_comm, 250), p_aitiol, p_erper, 1, localtimestamp(0));
END
$$;

-- Moves a declaration to another group of its class.
CREATE PROCEDURE dt.classd_set_grp(p_id numeric, p_grp text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d dt.classd%ROWTYPE;
  g dt.clgrp%ROWTYPE;
BEGIN
  SELECT * INTO d FROM dt.classd WHERE id = p_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Δεν υπάρχει η δήλωση %.', p_id USING ERRCODE = 'no_data_found';
  END IF;
  IF d.stid IS DISTINCT FROM dt.session_login() AND NOT dt.teaches_class(d.clid) THEN
    RAISE EXCEPTION 'Δεν επιτρέπεται η αλλαγή γκρουπ σε δήλωση άλλου σπουδαστή.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- Locking the group row serialises concurrent moves into it.
  SELECT * INTO g FROM dt.clgrp WHERE clid = d.clid AND grp = p_grp FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Το γκρουπ % δεν υπάρχει στην τάξη %.', coalesce(p_grp, ''), d.clid USING ERRCODE = 'no_data_found';
  END IF;
  IF d.grpid IS NOT DISTINCT FROM g.id THEN
    RETURN;
  END IF;
  IF g.actv1 IS DISTINCT FROM '1' THEN
    RAISE EXCEPTION 'Το επιλεγμένο γκρουπ δεν είναι ενεργό!' USING ERRCODE = 'check_violation';
  END IF;
  IF coalesce(g.cap1, 0) > 0 AND g.cnt1 >= g.cap1 THEN
    RAISE EXCEPTION 'Το επιλεγμένο γκρούπ είναι πλήρες!' USING ERRCODE = 'check_violation';
  END IF;
  UPDATE dt.classd SET grp = g.grp, grpid = g.id WHERE id = d.id;
END
$$;

-- Records a paper grade: a new one gets the next AA of the class and kind
-- and STATUS '0'; a changed one STATUS '1'.
CREATE PROCEDURE dt.classd_indeg_invals(p_clid text, p_stid text, p_kind numeric, p_deg numeric)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d   dt.classd%ROWTYPE;
  old dt.classd_indeg%ROWTYPE;
BEGIN
  SELECT * INTO d FROM dt.classd WHERE clid = p_clid AND stid = p_stid;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ο κωδικός σπουδαστή % δεν βρέθηκε στην τάξη %', p_stid, p_clid USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM dt.assert_may_grade(p_clid, d.grp, p_kind::int);
  IF p_deg IS NULL OR p_deg <= 0 OR p_deg > 10 THEN
    RAISE EXCEPTION 'Άκυρος Βαθμός!' USING ERRCODE = 'check_violation';
  END IF;
  -- Serialise numbering per class.
  PERFORM 1 FROM dt.class WHERE id = p_clid FOR UPDATE;
  SELECT * INTO old FROM dt.classd_indeg WHERE clid = p_clid AND stid = p_stid AND degkind = p_kind;
  IF NOT FOUND THEN
    INSERT INTO dt.classd_indeg (stid, clid, degkind, aa, deg0, status)
    SELECT p_stid, p_clid, p_kind, coalesce(max(i.aa), 0) + 1, p_deg, '0'
      FROM dt.classd_indeg i WHERE i.clid = p_clid AND i.degkind = p_kind;
  ELSIF old.deg0 IS DISTINCT FROM p_deg THEN
    UPDATE dt.classd_indeg SET deg0 = p_deg, status = '1'
     WHERE clid = p_clid AND stid = p_stid AND degkind = p_kind;
  END IF;
END
$$;

-- Transfers a paper grade into grade kind n of the declaration.
CREATE PROCEDURE dt.classd_indeg_finalize(p_clid text, p_stid text, p_deg numeric, p_kind numeric)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d dt.classd%ROWTYPE;
BEGIN
  SELECT * INTO d FROM dt.classd WHERE clid = p_clid AND stid = p_stid FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ο κωδικός σπουδαστή % δεν βρέθηκε στην τάξη %', p_stid, p_clid USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM dt.assert_may_grade(p_clid, d.grp, p_kind::int);
  IF p_deg IS NULL OR p_deg <= 0 OR p_deg > 10 THEN
    RAISE EXCEPTION 'Άκυρος Βαθμός!' USING ERRCODE = 'check_violation';
  END IF;
  CASE p_kind::int
    WHEN 1 THEN UPDATE dt.classd SET deg1 = p_deg WHERE id = d.id;
    WHEN 2 THEN UPDATE dt.classd SET deg2 = p_deg WHERE id = d.id;
    ELSE UPDATE dt.classd SET deg3 = p_deg WHERE id = d.id;
  END CASE;
  UPDATE dt.classd_indeg SET status = '2'
   WHERE clid = p_clid AND stid = p_stid AND degkind = p_kind;
END
$$;

-- Passwords ------------------------------------------------------------------

-- 7-12 characters, at least 3 digits and 3 lower-case Latin letters.
CREATE FUNCTION dt.password_form_ok(p text) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT p IS NOT NULL AND length(p) BETWEEN 7 AND 12
       AND length(regexp_replace(p, '[^0-9]', '', 'g')) >= 3
       AND length(regexp_replace(p, '[^a-z]', '', 'g')) >= 3
  $$;

CREATE FUNCTION dt.assert_own_new_password(p_login text, p_passw text) RETURNS dt.eaccount
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  a dt.eaccount%ROWTYPE;
BEGIN
  IF p_login IS NULL OR upper(p_login) IS DISTINCT FROM dt.session_login() THEN
    RAISE EXCEPTION 'Δεν επιτρέπεται η αλλαγή password άλλου χρήστη.' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT dt.password_form_ok(p_passw) THEN
    RAISE EXCEPTION 'Μή σωστή μορφή του PASSWORD!!' USING ERRCODE = 'check_violation';
  END IF;
  SELECT * INTO a FROM dt.eaccount WHERE login = upper(p_login) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Δεν υπάρχει λογαριασμός %.', p_login USING ERRCODE = 'no_data_found';
  END IF;
  RETURN a;
END
$$;

-- Stores a new password of the session's own account: the e-mail or the
-- application password of staff; for students and others the one password
-- that serves both.
CREATE PROCEDURE dt.store_own_password(p_login text, p_passw text, p_app boolean)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  a    dt.eaccount%ROWTYPE;
  hash text;
BEGIN
  a := dt.assert_own_new_password(p_login, p_passw);
  hash := public.crypt(p_passw, public.gen_salt('bf'));
  UPDATE dt.eaccount
     SET app_passw = CASE WHEN p_app OR a.category <> 0 THEN hash ELSE app_passw END,
         email_passw = CASE WHEN NOT p_app OR a.category <> 0 THEN hash ELSE email_passw END,
         dtpassw = localtimestamp(0)
   WHERE login = a.login;
END
$$;

-- The e-mail password; for students and others it is the application
-- password too.
CREATE PROCEDURE dt.eaccount_changepassw(p_login text, p_passw text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$ BEGIN CALL dt.store_own_password(p_login, p_passw, false); END $$;

-- A staff member's application password (for others the one password).
CREATE PROCEDURE dt.eaccount_changeapppassw(p_login text, p_passw text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$ BEGIN CALL dt.store_own_password(p_login, p_passw, true); END $$;

-- For the records server only ------------------------------------------------

-- Checks a login; answers its category (0 staff, 1 student, 8 other) or NULL.
CREATE FUNCTION dt.verify_login(p_login text, p_password text) RETURNS integer
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  a dt.eaccount%ROWTYPE;
BEGIN
  SELECT * INTO a FROM dt.eaccount WHERE login = upper(p_login) AND actv = '1';
  IF NOT FOUND OR a.app_passw IS NULL OR p_password IS NULL OR p_password = '' THEN
    -- Spend the same work as a real check, so timing does not tell which logins exist.
    PERFORM public.crypt(coalesce(p_password, ''), public.gen_salt('bf'));
    RETURN NULL;
  END IF;
  IF public.crypt(p_password, a.app_passw) = a.app_passw THEN
    RETURN a.category::int;
  END IF;
  RETURN NULL;
END
$$;

-- What the server tells the client about a verified login (coded message 13001).
CREATE FUNCTION dt.login_info(p_login text)
  RETURNS TABLE (category integer, remdir_flag integer, remdir text)
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT a.category::int, a.remdir_flag::int, a.remdir FROM dt.eaccount a
     WHERE a.login = upper(p_login) AND a.actv = '1'
  $$;

RESET ROLE;
