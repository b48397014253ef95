-- Refusals instead of silence in delivery and paper-grade transfer.
--
-- Delivery: the row policy lets a teacher stamp only the classes he is
-- responsible for, so another teacher's "update CLASS set DTk=SYSDATE"
-- changes no row, which the delivery window took for a success. The window
-- now runs CLASS_DELIVERY_CHECK in the same block: it refuses, with the
-- reason, unless this very transaction stamped the kind, so the block is
-- undone and the refusal shown.
--
-- Transfer of a paper grade: the routine wrote whatever grade it was given,
-- also for a paper already transferred or never recorded. It now transfers
-- only a recorded, not yet transferred paper, and only its own grade, so a
-- second transfer cannot change the class's grade. A paper changed after its
-- transfer (status "1" again) is transferred anew.
SET ROLE velmora_owner;
SET search_path = dt, public;

CREATE PROCEDURE dt.class_delivery_check(p_clid text, p_kind numeric)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  c     dt.class%ROWTYPE;
  stamp timestamp;
BEGIN
  SELECT * INTO c FROM dt.class WHERE id = p_clid;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Η τάξη % δεν βρέθηκε.', p_clid USING ERRCODE = 'no_data_found';
  END IF;
  IF c.staffid IS DISTINCT FROM dt.session_login() THEN
    RAISE EXCEPTION 'Μόνο ο χρήστης με κωδικό % μπορεί να παραδώσει βαθμολογία!', c.staffid
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  stamp := CASE p_kind::int WHEN 0 THEN c.dt0 WHEN 1 THEN c.dt1 WHEN 2 THEN c.dt2 WHEN 3 THEN c.dt3 END;
  -- The class trigger stamps the transaction's own time.
  IF stamp IS DISTINCT FROM localtimestamp(0) THEN
    RAISE EXCEPTION 'Η παράδοση της βαθμολογίας δεν καταχωρήθηκε.' USING ERRCODE = 'no_data_found';
  END IF;
END
$$;

CREATE OR REPLACE PROCEDURE dt.classd_indeg_finalize(p_clid text, p_stid text, p_deg numeric, p_kind numeric)
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  d     dt.classd%ROWTYPE;
  paper dt.classd_indeg%ROWTYPE;
BEGIN
  SELECT * INTO d FROM dt.classd WHERE clid = p_clid AND stid = p_stid FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ο κωδικός σπουδαστή % δεν βρέθηκε στην τάξη %', p_stid, p_clid USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM dt.assert_may_grade(p_clid, d.grp, p_kind::int);
  IF p_deg IS NULL OR p_deg <= 0 OR p_deg > 10 THEN
    RAISE EXCEPTION 'Άκυρος Βαθμός!' USING ERRCODE = 'check_violation';
  END IF;
  -- Locked, so that two transfers at once see each other's status.
  SELECT * INTO paper FROM dt.classd_indeg
   WHERE clid = p_clid AND stid = p_stid AND degkind = p_kind FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Δεν υπάρχει βαθμός γραπτού του σπουδαστή % στην τάξη % για μεταφορά.', p_stid, p_clid
      USING ERRCODE = 'no_data_found';
  END IF;
  IF paper.status = '2' THEN
    RAISE EXCEPTION 'Ο βαθμός γραπτού του σπουδαστή % έχει ήδη μεταφερθεί στο βαθμολόγιο της τάξης %.', p_stid, p_clid
      USING ERRCODE = 'check_violation';
  END IF;
  IF paper.deg0 IS DISTINCT FROM p_deg THEN
    RAISE EXCEPTION 'Ο βαθμός % δεν είναι ο βαθμός γραπτού (%) του σπουδαστή %.',
      trim_scale(p_deg), coalesce(trim_scale(paper.deg0)::text, '-'), p_stid
      USING ERRCODE = 'check_violation';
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

RESET ROLE;
REVOKE ALL ON PROCEDURE dt.class_delivery_check(text, numeric) FROM PUBLIC;
GRANT EXECUTE ON PROCEDURE dt.class_delivery_check(text, numeric) TO velmora_staff;
