-- Rights of the session roles, and row-level security.
-- Runs as the cluster admin (it changes rights on system objects).
SET search_path = dt, public;

-- The session identity may be set by the gateway only: any SELECT could
-- otherwise rewrite it with set_config() or through the pg_settings view.
REVOKE EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) TO velmora_gateway;
REVOKE UPDATE ON pg_catalog.pg_settings FROM PUBLIC;
-- No anonymous code blocks (DO) either: in PL/pgSQL a block could SET the
-- identity. The records server refuses SET itself; this is the second lock.
REVOKE USAGE ON LANGUAGE plpgsql FROM PUBLIC;
GRANT USAGE ON LANGUAGE plpgsql TO velmora_owner;

-- Nobody but the owner creates objects.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
DO $$
BEGIN
  EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO velmora_gateway', current_database());
END
$$;
GRANT USAGE ON SCHEMA dt TO velmora_student, velmora_staff, velmora_misc, velmora_gateway;
-- The client's statements name tables without the schema.
ALTER ROLE velmora_gateway SET search_path = dt, public;

-- Routines: nothing by default; then what each role calls.
-- Routines of later migrations are granted explicitly, each to whom it serves.
ALTER DEFAULT PRIVILEGES FOR ROLE velmora_owner REVOKE EXECUTE ON ROUTINES FROM PUBLIC;
REVOKE EXECUTE ON ALL ROUTINES IN SCHEMA dt FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA dt TO velmora_student, velmora_staff, velmora_misc;
-- Internal helpers and the server's own functions are not for sessions.
REVOKE EXECUTE ON FUNCTION dt.verify_login(text, text), dt.login_info(text),
                           dt.assert_own_new_password(text, text), dt.recount_studreg(bigint),
                           dt.recompute_course_grade(text, text)
  FROM velmora_student, velmora_staff, velmora_misc;
GRANT EXECUTE ON FUNCTION dt.verify_login(text, text), dt.login_info(text), dt.session_login(), dt.session_address()
  TO velmora_gateway;
GRANT EXECUTE ON PROCEDURE dt.eaccount_changepassw(text, text), dt.eaccount_changeapppassw(text, text)
  TO velmora_student, velmora_staff, velmora_misc;
GRANT EXECUTE ON PROCEDURE dt.studregerr_ins(text, text, text, numeric, text), dt.classd_set_grp(numeric, text)
  TO velmora_student;
GRANT EXECUTE ON PROCEDURE dt.classd_set_grp(numeric, text),
                           dt.classd_indeg_invals(text, text, numeric, numeric),
                           dt.classd_indeg_finalize(text, text, numeric, numeric)
  TO velmora_staff;

-- Reference data everyone reads -------------------------------------------------
GRANT SELECT ON dt.dual, dt.qclass_state, dt.qcalctyp, dt.lu_yphkoot, dt.qedug, dt.qedut, dt.qasfal,
                dt.helptext, dt.dept, dt.dept2, dt.period, dt.deptprg, dt.deptprgd, dt.deptprg_epil,
                dt.deptprg_epild, dt.class, dt.clgrp, dt.media, dt.med_distr, dt.anakoin
  TO velmora_student, velmora_staff, velmora_misc;
-- Staff names for everyone; the rest of a staff record for staff only.
GRANT SELECT (id, deptid, kat, epi, ono, dsc, ucdsc, memail) ON dt.staff TO velmora_student, velmora_misc;
GRANT SELECT, INSERT, UPDATE ON dt.staff TO velmora_staff;
GRANT SELECT ON dt.www_anak TO velmora_staff, velmora_misc;
GRANT INSERT (usr, tit, homepage, img, fils, dtend) ON dt.www_anak TO velmora_staff, velmora_misc;
GRANT INSERT (apostid, afora_type, aforaid, dsc, url, dtend) ON dt.anakoin TO velmora_staff, velmora_misc;
GRANT USAGE ON SEQUENCE dt.anakoin_seq, dt.www_anak_seq TO velmora_staff, velmora_misc;

-- Students: their own rows ------------------------------------------------------------
GRANT SELECT ON dt.stud, dt.studreg, dt.classd, dt.stgrad, dt.stud_ptyx, dt.studregerr, dt.classd_indeg
  TO velmora_student;
GRANT INSERT (deptid, stid, dt, perid, finalized, sem) ON dt.studreg TO velmora_student;
GRANT UPDATE (finalized) ON dt.studreg TO velmora_student;
GRANT INSERT (streg, stid, clid, teliko, medid) ON dt.classd TO velmora_student;
GRANT UPDATE (teliko, medid, comm) ON dt.classd TO velmora_student;
GRANT DELETE ON dt.classd TO velmora_student;
GRANT DELETE ON dt.studregerr TO velmora_student;
GRANT USAGE ON SEQUENCE dt.studreg_seq, dt.classd_seq TO velmora_student;

-- Staff: the declarations of their classes -------------------------------------------
GRANT SELECT ON dt.stud, dt.classd, dt.classd_indeg TO velmora_staff;
GRANT UPDATE (deg1, deg2, deg3, comm, grp, grpid) ON dt.classd TO velmora_staff;
GRANT UPDATE (deg0) ON dt.classd_indeg TO velmora_staff;
GRANT UPDATE (dt0, dt1, dt2, dt3) ON dt.class TO velmora_staff;
GRANT INSERT (id, clid, grp, dsc, staffids, comm, cap1, max1, actv1) ON dt.clgrp TO velmora_staff;
GRANT UPDATE (grp, dsc, staffids, comm, cap1, max1, actv1) ON dt.clgrp TO velmora_staff;
GRANT DELETE ON dt.clgrp TO velmora_staff;
GRANT USAGE ON SEQUENCE dt.clgrp_seq TO velmora_staff;

-- Others: their own record -------------------------------------------------------------
GRANT SELECT ON dt.st_misc TO velmora_misc;

-- Row-level security ----------------------------------------------------------------------
-- Enabled and forced on every table; the owner (the SECURITY DEFINER
-- routines and triggers) sees everything through its own policy.
DO $$
DECLARE
  t text;
BEGIN
  FOR t IN SELECT tablename FROM pg_tables WHERE schemaname = 'dt' LOOP
    EXECUTE format('ALTER TABLE dt.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('ALTER TABLE dt.%I FORCE ROW LEVEL SECURITY', t);
    EXECUTE format('CREATE POLICY owner_all ON dt.%I TO velmora_owner USING (true) WITH CHECK (true)', t);
  END LOOP;
END
$$;

-- Public reference data.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['dual', 'qclass_state', 'qcalctyp', 'lu_yphkoot', 'qedug', 'qedut', 'qasfal',
                           'helptext', 'dept', 'dept2', 'period', 'deptprg', 'deptprgd', 'deptprg_epil',
                           'deptprg_epild', 'class', 'clgrp', 'media', 'med_distr', 'anakoin', 'staff'] LOOP
    EXECUTE format('CREATE POLICY read_all ON dt.%I FOR SELECT TO velmora_student, velmora_staff, velmora_misc USING (true)', t);
  END LOOP;
END
$$;

-- Students ----------------------------------------------------------------------------------
CREATE POLICY student_own ON dt.stud FOR SELECT TO velmora_student USING (id = dt.session_login());
CREATE POLICY student_own ON dt.stgrad FOR SELECT TO velmora_student USING (stid = dt.session_login());
CREATE POLICY student_own ON dt.stud_ptyx FOR SELECT TO velmora_student USING (id = dt.session_login());
CREATE POLICY student_own ON dt.classd_indeg FOR SELECT TO velmora_student USING (stid = dt.session_login());
CREATE POLICY student_own ON dt.studregerr FOR SELECT TO velmora_student USING (stid = dt.session_login());
CREATE POLICY student_delete ON dt.studregerr FOR DELETE TO velmora_student
  USING (stid = dt.session_login() AND postch = 1);

CREATE POLICY student_own ON dt.studreg FOR SELECT TO velmora_student USING (stid = dt.session_login());
-- A new registration only for the department's current period, not finalised.
CREATE POLICY student_insert ON dt.studreg FOR INSERT TO velmora_student
  WITH CHECK (stid = dt.session_login()
              AND deptid = substr(dt.session_login(), 1, 2)
              AND finalized = 0
              AND perid = (SELECT d.reg_period FROM dt.dept d WHERE d.id = studreg.deptid));
-- Finalising only: from 0 to 1, never back.
CREATE POLICY student_finalize ON dt.studreg FOR UPDATE TO velmora_student
  USING (stid = dt.session_login() AND finalized = 0)
  WITH CHECK (stid = dt.session_login() AND finalized = 1);

-- Declarations of the student's open registration of the current period.
CREATE FUNCTION dt.student_may_change(p_streg bigint) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT EXISTS (SELECT 1 FROM dt.studreg r JOIN dt.dept d ON d.id = r.deptid
                    WHERE r.id = p_streg AND r.stid = dt.session_login()
                      AND r.finalized = 0 AND r.perid = d.reg_period)
  $$;
ALTER FUNCTION dt.student_may_change(bigint) OWNER TO velmora_owner;
REVOKE EXECUTE ON FUNCTION dt.student_may_change(bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.student_may_change(bigint) TO velmora_student;

CREATE POLICY student_own ON dt.classd FOR SELECT TO velmora_student USING (stid = dt.session_login());
CREATE POLICY student_insert ON dt.classd FOR INSERT TO velmora_student
  WITH CHECK (stid = dt.session_login() AND dt.student_may_change(streg)
              AND dt.f_stud_class_candhl(stid, prgid) >= 1);
CREATE POLICY student_update ON dt.classd FOR UPDATE TO velmora_student
  USING (stid = dt.session_login() AND dt.student_may_change(streg))
  WITH CHECK (stid = dt.session_login() AND dt.student_may_change(streg));
CREATE POLICY student_delete ON dt.classd FOR DELETE TO velmora_student
  USING (stid = dt.session_login() AND dt.student_may_change(streg));

-- Staff ---------------------------------------------------------------------------------------
CREATE POLICY staff_read ON dt.classd FOR SELECT TO velmora_staff
  USING (dt.staff_sees_classd(stid, prgid, clid));
CREATE POLICY staff_grade ON dt.classd FOR UPDATE TO velmora_staff
  USING (dt.teaches_group(clid, grp) OR dt.is_responsible(clid))
  WITH CHECK (dt.teaches_class(clid));
CREATE POLICY staff_read ON dt.stud FOR SELECT TO velmora_staff USING (dt.staff_sees_student(id));
CREATE POLICY staff_read ON dt.classd_indeg FOR SELECT TO velmora_staff USING (dt.teaches_class(clid));
CREATE POLICY staff_grade ON dt.classd_indeg FOR UPDATE TO velmora_staff
  USING (dt.teaches_class(clid)) WITH CHECK (dt.teaches_class(clid));
CREATE POLICY staff_deliver ON dt.class FOR UPDATE TO velmora_staff
  USING (staffid = dt.session_login()) WITH CHECK (staffid = dt.session_login());
CREATE POLICY staff_groups_insert ON dt.clgrp FOR INSERT TO velmora_staff WITH CHECK (dt.is_responsible(clid));
CREATE POLICY staff_groups_update ON dt.clgrp FOR UPDATE TO velmora_staff
  USING (dt.is_responsible(clid)) WITH CHECK (dt.is_responsible(clid));
CREATE POLICY staff_groups_delete ON dt.clgrp FOR DELETE TO velmora_staff USING (dt.is_responsible(clid));
CREATE POLICY staff_edit ON dt.staff FOR INSERT TO velmora_staff WITH CHECK (true);
CREATE POLICY staff_edit_update ON dt.staff FOR UPDATE TO velmora_staff USING (true) WITH CHECK (true);

-- Announcements carry the sender's own login.
CREATE POLICY own_post ON dt.anakoin FOR INSERT TO velmora_staff, velmora_misc
  WITH CHECK (apostid = dt.session_login());
CREATE POLICY read_all ON dt.www_anak FOR SELECT TO velmora_staff, velmora_misc USING (true);
CREATE POLICY own_post ON dt.www_anak FOR INSERT TO velmora_staff, velmora_misc
  WITH CHECK (usr = dt.session_login());

-- Others ---------------------------------------------------------------------------------------
CREATE POLICY misc_own ON dt.st_misc FOR SELECT TO velmora_misc USING (id = dt.session_login());
