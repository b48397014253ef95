-- The records' day. The rules that compare a date with today (declarations
-- open, grading deadlines, deliveries) ask dt.today(): the server's date,
-- unless an installation pins a day (a demo or test cluster built around a
-- fixed day: velmoractl init --demo --today YYYY-MM-DD). Time stamps of
-- changes stay the real time.
SET ROLE velmora_owner;
SET search_path = dt, public;

CREATE TABLE dt.records_clock (
  one    boolean PRIMARY KEY DEFAULT true CHECK (one),
  pinned date
);
INSERT INTO dt.records_clock (one, pinned) VALUES (true, NULL);
ALTER TABLE dt.records_clock ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.records_clock FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.records_clock TO velmora_owner USING (true) WITH CHECK (true);

CREATE FUNCTION dt.today() RETURNS date
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$ SELECT coalesce((SELECT c.pinned FROM dt.records_clock c), current_date) $$;

-- SYSDATE on the records' day: the day of dt.today() at the statement's time
-- of day. For the records server to translate SYSDATE into, so that the
-- client's idea of today (SELECT SYSDATE FROM DUAL) matches the rules'.
CREATE FUNCTION dt.sysdate() RETURNS timestamp(0)
  LANGUAGE sql STABLE
  AS $$ SELECT (dt.today() + statement_timestamp()::time)::timestamp(0) $$;

-- The routines below are those of 0003/0004 with current_date replaced by dt.today().

CREATE OR REPLACE FUNCTION dt.f_dept_candhl(p_dept text) RETURNS integer
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$
    SELECT coalesce((
      SELECT CASE
               WHEN d.reg_period IS NULL OR d.hmerdhl IS NULL OR d.hmerdhl2 IS NULL THEN 2
               WHEN dt.today() BETWEEN d.hmerdhl::date AND d.hmerdhl2::date THEN 0
               ELSE 1
             END
        FROM dt.dept d WHERE d.id = p_dept), 2)
  $$;

CREATE OR REPLACE FUNCTION dt.grade_kind_refusal(p_clid text, p_kind integer) RETURNS text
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
  IF deadline IS NOT NULL AND deadline::date < dt.today() THEN
    RETURN 'Η προθεσμία παράδοσης της βαθμολογίας ήταν ' || to_char(deadline, 'DD/MM/YYYY') || '. Δεν επιτρέπονται αλλαγές!';
  END IF;
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION dt.tg_class_before() RETURNS trigger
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
      IF deadline IS NULL OR deadline::date < dt.today() THEN
        RAISE EXCEPTION 'Η τρέχουσα ημερομηνία (%) είναι μεγαλύτερη από την προθεσμία παράδοσης.',
          to_char(dt.today(), 'DD/MM/YYYY') USING ERRCODE = 'check_violation';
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

RESET ROLE;
GRANT EXECUTE ON FUNCTION dt.today(), dt.sysdate() TO velmora_student, velmora_staff, velmora_misc;
