-- The save's routines keep their plans. A SQL-language function that the
-- planner cannot inline (it reads a table, or runs as its owner) is parsed
-- and planned again at every call. Profiled over a student's save (eleven
-- inserts, track_functions = all): the registration totals took about 1 ms
-- per declaration, the insert policy's registration check about 0.7 ms,
-- each passed-part lookup of the eligibility check 0.1 ms, most of it
-- planning. The same bodies in PL/pgSQL keep one plan per session. The
-- answers are the same; owners and grants stay as they were.
SET search_path = dt, public;
SET ROLE velmora_owner;

CREATE OR REPLACE FUNCTION dt.recount_studreg(p_streg bigint) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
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
     AND (r.plmath, r.plth, r.pler, r.dmth, r.dmer) IS DISTINCT FROM (t.plmath, t.plth, t.pler, t.dmth, t.dmer);
END
$$;

CREATE OR REPLACE FUNCTION dt.student_may_change(p_streg bigint) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM dt.studreg r JOIN dt.dept d ON d.id = r.deptid
                  WHERE r.id = p_streg AND r.stid = dt.session_login()
                    AND r.finalized = 0 AND r.perid = d.reg_period);
END
$$;

CREATE OR REPLACE FUNCTION dt.grade_of_course(p_stid text, p_code text) RETURNS numeric
  LANGUAGE plpgsql STABLE PARALLEL SAFE
  AS $$
BEGIN
  RETURN (SELECT CASE substr(p_code, 6, 1)
                   WHEN '0' THEN coalesce(g.deg, 0)
                   WHEN '1' THEN coalesce(g.deg1, 0)
                   WHEN '2' THEN coalesce(g.deg2, 0)
                 END
            FROM dt.stgrad g
           WHERE g.stid = p_stid AND g.prgid = substr(p_code, 1, 5) || '0');
END
$$;

CREATE OR REPLACE FUNCTION dt.today() RETURNS date
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN coalesce((SELECT c.pinned FROM dt.records_clock c), current_date);
END
$$;

RESET ROLE;
