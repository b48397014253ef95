-- The staff's row-security helpers keep their plans. They are SQL functions
-- that run as their owner, so the planner cannot inline them and plans
-- their bodies again at every call: once per row a teacher's query reads.
-- The same bodies in PL/pgSQL keep one plan per session (as 0068 did for the
-- save's routines). The answers are the same; owners and grants stay.
-- (The secretariat's check comes later, with its desk.)
SET search_path = dt, public;
SET ROLE velmora_owner;

CREATE OR REPLACE FUNCTION dt.teaches_class(p_clid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN dt.session_login() IS NOT NULL AND (
           EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login())
        OR EXISTS (SELECT 1 FROM dt.clgrp g WHERE g.clid = p_clid
                      AND position(dt.session_login() || ';' IN coalesce(g.staffids, '')) > 0));
END
$$;

CREATE OR REPLACE FUNCTION dt.teaches_group(p_clid text, p_grp text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN dt.session_login() IS NOT NULL AND (
           EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login())
        OR EXISTS (SELECT 1 FROM dt.clgrp g WHERE g.clid = p_clid AND g.grp = p_grp
                      AND position(dt.session_login() || ';' IN coalesce(g.staffids, '')) > 0));
END
$$;

CREATE OR REPLACE FUNCTION dt.is_responsible(p_clid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM dt.class c WHERE c.id = p_clid AND c.staffid = dt.session_login());
END
$$;

CREATE OR REPLACE FUNCTION dt.staff_sees_classd(p_stid text, p_prgid text, p_clid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN dt.teaches_class(p_clid)
      OR EXISTS (SELECT 1 FROM dt.classd d
                  WHERE d.stid = p_stid AND d.prgid = p_prgid AND d.clid <> p_clid
                    AND dt.teaches_class(d.clid));
END
$$;

CREATE OR REPLACE FUNCTION dt.staff_sees_student(p_stid text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM dt.classd d WHERE d.stid = p_stid AND dt.teaches_class(d.clid));
END
$$;

CREATE OR REPLACE FUNCTION dt.is_publisher(p_login text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN p_login IS NOT NULL AND (
           upper(p_login) LIKE 'NETPOST%'
        OR EXISTS (SELECT 1 FROM dt.web_publisher w WHERE w.login = upper(p_login))
        OR EXISTS (SELECT 1 FROM dt.eaccount a WHERE a.login = upper(p_login) AND a.publisher));
END
$$;

RESET ROLE;
