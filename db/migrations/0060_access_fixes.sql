-- Access fixes: who may post web announcements and which links they may
-- carry, textbooks of a declaration, large objects, and statement text in
-- the server log. (Group moves: 0063.)
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Groups ---------------------------------------------------------------------

-- Who may move a declaration to another group: dt.classd_set_grp, as
-- 0063_save_without_convoy.sql defines it with the group places.

-- Textbooks -----------------------------------------------------------------

-- A declaration's textbook is one distributed for its class; '' is none.
CREATE FUNCTION dt.tg_classd_medid() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  NEW.medid := nullif(trim(NEW.medid), '');
  IF NEW.medid IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM dt.med_distr m WHERE m.clid = NEW.clid AND m.medid = NEW.medid) THEN
    RAISE EXCEPTION 'Το σύγγραμμα % δεν διανέμεται στην τάξη %.', NEW.medid, NEW.clid
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER classd_medid BEFORE INSERT OR UPDATE OF medid ON dt.classd
  FOR EACH ROW EXECUTE FUNCTION dt.tg_classd_medid();

-- Web announcements -----------------------------------------------------------

-- Logins that publish web announcements besides the NETPOST* accounts: the
-- client's web-announcement users setting (WWWANAK_Users).
CREATE TABLE dt.web_publisher (
  login text PRIMARY KEY CHECK (login = upper(login)),
  comm  text
);
INSERT INTO dt.web_publisher (login, comm) VALUES ('KM52917', 'WWWANAK_Users');
ALTER TABLE dt.web_publisher ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.web_publisher FORCE ROW LEVEL SECURITY;
CREATE POLICY owner_all ON dt.web_publisher TO velmora_owner USING (true) WITH CHECK (true);

CREATE FUNCTION dt.is_publisher(p_login text) RETURNS boolean
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
    SELECT p_login IS NOT NULL AND (
             upper(p_login) LIKE 'NETPOST%'
          OR EXISTS (SELECT 1 FROM dt.web_publisher w WHERE w.login = upper(p_login))
          OR EXISTS (SELECT 1 FROM dt.eaccount a WHERE a.login = upper(p_login) AND a.publisher))
  $$;

-- Only publishers post, as themselves.
DROP POLICY own_post ON dt.www_anak;
CREATE POLICY own_post ON dt.www_anak FOR INSERT TO velmora_staff, velmora_misc
  WITH CHECK (usr = dt.session_login() AND dt.is_publisher(dt.session_login()));

-- What the published page links to: a plain file name of the upload folder,
-- or an http, https or mailto address. Anything else (javascript:, data:,
-- hidden schemes behind blanks or control characters) is refused.
CREATE FUNCTION dt.safe_link(p text) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
    SELECT p IS NULL OR p = ''
        OR p ~ '^[^:/\\[:space:][:cntrl:]"<>]+$'
        OR p ~* '^(https?://|mailto:)[^[:space:][:cntrl:]"<>]+$'
  $$;

-- Links that went in before this rule lose their target.
UPDATE dt.www_anak SET homepage = NULL WHERE NOT dt.safe_link(homepage);
UPDATE dt.www_anak SET img = NULL WHERE NOT dt.safe_link(img);
ALTER TABLE dt.www_anak ADD CONSTRAINT www_anak_safe_links CHECK (dt.safe_link(homepage) AND dt.safe_link(img));

-- The server's login answer tells publishers by the same rule.
CREATE OR REPLACE FUNCTION dt.gateway_login(p_login text, p_password text)
  RETURNS TABLE (category integer, remdir_flag integer, remdir text, publisher boolean)
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF dt.verify_login(p_login, p_password) IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
    SELECT a.category::int, a.remdir_flag::int, a.remdir, dt.is_publisher(a.login)
      FROM dt.eaccount a
     WHERE a.login = upper(p_login) AND a.actv = '1';
END
$$;

RESET ROLE;

GRANT EXECUTE ON FUNCTION dt.is_publisher(text), dt.safe_link(text) TO velmora_staff, velmora_misc;
GRANT EXECUTE ON FUNCTION dt.safe_link(text) TO velmora_student;

-- Large objects: sessions have no use for them, and they are shared by all.
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
            WHERE p.pronamespace = 'pg_catalog'::regnamespace
              AND (p.proname LIKE 'lo\_%' OR p.proname IN ('loread', 'lowrite'))
              AND p.proname NOT IN ('lo_manage') LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
  END LOOP;
END
$$;

-- Statement text never goes to the log from the records server's sessions: a
-- failed or slow password change would carry the clear password there.
ALTER ROLE velmora_gateway SET log_min_error_statement = 'panic';
ALTER ROLE velmora_gateway SET log_min_duration_statement = -1;
ALTER ROLE velmora_gateway SET log_statement = 'none';
ALTER ROLE velmora_gateway SET log_parameter_max_length_on_error = 0;
ALTER ROLE velmora_gateway SET log_parameter_max_length = 0;
