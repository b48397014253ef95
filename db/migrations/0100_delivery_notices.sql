-- Delivery notices: when a teacher delivers a grade kind of a class
-- (CLASS.DTk goes from empty to set in a session), every student declared in
-- the class gets a notice, which his main window shows until he opens his grades. Delivery
-- stamps the whole class, so every group of it is delivered at once.
SET ROLE velmora_owner;
SET search_path = dt, public;

CREATE TABLE dt.delivery_notice (
  id        bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  stid      text NOT NULL REFERENCES dt.stud(id),
  clid      text NOT NULL REFERENCES dt.class(id) ON DELETE CASCADE,
  kind      numeric(1) NOT NULL CHECK (kind IN (0, 1, 2, 3)),  -- 1..3 the kinds, 0 the final grades
  delivered timestamp(0) NOT NULL,
  seen      timestamp(0),                                      -- empty until he opens his grades
  UNIQUE (stid, clid, kind)
);
CREATE INDEX delivery_notice_unseen ON dt.delivery_notice (stid) WHERE seen IS NULL;

-- Runs as the owner: the teacher who delivers may not write notices himself.
CREATE FUNCTION dt.tg_class_notices() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  k       integer;
  was     timestamp;
  now_val timestamp;
BEGIN
  -- Only a teacher's delivery tells students: data loads and corrections
  -- made by the administrator (no session login) do not.
  IF dt.session_login() IS NULL THEN
    RETURN NULL;
  END IF;
  FOR k IN 0..3 LOOP
    was := CASE k WHEN 0 THEN OLD.dt0 WHEN 1 THEN OLD.dt1 WHEN 2 THEN OLD.dt2 ELSE OLD.dt3 END;
    now_val := CASE k WHEN 0 THEN NEW.dt0 WHEN 1 THEN NEW.dt1 WHEN 2 THEN NEW.dt2 ELSE NEW.dt3 END;
    CONTINUE WHEN was IS NOT NULL OR now_val IS NULL;
    INSERT INTO dt.delivery_notice (stid, clid, kind, delivered)
    SELECT d.stid, NEW.id, k, now_val FROM dt.classd d WHERE d.clid = NEW.id
    ON CONFLICT (stid, clid, kind) DO NOTHING;
  END LOOP;
  RETURN NULL;
END
$$;

CREATE TRIGGER class_notices AFTER UPDATE OF dt0, dt1, dt2, dt3 ON dt.class
  FOR EACH ROW EXECUTE FUNCTION dt.tg_class_notices();

-- The student marks his notices seen; the time is the server's, and a seen
-- notice stays seen.
CREATE FUNCTION dt.tg_delivery_notice_seen() RETURNS trigger
  LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  NEW.seen := coalesce(OLD.seen, CASE WHEN NEW.seen IS NOT NULL THEN localtimestamp(0) END);
  RETURN NEW;
END
$$;

CREATE TRIGGER delivery_notice_seen BEFORE UPDATE ON dt.delivery_notice
  FOR EACH ROW EXECUTE FUNCTION dt.tg_delivery_notice_seen();

ALTER TABLE dt.delivery_notice ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.delivery_notice FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.delivery_notice TO velmora_owner USING (true) WITH CHECK (true);
CREATE POLICY student_own ON dt.delivery_notice FOR SELECT TO velmora_student
  USING (stid = dt.session_login());
CREATE POLICY student_seen ON dt.delivery_notice FOR UPDATE TO velmora_student
  USING (stid = dt.session_login()) WITH CHECK (stid = dt.session_login());
REVOKE ALL ON dt.delivery_notice FROM PUBLIC;
GRANT SELECT ON dt.delivery_notice TO velmora_student;
GRANT UPDATE (seen) ON dt.delivery_notice TO velmora_student;

RESET ROLE;
