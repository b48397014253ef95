-- Server-set and derived values, the grading rule, and the audit trail.
-- Trigger functions that judge the caller run with the caller's rights
-- (current_user is the session role); the ones that maintain counts and
-- write the audit run as the owner.
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Names ----------------------------------------------------------------------

-- Capitals without accents, for name searches.
CREATE FUNCTION dt.name_caps(p text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT upper(translate(p, 'άέήίόύώϊϋΐΰΆΈΉΊΌΎΏΪΫ', 'αεηιουωιυιυΑΕΗΙΟΥΩΙΥ'))
  $$;

CREATE FUNCTION dt.tg_person_names() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_TABLE_NAME = 'st_misc' THEN
    NEW.dsc := trim(coalesce(NEW.name, '') || ' ' || coalesce(NEW.ono, ''));
  ELSE
    NEW.dsc := trim(coalesce(NEW.epi, '') || ' ' || coalesce(NEW.ono, ''));
    NEW.ucdsc := dt.name_caps(NEW.dsc);
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER stud_names BEFORE INSERT OR UPDATE ON dt.stud
  FOR EACH ROW EXECUTE FUNCTION dt.tg_person_names();
CREATE TRIGGER staff_names BEFORE INSERT OR UPDATE ON dt.staff
  FOR EACH ROW EXECUTE FUNCTION dt.tg_person_names();
CREATE TRIGGER st_misc_names BEFORE INSERT OR UPDATE ON dt.st_misc
  FOR EACH ROW EXECUTE FUNCTION dt.tg_person_names();

-- Registrations -------------------------------------------------------------

CREATE FUNCTION dt.tg_studreg_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  why text;
BEGIN
  IF TG_OP = 'INSERT' THEN
    -- '' reaches us as NULL: the server sets what the client leaves empty.
    NEW.id := coalesce(NEW.id, nextval('dt.studreg_seq'));
    NEW.deptid := coalesce(NEW.deptid, substr(NEW.stid, 1, 2));
    NEW.dt := coalesce(NEW.dt, localtimestamp(0));
    NEW.finalized := coalesce(NEW.finalized, 0);
    NEW.plmath := 0; NEW.plth := 0; NEW.pler := 0;
    NEW.dmsyn := 0; NEW.dmth := 0; NEW.dmer := 0;
    RETURN NEW;
  END IF;
  IF OLD.finalized = 0 AND NEW.finalized = 1 AND current_user = 'velmora_student' THEN
    why := dt.f_dhlosh_check_fin(OLD.id);
    IF why IS NOT NULL THEN
      RAISE EXCEPTION '%', why USING ERRCODE = 'check_violation';
    END IF;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER studreg_before BEFORE INSERT OR UPDATE ON dt.studreg
  FOR EACH ROW EXECUTE FUNCTION dt.tg_studreg_before();

-- Registration totals from its declarations.
CREATE FUNCTION dt.recount_studreg(p_streg bigint) RETURNS void
  LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    UPDATE dt.studreg r
       SET plmath = t.plmath, plth = t.plth, pler = t.pler,
           dmth = t.dmth, dmer = t.dmer, dmsyn = t.dmth + t.dmer
      FROM (SELECT count(DISTINCT coalesce(p.mastid, substr(d.prgid, 1, 5) || '0')) AS plmath,
                   count(*) FILTER (WHERE coalesce(p.isergast, '0') <> '1') AS plth,
                   count(*) FILTER (WHERE p.isergast = '1') AS pler,
                   coalesce(sum(p.dimo) FILTER (WHERE coalesce(p.isergast, '0') <> '1'), 0) AS dmth,
                   coalesce(sum(p.dimo) FILTER (WHERE p.isergast = '1'), 0) AS dmer
              FROM dt.classd d LEFT JOIN dt.deptprg p ON p.id = d.prgid
             WHERE d.streg = p_streg) t
     WHERE r.id = p_streg
       AND (r.plmath, r.plth, r.pler, r.dmth, r.dmer) IS DISTINCT FROM (t.plmath, t.plth, t.pler, t.dmth, t.dmer)
  $$;

-- Declarations ---------------------------------------------------------------

CREATE FUNCTION dt.tg_classd_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  c     dt.class%ROWTYPE;
  r     dt.studreg%ROWTYPE;
  g     dt.clgrp%ROWTYPE;
  k     integer;
  grade_changed boolean;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.id IS DISTINCT FROM OLD.id OR NEW.stid IS DISTINCT FROM OLD.stid
       OR NEW.clid IS DISTINCT FROM OLD.clid OR NEW.streg IS DISTINCT FROM OLD.streg THEN
      RAISE EXCEPTION 'Δεν επιτρέπεται η αλλαγή των στοιχείων ταυτότητας της δήλωσης.'
        USING ERRCODE = 'check_violation';
    END IF;
    -- The grading rule, whatever statement the teacher sends.
    IF current_user IN ('velmora_staff', 'velmora_misc') THEN
      FOR k IN 1..3 LOOP
        IF (CASE k WHEN 1 THEN NEW.deg1 IS DISTINCT FROM OLD.deg1
                   WHEN 2 THEN NEW.deg2 IS DISTINCT FROM OLD.deg2
                   ELSE NEW.deg3 IS DISTINCT FROM OLD.deg3 END) THEN
          PERFORM dt.assert_may_grade(OLD.clid, OLD.grp, k);
        END IF;
      END LOOP;
      IF NEW.comm IS DISTINCT FROM OLD.comm AND NOT dt.teaches_group(OLD.clid, OLD.grp) THEN
        RAISE EXCEPTION 'Δεν είστε διδάσκων της τάξης % για τον σπουδαστή αυτό.', OLD.clid
          USING ERRCODE = 'insufficient_privilege';
      END IF;
      IF (NEW.grp IS DISTINCT FROM OLD.grp OR NEW.grpid IS DISTINCT FROM OLD.grpid)
         AND NOT dt.is_responsible(OLD.clid) THEN
        RAISE EXCEPTION 'Την εργασία αυτή μπορεί να εκτελέσει μόνον ο υπεύθυνος του μαθήματος.'
          USING ERRCODE = 'insufficient_privilege';
      END IF;
    END IF;
  END IF;

  SELECT * INTO c FROM dt.class WHERE id = NEW.clid;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Δεν υπάρχει η τάξη %.', NEW.clid USING ERRCODE = 'foreign_key_violation';
  END IF;

  IF TG_OP = 'INSERT' THEN
    NEW.id := coalesce(NEW.id, nextval('dt.classd_seq'));
    NEW.prgid := c.prgid;
    NEW.dt := coalesce(NEW.dt, localtimestamp(0));
    NEW.teliko := coalesce(NEW.teliko, '0');
    IF NEW.streg IS NOT NULL THEN
      SELECT * INTO r FROM dt.studreg WHERE id = NEW.streg;
      IF NOT FOUND OR r.stid IS DISTINCT FROM NEW.stid OR r.perid IS DISTINCT FROM c.perid THEN
        RAISE EXCEPTION 'Η τάξη % δεν ανήκει στην περίοδο της εγγραφής %.', NEW.clid, NEW.streg
          USING ERRCODE = 'check_violation';
      END IF;
    END IF;
    -- A class with groups places the student in the open group with most room.
    IF NEW.grp IS NULL AND NEW.grpid IS NULL AND c.grpcnt > 0 THEN
      SELECT * INTO g FROM dt.clgrp
       WHERE clid = NEW.clid AND actv1 = '1' AND (cap1 <= 0 OR cnt1 < cap1)
       ORDER BY (cap1 <= 0) DESC, cap1 - cnt1 DESC, grp
       LIMIT 1;
      IF FOUND THEN
        NEW.grp := g.grp;
        NEW.grpid := g.id;
      END IF;
    END IF;
  END IF;

  -- GRP and GRPID move together: a change of one sets the other.
  IF TG_OP = 'INSERT' OR NEW.grp IS DISTINCT FROM OLD.grp OR NEW.grpid IS DISTINCT FROM OLD.grpid THEN
    IF TG_OP = 'UPDATE' AND NEW.grpid IS DISTINCT FROM OLD.grpid AND NEW.grp IS NOT DISTINCT FROM OLD.grp THEN
      NEW.grp := (SELECT x.grp FROM dt.clgrp x WHERE x.id = NEW.grpid AND x.clid = NEW.clid);
    ELSIF NEW.grp IS NULL THEN
      NEW.grpid := NULL;
    ELSE
      NEW.grpid := (SELECT x.id FROM dt.clgrp x WHERE x.clid = NEW.clid AND x.grp = NEW.grp);
      IF NEW.grpid IS NULL THEN
        RAISE EXCEPTION 'Το γκρουπ % δεν υπάρχει στην τάξη %.', NEW.grp, NEW.clid USING ERRCODE = 'check_violation';
      END IF;
    END IF;
  END IF;

  -- The final grade follows the kinds by the class's calculation type.
  grade_changed := TG_OP = 'INSERT'
                   OR NEW.deg1 IS DISTINCT FROM OLD.deg1 OR NEW.deg2 IS DISTINCT FROM OLD.deg2
                   OR NEW.deg3 IS DISTINCT FROM OLD.deg3 OR NEW.deg IS DISTINCT FROM OLD.deg;
  IF grade_changed AND (NEW.deg1 IS NOT NULL OR NEW.deg2 IS NOT NULL OR NEW.deg3 IS NOT NULL OR TG_OP = 'UPDATE') THEN
    NEW.deg := dt.final_grade(c.calctyp, NEW.deg1, NEW.deg2, NEW.deg3);
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER classd_before BEFORE INSERT OR UPDATE ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_before();

-- Counts that follow the declarations: CLASS.CNT, CLGRP.CNT1 and the
-- registration totals.
CREATE FUNCTION dt.tg_classd_counts() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    IF TG_OP = 'INSERT' OR NEW.clid IS DISTINCT FROM OLD.clid THEN
      UPDATE dt.class SET cnt = (SELECT count(*) FROM dt.classd d WHERE d.clid = NEW.clid) WHERE id = NEW.clid;
    END IF;
    IF NEW.grpid IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.grpid IS DISTINCT FROM OLD.grpid) THEN
      UPDATE dt.clgrp SET cnt1 = (SELECT count(*) FROM dt.classd d WHERE d.grpid = NEW.grpid) WHERE id = NEW.grpid;
    END IF;
    IF NEW.streg IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.prgid IS DISTINCT FROM OLD.prgid) THEN
      PERFORM dt.recount_studreg(NEW.streg);
    END IF;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    IF TG_OP = 'DELETE' OR NEW.clid IS DISTINCT FROM OLD.clid THEN
      UPDATE dt.class SET cnt = (SELECT count(*) FROM dt.classd d WHERE d.clid = OLD.clid) WHERE id = OLD.clid;
    END IF;
    IF OLD.grpid IS NOT NULL AND (TG_OP = 'DELETE' OR NEW.grpid IS DISTINCT FROM OLD.grpid) THEN
      UPDATE dt.clgrp SET cnt1 = (SELECT count(*) FROM dt.classd d WHERE d.grpid = OLD.grpid) WHERE id = OLD.grpid;
    END IF;
    IF OLD.streg IS NOT NULL AND TG_OP = 'DELETE' THEN
      PERFORM dt.recount_studreg(OLD.streg);
    END IF;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER classd_counts AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_counts();

-- Paper grades -------------------------------------------------------------

CREATE FUNCTION dt.tg_classd_indeg_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF NEW.deg0 IS DISTINCT FROM OLD.deg0 THEN
    IF current_user IN ('velmora_staff', 'velmora_misc') THEN
      PERFORM dt.assert_may_grade(OLD.clid,
                                  (SELECT d.grp FROM dt.classd d WHERE d.clid = OLD.clid AND d.stid = OLD.stid),
                                  OLD.degkind::int);
    END IF;
    -- A changed paper grade must be transferred again.
    IF NEW.status IS NOT DISTINCT FROM OLD.status THEN
      NEW.status := '1';
    END IF;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER classd_indeg_before BEFORE UPDATE ON dt.classd_indeg
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_indeg_before();

-- Classes: delivery ---------------------------------------------------------

CREATE FUNCTION dt.tg_class_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  k        integer;
  was      timestamp;
  now_val  timestamp;
  deadline timestamp;
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.peridsort := dt.per_sortkey(NEW.perid);
    NEW.cnt := 0;
    NEW.grpcnt := 0;
    RETURN NEW;
  END IF;
  NEW.peridsort := dt.per_sortkey(NEW.perid);
  IF current_user IN ('velmora_staff', 'velmora_misc') THEN
    IF NOT dt.is_responsible(OLD.id) THEN
      RAISE EXCEPTION 'Μόνο ο χρήστης με κωδικό % μπορεί να παραδώσει βαθμολογία!', OLD.staffid
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    FOR k IN 0..3 LOOP
      was := CASE k WHEN 0 THEN OLD.dt0 WHEN 1 THEN OLD.dt1 WHEN 2 THEN OLD.dt2 ELSE OLD.dt3 END;
      now_val := CASE k WHEN 0 THEN NEW.dt0 WHEN 1 THEN NEW.dt1 WHEN 2 THEN NEW.dt2 ELSE NEW.dt3 END;
      CONTINUE WHEN now_val IS NOT DISTINCT FROM was;
      IF was IS NOT NULL OR now_val IS NULL THEN
        RAISE EXCEPTION 'Η βαθμολογία έχει ήδη παραδοθεί στις %.', to_char(was, 'DD/MM/YYYY HH24:MI:SS')
          USING ERRCODE = 'check_violation';
      END IF;
      -- An empty deadline counts as passed.
      deadline := CASE k WHEN 0 THEN OLD.dtdeg0 WHEN 1 THEN OLD.dtdeg1 WHEN 2 THEN OLD.dtdeg2 ELSE OLD.dtdeg3 END;
      IF deadline IS NULL OR deadline::date < current_date THEN
        RAISE EXCEPTION 'Η τρέχουσα ημερομηνία (%) είναι μεγαλύτερη από την προθεσμία παράδοσης.',
          to_char(current_date, 'DD/MM/YYYY') USING ERRCODE = 'check_violation';
      END IF;
      -- The delivery time is the server's.
      CASE k
        WHEN 0 THEN NEW.dt0 := localtimestamp(0);
        WHEN 1 THEN NEW.dt1 := localtimestamp(0);
        WHEN 2 THEN NEW.dt2 := localtimestamp(0);
        ELSE NEW.dt3 := localtimestamp(0);
      END CASE;
    END LOOP;
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER class_before BEFORE INSERT OR UPDATE ON dt.class
  FOR EACH ROW EXECUTE FUNCTION dt.tg_class_before();

-- Whole-course grade once every part is passed, parts weighted by hours.
CREATE FUNCTION dt.recompute_course_grade(p_stid text, p_master text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  g       dt.stgrad%ROWTYPE;
  total   numeric := 0;
  weights numeric := 0;
  part    record;
  grade   numeric;
BEGIN
  SELECT * INTO g FROM dt.stgrad WHERE stid = p_stid AND prgid = p_master;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  FOR part IN SELECT p.id, p.isergast, coalesce(nullif(p.hours, 0), 1) AS w
                FROM dt.deptprg p WHERE p.mastid = p_master AND p.ismast = '0' LOOP
    grade := CASE WHEN part.isergast = '1' THEN g.deg2 ELSE g.deg1 END;
    IF grade IS NULL OR grade < 5 THEN
      RETURN;
    END IF;
    total := total + grade * part.w;
    weights := weights + part.w;
  END LOOP;
  IF weights > 0 THEN
    UPDATE dt.stgrad SET deg = round(total / weights, 2)
     WHERE stid = p_stid AND prgid = p_master AND deg IS DISTINCT FROM round(total / weights, 2);
  END IF;
END
$$;

-- Delivered final grades move into the students' course grades.
CREATE FUNCTION dt.tg_class_delivered() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d      record;
  part   text := substr(NEW.prgid, 6, 1);
  master text := substr(NEW.prgid, 1, 5) || '0';
BEGIN
  FOR d IN SELECT stid, deg FROM dt.classd WHERE clid = NEW.id AND deg IS NOT NULL LOOP
    INSERT INTO dt.stgrad (stid, prgid) VALUES (d.stid, master) ON CONFLICT DO NOTHING;
    IF part = '1' THEN
      UPDATE dt.stgrad SET deg1 = d.deg, dt = NEW.dt0, logid1 = dt.session_login()
       WHERE stid = d.stid AND prgid = master AND (deg1 IS NULL OR deg1 < d.deg);
    ELSIF part = '2' THEN
      UPDATE dt.stgrad SET deg2 = d.deg, dt = NEW.dt0, logid2 = dt.session_login()
       WHERE stid = d.stid AND prgid = master AND (deg2 IS NULL OR deg2 < d.deg);
    ELSE
      UPDATE dt.stgrad SET deg = d.deg, dt = NEW.dt0, logid1 = dt.session_login()
       WHERE stid = d.stid AND prgid = master AND (deg IS NULL OR deg < d.deg);
    END IF;
    PERFORM dt.recompute_course_grade(d.stid, master);
  END LOOP;
  RETURN NULL;
END
$$;

CREATE TRIGGER class_delivered AFTER UPDATE OF dt0 ON dt.class
  FOR EACH ROW WHEN (OLD.dt0 IS NULL AND NEW.dt0 IS NOT NULL)
  EXECUTE FUNCTION dt.tg_class_delivered();

-- Groups ---------------------------------------------------------------------

CREATE FUNCTION dt.tg_clgrp_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.id := coalesce(nullif(trim(NEW.id), ''), 'G' || nextval('dt.clgrp_seq'));
    NEW.cnt1 := 0;
  ELSIF NEW.clid IS DISTINCT FROM OLD.clid THEN
    RAISE EXCEPTION 'Δεν επιτρέπεται η μεταφορά γκρουπ σε άλλη τάξη.' USING ERRCODE = 'check_violation';
  END IF;
  NEW.cap1 := coalesce(NEW.cap1, 0);
  NEW.actv1 := coalesce(NEW.actv1, '1');
  RETURN NEW;
END
$$;

CREATE TRIGGER clgrp_before BEFORE INSERT OR UPDATE ON dt.clgrp
  FOR EACH ROW EXECUTE FUNCTION dt.tg_clgrp_before();

CREATE FUNCTION dt.tg_clgrp_after() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.grp IS DISTINCT FROM OLD.grp THEN
    UPDATE dt.classd SET grp = NEW.grp WHERE grpid = NEW.id;
  END IF;
  IF TG_OP IN ('INSERT', 'DELETE') THEN
    UPDATE dt.class k SET grpcnt = (SELECT count(*) FROM dt.clgrp g WHERE g.clid = k.id)
     WHERE k.id = CASE WHEN TG_OP = 'INSERT' THEN NEW.clid ELSE OLD.clid END;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER clgrp_after AFTER INSERT OR UPDATE OR DELETE ON dt.clgrp
  FOR EACH ROW EXECUTE FUNCTION dt.tg_clgrp_after();

-- Announcements --------------------------------------------------------------

CREATE FUNCTION dt.tg_anakoin_before() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  NEW.id := coalesce(NEW.id, nextval('dt.anakoin_seq'));
  NEW.dtin := localtimestamp(0);
  NEW.apost_type := (SELECT a.category FROM dt.eaccount a WHERE a.login = NEW.apostid);
  RETURN NEW;
END
$$;

CREATE TRIGGER anakoin_before BEFORE INSERT ON dt.anakoin
  FOR EACH ROW EXECUTE FUNCTION dt.tg_anakoin_before();

CREATE FUNCTION dt.tg_www_anak_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  NEW.id := coalesce(NEW.id, nextval('dt.www_anak_seq'));
  NEW.dtin := localtimestamp(0);
  RETURN NEW;
END
$$;

CREATE TRIGGER www_anak_before BEFORE INSERT ON dt.www_anak
  FOR EACH ROW EXECUTE FUNCTION dt.tg_www_anak_before();

CREATE FUNCTION dt.tg_studregerr_before() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  NEW.id := coalesce(NEW.id, nextval('dt.studregerr_seq'));
  NEW.dt := coalesce(NEW.dt, localtimestamp(0));
  RETURN NEW;
END
$$;

CREATE TRIGGER studregerr_before BEFORE INSERT ON dt.studregerr
  FOR EACH ROW EXECUTE FUNCTION dt.tg_studregerr_before();

-- Audit ------------------------------------------------------------------------
-- Arguments: the key columns, then '-' and the columns whose changes alone
-- are not worth a row (counts kept by triggers).

CREATE FUNCTION dt.tg_audit() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  old_j   jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
  new_j   jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
  keys    text[] := '{}';
  ignored text[] := '{}';
  in_keys boolean := true;
  a       text;
  row_j   jsonb;
BEGIN
  FOREACH a IN ARRAY TG_ARGV LOOP
    IF a = '-' THEN
      in_keys := false;
    ELSIF in_keys THEN
      keys := keys || a;
    ELSE
      ignored := ignored || a;
    END IF;
  END LOOP;
  IF TG_OP = 'UPDATE' AND (old_j - ignored) = (new_j - ignored) THEN
    RETURN NULL;
  END IF;
  row_j := coalesce(new_j, old_j);
  INSERT INTO dt.audit_log (login, address, dbrole, tbl, op, rowkey, old_row, new_row)
            -- current_user is the owner here; the session's role is in the role setting.
  VALUES (dt.session_login(), dt.session_address(),
          coalesce(nullif(current_setting('role'), 'none'), session_user::text), TG_TABLE_NAME, TG_OP,
          (SELECT string_agg(row_j ->> k, '/' ORDER BY ord) FROM unnest(keys) WITH ORDINALITY AS t(k, ord)),
          old_j, new_j);
  RETURN NULL;
END
$$;

CREATE TRIGGER classd_audit AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_audit('id');
CREATE TRIGGER studreg_audit AFTER INSERT OR UPDATE OR DELETE ON dt.studreg
  FOR EACH ROW EXECUTE FUNCTION dt.tg_audit('id', '-', 'plmath', 'plth', 'pler', 'dmsyn', 'dmth', 'dmer');
CREATE TRIGGER classd_indeg_audit AFTER INSERT OR UPDATE OR DELETE ON dt.classd_indeg
  FOR EACH ROW EXECUTE FUNCTION dt.tg_audit('clid', 'stid', 'degkind');
CREATE TRIGGER stgrad_audit AFTER INSERT OR UPDATE OR DELETE ON dt.stgrad
  FOR EACH ROW EXECUTE FUNCTION dt.tg_audit('stid', 'prgid');
CREATE TRIGGER class_audit AFTER UPDATE ON dt.class
  FOR EACH ROW EXECUTE FUNCTION dt.tg_audit('id', '-', 'cnt', 'grpcnt');

RESET ROLE;
