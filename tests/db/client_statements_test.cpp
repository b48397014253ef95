// The statements the client composes, as the records server will run them
// after its dialect adapter (DT. prefix, (+) joins rebuilt as LEFT JOIN,
// DECODE as CASE, NVL as coalesce, SYSDATE as localtimestamp, TRUNC of a
// date as date_trunc, ROWID as ctid), each under the session role of the
// user who sends it, on the demo institute.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db_test_support.h"

namespace velmora::db::test {
namespace {

// One row of the table: which session the statement runs in, its text, and whether an empty answer
// counts as a failure.
struct Statement {
    const char* role;  // velmora_student / velmora_staff / velmora_misc
    // Passed to actAs with the role; most statements also name this same login inside their
    // literals, so the session user and the user the query asks about agree.
    const char* login;
    // Each placeholder must be a key of values_, or fill leaves it in the text and the query runs
    // with the braces still in place.
    const char* sql;  // {NAME} placeholders filled from the demo
    // False marks statements the demo may leave empty, such as the delete from STUDREGERR or group
    // lists; these must still run without a DbError.
    bool hasRows;     // the demo must answer at least one row
};

// Each row is filled and run on its own in this order, and every row switches the session with
// actAs first, so a row never depends on the role of the row before it.
const Statement kStatements[] = {
    // Session start and shared lists.
    {"velmora_student", "DE00002", "select * from STUD where ID='DE00002'", true},
    {"velmora_student", "DE00002", "select * from DEPT where ID='DE'", true},
    {"velmora_student", "DE00002",
     "select FX_GetMess(3002) M3002,  FX_GetMess(3003) M3003,  FX_GetMess(3004) M3004,  FX_GetMess(3005) M3005,  "
     "FX_GetMess(3001) M3001 from DUAL ",
     true},
    {"velmora_student", "DE00002", "select localtimestamp from DUAL", true},
    {"velmora_student", "DE00002", "select ID,DSC from STAFF", true},
    {"velmora_staff", "TM00001", "select ID,ID||'-'||NAME from DEPT where TYPSXOLH<>9 order by TYPSXOLH,ID ", true},
    {"velmora_staff", "TM00001", "select ID,DSC from QCLASS_STATE order by ID ", true},
    {"velmora_staff", "TM00001", "select c1.ID,c1.ID from LU_YPHKOOT c1 order by c1.ID  ", true},
    {"velmora_staff", "TM00001", "select c1.ID,c1.ID||'-'||c1.DSC from QEDUG c1 order by c1.ID ", true},
    {"velmora_staff", "TM00001", "select c1.ID,c1.ID||'-'||c1.DSC from QEDUT c1 order by c1.ID ", true},
    {"velmora_staff", "TM00001", "select c1.ID,c1.ID||'-'||c1.DSC from QASFAL c1 order by c1.ID ", true},
    {"velmora_misc", "MS00001", "select * from ST_MISC where ID='MS00001'", true},

    // Opening a declaration.
    {"velmora_student", "DE00002", "select F_DEPT_CANDHL ('DE') from DUAL", true},
    {"velmora_student", "DE00002", "select State from STUD where ID='DE00002'", true},
    {"velmora_student", "DE00002", "select MAX(SEM) from STUDREG where STID='DE00002'", true},
    {"velmora_student", "DE00002", "select ID from STUDREG where STID='DE00002' and PERID='{P}'", true},
    {"velmora_student", "DE00002",
     "select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL('DE00002',c1.PRGID) as CANDHL  "
     " , F_STUD_CLASSDEG    ('DE00002',c1.ID) as DEG ,c2.SEM  , F_CLASSD_DHL (c1.ID, 'DE00002') as HASTEL  , "
     "F_CLASSD_INF1(c1.ID, 'DE00002') as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , "
     "c2.MASTID, c2.ISYPOXR  , c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where "
     "c1.ID like 'DE{P}%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID ",
     true},
    {"velmora_student", "DE00002", "select FINALIZED from STUDREG where ID={R}", true},
    {"velmora_student", "DE00002", "select DHL_SYMB from DEPT2 where ID='DE'", true},
    {"velmora_student", "DE00002", "select F_DHLOSH_CHECK_FIN({R}) from DUAL", true},
    {"velmora_student", "DE00002", "select count(*) from CLASSD where STREG={R}", true},
    {"velmora_student", "DE00002",
     "select  m.ID,m.ISBN,m.DEPTID,m.DSC,m.TYP,  m.AUTHOR,m.OIKOS,m.TOPOSPUB,m.YRPUB,  d.EPISTR as DISTR_EPISTR   "
     "from MED_DISTR d , MEDIA m   where d.MEDID=m.ID and d.CLID='{M}'",
     true},

    // The declaration checker.
    {"velmora_student", "DE00002",
     "select c1.*, c2.DSC as STUDDSC, c2.ACTV as STUDACTV,    c2.PEREISAG as STUDPEREISAG, c2.EXKATAT as  "
     "STUDEXKATAT,    F_STUD_SEM(c2.PEREISAG, c2.EXKATAT,c1.PERID,c2.DEPTID, c2.EXAMANAST) as XCURREXAM  from "
     "STUDREG c1,STUD c2 where c1.STID=c2.ID and c1.ID={R}",
     true},
    {"velmora_student", "DE00002",
     "select c1.*, c2.* from CLASSD c1, DEPTPRG c2 where c1.PRGID=c2.ID and c1.STID='DE00002'", true},
    {"velmora_student", "DE00002",
     "select c1.*, c2.ISYPOXR, c2.ISACTIVE, c2.EPIL from STGRAD c1, DEPTPRG c2 where c1.PRGID=c2.ID and "
     "c1.STID='DE00002'",
     true},
    {"velmora_student", "DE00002", "select * from DEPTPRGD where ID1 like 'DE%'", true},
    {"velmora_student", "DE00002", "select * from DEPT c1 where ID='DE'", true},
    {"velmora_student", "DE00002", "select * from DEPTPRG_EPIL where ID like 'DE%' and ACTV='1' ", true},
    {"velmora_student", "DE00002",
     "select c1.* from DEPTPRG_EPILD c1, DEPTPRG_EPIL c2 where c1.EPILID=c2.ID and c1.EPILID like 'DE%' and "
     "c2.ACTV='1' ",
     true},
    {"velmora_student", "DE00002", "select c1.* from DEPTPRG c1 where c1.ID like 'DE%'", true},
    {"velmora_student", "DE00002",
     "select c1.ID,c1.STREG,c1.STID,c1.CLID,c1.PRGID, c2.DEG1,c2.DEG2  from CLASSD c1 JOIN DEPTPRG c3 ON "
     "(c1.PRGID=c3.ID) LEFT JOIN STGRAD c2 ON (c1.STID=c2.STID) AND (F_DEPTPRG_MASTID(c1.PRGID)=c2.PRGID) "
     "where c3.IsYPOXR='1' and c3.EPIL='0' and c3.ISTEACHED='1' and c3.ISACTIVE='1'   and c1.STID='DE00002' and "
     "c1.CLID like 'DE{PREV}%'  and c3.SEMINT<=3  order by c3.ORD1, c3.ID ",
     true},
    {"velmora_student", "DE00002", "delete from STUDREGERR where POSTCH=1 and STID='DE00002'", false},

    // The declaration print-out.
    {"velmora_student", "DE00002", "select * from DEPT  \nwhere ID='DE'", true},
    {"velmora_student", "DE00002",
     "select c1.*, CASE WHEN c1.SEX='1' THEN 'O ΔΗΛΩΝ' ELSE 'Η ΔΗΛΟΥΣΑ' END  as SEX_1,\n"
     "TO_CHAR(localtimestamp,'DD/MM/YYYY') as SYSDATE_1\nfrom STUD c1\nwhere c1.ID='DE00002' ",
     true},
    {"velmora_student", "DE00002",
     "select SUBSTR(c1.CLID,6,12) as ID1, c2.Name\n,c3.DIMO, CASE WHEN c1.TELIKO='1' THEN 'v' ELSE ' ' END as "
     "TELIKO_1\n,c3.DIMO, CASE WHEN c1.TELIKO='1' THEN ' ' ELSE 'ν' END as PARAKOL_1\n,c1.* \n,c3.FortosErg, "
     "c3.Hours\n, c3.XARAKTHR\nfrom CLASSD c1, CLASS c2, DEPTPRG c3\nwhere c1.CLID=c2.ID and c2.PRGID=c3.ID "
     "and\nc1.STID='DE00002' and c1.STREG={R}\norder by c1.CLID ",
     true},
    {"velmora_student", "DE00002",
     "select  c3.SEM, c3.IsErgast,\nSUM(c3.HOURS) as xDM\nfrom CLASSD c1, CLASS c2, DEPTPRG c3\nwhere "
     "c1.CLID=c2.ID and c2.PRGID=c3.ID\nand c1.STREG={R}\ngroup by c3.SEM, c3.IsErgast",
     true},
    {"velmora_student", "DE00002", "select * from STUDREG where ID={R}", true},

    // Groups, grades, history, programme.
    {"velmora_student", "DE00002",
     "select c1.*,c2.NAME as CL_NAME, c3.DSC as GRP_DSC, c2.GRPCNT  from CLASSD c1, CLASS c2, CLGRP c3  where "
     "c1.CLID=c2.ID and c1.GRPID=c3.ID   and c1.STID='DE00002' and c2.PERID='{P}'",
     true},
    {"velmora_student", "DE00002", "select c1.* from CLGRP c1 where CLID='{M}' order by GRP", false},
    {"velmora_student", "DE00002",
     "select\nt2.ID as PRG_ID,\nt2.Name , t2.SEM, t2.KATEY\n,t1.*, t2.XARAKTHR, t2.PKAT1DSC, t2.ISYPOXR, t2.EPIL, "
     "t2.DIMO\nfrom DT.DEPTPRG t2 LEFT JOIN DT.STGRAD t1 ON (t2.ID=t1.PRGID) AND t1.stid = 'DE00002'\nwhere "
     "(t2.IsMast='1') \nand  (t2.DEPTID='DE')\nand ( (t2.ISACTIVE='1') or "
     "(coalesce(t1.DEG1,0)+coalesce(t1.DEG2,0)+coalesce(t1.DEG,0)>0) )\nand "
     "(coalesce(t1.DEG1,0)+coalesce(t1.DEG2,0)+coalesce(t1.DEG,0)>0) \norder by t2.ORD1",
     true},
    {"velmora_student", "DE00002", "select c1.ID,c1.DEG,c1.DTPRAKT from STUD_PTYX c1 where ID='DE00002'", false},
    {"velmora_student", "DE00002",
     "select c1.DEG1, c1.DEG2, c1.DEG3, c1.DEG, c1.DT,   c2.NAME,c2.PERID, c2.PRGID  from CLASSD c1, CLASS c2  "
     "where c1.CLID=c2.ID and c1.STID='DE00002' order by c2.PERIDSORT, c2.PRGID ",
     true},
    {"velmora_student", "DE00002", "select c1.* \nfrom STUDREG c1\nwhere stid = 'DE00002'\norder by c1.DT DESC", true},
    {"velmora_student", "DE00002",
     "select c1.ctid,c1.*, c3.DIMO,\nSUBSTR(F_CLASSD_DEPTPRGNAME(c1.ID),1,60) as XCLASSNAME\n from CLASSD c1, "
     "CLASS c2, DEPTPRG c3\nwhere streg = {R}\nand c1.CLID=c2.ID and c2.PRGID=c3.ID\norder by CLID",
     true},
    {"velmora_student", "DE00002",
     "select c1.ID, c1.SEM,c1.NAME, c1.PKAT1DSC, c1.XARAKTHR,   c1.ALYSID, c1.HOURS, c1.HR_ASKHS, c1.DIMO, "
     "c1.FORTOSERG,   CASE WHEN c1.IsERGAST='1' THEN '*' ELSE NULL END as C_ISERGAST, c1.COMMPRG   , c1.ISERGAST, "
     "c1.ISYPOXR, c1.EPIL, c1.KATEY,c1.ISACTIVE,c1.ISTEACHED  from DEPTPRG c1  where c1.ID like 'DE%' and "
     "IsMAST='0'  and IsActive='1'  order by c1.SEM, c1.ORD1 ",
     true},
    {"velmora_student", "DE00002",
     "select c1.*,c2.NAME from DEPTPRG_EPILD c1, DEPTPRG c2  where c1.PRGID0=c2.ID and c1.EPILID like 'DE%'", true},
    {"velmora_student", "DE00002", "select c1.* from DEPTPRG_EPIL c1 where c1.ID like 'DE%' and c1.ACTV='1' ", true},

    // My classes and the class record.
    {"velmora_staff", "TM00001",
     "select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC   "
     ",F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,'TM00001') as cEDGRP   from CLASS c1  where "
     "(STAFFID='TM00001'  or c1.ID in (select CLID from CLGRP where STAFFIDS like '%TM00001;%') ) and "
     "c1.ISACTIVE='1'  order by ID",
     true},
    {"velmora_staff", "TE00001",
     "select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC   "
     ",F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,'TE00001') as cEDGRP   from CLASS c1  where "
     "(STAFFID='TE00001'  or c1.ID in (select CLID from CLGRP where STAFFIDS like '%TE00001;%') ) order by ID",
     true},
    {"velmora_staff", "TM00001",
     "select c1.*, c2.NAME as DEPTNAME, c3.DSC as STAFFNAME,   c4.SEM, c4.DIMO, c4.HOURS, c4.ISERGAST,c4.ISYPOXR,   "
     "c4.FORTOSERG  from CLASS c1, DEPT c2, STAFF c3, DEPTPRG c4  where c1.DEPTID=c2.ID and c1.STAFFID=c3.ID and "
     "c1.PRGID=c4.ID   and c1.ID='{K}'",
     true},
    {"velmora_staff", "TM00001", "select DSCBIG from QCALCTYP where ID='2'", true},
    {"velmora_staff", "TM00001", "select c1.*, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC from CLASS c1 where ID='{K}'",
     true},
    {"velmora_staff", "TM00001", "select GRP from CLGRP where CLID='{KL}' order by GRP", true},

    // Grade entry, papers, delivery, sheets.
    {"velmora_staff", "TM00001", "select ISERGAST from DEPTPRG where ID='{KP}'", true},
    {"velmora_staff", "TM00001",
     "select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1  from CLASSD c1, STUD c2  "
     "where c1.STID=c2.ID    and c1.CLID='{K}' order by c2.DSC,c1.STID  ",
     true},
    {"velmora_staff", "TM00001",
     "select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1  from CLASSD c1, STUD c2  "
     "where c1.STID=c2.ID    and c1.CLID='{KL}' AND  ( c1.GRP IN ( '1','2' ) )  order by c1.STID",
     true},
    {"velmora_staff", "TM00001",
     "select c1.*, c3.DSC  from CLASSD c1, CLASS c2, STAFF c3  where c1.CLID=c2.ID and c2.STAFFID=c3.ID   and "
     "c2.PRGID='{KP}'and c1.STID ='{KS}' and c1.CLID<>'{K}' order by c1.ID",
     false},
    {"velmora_staff", "TM00001",
     "select c1.*, c3.DSC , c2.*  from CLASSD_INDEG c1, CLASSD c2, STUD c3  where c1.CLID=c2.CLID and "
     "c1.STID=c2.STID and c1.STID=c3.ID   and c1.CLID='{K}' and c1.DEGKIND=2 order by c1.AA ",
     false},
    {"velmora_staff", "TM00001",
     "select c1.*, UPPER(c2.DSC) as DSC, c1.CLID||';'||c1.STID as cKEYF  from CLASSD c1, STUD c2  where "
     "c1.STID=c2.ID  and c1.CLID='{K}'",
     true},
    {"velmora_staff", "TM00001", "select * from CLASSD_INDEG  where CLID='{K}' and STID='{KS}' and DEGKIND=2", false},
    {"velmora_staff", "TM00001", "select STAFFID from CLASS where ID='{K}'", true},
    {"velmora_staff", "TM00001",
     "select c1.*, c2.DSC, c3.ISERGAST  from CLASS c1, STAFF c2, DEPTPRG c3  where c1.STAFFID=c2.ID and "
     "c1.PRGID=c3.ID    and c1.ID='{K}'",
     true},
    {"velmora_staff", "TM00001",
     "select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and c1.CLID='{K}' "
     "order by c1.DEG DESC,c1.STID ",
     true},

    // Groups of a class.
    {"velmora_staff", "TM00001",
     "select c1.ID, c1.STID, c1.CLID, c1.GRP, c2.DSC  from CLASSD c1, STUD c2  where c1.STID=c2.ID  and "
     "c1.CLID='{KL}' AND  c1.GRP='1' order by c2.DSC  ",
     true},
    {"velmora_staff", "TM00001",
     "select c1.*, F_CLGRP_CNT(c1.CLID,c1.GRP) as cCNT  from CLGRP c1 where CLID='{KL}' order by GRP ", true},

    // Announcements and staff.
    {"velmora_staff", "TM00001",
     "select c1.ID, c1.ID||'-'||c1.SEM||'-'||c1.NAME from DEPTPRG c1  where ID like 'DE%'  and IsMast='0' and "
     "IsActive='1'  order by SEM,NAME ",
     true},
    {"velmora_staff", "TM00001",
     "select c1.* from ANAKOIN c1 where 1=1  AND c1.AFORA_TYPE='1' AND c1.AFORAID like 'DE%' AND "
     "c1.DTEnd>=date_trunc('day', localtimestamp) AND  ( (date_trunc('day', c1.DTIN)>='01/01/2000') AND "
     "(date_trunc('day', c1.DTIN)<='31/12/2099') )  order by c1.DTIN DESC",
     true},
    {"velmora_misc", "MS00001", "select c1.* from ANAKOIN c1 where 1=1  order by c1.DTIN DESC", true},
    {"velmora_staff", "TM00001",
     "select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( s.KAT IN ( 'TM','TE' ) )  AND  "
     "(s.UCDSC LIKE 'ΠΑΠ%') order by UPPER(s.EPI),UPPER(s.ONO) ",
     true},
    {"velmora_staff", "TM00001", "select * from STAFF where ID='TM00001' order by 1 ", true},
    {"velmora_staff", "TM00001", "select MAX(ID) from STAFF where ID like 'TE%'", true},
    {"velmora_staff", "TM00001",
     "select count(*) from STAFF where UPPER(EPI)=UPPER('Παπαδόπουλος') and UPPER(ONO)=UPPER('Γεώργιος') ", true},
    {"velmora_staff", "TM00001",
     "select count(*) as RES from STAFF  where ID like 'TM%' and ID<>'TM00001' and AFM='012345678'", true},
    {"velmora_staff", "NETPOST1", "select count(*) from WWW_ANAK where TIT='Ημερίδα Ηλεκτρονικής'", true},
};

// Before each test, reads from the demo the identifiers that the statements refer to through
// placeholders, and keeps them in values_ for fill.
class ClientStatementsTest : public DbTest {
protected:
    // Keyed by the placeholder with its braces. Because the closing brace is part of each key, no
    // key occurs inside another ("{K}" never matches in "{KL}"), so the map's sorted order of
    // replacement does not change the result.
    std::map<std::string, std::string> values_;

    // Runs before any actAs, so these lookups use the session DbTest::SetUp leaves, not one of the
    // roles listed in kStatements.
    void SetUp() override {
        DbTest::SetUp();
        // One row from the DE department, each column a scalar subquery: p is its registration
        // period; r is the student's registration id in that period, as text; prev is the period
        // of some active DE class (LIMIT 1 with no order, so any match); m is the lowest class
        // with distributed media that the student declared; k and kl are the lowest active,
        // non-empty classes of TM00001 whose programme id has 1 or 2, respectively, as its sixth
        // character.
        const auto v = db().query(R"SQL(
            SELECT d.reg_period AS p,
                   (SELECT id::text FROM dt.studreg WHERE stid = 'DE00002' AND perid = d.reg_period) AS r,
                   (SELECT perid FROM dt.class WHERE deptid = 'DE' AND state = 1 LIMIT 1) AS prev,
                   (SELECT min(clid) FROM dt.med_distr m JOIN dt.classd x USING (clid) WHERE x.stid = 'DE00002') AS m,
                   (SELECT min(c.id) FROM dt.class c WHERE c.staffid = 'TM00001' AND c.state = 1 AND c.cnt > 0
                       AND c.prgid LIKE '_____1') AS k,
                   (SELECT min(c.id) FROM dt.class c WHERE c.staffid = 'TM00001' AND c.state = 1 AND c.cnt > 0
                       AND c.prgid LIKE '_____2') AS kl
              FROM dt.dept d WHERE d.id = 'DE')SQL");
        // Stored bare: the statements add their own quotes, as in '{P}', while {R} stands unquoted
        // because it is compared with a numeric id.
        values_["{P}"] = v.at(0, "p").value();
        values_["{R}"] = v.at(0, "r").value();
        values_["{PREV}"] = v.at(0, "prev").value();
        values_["{M}"] = v.at(0, "m").value();
        values_["{K}"] = v.at(0, "k").value();
        values_["{KL}"] = v.at(0, "kl").value();
        // Both depend on {K}, so they must follow its assignment. {KP} is the programme of class
        // {K}, and {KS} is the lowest student id declared in that class; the class id is passed as
        // $1, not spliced into the text.
        values_["{KP}"] = db().scalar("SELECT prgid FROM dt.class WHERE id = $1", {values_["{K}"]}).value();
        values_["{KS}"] = db().scalar("SELECT min(stid) FROM dt.classd WHERE clid = $1", {values_["{K}"]}).value();
    }

    // Works on its own copy of sql and returns it with every occurrence of every key replaced.
    // Each search resumes just past the inserted value, so text that a value brings in is never
    // scanned again. If {P} held 251, "c1.ID like 'DE{P}%'" becomes "c1.ID like 'DE251%'": the
    // three characters at the match are replaced by three, and the next search starts three
    // further on.
    std::string fill(std::string sql) const {
        for (const auto& [key, value] : values_) {
            for (auto at = sql.find(key); at != std::string::npos; at = sql.find(key, at + value.size())) {
                sql.replace(at, key.size(), value);
            }
        }
        return sql;
    }
};

// Failures are recorded with EXPECT and ADD_FAILURE rather than ASSERT, so every statement is
// tried and one broken statement does not hide the ones after it; each message carries the login
// and the filled SQL.
TEST_F(ClientStatementsTest, EveryStatementRunsUnderItsSessionRole) {
    for (const auto& s : kStatements) {
        // Filling needs no database, so it happens before the session switch.
        const auto sql = fill(s.sql);
        actAs(s.role, s.login);
        // Only DbError is turned into a failure naming the statement; any other exception leaves
        // the loop and ends the test.
        try {
            const auto rows = db().query(sql);
            // For rows marked false, running without an error is the whole check.
            if (s.hasRows) {
                EXPECT_GT(rows.size(), 0u) << s.login << ": " << sql;
            }
        } catch (const DbError& e) {
            ADD_FAILURE() << s.login << ": " << e.what() << "\n" << sql;
        }
    }
}

}  // namespace
}  // namespace velmora::db::test
