-- What the records server needs of the database beyond the client's own
-- objects: the login check with the account facts the server keeps for the
-- session, and the codes printed on declarations and grade sheets.
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Accounts allowed to publish web announcements (upload folder NETPOST).
ALTER TABLE dt.eaccount ADD COLUMN IF NOT EXISTS publisher boolean NOT NULL DEFAULT false;

-- Checks login and password and answers the facts of the account, or no row.
CREATE FUNCTION dt.gateway_login(p_login text, p_password text)
  RETURNS TABLE (category integer, remdir_flag integer, remdir text, publisher boolean)
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  IF dt.verify_login(p_login, p_password) IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
    SELECT a.category::int, a.remdir_flag::int, a.remdir, a.publisher
      FROM dt.eaccount a
     WHERE a.login = upper(p_login) AND a.actv = '1';
END
$$;

-- Codes printed on papers, so the secretariat can verify a paper against
-- what the database held when it was printed.
CREATE TABLE dt.paper_code (
  code      text PRIMARY KEY,
  kind      text NOT NULL,          -- DHL: a declaration; GRD: a grade sheet
  login     text NOT NULL,          -- who asked for it
  address   text,
  document  text NOT NULL,          -- "DHL,login,registration" or "login,class"
  issued    timestamptz NOT NULL DEFAULT now(),
  digest    text NOT NULL           -- md5 of the document's rows at that time
);

-- Issues a code for one of the requester's own documents: his finalised
-- declaration, or a class whose final grades he delivered. NULL otherwise.
CREATE FUNCTION dt.issue_paper_code(p_form text, p_document text) RETURNS text
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
DECLARE
  v_login  text := dt.session_login();
  v_parts  text[] := string_to_array(coalesce(p_document, ''), ',');
  v_kind   text;
  v_digest text;
  v_code   text;
  v_alphabet constant text := 'ACDEFGHJKLMNPQRTUVWXY3479';
  v_bytes  bytea;
  v_streg  numeric;
BEGIN
  IF v_login IS NULL OR coalesce(p_form, '') <> '3' THEN
    RETURN NULL;
  END IF;
  IF array_length(v_parts, 1) = 3 AND upper(v_parts[1]) = 'DHL' THEN
    -- A declaration: the student's own, finalised registration.
    IF upper(trim(v_parts[2])) <> v_login OR trim(v_parts[3]) !~ '^[0-9]+$' THEN
      RETURN NULL;
    END IF;
    v_streg := trim(v_parts[3])::numeric;
    IF NOT EXISTS (SELECT 1 FROM dt.studreg r
                    WHERE r.id = v_streg AND upper(r.stid) = v_login AND r.finalized = 1) THEN
      RETURN NULL;
    END IF;
    v_kind := 'DHL';
    SELECT md5(coalesce(string_agg(d.clid || ':' || coalesce(d.teliko, '') || ':' || coalesce(d.medid::text, ''),
                                   ';' ORDER BY d.clid), ''))
      INTO v_digest FROM dt.classd d WHERE d.streg = v_streg;
  ELSIF array_length(v_parts, 1) = 2 THEN
    -- A grade sheet: a class whose final grades the requester delivered.
    IF upper(trim(v_parts[1])) <> v_login THEN
      RETURN NULL;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dt.class c
                    WHERE c.id = trim(v_parts[2]) AND upper(c.staffid) = v_login AND c.dt0 IS NOT NULL) THEN
      RETURN NULL;
    END IF;
    v_kind := 'GRD';
    SELECT md5(coalesce(string_agg(d.stid || ':' || coalesce(d.deg::text, ''), ';' ORDER BY d.stid), ''))
      INTO v_digest FROM dt.classd d WHERE d.clid = trim(v_parts[2]);
  ELSE
    RETURN NULL;
  END IF;
  LOOP
    v_bytes := public.gen_random_bytes(10);
    v_code := '';
    FOR i IN 0..9 LOOP
      v_code := v_code || substr(v_alphabet, 1 + (get_byte(v_bytes, i) % length(v_alphabet)), 1);
    END LOOP;
    BEGIN
      INSERT INTO dt.paper_code (code, kind, login, address, document, digest)
      VALUES (v_code, v_kind, v_login, dt.session_address(), p_document, v_digest);
      RETURN v_code;
    EXCEPTION WHEN unique_violation THEN
      -- Another paper has this code already: draw again.
    END;
  END LOOP;
END
$$;

-- What a code stands for, for the secretariat's check.
CREATE FUNCTION dt.verify_paper_code(p_code text)
  RETURNS TABLE (code text, kind text, login text, document text, issued timestamptz, digest text,
                 current_digest text)
  LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
  AS $$
BEGIN
  RETURN QUERY
    SELECT p.code, p.kind, p.login, p.document, p.issued, p.digest,
           CASE p.kind
             WHEN 'DHL' THEN (SELECT md5(coalesce(string_agg(d.clid || ':' || coalesce(d.teliko, '') || ':' ||
                                                              coalesce(d.medid::text, ''), ';' ORDER BY d.clid), ''))
                                FROM dt.classd d WHERE d.streg = split_part(p.document, ',', 3)::numeric)
             ELSE (SELECT md5(coalesce(string_agg(d.stid || ':' || coalesce(d.deg::text, ''), ';' ORDER BY d.stid), ''))
                     FROM dt.classd d WHERE d.clid = split_part(p.document, ',', 2))
           END
      FROM dt.paper_code p WHERE p.code = upper(trim(p_code));
END
$$;

ALTER TABLE dt.paper_code ENABLE ROW LEVEL SECURITY;
ALTER TABLE dt.paper_code FORCE ROW LEVEL SECURITY;
-- Only the owner's routines above touch it.
CREATE POLICY owner_all ON dt.paper_code TO velmora_owner USING (true) WITH CHECK (true);
REVOKE ALL ON dt.paper_code FROM PUBLIC;

-- The gateway reaches the schema only for the login check.
GRANT USAGE ON SCHEMA dt TO velmora_gateway;
REVOKE ALL ON FUNCTION dt.gateway_login(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.gateway_login(text, text) TO velmora_gateway;
REVOKE ALL ON FUNCTION dt.issue_paper_code(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION dt.issue_paper_code(text, text) TO velmora_student, velmora_staff;
REVOKE ALL ON FUNCTION dt.verify_paper_code(text) FROM PUBLIC;

RESET ROLE;
