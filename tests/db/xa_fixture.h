#pragma once

// A small department of its own for tests that need exact, known rows
// beside the demo institute.
namespace velmora::db::test {

// A department XA (academic year) whose registration period is 251 with
// declarations open today, and a student XA00001 in his third semester.
inline constexpr const char* kXaFixture = R"SQL(
INSERT INTO dt.dept (id, name, sname, reg_period, hmerdhl, hmerdhl2)
VALUES ('XA', 'ΔΟΚΙΜΑΣΤΙΚΟ', 'ΔΟΚ', '251', dt.today() - 1, dt.today() + 1);
INSERT INTO dt.staff (id, deptid, epi, ono) VALUES ('TX00001', 'XA', 'Δοκιμαστής', 'Πέτρος');
INSERT INTO dt.deptprg (id, deptid, name, sem, semint, ismast, mastid, isergast, katey, dimo, hours) VALUES
  ('XA1010', 'XA', 'Πρώτο', '1', 1, '1', 'XA1010', '0', NULL, 6, 5),
  ('XA1011', 'XA', 'Πρώτο', '1', 1, '0', 'XA1010', '0', NULL, 4, 3),
  ('XA1012', 'XA', 'Πρώτο (Εργ.)', '1', 1, '0', 'XA1010', '1', NULL, 2, 2),
  ('XA1021', 'XA', 'Δεύτερο', '1', 1, '0', 'XA1020', '0', NULL, 4, 3),
  ('XA1040', 'XA', 'Τέταρτο', '1', 1, '1', 'XA1040', '0', NULL, 4, 3),
  ('XA1031', 'XA', 'Τρίτο', '1', 1, '0', 'XA1030', '0', NULL, 4, 3),
  ('XA1041', 'XA', 'Τέταρτο', '1', 1, '0', 'XA1040', '0', NULL, 4, 3),
  ('XA3011', 'XA', 'Πέμπτο', '3', 3, '0', 'XA3010', '0', NULL, 4, 3),
  ('XA3021', 'XA', 'Έκτο', '3', 3, '0', 'XA3020', '0', 'Β', 4, 3),
  ('XA5011', 'XA', 'Έβδομο', '5', 5, '0', 'XA5010', '0', NULL, 4, 3);
INSERT INTO dt.deptprgd (id1, id2) VALUES ('XA3011', 'XA1041');
INSERT INTO dt.class (id, deptid, perid, prgid, name, state, staffid, calctyp) VALUES
  ('XA2511011', 'XA', '251', 'XA1011', 'Πρώτο', 0, 'TX00001', '2'),
  ('XA2511012', 'XA', '251', 'XA1012', 'Πρώτο (Εργ.)', 0, 'TX00001', '3'),
  ('XA2511031', 'XA', '251', 'XA1031', 'Τρίτο', 1, 'TX00001', '1'),
  ('XA2511041', 'XA', '251', 'XA1041', 'Τέταρτο', 0, 'TX00001', '1'),
  ('XA2513011', 'XA', '251', 'XA3011', 'Πέμπτο', 0, 'TX00001', '1'),
  ('XA2513021', 'XA', '251', 'XA3021', 'Έκτο', 0, 'TX00001', '1'),
  ('XA2515011', 'XA', '251', 'XA5011', 'Έβδομο', 0, 'TX00001', '1'),
  ('XA2411011', 'XA', '241', 'XA1011', 'Πρώτο', 2, 'TX00001', '2');
INSERT INTO dt.stud (id, deptid, epi, ono, pereisag, state, katey) VALUES
  ('XA00001', 'XA', 'Αλφα', 'Άννα', '24Α', 1, 'Α'),
  ('XA00002', 'XA', 'Βήτα', 'Βασίλης', '24Α', 2, NULL),
  ('XA00003', 'XA', 'Γάμμα', 'Γιώργος', '24Α', 1, NULL),
  ('XA00004', 'XA', 'Δέλτα', 'Δήμος', '24Α', 1, NULL);
INSERT INTO dt.studreg (id, deptid, stid, perid, finalized, sem) VALUES
  (900001, 'XA', 'XA00001', '251', 0, 3),
  (900002, 'XA', 'XA00002', '251', 0, 3),
  (900004, 'XA', 'XA00004', '241', 1, 1);
INSERT INTO dt.stgrad (stid, prgid, deg1, deg2) VALUES ('XA00001', 'XA1010', 7, 4);
)SQL";

// On top of kXaFixture: classes of period 242 in grading (state 1,
// deadlines a week ahead), TX00001 responsible for two of them, TX00002
// for the third, TX00003 teaching group 1 of the laboratory class.
inline constexpr const char* kXaGradingFixture = R"SQL(
INSERT INTO dt.staff (id, deptid, epi, ono) VALUES
  ('TX00002', 'XA', 'Δεύτερος', 'Νίκος'), ('TX00003', 'XA', 'Τρίτος', 'Άρης');
INSERT INTO dt.class (id, deptid, perid, prgid, name, state, staffid, calctyp, dtdeg0, dtdeg1, dtdeg2, dtdeg3) VALUES
  ('XA2421011', 'XA', '242', 'XA1011', 'Πρώτο', 1, 'TX00001', '2',
   dt.today() + 14, dt.today() + 7, dt.today() + 7, dt.today() + 7),
  ('XA2421012', 'XA', '242', 'XA1012', 'Πρώτο (Εργ.)', 1, 'TX00001', '3',
   dt.today() + 14, dt.today() + 7, dt.today() + 7, dt.today() + 7),
  ('XA2421041', 'XA', '242', 'XA1041', 'Τέταρτο', 1, 'TX00002', '1',
   dt.today() + 14, dt.today() + 7, dt.today() + 7, dt.today() + 7);
INSERT INTO dt.clgrp (id, clid, grp, staffids, cap1) VALUES
  ('XG1', 'XA2421012', '1', 'TX00003;', 0), ('XG2', 'XA2421012', '2', NULL, 0);
INSERT INTO dt.studreg (id, deptid, stid, perid, finalized, sem) VALUES
  (900011, 'XA', 'XA00001', '242', 1, 2), (900013, 'XA', 'XA00003', '242', 1, 1);
INSERT INTO dt.classd (id, streg, stid, clid, grp) VALUES
  (800001, 900011, 'XA00001', 'XA2421011', NULL),
  (800002, 900011, 'XA00001', 'XA2421012', '1'),
  (800003, 900013, 'XA00003', 'XA2421011', NULL),
  (800004, 900013, 'XA00003', 'XA2421012', '2'),
  (800005, NULL, 'XA00004', 'XA2421041', NULL);
)SQL";

}  // namespace velmora::db::test
