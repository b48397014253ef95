-- Cluster roles. Roles are shared by every database of the cluster, so each
-- is created only when missing.
--   velmora_owner    owns every object; cannot log in
--   velmora_student  category 1 sessions
--   velmora_staff    category 0 sessions
--   velmora_misc     category 8 sessions
--   velmora_gateway  the records server's own login; switches to the three
--                    session roles and sets the session identity
DO $$
DECLARE
  r text;
BEGIN
  FOREACH r IN ARRAY ARRAY['velmora_owner', 'velmora_student', 'velmora_staff', 'velmora_misc'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('CREATE ROLE %I NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOBYPASSRLS NOINHERIT', r);
    END IF;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velmora_gateway') THEN
    CREATE ROLE velmora_gateway LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOBYPASSRLS NOINHERIT;
  END IF;
END
$$;

-- The gateway may become any of the session roles (SET ROLE), but does not
-- inherit their rights in its own name.
GRANT velmora_student, velmora_staff, velmora_misc TO velmora_gateway;
