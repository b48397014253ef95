-- CLASS.CNT and CLGRP.CNT1 at commit, in one fixed order. Each declaration
-- row adjusted its class and group at commit in the order the rows were
-- changed, so two students saving the same classes in opposite orders
-- (A then B, B then A) could each lock one row and wait for the other: a
-- deadlock, and one save lost. Now each row notes its +1/-1 at once, and
-- the first commit-time trigger of the transaction applies the notes of the
-- whole transaction, classes before groups, each sorted by key, and clears
-- them. Every transaction takes these row locks in the same order, so none
-- waits for another that waits for it.
SET search_path = dt, public;
SET ROLE velmora_owner;

-- The notes of transactions not yet committed. Unlogged: a transaction's
-- notes are applied and removed before it commits, so after a crash there
-- is nothing to keep.
CREATE UNLOGGED TABLE dt.classd_tally_note (
  xact  xid8    NOT NULL DEFAULT pg_current_xact_id(),
  kind  text    NOT NULL CHECK (kind IN ('C', 'G')),
  key   text    NOT NULL,
  delta integer NOT NULL
);
CREATE INDEX classd_tally_note_xact ON dt.classd_tally_note (xact);
ALTER TABLE dt.classd_tally_note ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.classd_tally_note FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.classd_tally_note TO velmora_owner USING (true) WITH CHECK (true);

-- Notes the steps of one declaration row: C = its class, G = its group.
CREATE FUNCTION dt.tg_classd_tally_note() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO dt.classd_tally_note (kind, key, delta)
    SELECT s.kind, s.key, s.delta FROM (VALUES ('C', NEW.clid, 1), ('G', NEW.grpid, 1)) AS s(kind, key, delta)
     WHERE s.key IS NOT NULL;
  ELSIF TG_OP = 'DELETE' THEN
    INSERT INTO dt.classd_tally_note (kind, key, delta)
    SELECT s.kind, s.key, s.delta FROM (VALUES ('C', OLD.clid, -1), ('G', OLD.grpid, -1)) AS s(kind, key, delta)
     WHERE s.key IS NOT NULL;
  ELSIF NEW.grpid IS DISTINCT FROM OLD.grpid THEN
    INSERT INTO dt.classd_tally_note (kind, key, delta)
    SELECT s.kind, s.key, s.delta FROM (VALUES ('G', OLD.grpid, -1), ('G', NEW.grpid, 1)) AS s(kind, key, delta)
     WHERE s.key IS NOT NULL;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER classd_tally_note AFTER INSERT OR UPDATE OR DELETE ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_tally_note();

-- At commit (the deferred trigger classd_tally): the transaction's notes,
-- summed per row, classes first, each kind in key order. Later firings of
-- the same commit find nothing left.
CREATE OR REPLACE FUNCTION dt.tg_classd_tally() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  v_xact xid8 := pg_current_xact_id();
  r      record;
BEGIN
  FOR r IN SELECT n.kind, n.key, sum(n.delta)::integer AS delta
             FROM dt.classd_tally_note n
            WHERE n.xact = v_xact
            GROUP BY n.kind, n.key
            ORDER BY n.kind COLLATE "C", n.key COLLATE "C" LOOP
    CONTINUE WHEN r.delta = 0;
    IF r.kind = 'C' THEN
      UPDATE dt.class SET cnt = greatest(coalesce(cnt, 0) + r.delta, 0) WHERE id = r.key;
    ELSE
      UPDATE dt.clgrp SET cnt1 = greatest(coalesce(cnt1, 0) + r.delta, 0) WHERE id = r.key;
    END IF;
  END LOOP;
  DELETE FROM dt.classd_tally_note WHERE xact = v_xact;
  RETURN NULL;
END
$$;

RESET ROLE;
REVOKE ALL ON dt.classd_tally_note FROM PUBLIC;
