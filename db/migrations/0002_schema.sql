-- Records schema: every table the client reads or writes, in schema dt.
-- Names are unquoted so that the client's upper-case names fold onto them.
-- Flags are one-character text ('0'/'1'), codes are text, counts and grades
-- numbers, dates timestamps (the client shows a time where one is kept).

CREATE SCHEMA IF NOT EXISTS dt AUTHORIZATION velmora_owner;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO PUBLIC;
-- Everything below belongs to the owner role.
SET ROLE velmora_owner;
SET search_path = dt, public;

-- Oracle's one-row table.
CREATE TABLE dt.dual (dummy text NOT NULL DEFAULT 'X' CHECK (dummy = 'X'));
INSERT INTO dt.dual VALUES ('X');
CREATE UNIQUE INDEX dual_one_row ON dt.dual ((true));

-- Code lists -------------------------------------------------------------

CREATE TABLE dt.qclass_state (id numeric(2) PRIMARY KEY, dsc text NOT NULL);
CREATE TABLE dt.qcalctyp (id text PRIMARY KEY, dsc text NOT NULL, dscbig text);
CREATE TABLE dt.lu_yphkoot (id text PRIMARY KEY, dsc text);
CREATE TABLE dt.qedug (id text PRIMARY KEY, dsc text NOT NULL);
CREATE TABLE dt.qedut (id text PRIMARY KEY, dsc text NOT NULL);
CREATE TABLE dt.qasfal (id text PRIMARY KEY, dsc text NOT NULL);

-- Help texts the client shows (FX_GetMess).
CREATE TABLE dt.helptext (id numeric(6) PRIMARY KEY, txt text NOT NULL DEFAULT '');

-- Departments and periods ------------------------------------------------

CREATE TABLE dt.dept (
  id         text PRIMARY KEY CHECK (length(id) = 2),
  name       text NOT NULL,
  sname      text,
  typsxolh   numeric(2) NOT NULL DEFAULT 1,
  reg_period text,
  hmerdhl    timestamp(0),
  hmerdhl2   timestamp(0),
  idryma     text,
  sxolh      text,
  tmhma      text,
  chk_dm     text,
  dm_fe      numeric(8,2),
  dm_fe_2    numeric(8,2),
  exam       numeric(3),
  chk_fl     text
);

CREATE TABLE dt.dept2 (
  id       text PRIMARY KEY REFERENCES dt.dept(id),
  dhl_symb text
);

-- Teaching periods. The same digit code means different dates in an
-- academic-year and in a calendar-year department, hence iscal in the key.
CREATE TABLE dt.period (
  id      text NOT NULL CHECK (id ~ '^[0-9]{2}[123]$'),
  iscal   text NOT NULL CHECK (iscal IN ('0','1')),
  dtstart timestamp(0) NOT NULL,
  dtend   timestamp(0) NOT NULL,
  dsc     text,
  PRIMARY KEY (id, iscal),
  CHECK (dtend >= dtstart)
);

-- People -----------------------------------------------------------------

CREATE TABLE dt.stud (
  id          text PRIMARY KEY,
  deptid      text NOT NULL REFERENCES dt.dept(id),
  aa          numeric(8),
  epi         text NOT NULL,
  ono         text NOT NULL,
  dsc         text,
  ucdsc       text,
  patr        text,
  mhtr        text,
  sex         text CHECK (sex IN ('0','1')),
  katagvgh    text,
  dtbirth     timestamp(0),
  addr        text,
  tel         text,
  addr_loc    text,
  tel_loc     text,
  memail      text,
  pereisag    text NOT NULL,
  state       numeric(2) NOT NULL DEFAULT 1,
  actv        text GENERATED ALWAYS AS (CASE WHEN state = 1 THEN '1' ELSE '0' END) STORED,
  exkatat     numeric(3) NOT NULL DEFAULT 0,
  examanast   numeric(3) NOT NULL DEFAULT 0,
  katey       text,
  katat       text,
  dtmetagapo  timestamp(0),
  degree      numeric(5,2)
);
CREATE INDEX stud_dept ON dt.stud (deptid);

CREATE TABLE dt.staff (
  id       text PRIMARY KEY,
  deptid   text REFERENCES dt.dept(id),
  kat      text,
  epi      text NOT NULL,
  ono      text NOT NULL,
  dsc      text,
  ucdsc    text,
  patr     text,
  mhtr     text,
  sex      text,
  at       text,
  at2      text,
  atdt     timestamp(0),
  dtbirth  timestamp(0),
  yphkoot  text,
  addr     text,
  city     text,
  tk       text,
  tel      text,
  telmob   text,
  telext   text,
  spoydes  text,
  afm      text,
  doy      text,
  amika    text,
  marital  text,
  edug     text,
  edut     text,
  asfal    text,
  memail   text,
  comm     text
);

CREATE TABLE dt.st_misc (
  id     text PRIMARY KEY,
  name   text NOT NULL,
  ono    text,
  dsc    text,
  comm   text
);

-- Application and e-mail accounts: one row per login. Passwords are bcrypt
-- hashes only.
CREATE TABLE dt.eaccount (
  login       text PRIMARY KEY,
  category    numeric(2) NOT NULL CHECK (category IN (0, 1, 8)),
  app_passw   text,
  email_passw text,
  remdir_flag numeric(1) NOT NULL DEFAULT 0,
  remdir      text,
  actv        text NOT NULL DEFAULT '1',
  dtpassw     timestamp(0)
);

-- Study programme --------------------------------------------------------

CREATE TABLE dt.deptprg (
  id        text PRIMARY KEY CHECK (length(id) = 6),
  deptid    text NOT NULL REFERENCES dt.dept(id),
  name      text NOT NULL,
  sem       text,
  semint    numeric(3),
  ismast    text NOT NULL DEFAULT '0',
  mastid    text,
  mastinf   text,
  isergast  text NOT NULL DEFAULT '0',
  isypoxr   text NOT NULL DEFAULT '1',
  isactive  text NOT NULL DEFAULT '1',
  isteached text NOT NULL DEFAULT '1',
  epil      text NOT NULL DEFAULT '0',
  katey     text,
  dimo      numeric(6,2),
  hours     numeric(4),
  fortoserg numeric(6,2),
  hr_askhs  numeric(4),
  xarakthr  text,
  alysid    text,
  ord1      numeric(6),
  pkat1dsc  text,
  commprg   text
);
CREATE INDEX deptprg_mast ON dt.deptprg (mastid);

CREATE TABLE dt.deptprgd (
  id1 text NOT NULL REFERENCES dt.deptprg(id),
  id2 text NOT NULL REFERENCES dt.deptprg(id),
  PRIMARY KEY (id1, id2)
);

CREATE TABLE dt.deptprg_epil (
  id   text PRIMARY KEY,
  dsc  text,
  max1 numeric(3) NOT NULL DEFAULT 1,
  fl1  text NOT NULL DEFAULT '0',
  fl2  text NOT NULL DEFAULT '0',
  actv text NOT NULL DEFAULT '1'
);

CREATE TABLE dt.deptprg_epild (
  epilid text NOT NULL REFERENCES dt.deptprg_epil(id),
  prgid0 text NOT NULL REFERENCES dt.deptprg(id),
  PRIMARY KEY (epilid, prgid0)
);

-- Classes ----------------------------------------------------------------

CREATE TABLE dt.class (
  id        text PRIMARY KEY,
  deptid    text NOT NULL REFERENCES dt.dept(id),
  perid     text NOT NULL,
  prgid     text NOT NULL REFERENCES dt.deptprg(id),
  name      text,
  aa        numeric(6),
  state     numeric(2) NOT NULL DEFAULT 0 REFERENCES dt.qclass_state(id),
  sem       text,
  per1      text,
  isactive  text NOT NULL DEFAULT '1',
  staffid   text REFERENCES dt.staff(id),
  cnt       numeric(6) NOT NULL DEFAULT 0,
  grpcnt    numeric(4) NOT NULL DEFAULT 0,
  calctyp   text REFERENCES dt.qcalctyp(id),
  peridsort numeric(6),
  cnt_med   numeric(4) NOT NULL DEFAULT 0,
  need_med  text NOT NULL DEFAULT '0',
  dtdeg0    timestamp(0),
  dtdeg1    timestamp(0),
  dtdeg2    timestamp(0),
  dtdeg3    timestamp(0),
  dt0       timestamp(0),
  dt1       timestamp(0),
  dt2       timestamp(0),
  dt3       timestamp(0),
  dtex1     timestamp(0),
  dtex2     timestamp(0),
  dtex3     timestamp(0)
);
CREATE INDEX class_staff ON dt.class (staffid);
CREATE INDEX class_prg ON dt.class (prgid);

CREATE SEQUENCE dt.clgrp_seq;
CREATE TABLE dt.clgrp (
  id       text PRIMARY KEY,
  clid     text NOT NULL REFERENCES dt.class(id) ON DELETE CASCADE,
  grp      text NOT NULL,
  dsc      text,
  staffids text,
  comm     text,
  cnt1     numeric(6) NOT NULL DEFAULT 0,
  cap1     numeric(6) NOT NULL DEFAULT 0,
  max1     numeric(6),
  actv1    text NOT NULL DEFAULT '1',
  UNIQUE (clid, grp)
);

-- Registrations and declarations -----------------------------------------

CREATE SEQUENCE dt.studreg_seq;
CREATE TABLE dt.studreg (
  id        bigint PRIMARY KEY DEFAULT nextval('dt.studreg_seq'),
  deptid    text NOT NULL REFERENCES dt.dept(id),
  stid      text NOT NULL REFERENCES dt.stud(id),
  dt        timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  perid     text NOT NULL,
  finalized numeric(1) NOT NULL DEFAULT 0 CHECK (finalized IN (0, 1)),
  sem       numeric(3),
  plmath    numeric(4) NOT NULL DEFAULT 0,
  plth      numeric(4) NOT NULL DEFAULT 0,
  pler      numeric(4) NOT NULL DEFAULT 0,
  dmsyn     numeric(7,2) NOT NULL DEFAULT 0,
  dmth      numeric(7,2) NOT NULL DEFAULT 0,
  dmer      numeric(7,2) NOT NULL DEFAULT 0,
  UNIQUE (stid, perid)
);
ALTER SEQUENCE dt.studreg_seq OWNED BY dt.studreg.id;

CREATE SEQUENCE dt.classd_seq;
CREATE TABLE dt.classd (
  id     bigint PRIMARY KEY DEFAULT nextval('dt.classd_seq'),
  streg  bigint REFERENCES dt.studreg(id),
  stid   text NOT NULL REFERENCES dt.stud(id),
  clid   text NOT NULL REFERENCES dt.class(id),
  prgid  text REFERENCES dt.deptprg(id),
  teliko text NOT NULL DEFAULT '0' CHECK (teliko IN ('0','1')),
  medid  text,
  grp    text,
  grpid  text REFERENCES dt.clgrp(id) ON DELETE SET NULL,
  deg1   numeric(5,2) CHECK (deg1 BETWEEN 0 AND 10),
  deg2   numeric(5,2) CHECK (deg2 BETWEEN 0 AND 10),
  deg3   numeric(5,2) CHECK (deg3 BETWEEN 0 AND 10),
  deg    numeric(5,2) CHECK (deg BETWEEN 0 AND 10),
  dt     timestamp(0),
  comm   text,
  UNIQUE (stid, clid)
);
ALTER SEQUENCE dt.classd_seq OWNED BY dt.classd.id;
CREATE INDEX classd_streg ON dt.classd (streg);
CREATE INDEX classd_clid ON dt.classd (clid);

CREATE TABLE dt.classd_indeg (
  stid    text NOT NULL REFERENCES dt.stud(id),
  clid    text NOT NULL REFERENCES dt.class(id),
  degkind numeric(1) NOT NULL CHECK (degkind BETWEEN 1 AND 3),
  aa      numeric(6),
  deg0    numeric(5,2) CHECK (deg0 > 0 AND deg0 <= 10),
  status  text NOT NULL DEFAULT '0' CHECK (status IN ('0','1','2')),
  PRIMARY KEY (stid, clid, degkind)
);

CREATE SEQUENCE dt.studregerr_seq;
CREATE TABLE dt.studregerr (
  id     bigint PRIMARY KEY DEFAULT nextval('dt.studregerr_seq'),
  stid   text NOT NULL REFERENCES dt.stud(id),
  prgid  text,
  comm   text,
  aitiol numeric(6),
  erper  text,
  postch numeric(1) NOT NULL DEFAULT 0,
  dt     timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
ALTER SEQUENCE dt.studregerr_seq OWNED BY dt.studregerr.id;
CREATE INDEX studregerr_stid ON dt.studregerr (stid);

-- Grades -----------------------------------------------------------------

CREATE TABLE dt.stgrad (
  stid   text NOT NULL REFERENCES dt.stud(id),
  prgid  text NOT NULL REFERENCES dt.deptprg(id),
  deg1   numeric(5,2) CHECK (deg1 BETWEEN 0 AND 10),
  deg2   numeric(5,2) CHECK (deg2 BETWEEN 0 AND 10),
  deg    numeric(5,2) CHECK (deg BETWEEN 0 AND 10),
  dt     timestamp(0),
  fin    text,
  logid1 text,
  logid2 text,
  PRIMARY KEY (stid, prgid)
);

CREATE TABLE dt.stud_ptyx (
  id      text PRIMARY KEY REFERENCES dt.stud(id),
  deg     numeric(5,2),
  dtprakt timestamp(0)
);

-- Textbooks --------------------------------------------------------------

CREATE TABLE dt.media (
  id       text PRIMARY KEY,
  isbn     text,
  deptid   text,
  dsc      text NOT NULL,
  typ      text,
  author   text,
  oikos    text,
  topospub text,
  yrpub    text
);

CREATE TABLE dt.med_distr (
  medid  text NOT NULL REFERENCES dt.media(id),
  clid   text NOT NULL REFERENCES dt.class(id),
  epistr text NOT NULL DEFAULT '0',
  PRIMARY KEY (medid, clid)
);

-- Announcements ----------------------------------------------------------

CREATE SEQUENCE dt.anakoin_seq;
CREATE TABLE dt.anakoin (
  id         bigint PRIMARY KEY DEFAULT nextval('dt.anakoin_seq'),
  apostid    text NOT NULL,
  aforaid    text,
  dsc        text,
  url        text,
  dtend      timestamp(0),
  dtin       timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  apost_type numeric(2),
  afora_type numeric(2)
);
ALTER SEQUENCE dt.anakoin_seq OWNED BY dt.anakoin.id;

CREATE SEQUENCE dt.www_anak_seq;
CREATE TABLE dt.www_anak (
  id       bigint PRIMARY KEY DEFAULT nextval('dt.www_anak_seq'),
  usr      text NOT NULL,
  tit      text NOT NULL,
  homepage text,
  img      text,
  fils     text,
  dtend    timestamp(0),
  dtin     timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
ALTER SEQUENCE dt.www_anak_seq OWNED BY dt.www_anak.id;

-- Audit of grade, declaration and registration changes ------------------

CREATE TABLE dt.audit_log (
  id        bigserial PRIMARY KEY,
  ts        timestamptz NOT NULL DEFAULT now(),
  login     text,
  address   text,
  dbrole    text NOT NULL DEFAULT current_user,
  tbl       text NOT NULL,
  op        text NOT NULL,
  rowkey    text,
  old_row   jsonb,
  new_row   jsonb
);
