-- The secretariat's desk and the teachers' grade statistics.
--   dt.secretariat          the logins of the secretariat (owner only)
--   DELIVERY_COMPLETION     every class with its deadlines, deliveries, who
--                           delivered and what is overdue (secretariat only)
--   PAPER_CHECK             what a code printed on a paper stands for and
--                           whether the paper still matches (secretariat only)
--   GRADE_STATISTICS        the grades of a class and of the same course's
--                           earlier classes, as far as the teacher teaches them
SET ROLE velmora_owner;
SET search_path = dt, public;

CREATE TABLE dt.secretariat (
  login text PRIMARY KEY,
  comm  text
);
ALTER TABLE dt.secretariat ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.secretariat FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.secretariat TO velmora_owner USING (true) WITH CHECK (true);
REVOKE ALL ON dt.secretariat FROM PUBLIC;

CREATE FUNCTION dt.is_secretariat() RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$ SELECT EXISTS (SELECT 1 FROM dt.secretariat s WHERE s.login = dt.session_login()) $$;

-- For the client (its main window asks once per login): 1 or 0.
CREATE FUNCTION dt.f_is_secretariat() RETURNS integer
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$ SELECT CASE WHEN dt.is_secretariat() THEN 1 ELSE 0 END $$;

-- The gate of the secretariat's views: true, or an error for anyone else.
-- Stable and without arguments, so a view checks it once per statement,
-- before any row, even when no row would come back.
CREATE FUNCTION dt.require_secretariat() RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF NOT dt.is_secretariat() THEN
    RAISE EXCEPTION 'Τα στοιχεία αυτά είναι διαθέσιμα μόνο στη Γραμματεία.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  RETURN true;
END
$$;

-- Deliveries: who delivered comes from the audit of the class updates.
CREATE INDEX audit_log_class ON dt.audit_log (rowkey) WHERE tbl = 'class';

CREATE VIEW dt.delivery_completion AS
SELECT c.id, c.deptid, c.perid, c.peridsort, c.prgid, p.name, c.staffid, s.dsc AS staffdsc, c.state, c.cnt,
       c.dtdeg1, c.dt1, w.by1, CASE WHEN c.dt1 IS NULL AND c.dtdeg1::date < dt.today() THEN '1' ELSE '0' END AS late1,
       c.dtdeg2, c.dt2, w.by2, CASE WHEN c.dt2 IS NULL AND c.dtdeg2::date < dt.today() THEN '1' ELSE '0' END AS late2,
       c.dtdeg3, c.dt3, w.by3, CASE WHEN c.dt3 IS NULL AND c.dtdeg3::date < dt.today() THEN '1' ELSE '0' END AS late3,
       c.dtdeg0, c.dt0, w.by0, CASE WHEN c.dt0 IS NULL AND c.dtdeg0::date < dt.today() THEN '1' ELSE '0' END AS late0
  FROM dt.class c
  LEFT JOIN dt.deptprg p ON p.id = c.prgid
  LEFT JOIN dt.staff s ON s.id = c.staffid
  LEFT JOIN LATERAL (
    SELECT (array_agg(a.login ORDER BY a.id DESC)
              FILTER (WHERE a.old_row ->> 'dt1' IS NULL AND a.new_row ->> 'dt1' IS NOT NULL))[1] AS by1,
           (array_agg(a.login ORDER BY a.id DESC)
              FILTER (WHERE a.old_row ->> 'dt2' IS NULL AND a.new_row ->> 'dt2' IS NOT NULL))[1] AS by2,
           (array_agg(a.login ORDER BY a.id DESC)
              FILTER (WHERE a.old_row ->> 'dt3' IS NULL AND a.new_row ->> 'dt3' IS NOT NULL))[1] AS by3,
           (array_agg(a.login ORDER BY a.id DESC)
              FILTER (WHERE a.old_row ->> 'dt0' IS NULL AND a.new_row ->> 'dt0' IS NOT NULL))[1] AS by0
      FROM dt.audit_log a
     WHERE a.tbl = 'class' AND a.op = 'UPDATE' AND a.rowkey = c.id) w ON true
 WHERE dt.require_secretariat();

-- The digest of a paper's document as the database holds it now.
CREATE FUNCTION dt.paper_current_digest(p_code text) RETURNS text
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  PERFORM dt.require_secretariat();
  RETURN (SELECT v.current_digest FROM dt.verify_paper_code(p_code) v);
END
$$;

-- One row per code: the paper (a student's declaration, or a class's
-- definitive grade sheet), who printed it and when, and the digests.
CREATE VIEW dt.paper_check AS
SELECT p.code, p.kind, p.login, coalesce(ws.dsc, wt.dsc, wm.dsc) AS logindsc, p.document,
       p.issued::timestamp(0) AS issued,
       st.id AS stid, st.dsc AS studdsc, r.id AS streg, r.perid AS regperid, r.finalized,
       c.id AS clid, pr.name AS classname, c.perid AS classperid, c.dt0,
       p.digest, dt.paper_current_digest(p.code) AS current_digest
  FROM dt.paper_code p
  LEFT JOIN dt.stud ws ON ws.id = p.login
  LEFT JOIN dt.staff wt ON wt.id = p.login
  LEFT JOIN dt.st_misc wm ON wm.id = p.login
  LEFT JOIN dt.studreg r ON p.kind = 'DHL' AND r.id::text = trim(split_part(p.document, ',', 3))
                        AND r.stid = upper(trim(split_part(p.document, ',', 2)))
  LEFT JOIN dt.stud st ON p.kind = 'DHL' AND st.id = upper(trim(split_part(p.document, ',', 2)))
  LEFT JOIN dt.class c ON p.kind = 'GRD' AND c.id = trim(split_part(p.document, ',', 2))
  LEFT JOIN dt.deptprg pr ON pr.id = c.prgid
 WHERE dt.require_secretariat();

-- Grade statistics, with the teacher's own rights: for each class (CLID),
-- its declarations and those of the same course's earlier classes (OFCLID),
-- only of the classes and groups the session's teacher teaches.
CREATE VIEW dt.grade_statistics WITH (security_invoker = true) AS
SELECT c.id AS clid, o.id AS ofclid, o.perid, o.peridsort, d.grp, d.deg1, d.deg2, d.deg3, d.deg
  FROM dt.class c
  JOIN dt.class o ON o.prgid = c.prgid AND (o.id = c.id OR o.peridsort < c.peridsort)
  JOIN dt.classd d ON d.clid = o.id
 WHERE dt.teaches_group(o.id, d.grp);

REVOKE ALL ON dt.delivery_completion, dt.paper_check, dt.grade_statistics FROM PUBLIC;
GRANT SELECT ON dt.delivery_completion, dt.paper_check TO velmora_staff, velmora_misc;
GRANT SELECT ON dt.grade_statistics TO velmora_staff;
REVOKE ALL ON FUNCTION dt.is_secretariat(), dt.f_is_secretariat(), dt.require_secretariat(),
                       dt.paper_current_digest(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.f_is_secretariat() TO velmora_student, velmora_staff, velmora_misc;
GRANT EXECUTE ON FUNCTION dt.is_secretariat(), dt.require_secretariat(), dt.paper_current_digest(text)
  TO velmora_staff, velmora_misc;

RESET ROLE;
