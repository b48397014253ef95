-- Demo institute. Every date is computed from the day it is built around
-- (today, or the day given with --today, which then stays the records' day:
-- dt.today()), so the current registration period follows that day,
-- declarations are open and grading deadlines lie ahead.
-- Loaded by `velmoractl init --demo [--scale N] [--today YYYY-MM-DD]` as the
-- cluster admin, in one transaction; psql variables scale (students per
-- department = 40 x scale) and today (empty: the real day).
-- Grades are derived from the codes (no randomness), so every load tells
-- the same story; only the passwords are random.
SET search_path = dt, public;
-- Counts kept at commit are wanted at once while the demo reads them back.
SET CONSTRAINTS ALL IMMEDIATE;
\if :{?scale}
\else
  \set scale 1
\endif
\if :{?today}
\else
  \set today ''
\endif
UPDATE dt.records_clock SET pinned = nullif(:'today', '')::date;

-- Demo logins with their clear passwords; velmoractl writes them to
-- D/demo-logins.csv (mode 0600) and drops this table.
CREATE TABLE public.demo_login (ord serial, role text, login text, password text);

-- Current period of a department on a day (digit form).
CREATE FUNCTION pg_temp.period_of(p_day date, p_cal boolean) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
             WHEN p_cal THEN lpad((extract(year FROM p_day)::int % 100)::text, 2, '0') ||
                             CASE WHEN extract(month FROM p_day) <= 4 THEN '1'
                                  WHEN extract(month FROM p_day) <= 8 THEN '2' ELSE '3' END
             WHEN extract(month FROM p_day) >= 9 THEN lpad((extract(year FROM p_day)::int % 100)::text, 2, '0') || '1'
             WHEN extract(month FROM p_day) <= 2 THEN lpad(((extract(year FROM p_day)::int - 1) % 100)::text, 2, '0') || '1'
             ELSE lpad(((extract(year FROM p_day)::int - 1) % 100)::text, 2, '0') || '2'
           END
  $$;

-- The period n periods before a period.
CREATE FUNCTION pg_temp.period_back(p_code text, p_cal boolean, p_n int) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  yy int := substr(p_code, 1, 2)::int;
  k  int := substr(p_code, 3, 1)::int;
BEGIN
  FOR i IN 1..p_n LOOP
    IF k = 1 THEN
      yy := yy - 1;
      k := CASE WHEN p_cal THEN 3 ELSE 2 END;
    ELSE
      k := k - 1;
    END IF;
  END LOOP;
  RETURN lpad(yy::text, 2, '0') || k::text;
END
$$;

-- Letter form of an entry period (05Α).
CREATE FUNCTION pg_temp.letter_form(p_code text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
    SELECT substr(p_code, 1, 2) || (ARRAY['Α', 'Β', 'Γ'])[substr(p_code, 3, 1)::int]
  $$;

-- A grade from 0 to 100 (a pseudo-random draw fixed by the text).
CREATE FUNCTION pg_temp.draw(p_text text) RETURNS int
  LANGUAGE sql IMMUTABLE AS $$ SELECT abs(hashtext(p_text)) % 101 $$;

CREATE FUNCTION pg_temp.demo_password() RETURNS text
  LANGUAGE sql VOLATILE AS $$
    SELECT string_agg(CASE WHEN i <= 4 THEN chr(97 + get_byte(b, i) % 26) ELSE chr(48 + get_byte(b, i) % 10) END, '' ORDER BY i)
      FROM (SELECT gen_random_bytes(9) AS b) r, generate_series(1, 8) i
  $$;

-- Code lists ------------------------------------------------------------------
INSERT INTO qclass_state VALUES
  (0, 'Ανοικτή για δηλώσεις'),
  (1, 'Σε εξέλιξη - βαθμολόγηση'),
  (2, 'Κλειστή');
INSERT INTO qcalctyp VALUES
  ('1', 'Μεγαλύτερος εξεταστικής',
   'Τελικός βαθμός = ο μεγαλύτερος από τους βαθμούς της Α'' και της Β'' εξεταστικής.'),
  ('2', 'Πρόοδος 30% + εξέταση 70%',
   'Όταν ο μεγαλύτερος βαθμός εξεταστικής είναι 5 ή περισσότερο και υπάρχει βαθμός προόδου, '
   'τελικός βαθμός = 30% της προόδου + 70% της εξέτασης. Αλλιώς ο βαθμός της εξέτασης.'),
  ('3', 'Εργαστήριο',
   'Τελικός βαθμός εργαστηρίου = ο βαθμός της Α'' εξεταστικής (εργαστηρίου).');
INSERT INTO lu_yphkoot VALUES ('ΕΛΛΗΝΙΚΗ', 'Ελλάδα'), ('ΚΥΠΡΙΑΚΗ', 'Κύπρος'), ('ΑΛΒΑΝΙΚΗ', 'Αλβανία'), ('ΓΕΡΜΑΝΙΚΗ', 'Γερμανία');
INSERT INTO qedug VALUES ('1', 'Λύκειο'), ('2', 'Πτυχίο ΑΕΙ'), ('3', 'Μεταπτυχιακό'), ('4', 'Διδακτορικό');
INSERT INTO qedut VALUES ('0', 'Καμία'), ('1', 'ΙΕΚ'), ('2', 'Πτυχίο ΤΕΙ');
INSERT INTO qasfal VALUES ('01', 'ΙΚΑ'), ('02', 'ΟΠΑΔ'), ('03', 'ΟΑΕΕ');

INSERT INTO helptext VALUES
  (3001, 'Στήλες: Κωδικός = κωδικός μαθήματος, Εξ = εξάμηνο, ΕΜ = είδος μαθήματος, Δηλ = δήλωση παρακολούθησης, '
         'Τελ = μόνο τελική εξέταση, Βαθμός = ο βαθμός σας, ECTS = πιστωτικές μονάδες, ΦΕ = φόρτος εργασίας, '
         'Ω = ώρες, ΩΦ = ώρες φροντιστηρίου, ΑΛ = προαπαιτούμενα.'),
  (3002, 'Επιλέξτε τα μαθήματα που θα παρακολουθήσετε (Δηλ) ή στα οποία θα εξεταστείτε μόνο (Τελ). '
         'Καταχωρήστε τις αλλαγές και στο τέλος οριστικοποιήστε τη δήλωση. Μετά την οριστικοποίηση δεν γίνονται αλλαγές.'),
  (3003, 'Στήλες: ΚΑΤ = κατηγορία, ΕΜ = είδος μαθήματος, ΑΛ = προαπαιτούμενα, Ω = ώρες, ΩΦ = ώρες φροντιστηρίου, '
         'ΔΜ = διδακτικές μονάδες, ΦΕ = φόρτος εργασίας, Ερ = εργαστήριο.'),
  (3004, 'Εδώ βλέπετε τα γκρουπ των εργαστηρίων της δήλωσής σας. Επιλέξτε μια τάξη και πατήστε Αλλαγή για να αλλάξετε γκρουπ.'),
  (3005, 'Επιλέξτε ένα ενεργό γκρουπ με ελεύθερες θέσεις και πατήστε OK.');

-- Periods from 2010 to 2040, both year kinds ---------------------------------------
INSERT INTO period (id, iscal, dtstart, dtend, dsc)
SELECT lpad((y % 100)::text, 2, '0') || '1', '0', make_date(y, 9, 1), make_date(y + 1, 3, 1) - 1,
       y || '-' || (y + 1) || ' ΧΕΙΜΕΡΙΝΟ'
  FROM generate_series(2010, 2040) y
UNION ALL
SELECT lpad((y % 100)::text, 2, '0') || '2', '0', make_date(y + 1, 3, 1), make_date(y + 1, 8, 31),
       y || '-' || (y + 1) || ' ΕΑΡΙΝΟ'
  FROM generate_series(2010, 2040) y
UNION ALL
SELECT lpad((y % 100)::text, 2, '0') || k, '1',
       make_date(y, (k - 1) * 4 + 1, 1), make_date(y, k * 4, 1) + interval '1 month' - interval '1 day',
       y || ' ' || (ARRAY['ΠΡΩΤΟ', 'ΔΕΥΤΕΡΟ', 'ΤΡΙΤΟ'])[k]
  FROM generate_series(2010, 2040) y, generate_series(1, 3) k;

-- Departments ------------------------------------------------------------------------
INSERT INTO dept (id, name, sname, typsxolh, reg_period, hmerdhl, hmerdhl2, idryma, sxolh, tmhma,
                  chk_dm, dm_fe, dm_fe_2, exam, chk_fl) VALUES
  ('DE', 'ΗΛΕΚΤΡΟΝΙΚΗΣ', 'ΗΛΕΚΤΡ', 1, pg_temp.period_of(dt.today(), false),
   dt.today() - 7, dt.today() + 21,
   'ΤΕΧΝΟΛΟΓΙΚΟ ΕΚΠΑΙΔΕΥΤΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ', 'ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΚΩΝ ΕΦΑΡΜΟΓΩΝ', 'ΗΛΕΚΤΡΟΝΙΚΗΣ',
   '3', 6, 2, 8, '01000'),
  ('DN', 'ΝΟΣΗΛΕΥΤΙΚΗΣ', 'ΝΟΣΗΛ', 2, pg_temp.period_of(dt.today(), false),
   dt.today() - 7, dt.today() + 21,
   'ΤΕΧΝΟΛΟΓΙΚΟ ΕΚΠΑΙΔΕΥΤΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ', 'ΣΧΟΛΗ ΕΠΑΓΓΕΛΜΑΤΩΝ ΥΓΕΙΑΣ ΚΑΙ ΠΡΟΝΟΙΑΣ', 'ΝΟΣΗΛΕΥΤΙΚΗΣ',
   '1', 30, 0, 8, '02841'),
  ('DT', 'ΤΕΧΝΟΛΟΓΙΑΣ ΤΡΟΦΙΜΩΝ', 'ΤΡΟΦΙΜ', 1, pg_temp.period_of(dt.today(), true),
   dt.today() - 7, dt.today() + 21,
   'ΤΕΧΝΟΛΟΓΙΚΟ ΕΚΠΑΙΔΕΥΤΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ', 'ΣΧΟΛΗ ΤΕΧΝΟΛΟΓΙΑΣ ΓΕΩΠΟΝΙΑΣ', 'ΤΕΧΝΟΛΟΓΙΑΣ ΤΡΟΦΙΜΩΝ',
   '2', 40, 0, 12, '00000'),
  ('AD', 'ΔΙΟΙΚΗΣΗ ΙΔΡΥΜΑΤΟΣ', 'ΔΙΟΙΚ', 9, NULL, NULL, NULL,
   'ΤΕΧΝΟΛΟΓΙΚΟ ΕΚΠΑΙΔΕΥΤΙΚΟ ΙΔΡΥΜΑ ΒΕΡΚΑΛΗΣ', NULL, 'ΔΙΟΙΚΗΣΗ', NULL, NULL, NULL, NULL, NULL);

INSERT INTO dept2 (id, dhl_symb) VALUES
  ('DE', 'Δηλώστε έως 6 υποχρεωτικά και έως 2 προαιρετικά μαθήματα. Τα εργαστήρια δηλώνονται μαζί με τη θεωρία.'),
  ('DN', 'Οι ώρες των μαθημάτων της δήλωσης δεν μπορούν να υπερβαίνουν τις 30 την εβδομάδα.'),
  ('DT', 'Ο φόρτος εργασίας της δήλωσης δεν μπορεί να υπερβαίνει τις 40 μονάδες.');

-- Staff and other users ---------------------------------------------------------------
INSERT INTO staff (id, deptid, kat, epi, ono, patr, sex, at, afm, yphkoot, edug, edut, asfal, marital,
                   city, memail, spoydes) VALUES
  ('TM00001', 'DE', 'TM', 'Παπαδόπουλος', 'Γεώργιος', 'Ιωάννης', '1', 'Λ123456', '012345678', 'ΕΛΛΗΝΙΚΗ', '4', '0', '02', '1', 'Βερκάλη', 'gpapad@velmora.example', 'Ηλεκτρολόγος Μηχανικός'),
  ('TM00002', 'DE', 'TM', 'Κωνσταντίνου', 'Μαρία', 'Νικόλαος', '0', 'Μ234567', '023456789', 'ΕΛΛΗΝΙΚΗ', '3', '0', '02', '0', 'Βερκάλη', 'mkonst@velmora.example', 'Φυσικός'),
  ('TM00003', 'DN', 'TM', 'Νικολάου', 'Ιωάννης', 'Δημήτριος', '1', 'Ν345678', '034567891', 'ΕΛΛΗΝΙΚΗ', '4', '0', '02', '1', 'Βερκάλη', 'inikol@velmora.example', 'Ιατρός'),
  ('TM00004', 'DN', 'TM', 'Γεωργίου', 'Ελένη', 'Χρήστος', '0', 'Ξ456789', '045678912', 'ΕΛΛΗΝΙΚΗ', '3', '2', '02', '1', 'Βερκάλη', 'egeorg@velmora.example', 'Νοσηλεύτρια'),
  ('TM00005', 'DT', 'TM', 'Δημητρίου', 'Κωνσταντίνος', 'Αθανάσιος', '1', 'Ο567891', '056789123', 'ΕΛΛΗΝΙΚΗ', '4', '0', '02', '0', 'Βερκάλη', 'kdimitr@velmora.example', 'Χημικός'),
  ('TM00006', 'DT', 'TM', 'Αθανασίου', 'Σοφία', 'Βασίλειος', '0', 'Π678912', '067891234', 'ΚΥΠΡΙΑΚΗ', '3', '0', '02', '1', 'Βερκάλη', 'sathan@velmora.example', 'Τεχνολόγος Τροφίμων'),
  ('TE00001', 'DE', 'TE', 'Οικονόμου', 'Αλέξανδρος', 'Παναγιώτης', '1', 'Ρ789123', '078912345', 'ΕΛΛΗΝΙΚΗ', '2', '2', '01', '0', 'Βερκάλη', 'aoikon@velmora.example', 'Μηχανικός Ηλεκτρονικών'),
  ('TE00002', 'DN', 'TE', 'Μαυρίδου', 'Αικατερίνη', 'Μιχαήλ', '0', 'Σ891234', '089123456', 'ΕΛΛΗΝΙΚΗ', '2', '2', '01', '1', 'Βερκάλη', 'amavr@velmora.example', 'Νοσηλεύτρια'),
  ('TD00001', 'AD', 'TD', 'Σταθοπούλου', 'Ευαγγελία', 'Γεώργιος', '0', 'Τ912345', '091234567', 'ΕΛΛΗΝΙΚΗ', '2', '0', '01', '1', 'Βερκάλη', 'estath@velmora.example', 'Διοικητικός'),
  ('NETPOST1', 'AD', 'TD', 'Δημοσιεύσεις', 'Ιστοτόπου', NULL, '1', '*', '*', 'ΕΛΛΗΝΙΚΗ', '1', '0', '01', '-', 'Βερκάλη', 'web@velmora.example', NULL);
INSERT INTO st_misc (id, name, ono, comm) VALUES ('MS00001', 'Βιβλιοθήκη', 'Κεντρική', 'Λογαριασμός της βιβλιοθήκης');

-- Study programmes: 8 semesters of 4 courses; courses 1 and 2 of each
-- semester have a laboratory part. Codes: department + semester + course
-- number (2 digits) + part digit.
CREATE TEMP TABLE demo_names (deptid text, i int, name text);
INSERT INTO demo_names
SELECT 'DE', ord, n FROM unnest(ARRAY['Μαθηματικά', 'Φυσική', 'Ηλεκτρικά Κυκλώματα', 'Προγραμματισμός',
  'Ψηφιακά Ηλεκτρονικά', 'Αναλογικά Ηλεκτρονικά', 'Σήματα και Συστήματα', 'Τηλεπικοινωνίες',
  'Μικροεπεξεργαστές', 'Ενσωματωμένα Συστήματα', 'Αυτόματος Έλεγχος', 'Δίκτυα Υπολογιστών',
  'Ηλεκτρονικά Ισχύος', 'Οπτοηλεκτρονική', 'Κεραίες και Διάδοση', 'Ρομποτική']) WITH ORDINALITY AS t(n, ord)
UNION ALL
SELECT 'DN', ord, n FROM unnest(ARRAY['Ανατομία', 'Φυσιολογία', 'Βασική Νοσηλευτική', 'Βιοχημεία',
  'Μικροβιολογία', 'Φαρμακολογία', 'Παθολογία', 'Χειρουργική',
  'Παιδιατρική Νοσηλευτική', 'Ψυχιατρική Νοσηλευτική', 'Κοινοτική Νοσηλευτική', 'Επείγουσα Νοσηλευτική',
  'Διατροφή', 'Βιοστατιστική', 'Ηθική και Δεοντολογία', 'Γηριατρική']) WITH ORDINALITY AS t(n, ord)
UNION ALL
SELECT 'DT', ord, n FROM unnest(ARRAY['Γενική Χημεία', 'Μικροβιολογία Τροφίμων', 'Φυσικοχημεία', 'Ανάλυση Τροφίμων',
  'Τεχνολογία Γάλακτος', 'Τεχνολογία Κρέατος', 'Οινολογία', 'Συσκευασία Τροφίμων',
  'Ποιοτικός Έλεγχος', 'Μηχανική Τροφίμων', 'Τεχνολογία Δημητριακών', 'Ασφάλεια Τροφίμων',
  'Βιοτεχνολογία', 'Αισθητηριακή Ανάλυση', 'Διαχείριση Αποβλήτων', 'Νομοθεσία Τροφίμων']) WITH ORDINALITY AS t(n, ord);

CREATE TEMP TABLE demo_course AS
SELECT d.id AS deptid, s AS sem, n,
       d.id || s || lpad(n::text, 2, '0') AS base,
       (SELECT nm.name FROM demo_names nm WHERE nm.deptid = d.id AND nm.i = ((s - 1) * 4 + n - 1) % 16 + 1)
         || CASE WHEN (s - 1) * 4 + n > 16 THEN ' ΙΙ' ELSE ' Ι' END AS name,
       n <= 2 AS has_lab,
       (n = 4 AND s >= 5) AS optional,
       CASE WHEN n >= 3 AND s >= 7 THEN CASE WHEN n = 3 THEN 'Α' ELSE 'Β' END END AS katey
  FROM dept d, generate_series(1, 8) s, generate_series(1, 4) n
 WHERE d.id IN ('DE', 'DN', 'DT');

-- Whole courses.
INSERT INTO deptprg (id, deptid, name, sem, semint, ismast, mastid, mastinf, isergast, isypoxr, isactive,
                     isteached, epil, katey, dimo, hours, fortoserg, hr_askhs, xarakthr, ord1, pkat1dsc)
SELECT base || '0', deptid, name, sem::text, sem, '1', base || '0', CASE WHEN has_lab THEN '11' ELSE '10' END,
       '0', CASE WHEN optional THEN '0' ELSE '1' END, '1', '1', CASE WHEN optional THEN '1' ELSE '0' END,
       katey, CASE WHEN has_lab THEN 6 ELSE 4 END, CASE WHEN has_lab THEN 5 ELSE 3 END,
       CASE WHEN has_lab THEN 8 ELSE 5 END, 1,
       CASE WHEN optional THEN 'π' WHEN katey IS NOT NULL THEN 'υ/ε' ELSE 'υ' END,
       sem * 100 + n * 10, CASE WHEN sem <= 2 THEN 'ΓΥ' WHEN sem <= 5 THEN 'ΕΥ' ELSE 'ΕΞ' END
  FROM demo_course;
-- Theory parts.
INSERT INTO deptprg (id, deptid, name, sem, semint, ismast, mastid, mastinf, isergast, isypoxr, isactive,
                     isteached, epil, katey, dimo, hours, fortoserg, hr_askhs, xarakthr, ord1, pkat1dsc, alysid, commprg)
SELECT base || '1', deptid, name, sem::text, sem, '0', base || '0', CASE WHEN has_lab THEN '11' ELSE '10' END,
       '0', CASE WHEN optional THEN '0' ELSE '1' END,
       CASE WHEN sem = 8 AND n = 2 AND deptid = 'DN' THEN '0' ELSE '1' END, '1',
       CASE WHEN optional THEN '1' ELSE '0' END, katey,
       4, 3, 5, 1,
       CASE WHEN optional THEN 'π' WHEN katey IS NOT NULL THEN 'υ/ε' ELSE 'υ' END,
       sem * 100 + n * 10 + 1, CASE WHEN sem <= 2 THEN 'ΓΥ' WHEN sem <= 5 THEN 'ΕΥ' ELSE 'ΕΞ' END,
       CASE WHEN n = 1 AND sem >= 3 THEN deptid || (sem - 2) || '011' END,
       CASE WHEN n = 1 AND sem >= 3 THEN 'Προαπαιτείται η θεωρία του ' || deptid || (sem - 2) || '011' END
  FROM demo_course;
-- Laboratory parts.
INSERT INTO deptprg (id, deptid, name, sem, semint, ismast, mastid, mastinf, isergast, isypoxr, isactive,
                     isteached, epil, katey, dimo, hours, fortoserg, hr_askhs, xarakthr, ord1, pkat1dsc)
SELECT base || '2', deptid, name || ' (Εργ.)', sem::text, sem, '0', base || '0', '11',
       '1', '1', '1', '1', '0', katey, 2, 2, 3, 0, 'υ', sem * 100 + n * 10 + 2,
       CASE WHEN sem <= 2 THEN 'ΓΥ' WHEN sem <= 5 THEN 'ΕΥ' ELSE 'ΕΞ' END
  FROM demo_course WHERE has_lab;

-- Prerequisites: the theory of course 1 needs the theory of course 1 two semesters before.
INSERT INTO deptprgd (id1, id2)
SELECT base || '1', deptid || (sem - 2) || '011' FROM demo_course WHERE n = 1 AND sem >= 3;

-- Two choice groups per department.
INSERT INTO deptprg_epil (id, dsc, max1, fl1, fl2, actv)
SELECT d || '-E1', 'Ομάδα επιλογής Α (5ο-6ο εξάμηνο)', 1, '1', '0', '1' FROM unnest(ARRAY['DE', 'DN', 'DT']) d
UNION ALL
SELECT d || '-E2', 'Ομάδα επιλογής Β (7ο-8ο εξάμηνο)', 1, '0', '1', '1' FROM unnest(ARRAY['DE', 'DN', 'DT']) d;
INSERT INTO deptprg_epild (epilid, prgid0)
SELECT deptid || CASE WHEN sem <= 6 THEN '-E1' ELSE '-E2' END, base || '0' FROM demo_course WHERE optional;

-- Textbooks.
INSERT INTO media (id, isbn, deptid, dsc, typ, author, oikos, topospub, yrpub)
SELECT 'M' || lpad(k::text, 5, '0'), '960-' || (1000 + k) || '-' || (10 + k), x.d,
       'Σύγγραμμα ' || k || ': ' || (SELECT nm.name FROM demo_names nm WHERE nm.deptid = x.d AND nm.i = (k - 1) % 16 + 1),
       'ΒΙ', (ARRAY['Α. Παπαδάκης', 'Μ. Ιωαννίδου', 'Κ. Σταύρου', 'Ε. Λαμπράκη'])[k % 4 + 1],
       (ARRAY['Εκδόσεις Τζιόλα', 'Εκδόσεις Κλειδάριθμος', 'Εκδόσεις Ζήτη'])[k % 3 + 1], 'Θεσσαλονίκη',
       (2010 + k % 12)::text
  FROM generate_series(1, 24) k, LATERAL (SELECT (ARRAY['DE', 'DN', 'DT'])[(k - 1) % 3 + 1] AS d) x;

-- Students --------------------------------------------------------------------------------
-- Forty per department, entering in the last five years (eight a year).
INSERT INTO stud (id, deptid, aa, epi, ono, patr, mhtr, sex, katagvgh, dtbirth, addr, tel, addr_loc, tel_loc,
                  memail, pereisag, state, exkatat, examanast, katey, katat)
SELECT d.id || lpad(i::text, 5, '0'), d.id, i,
       CASE WHEN i % 2 = 1
            THEN (ARRAY['Παπαδόπουλος', 'Ιωάννου', 'Μακρής', 'Καραγιάννης', 'Βλάχος', 'Αλεξίου', 'Σταματόπουλος',
                        'Χριστοδούλου', 'Ζαχαρίου', 'Λαμπρόπουλος', 'Μιχαηλίδης', 'Τσακίρης', 'Ευαγγέλου',
                        'Ρήγας', 'Αντωνίου', 'Πετρίδης', 'Σαββίδης', 'Φωτίου', 'Ξανθόπουλος', 'Ορφανός'])[(i / 2) % 20 + 1]
            ELSE (ARRAY['Παπαδοπούλου', 'Ιωάννου', 'Μακρή', 'Καραγιάννη', 'Βλάχου', 'Αλεξίου', 'Σταματοπούλου',
                        'Χριστοδούλου', 'Ζαχαρίου', 'Λαμπροπούλου', 'Μιχαηλίδου', 'Τσακίρη', 'Ευαγγέλου',
                        'Ρήγα', 'Αντωνίου', 'Πετρίδου', 'Σαββίδου', 'Φωτίου', 'Ξανθοπούλου', 'Ορφανού'])[(i / 2) % 20 + 1]
       END,
       CASE WHEN i % 2 = 1
            THEN (ARRAY['Γεώργιος', 'Ιωάννης', 'Κωνσταντίνος', 'Δημήτριος', 'Νικόλαος', 'Παναγιώτης', 'Βασίλειος',
                        'Χρήστος', 'Αθανάσιος', 'Μιχαήλ'])[i % 10 + 1]
            ELSE (ARRAY['Μαρία', 'Ελένη', 'Αικατερίνη', 'Βασιλική', 'Σοφία', 'Αγγελική', 'Γεωργία', 'Δήμητρα',
                        'Ευαγγελία', 'Ιωάννα'])[i % 10 + 1]
       END,
       (ARRAY['Γεώργιος', 'Ιωάννης', 'Κωνσταντίνος', 'Δημήτριος', 'Νικόλαος'])[i % 5 + 1],
       (ARRAY['Μαρία', 'Ελένη', 'Αικατερίνη', 'Βασιλική', 'Σοφία'])[(i + 2) % 5 + 1],
       CASE WHEN i % 2 = 1 THEN '1' ELSE '0' END,
       (ARRAY['Αθήνα', 'Θεσσαλονίκη', 'Πάτρα', 'Ηράκλειο', 'Λάρισα', 'Βόλος'])[i % 6 + 1],
       make_date(2000 + (i % 6), 1 + i % 12, 1 + i % 28),
       'Οδός Ελευθερίας ' || i, '210' || lpad((5550000 + i)::text, 7, '0'),
       'Οδός Πανεπιστημίου ' || i || ', Βερκάλη', '69' || lpad((40000000 + i)::text, 8, '0'),
       lower(d.id) || lpad(i::text, 5, '0') || '@student.velmora.example',
       pg_temp.letter_form(pg_temp.period_back(d.reg_period, d.id = 'DT',
           ((i - 1) % 5) * CASE WHEN d.id = 'DT' THEN 3 ELSE 2 END
           + CASE WHEN d.id = 'DT' THEN substr(d.reg_period, 3, 1)::int - 1
                  ELSE substr(d.reg_period, 3, 1)::int - 1 END)),
       CASE WHEN i = 40 THEN 2 ELSE 1 END,
       CASE WHEN i = 12 THEN 2 ELSE 0 END,
       CASE WHEN i = 17 THEN 1 ELSE 0 END,
       NULL,
       CASE WHEN i = 12 THEN 'Κατάταξη ' || (extract(year FROM dt.today())::int - 2) END
  FROM dept d, generate_series(1, 40 * :scale) i
 WHERE d.id IN ('DE', 'DN', 'DT');

-- Direction for students from the seventh semester on.
UPDATE stud s SET katey = CASE WHEN s.aa % 2 = 0 THEN 'Α' ELSE 'Β' END
  FROM dept d
 WHERE d.id = s.deptid
   AND dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, d.id, s.examanast) >= 7;

-- Classes of every period from the oldest entry to today -----------------------------
-- Academic-year departments teach odd semesters in winter and even ones in
-- spring; the calendar-year department teaches everything every term.
CREATE TEMP TABLE demo_period AS
SELECT d.id AS deptid, n AS back, pg_temp.period_back(d.reg_period, d.id = 'DT', n) AS perid
  FROM dept d, generate_series(0, 16) n
 WHERE d.id IN ('DE', 'DN', 'DT');

INSERT INTO class (id, deptid, perid, prgid, name, aa, state, sem, per1, isactive, staffid, calctyp,
                   need_med, dtdeg0, dtdeg1, dtdeg2, dtdeg3, dtex1, dtex2, dtex3)
SELECT p.deptid || dp.perid || substr(p.id, 3, 4), p.deptid, dp.perid, p.id, p.name,
       row_number() OVER (PARTITION BY dp.perid, p.deptid ORDER BY p.id),
       CASE WHEN dp.back = 0 THEN 0 WHEN dp.back = 1 THEN 1 ELSE 2 END,
       p.sem, dp.perid, '1',
       CASE WHEN substr(p.id, 5, 1)::int % 2 = 1
            THEN CASE p.deptid WHEN 'DE' THEN 'TM00001' WHEN 'DN' THEN 'TM00003' ELSE 'TM00005' END
            ELSE CASE p.deptid WHEN 'DE' THEN 'TM00002' WHEN 'DN' THEN 'TM00004' ELSE 'TM00006' END END,
       CASE WHEN p.isergast = '1' THEN '3' WHEN substr(p.id, 5, 1) IN ('1', '3') THEN '2' ELSE '1' END,
       CASE WHEN dp.back = 0 AND p.isergast = '0' AND substr(p.id, 5, 1) = '1' THEN '1' ELSE '0' END,
       -- Deadlines: ahead for the period in grading, long past for closed ones.
       CASE WHEN dp.back <= 1 THEN dt.today() + 28 ELSE pe.dtend::date + 30 END,
       CASE WHEN dp.back <= 1 THEN dt.today() + 7 ELSE pe.dtend::date END,
       CASE WHEN dp.back <= 1 THEN dt.today() + 14 ELSE pe.dtend::date + 10 END,
       CASE WHEN dp.back <= 1 THEN dt.today() + 21 ELSE pe.dtend::date + 20 END,
       pe.dtend::date - 60, pe.dtend::date - 10, pe.dtend::date + 15
  FROM deptprg p
  JOIN demo_period dp ON dp.deptid = p.deptid
  JOIN period pe ON pe.id = dp.perid AND pe.iscal = CASE WHEN p.deptid = 'DT' THEN '1' ELSE '0' END
 WHERE p.ismast = '0' AND p.isactive = '1'
   AND (p.deptid = 'DT' OR p.semint % 2 = (CASE WHEN substr(dp.perid, 3, 1) = '1' THEN 1 ELSE 0 END));

-- Current period: one class withdrawn, one already running (codes -2 and -5 occur).
UPDATE class SET isactive = '0'
 WHERE id = (SELECT min(id) FROM class WHERE deptid = 'DE' AND state = 0 AND substr(prgid, 5, 2) = '31');
UPDATE class SET state = 1
 WHERE id = (SELECT min(id) FROM class WHERE deptid = 'DE' AND state = 0 AND substr(prgid, 5, 2) = '41');
-- Previous period: progress grades of the first courses already delivered.
UPDATE class SET dt1 = dt.today() - 3 + time '10:15'
 WHERE state = 1 AND isactive = '1' AND substr(prgid, 4, 3) = '011';

-- Textbooks for the first theory class of each semester in the current period.
INSERT INTO med_distr (medid, clid, epistr)
SELECT m.id, c.id, '0'
  FROM class c JOIN media m ON m.deptid = c.deptid
 WHERE c.need_med = '1' AND substr(m.id, 2)::int % 8 IN (substr(c.prgid, 3, 1)::int % 8, (substr(c.prgid, 3, 1)::int + 1) % 8);
UPDATE class c SET cnt_med = (SELECT count(*) FROM med_distr m WHERE m.clid = c.id) WHERE c.need_med = '1';

-- Laboratory groups for the classes of the current and the previous period.
INSERT INTO clgrp (id, clid, grp, dsc, staffids, cap1, max1, actv1)
SELECT c.id || '-' || g, c.id, g::text,
       'Γκρουπ ' || g || ' - ' || (ARRAY['Δευτέρα 09:00-11:00', 'Τετάρτη 11:00-13:00', 'Παρασκευή 13:00-15:00'])[g],
       CASE WHEN g = 2 THEN CASE c.deptid WHEN 'DE' THEN 'TE00001;' ELSE 'TE00002;' END END,
       20, 20, CASE WHEN g = 3 THEN '0' ELSE '1' END
  FROM class c, generate_series(1, 3) g
 WHERE c.state IN (0, 1) AND c.prgid LIKE '_____2';

-- Registrations and declarations of past periods --------------------------------------
-- Each student declared, in every period since entry, the compulsory parts
-- of his semester, plus the optional course for every second student,
-- plus retakes of what he failed one year before.
CREATE TEMP TABLE demo_hist AS
SELECT s.id AS stid, s.deptid, dp.back, dp.perid,
       dt.f_stud_sem(s.pereisag, 0, dp.perid, s.deptid, 0) AS sem_then
  FROM stud s
  JOIN dept d ON d.id = s.deptid
  JOIN demo_period dp ON dp.deptid = s.deptid
 WHERE dp.back >= 1
   AND dt.per_index(dp.perid, s.deptid) >= dt.per_index(s.pereisag, s.deptid);

INSERT INTO studreg (deptid, stid, dt, perid, finalized, sem)
SELECT h.deptid, h.stid, pe.dtstart::date + 10, h.perid, 1,
       row_number() OVER (PARTITION BY h.stid ORDER BY h.back DESC)
  FROM demo_hist h
  JOIN period pe ON pe.id = h.perid AND pe.iscal = CASE WHEN h.deptid = 'DT' THEN '1' ELSE '0' END
 ORDER BY h.stid, h.back DESC;

-- The grade a student got in a class: mostly passes, some failures;
-- deterministic, so retakes can be planned.
CREATE TEMP TABLE demo_decl AS
SELECT h.stid, h.back, c.id AS clid, c.prgid,
       pg_temp.draw(h.stid || c.prgid || h.back) AS score
  FROM demo_hist h
  JOIN class c ON c.deptid = h.deptid AND c.perid = h.perid
  JOIN deptprg p ON p.id = c.prgid
 WHERE (h.deptid <> 'DT' OR p.semint = h.sem_then)
   AND p.semint = h.sem_then
   AND (p.isypoxr = '1' OR (substr(h.stid, 3)::int % 2 = 0))
   AND (p.katey IS NULL OR p.katey = (SELECT s.katey FROM stud s WHERE s.id = h.stid)
        OR (SELECT s.katey FROM stud s WHERE s.id = h.stid) IS NULL);
-- Retakes of failures (score below 20), a year later when that year is past.
INSERT INTO demo_decl
SELECT f.stid, h.back, c.id, c.prgid, pg_temp.draw(f.stid || c.prgid || h.back) % 50 + 51
  FROM demo_decl f
  JOIN demo_hist h ON h.stid = f.stid AND h.back = f.back - CASE WHEN h.deptid = 'DT' THEN 3 ELSE 2 END
  JOIN class c ON c.deptid = h.deptid AND c.perid = h.perid AND c.prgid = f.prgid
 WHERE f.score < 20 AND h.back >= 1;

INSERT INTO classd (streg, stid, clid, teliko, deg1, deg2, deg3, dt)
SELECT r.id, dd.stid, dd.clid, CASE WHEN dd.score % 7 = 0 THEN '1' ELSE '0' END,
       -- progress grades for theory; the previous period is still being graded
       CASE WHEN p.isergast = '0' AND dd.score % 3 <> 0 AND (dd.back >= 2 OR substr(dd.prgid, 4, 3) = '011')
            THEN round(3 + (dd.score % 70) / 10.0, 1) END,
       CASE WHEN dd.back >= 2 OR (dd.back = 1 AND p.isergast = '1' AND dd.score % 2 = 0)
            THEN CASE WHEN dd.score < 20 THEN round(1 + dd.score / 5.0, 1) ELSE round(4.5 + dd.score / 19.0, 1) END END,
       CASE WHEN dd.back >= 2 AND dd.score BETWEEN 20 AND 30 THEN round(5 + dd.score / 10.0, 1) END,
       pe.dtstart::date + 12
  FROM demo_decl dd
  JOIN class c ON c.id = dd.clid
  JOIN deptprg p ON p.id = dd.prgid
  JOIN studreg r ON r.stid = dd.stid AND r.perid = c.perid
  JOIN period pe ON pe.id = c.perid AND pe.iscal = CASE WHEN c.deptid = 'DT' THEN '1' ELSE '0' END;

-- Final delivery of every closed class, oldest first: the triggers move the
-- grades into STGRAD as they would on a real delivery.
DO $$
DECLARE
  c record;
BEGIN
  FOR c IN SELECT k.id, pe.dtend::date AS dtend FROM class k
             JOIN period pe ON pe.id = k.perid AND pe.iscal = CASE WHEN k.deptid = 'DT' THEN '1' ELSE '0' END
            WHERE k.state = 2 ORDER BY k.peridsort, k.id LOOP
    UPDATE class SET dt1 = c.dtend - 20, dt2 = c.dtend + 5, dt3 = c.dtend + 18, dt0 = c.dtend + 25 + time '12:00'
     WHERE id = c.id;
  END LOOP;
END
$$;

-- Degrees of students past their eighth semester.
INSERT INTO stud_ptyx (id, deg, dtprakt)
SELECT s.id, round(6 + pg_temp.draw(s.id) / 30.0, 2), dt.today() - 60 - pg_temp.draw(s.id)
  FROM stud s JOIN dept d ON d.id = s.deptid
 WHERE dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, d.id, s.examanast) >= 9;

-- The current period -----------------------------------------------------------------
-- The demo student (DE00002) has an open declaration; DE00007 a finalised
-- one; the others register when they first open the declaration.
INSERT INTO studreg (deptid, stid, dt, perid, finalized, sem)
SELECT s.deptid, s.id, dt.today() - 2, d.reg_period, 0,
       (SELECT count(*) + 1 FROM studreg r WHERE r.stid = s.id)
  FROM stud s JOIN dept d ON d.id = s.deptid
 WHERE s.id IN ('DE00002', 'DE00007', 'DN00002', 'DT00002');

INSERT INTO classd (streg, stid, clid, teliko, medid)
SELECT r.id, r.stid, c.id, '0',
       CASE WHEN c.need_med = '1' THEN (SELECT min(m.medid) FROM med_distr m WHERE m.clid = c.id) END
  FROM studreg r
  JOIN stud s ON s.id = r.stid
  JOIN dept d ON d.id = s.deptid
  JOIN class c ON c.perid = r.perid AND c.deptid = s.deptid AND c.isactive = '1' AND c.state = 0
 WHERE r.perid = d.reg_period
   AND dt.f_stud_class_candhl(s.id, c.prgid) >= 1
   AND substr(c.prgid, 4, 2) IN ('01', '02')
   AND (SELECT p.semint FROM deptprg p WHERE p.id = c.prgid)
       = dt.f_stud_sem(s.pereisag, s.exkatat, d.reg_period, d.id, s.examanast);
UPDATE studreg SET finalized = 1
 WHERE stid = 'DE00007' AND perid = (SELECT reg_period FROM dept WHERE id = 'DE');

-- A student whose open declaration shows the checker's findings (DE00004):
-- the open classes of his semesters and of earlier courses without a
-- laboratory, so too many compulsory courses, courses already passed, two
-- directions, and the laboratory of the highest semester without its theory. (The previous
-- period's compulsory courses and earlier semesters left incomplete show
-- in the nursing department, DN00002.)
INSERT INTO studreg (deptid, stid, dt, perid, finalized, sem)
SELECT s.deptid, s.id, dt.today() - 1, d.reg_period, 0, (SELECT count(*) + 1 FROM studreg r WHERE r.stid = s.id)
  FROM stud s JOIN dept d ON d.id = s.deptid
 WHERE s.id = 'DE00004';
INSERT INTO classd (streg, stid, clid, teliko)
SELECT r.id, r.stid, c.id, '0'
  FROM studreg r
  JOIN dept d ON d.id = 'DE' AND r.perid = d.reg_period
  JOIN class c ON c.perid = r.perid AND c.deptid = 'DE' AND c.isactive = '1' AND c.state = 0
 WHERE r.stid = 'DE00004'
   -- his own semesters, and lower ones' courses without a laboratory
   AND (substr(c.prgid, 3, 1)::int >= 5 OR substr(c.prgid, 4, 2) IN ('03', '04'))
   AND c.prgid <> (SELECT max(k.prgid) FROM class k
                    WHERE k.perid = r.perid AND k.deptid = 'DE' AND k.prgid LIKE 'DE_011');

-- One full and one closed group: in the first lab class of the demo
-- student, group 1 is exactly full and group 3 closed.
DO $$
DECLARE
  d record;
BEGIN
  SELECT cd.id, cd.clid INTO d FROM classd cd JOIN class c ON c.id = cd.clid
   WHERE cd.stid = 'DE00002' AND c.state = 0 AND c.prgid LIKE '_____2' ORDER BY cd.clid LIMIT 1;
  IF FOUND THEN
    UPDATE classd SET grp = '1' WHERE id = d.id;
    UPDATE clgrp SET cap1 = cnt1, dsc = dsc || ' (πλήρες)' WHERE clid = d.clid AND grp = '1';
    UPDATE clgrp SET dsc = dsc || ' (κλειστό)' WHERE clid = d.clid AND grp = '3';
  END IF;
END
$$;

-- Old checker findings.
INSERT INTO studregerr (stid, prgid, comm, aitiol, erper, postch, dt)
SELECT 'DE00007', '-', 'Ώρες :32 υπερβαίνουν το όριο : 30', 51, pg_temp.period_back(reg_period, false, 2), 0, dt.today() - 200
  FROM dept WHERE id = 'DE';

-- Announcements ------------------------------------------------------------------------
INSERT INTO anakoin (apostid, afora_type, aforaid, dsc, url, dtend) VALUES
  ('TM00001', 1, 'DE1011', 'Αλλαγή αίθουσας' || chr(10) || 'Το μάθημα των Μαθηματικών μεταφέρεται στην αίθουσα Α12.', NULL, dt.today() + 30),
  ('TM00003', 2, 'DN', 'Πρακτική άσκηση' || chr(10) || 'Οι αιτήσεις για πρακτική άσκηση γίνονται στη γραμματεία.', NULL, dt.today() + 45),
  ('TD00001', 4, '-', 'Δηλώσεις μαθημάτων' || chr(10) || 'Οι δηλώσεις μαθημάτων είναι ανοικτές έως ' || to_char(dt.today() + 21, 'DD/MM/YYYY') || '.', NULL, dt.today() + 21),
  ('TD00001', 3, '-', 'Παράδοση βαθμολογιών' || chr(10) || 'Υπενθυμίζεται η προθεσμία παράδοσης των βαθμολογιών.', NULL, dt.today() + 28),
  ('TM00002', 5, '-', 'Παλαιά ανακοίνωση', NULL, dt.today() - 10);
INSERT INTO www_anak (usr, tit, homepage, img, fils, dtend) VALUES
  ('NETPOST1', 'Ημερίδα Ηλεκτρονικής', 'hmerida.html', 'afisa.jpg', 'afisa.jpg;hmerida.html', dt.today() + 40);

-- Accounts -------------------------------------------------------------------------------
-- Every person has an account; the demo logins below get passwords (bcrypt
-- hashes here, clear only in the list velmoractl writes).
INSERT INTO eaccount (login, category, remdir_flag, remdir)
SELECT id, 0, CASE WHEN id = 'TM00001' THEN 1 ELSE 0 END, CASE WHEN id = 'TM00001' THEN 'TM00001' END FROM staff
UNION ALL SELECT id, 1, 0, NULL FROM stud
UNION ALL SELECT id, 8, 0, NULL FROM st_misc;
UPDATE eaccount SET remdir_flag = 1, remdir = 'NETPOST' WHERE login = 'NETPOST1';

INSERT INTO public.demo_login (role, login, password)
SELECT role, login, pg_temp.demo_password() FROM (VALUES
  ('student', 'DE00002'),
  ('finalised-student', 'DE00007'),
  ('checker-student', 'DE00004'),
  ('nursing-student', 'DN00002'),
  ('calendar-student', 'DT00002'),
  ('inactive-student', 'DE00040'),
  ('teacher', 'TM00001'),
  ('teacher-2', 'TM00002'),
  ('group-teacher', 'TE00001'),
  ('secretariat', 'TD00001'),
  ('publisher', 'NETPOST1'),
  ('other', 'MS00001')) v(role, login);
-- Students for load runs: every other student of the three departments.
INSERT INTO public.demo_login (role, login, password)
SELECT 'load-student', s.id, pg_temp.demo_password()
  FROM stud s
 WHERE s.state = 1 AND s.id NOT IN (SELECT login FROM public.demo_login)
 ORDER BY s.id;

UPDATE eaccount a SET app_passw = h.hash, email_passw = h.hash, dtpassw = localtimestamp(0)
  FROM (SELECT login, crypt(password, gen_salt('bf')) AS hash FROM public.demo_login) h
 WHERE h.login = a.login;

-- The load itself is not an audited change.
TRUNCATE audit_log;

-- Web publishing is a property of the account where the schema has it.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM information_schema.columns
              WHERE table_schema = 'dt' AND table_name = 'eaccount' AND column_name = 'publisher') THEN
    EXECUTE 'UPDATE dt.eaccount SET publisher = true WHERE login = ''NETPOST1''';
  END IF;
END
$$;

-- The secretariat's desk is for the logins the records mark as secretariat.
DO $$
BEGIN
  IF to_regclass('dt.secretariat') IS NOT NULL THEN
    EXECUTE 'INSERT INTO dt.secretariat (login, comm) VALUES (''TD00001'', ''Γραμματεία'') ON CONFLICT DO NOTHING';
  END IF;
END
$$;
