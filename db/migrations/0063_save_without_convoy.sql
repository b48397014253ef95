-- Saving declarations without a lock convoy. Before, every declaration
-- updated its CLASS and CLGRP rows (CNT, CNT1) at once and held those row
-- locks until its transaction ended, so every student saving into the same
-- class waited for the others.
--   * CNT and CNT1 are now adjusted by +1/-1 when the transaction commits (a
--     deferred trigger): the rows are locked only for the commit itself, and
--     concurrent commits cannot lose a count.
--   * A group with a capacity has one place row per seat. A declaration
--     entering the group claims a free place with FOR UPDATE SKIP LOCKED, so
--     concurrent students take different places and never wait; when no
--     place is free the group is full. The capacity holds exactly whatever
--     the concurrency.
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Indexes the saves and the course list need.
CREATE INDEX IF NOT EXISTS classd_grpid ON dt.classd (grpid);
CREATE INDEX IF NOT EXISTS classd_stid_prgid ON dt.classd (stid, prgid);
CREATE INDEX IF NOT EXISTS class_id_prefix ON dt.class (id text_pattern_ops);
CREATE INDEX IF NOT EXISTS class_prg_period ON dt.class (prgid, perid, deptid);

-- Places -------------------------------------------------------------------------

CREATE TABLE dt.clgrp_place (
  grpid    text NOT NULL REFERENCES dt.clgrp(id) ON DELETE CASCADE,
  n        integer NOT NULL CHECK (n >= 1),
  classd_id bigint UNIQUE,
  PRIMARY KEY (grpid, n)
);
ALTER TABLE dt.clgrp_place ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.clgrp_place FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.clgrp_place TO velmora_owner USING (true) WITH CHECK (true);

-- Rebuilds the places of a group from its capacity and its declarations:
-- places 1..CAP1 (more when the group is already over it), taken by its
-- declarations.
CREATE FUNCTION dt.sync_group_places(p_grpid text) RETURNS void
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  cap integer;
  occupants bigint[];
BEGIN
  -- Waits for students claiming a place right now; then sees their choice.
  PERFORM 1 FROM dt.clgrp_place WHERE grpid = p_grpid FOR UPDATE;
  SELECT coalesce(g.cap1, 0) INTO cap FROM dt.clgrp g WHERE g.id = p_grpid;
  SELECT coalesce(array_agg(d.id ORDER BY d.id), '{}') INTO occupants FROM dt.classd d WHERE d.grpid = p_grpid;
  DELETE FROM dt.clgrp_place WHERE grpid = p_grpid;
  IF cap IS NULL OR cap <= 0 THEN
    RETURN;
  END IF;
  INSERT INTO dt.clgrp_place (grpid, n, classd_id)
  SELECT p_grpid, i, occupants[i] FROM generate_series(1, greatest(cap, cardinality(occupants))) i;
END
$$;

-- True when the declaration holds a place of the group, or just took one,
-- or the group has no limit; false when the group is full.
CREATE FUNCTION dt.claim_group_place(p_grpid text, p_classd bigint) RETURNS boolean
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  cap  integer;
  seat integer;
BEGIN
  SELECT coalesce(g.cap1, 0) INTO cap FROM dt.clgrp g WHERE g.id = p_grpid;
  IF NOT FOUND OR cap <= 0 THEN
    RETURN true;
  END IF;
  IF EXISTS (SELECT 1 FROM dt.clgrp_place WHERE grpid = p_grpid AND classd_id = p_classd) THEN
    RETURN true;
  END IF;
  SELECT p.n INTO seat FROM dt.clgrp_place p
   WHERE p.grpid = p_grpid AND p.classd_id IS NULL AND p.n <= cap
   ORDER BY p.n LIMIT 1
   FOR UPDATE SKIP LOCKED;
  IF NOT FOUND THEN
    RETURN false;
  END IF;
  UPDATE dt.clgrp_place SET classd_id = p_classd WHERE grpid = p_grpid AND n = seat;
  RETURN true;
END
$$;

-- Frees the declaration's place. In a group left over its capacity (a
-- lowered CAP1), the occupant of the highest place beyond it moves into the
-- freed one, so the group fills again only once it is below its capacity.
CREATE FUNCTION dt.release_group_place(p_classd bigint) RETURNS void
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  v_grpid text;
  seat    integer;
  cap     integer;
  beyond  record;
BEGIN
  UPDATE dt.clgrp_place SET classd_id = NULL WHERE classd_id = p_classd RETURNING grpid, n INTO v_grpid, seat;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  SELECT coalesce(g.cap1, 0) INTO cap FROM dt.clgrp g WHERE g.id = v_grpid;
  IF cap IS NULL OR seat > cap THEN
    DELETE FROM dt.clgrp_place WHERE grpid = v_grpid AND n = seat AND n > coalesce(cap, 0);
    RETURN;
  END IF;
  SELECT p.n, p.classd_id INTO beyond FROM dt.clgrp_place p
   WHERE p.grpid = v_grpid AND p.n > cap AND p.classd_id IS NOT NULL
   ORDER BY p.n DESC LIMIT 1 FOR UPDATE;
  IF FOUND THEN
    DELETE FROM dt.clgrp_place WHERE grpid = v_grpid AND n = beyond.n;
    UPDATE dt.clgrp_place SET classd_id = beyond.classd_id WHERE grpid = v_grpid AND n = seat;
  END IF;
END
$$;

-- Every existing group with a capacity gets its places.
DO $$ BEGIN PERFORM dt.sync_group_places(g.id) FROM dt.clgrp g WHERE g.cap1 > 0; END $$;

-- A declaration entering a group takes a place (after the group is chosen
-- by classd_before, which reads the counts as committed). A new declaration
-- whose group is full tries the other open groups, most room first, and
-- stays without a group when all are full; a move into a full group is
-- refused.
CREATE FUNCTION dt.tg_classd_place() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  g record;
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.grpid IS NOT DISTINCT FROM OLD.grpid THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    PERFORM dt.release_group_place(OLD.id);
  END IF;
  IF NEW.grpid IS NULL OR dt.claim_group_place(NEW.grpid, NEW.id) THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    FOR g IN SELECT x.id, x.grp FROM dt.clgrp x
              WHERE x.clid = NEW.clid AND x.actv1 = '1' AND x.id <> NEW.grpid
              ORDER BY (x.cap1 <= 0) DESC,
                       x.cap1 - (SELECT count(*) FROM dt.classd d WHERE d.grpid = x.id) DESC, x.grp LOOP
      IF dt.claim_group_place(g.id, NEW.id) THEN
        NEW.grp := g.grp;
        NEW.grpid := g.id;
        RETURN NEW;
      END IF;
    END LOOP;
    NEW.grp := NULL;
    NEW.grpid := NULL;
    RETURN NEW;
  END IF;
  RAISE EXCEPTION 'Το επιλεγμένο γκρούπ είναι πλήρες!' USING ERRCODE = 'check_violation';
END
$$;

CREATE TRIGGER classd_place BEFORE INSERT OR UPDATE OF grp, grpid ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_place();

-- A group whose capacity changes gets its places again.
CREATE FUNCTION dt.tg_clgrp_places() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' OR NEW.cap1 IS DISTINCT FROM OLD.cap1 THEN
    PERFORM dt.sync_group_places(NEW.id);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER clgrp_places AFTER INSERT OR UPDATE OF cap1 ON dt.clgrp
  FOR EACH ROW EXECUTE FUNCTION dt.tg_clgrp_places();

-- Counts --------------------------------------------------------------------------

DROP TRIGGER classd_counts ON dt.classd;

-- The registration's totals: the student's own row, at once.
CREATE FUNCTION dt.tg_classd_regtotals() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    IF OLD.streg IS NOT NULL THEN
      PERFORM dt.recount_studreg(OLD.streg);
    END IF;
  ELSIF NEW.streg IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.prgid IS DISTINCT FROM OLD.prgid) THEN
    PERFORM dt.recount_studreg(NEW.streg);
  END IF;
  IF TG_OP = 'DELETE' THEN
    PERFORM dt.release_group_place(OLD.id);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER classd_regtotals AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_regtotals();

-- CLASS.CNT and CLGRP.CNT1, one step per declaration, when the transaction commits.
CREATE FUNCTION dt.tg_classd_tally() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    UPDATE dt.class SET cnt = cnt + 1 WHERE id = NEW.clid;
    IF NEW.grpid IS NOT NULL THEN
      UPDATE dt.clgrp SET cnt1 = cnt1 + 1 WHERE id = NEW.grpid;
    END IF;
  ELSIF TG_OP = 'DELETE' THEN
    UPDATE dt.class SET cnt = greatest(cnt - 1, 0) WHERE id = OLD.clid;
    IF OLD.grpid IS NOT NULL THEN
      UPDATE dt.clgrp SET cnt1 = greatest(cnt1 - 1, 0) WHERE id = OLD.grpid;
    END IF;
  ELSIF NEW.grpid IS DISTINCT FROM OLD.grpid THEN
    IF OLD.grpid IS NOT NULL THEN
      UPDATE dt.clgrp SET cnt1 = greatest(cnt1 - 1, 0) WHERE id = OLD.grpid;
    END IF;
    IF NEW.grpid IS NOT NULL THEN
      UPDATE dt.clgrp SET cnt1 = cnt1 + 1 WHERE id = NEW.grpid;
    END IF;
  END IF;
  RETURN NULL;
END
$$;

CREATE CONSTRAINT TRIGGER classd_tally AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_tally();

-- Counts as they stand, in case anything drifted before.
UPDATE dt.class k SET cnt = (SELECT count(*) FROM dt.classd d WHERE d.clid = k.id)
 WHERE k.cnt IS DISTINCT FROM (SELECT count(*) FROM dt.classd d WHERE d.clid = k.id);
UPDATE dt.clgrp g SET cnt1 = (SELECT count(*) FROM dt.classd d WHERE d.grpid = g.id)
 WHERE g.cnt1 IS DISTINCT FROM (SELECT count(*) FROM dt.classd d WHERE d.grpid = g.id);

-- Moves a declaration to another group of its class. Only the row's own
-- student, for a class of its department's current registration period, or
-- the class's responsible teacher; a teacher of one group only may not. No
-- lock on the group row: the place the declaration trigger claims decides.
CREATE OR REPLACE PROCEDURE dt.classd_set_grp(p_id numeric, p_grp text)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d dt.classd%ROWTYPE;
  g dt.clgrp%ROWTYPE;
  v_login text := dt.session_login();
BEGIN
  SELECT * INTO d FROM dt.classd WHERE id = p_id FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Δεν υπάρχει η δήλωση %.', p_id USING ERRCODE = 'no_data_found';
  END IF;
  IF v_login IS NULL OR (d.stid IS DISTINCT FROM v_login AND NOT dt.is_responsible(d.clid)) THEN
    IF current_setting('role') = 'velmora_student' THEN
      RAISE EXCEPTION 'Δεν επιτρέπεται η αλλαγή γκρουπ σε δήλωση άλλου σπουδαστή.'
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    RAISE EXCEPTION 'Την εργασία αυτή μπορεί να εκτελέσει μόνον ο υπεύθυνος του μαθήματος.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF d.stid = v_login AND NOT EXISTS (SELECT 1 FROM dt.class c JOIN dt.dept t ON t.id = c.deptid
                                        WHERE c.id = d.clid AND c.perid = t.reg_period) THEN
    RAISE EXCEPTION 'Η αλλαγή γκρουπ επιτρέπεται μόνο σε τάξη της τρέχουσας περιόδου δηλώσεων.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT * INTO g FROM dt.clgrp WHERE clid = d.clid AND grp = p_grp;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Το γκρουπ % δεν υπάρχει στην τάξη %.', coalesce(p_grp, ''), d.clid USING ERRCODE = 'no_data_found';
  END IF;
  IF d.grpid IS NOT DISTINCT FROM g.id THEN
    RETURN;
  END IF;
  IF g.actv1 IS DISTINCT FROM '1' THEN
    RAISE EXCEPTION 'Το επιλεγμένο γκρουπ δεν είναι ενεργό!' USING ERRCODE = 'check_violation';
  END IF;
  -- The declaration trigger claims a place, or refuses a full group.
  UPDATE dt.classd SET grp = g.grp, grpid = g.id WHERE id = d.id;
END
$$;

RESET ROLE;
REVOKE ALL ON dt.clgrp_place FROM PUBLIC;

-- A save inserts one row per statement: its eligibility check computes that
-- one row directly instead of keeping the facts of every course.
DROP POLICY student_insert ON dt.classd;
CREATE POLICY student_insert ON dt.classd FOR INSERT TO velmora_student
  WITH CHECK (stid = dt.session_login() AND dt.student_may_change(streg)
              AND dt.candhl_direct(stid, prgid) >= 1);
