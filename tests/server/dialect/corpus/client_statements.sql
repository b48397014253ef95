-- Every statement and PL/SQL block the client composes, with its values
-- filled in the way the client writes them (quoted literals, dd/mm/yyyy
-- dates, :binds). One entry per statement: a "--@ id" line, then the text up
-- to the next entry. Binds are listed on the id line as name=value so that a
-- runner can execute the entry: --@ id :NAME=value :OTHER=value
--
-- Sample values: department EL, student EL10234, registration 1234, current
-- period 052, previous period 051, course EL1101 (theory) / EL1102 (lab),
-- class EL0521101, staff TM00012, declaration row 5012.

--@ session.user_staff
select * from STAFF where ID='TM00012'
--@ session.user_student
select * from STUD where ID='EL10234'
--@ session.user_misc
select * from ST_MISC where ID='NETPOST1'
--@ session.department
select * from DEPT where ID='EL'
--@ session.server_texts
select FX_GetMess(3002) M3002,  FX_GetMess(3003) M3003,  FX_GetMess(3004) M3004,  FX_GetMess(3005) M3005,  FX_GetMess(3001) M3001 from DUAL 
--@ session.commit
commit
--@ password.change_mail
begin EACCOUNT_ChangePassw('DE00002','abc1234xyz'); end;
--@ password.change_app
begin EACCOUNT_ChangeAppPassw('TM00001','qwe789rty'); end;
--@ sqltext.server_date
select SYSDATE from DUAL
--@ sqltext.stamped_one_statement
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';   update CLASS set DT2=SYSDATE where ID='EL0521101';   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ sqltext.filter_begins_with
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( (s.UCDSC LIKE 'ΠΑΠ%')) 
--@ sqltext.filter_is_null
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( (s.AT IS NuLL))  order by s.ID 
--@ sqltext.filter_not_range
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( NOT( (s.UCDSC>='Α') AND (s.UCDSC<='Γ') )) 
--@ sqltext.filter_or
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( (s.UCDSC LIKE 'ΠΑΠ%') OR (s.UCDSC LIKE '%ΚΩΝ%')) 
--@ sqltext.date_range_is_null
select c1.* from ANAKOIN c1 where 1=1  AND  (TRUNC(c1.DTIN) IS NULL)  order by c1.DTIN DESC
--@ lookup.staff_table
select ID,DSC from STAFF
--@ lookup.staff_field
select MEMAIL from STAFF where ID='TM00012'
--@ lookup.departments
select ID,ID||'-'||NAME from DEPT where TYPSXOLH<>9 order by TYPSXOLH,ID 
--@ lookup.class_states
select ID,DSC from QCLASS_STATE order by ID 
--@ lookup.yphkoot
select c1.ID,c1.ID from LU_YPHKOOT c1 order by c1.ID  
--@ lookup.qedug
select c1.ID,c1.ID||'-'||c1.DSC from QEDUG c1 order by c1.ID 
--@ lookup.qedut
select c1.ID,c1.ID||'-'||c1.DSC from QEDUT c1 order by c1.ID 
--@ lookup.qasfal
select c1.ID,c1.ID||'-'||c1.DSC from QASFAL c1 order by c1.ID 
--@ info.load_by_key
select * from CLASS where ID='EL0521101'
--@ class.caption
select c1.*, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC from CLASS c1 where ID='EL0521101'
--@ class.groups_text
select GRP from CLGRP where CLID='EL0521101' order by GRP
--@ eligibility.student_state
select State from STUD where ID='EL10234'
--@ eligibility.max_sem
select MAX(SEM) from STUDREG where STID='EL10234'
--@ eligibility.new_registration_today
insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('EL','EL10234',TRUNC(SYSDATE),'052','0',3)
--@ eligibility.new_registration_dated
insert into STUDREG(DEPTID,STID,DT,PERID,FINALIZED,SEM) values ('EL','EL10234','01/10/2025','052','0',1)
--@ eligibility.dept_candhl
select F_DEPT_CANDHL ('EL') from DUAL
--@ eligibility.find_registration
select ID from STUDREG where STID='EL10234' and PERID='052'
--@ declaration.course_list
select   c1.NAME, c2.DIMO  , SUBSTR(c2.ID,3,12) as IDX  , F_STUD_CLASS_CANDHL('EL10234',c1.PRGID) as CANDHL   , F_STUD_CLASSDEG    ('EL10234',c1.ID) as DEG ,c2.SEM  , F_CLASSD_DHL (c1.ID, 'EL10234') as HASTEL  , F_CLASSD_INF1(c1.ID, 'EL10234') as CLASSDINF1  , c2.HOURS,c2.FORTOSERG, c2.XARAKTHR, c2.ALYSID, c2.HR_ASKHS  , c2.MASTID, c2.ISYPOXR  , c1.ID as ID_CLASSID, c1.CNT_MED , c1.NEED_MED   from CLASS c1, DEPTPRG c2  where c1.ID like 'EL052%' and c1.PRGID=c2.ID and c1.ISACTIVE='1'  order by c2.ORD1,c1.ID 
--@ declaration.instructions
select DHL_SYMB from DEPT2 where ID='EL'
--@ declaration.finalized_state
select FINALIZED from STUDREG where ID=1234
--@ declaration.save_block
BEGIN P1.USRID:='EL10234';P1.USRIP:='192.168.1.20';    delete from CLASSD where STREG=1234 and CLID='EL0521201' ; update CLASSD set COMM=COMM  , TELIKO ='1' , MEDID ='' where STREG=1234 and CLID='EL0521102' ; insert into CLASSD(STREG,STID,CLID,TELIKO, MEDID) values (1234,'EL10234','EL0521101','0','MED00017' ) ;   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ declaration.save_block_textbook_only
BEGIN P1.USRID:='EL10234';P1.USRIP:='192.168.1.20';    update CLASSD set COMM=COMM  , TELIKO ='0' , MEDID ='MED00021' where STREG=1234 and CLID='EL0521101' ;   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ declaration.check_fin
select F_DHLOSH_CHECK_FIN(1234) from DUAL
--@ declaration.count_declared
select count(*) from CLASSD where STREG=1234
--@ declaration.finalize
update STUDREG set FINALIZED=1 where ID=1234
--@ checker.registration
select c1.*, c2.DSC as STUDDSC, c2.ACTV as STUDACTV,    c2.PEREISAG as STUDPEREISAG, c2.EXKATAT as  STUDEXKATAT,    F_STUD_SEM(c2.PEREISAG, c2.EXKATAT,c1.PERID,c2.DEPTID, c2.EXAMANAST) as XCURREXAM  from STUDREG c1,STUD c2 where c1.STID=c2.ID and c1.ID=1234
--@ checker.all_declarations
select c1.*, c2.* from CLASSD c1, DEPTPRG c2 where c1.PRGID=c2.ID and c1.STID='EL10234'
--@ checker.grades
select c1.*, c2.ISYPOXR, c2.ISACTIVE, c2.EPIL from STGRAD c1, DEPTPRG c2 where c1.PRGID=c2.ID and c1.STID='EL10234'
--@ checker.prerequisites
select * from DEPTPRGD where ID1 like 'EL%'
--@ checker.department
select * from DEPT c1 where ID='EL'
--@ checker.groups
select * from DEPTPRG_EPIL where ID like 'EL%' and ACTV='1' 
--@ checker.group_members
select c1.* from DEPTPRG_EPILD c1, DEPTPRG_EPIL c2 where c1.EPILID=c2.ID and c1.EPILID like 'EL%' and c2.ACTV='1' 
--@ checker.programme
select c1.* from DEPTPRG c1 where c1.ID like 'EL%'
--@ checker.clear_errors
delete from STUDREGERR where POSTCH=1 and STID='EL10234'
--@ checker.previous_compulsory
select c1.ID,c1.STREG,c1.STID,c1.CLID,c1.PRGID, c2.DEG1,c2.DEG2  from CLASSD c1, STGRAD c2 , DEPTPRG c3   where (c1.STID=c2.STID(+)) and (F_DEPTPRG_MASTID(c1.PRGID)=c2.PRGID(+)) and (c1.PRGID=c3.ID)   and c3.IsYPOXR='1' and c3.EPIL='0' and c3.ISTEACHED='1' and c3.ISACTIVE='1'   and c1.STID='EL10234' and c1.CLID like 'EL051%'  and c3.SEMINT<=3  order by c3.ORD1, c3.ID 
--@ checker.error_row
begin STUDREGERR_INS('EL10234','-','Ώρες :32 υπερβαίνουν το όριο : 30',51,'052' ); commit; end;
--@ checker.error_row_passed
begin STUDREGERR_INS('EL10234','EL1101','',-1,'052' ); commit; end;
--@ checker.error_row_quote
begin STUDREGERR_INS('EL10234','-','Εξάμηνο 2 <3>. Δεν έχουν δηλωθεί όλα τα μαθήματα. 1,6,2,4,0#2,6,0,0,1',68,'052' ); commit; end;
--@ printout.department :ID=EL
select * from DEPT  
where ID=:ID
--@ printout.student :ID=EL10234
select c1.*, DECODE(c1.SEX,'1','O ΔΗΛΩΝ','Η ΔΗΛΟΥΣΑ')  as SEX_1,
TO_CHAR(SYSDATE,'DD/MM/YYYY') as SYSDATE_1
from STUD c1
where c1.ID=:ID 
--@ printout.classes :ID=EL10234 :STREG=1234
select SUBSTR(c1.CLID,6,12) as ID1, c2.Name
,c3.DIMO, DECODE(c1.TELIKO,'1','v',' ') as TELIKO_1
,c3.DIMO, DECODE(c1.TELIKO,'1',' ','ν') as PARAKOL_1
,c1.* 
,c3.FortosErg, c3.Hours
, c3.XARAKTHR
from CLASSD c1, CLASS c2, DEPTPRG c3
where c1.CLID=c2.ID and c2.PRGID=c3.ID and
c1.STID=:ID and c1.STREG=:STREG
order by c1.CLID 
--@ printout.hours :STREG=1234
select  c3.SEM, c3.IsErgast,
SUM(c3.HOURS) as xDM
from CLASSD c1, CLASS c2, DEPTPRG c3
where c1.CLID=c2.ID and c2.PRGID=c3.ID
and c1.STREG=:STREG
group by c3.SEM, c3.IsErgast
--@ printout.registration
select * from STUDREG where ID=1234
--@ groups.grouped_classes
select c1.*,c2.NAME as CL_NAME, c3.DSC as GRP_DSC, c2.GRPCNT  from CLASSD c1, CLASS c2, CLGRP c3  where c1.CLID=c2.ID and c1.GRPID=c3.ID   and c1.STID='EL10234' and c2.PERID='052'
--@ groups.groups_of_class
select c1.* from CLGRP c1 where CLID='EL0521102' order by GRP
--@ groups.set_group
BEGIN P1.USRID:='EL10234';P1.USRIP:='192.168.1.20';   CLASSD_SET_GRP(5012,'2'); commit;   P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ grades.programme :STID=EL10234 :DEPTID=EL :QMINDEG=0
select
t2.ID as PRG_ID,
t2.Name , t2.SEM, t2.KATEY
,t1.*, t2.XARAKTHR, t2.PKAT1DSC, t2.ISYPOXR, t2.EPIL, t2.DIMO
from DT.STGRAD t1, DT.DEPTPRG t2
where (t2.ID=t1.PRGID(+)) and (t2.IsMast='1') 
and t1.stid(+) = :stid  and  (t2.DEPTID=:DEPTID)
and ( (t2.ISACTIVE='1') or (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>0) )
and (NVL(t1.DEG1,0)+NVL(t1.DEG2,0)+NVL(t1.DEG,0)>:qMinDEG) 
order by t2.ORD1
--@ grades.degree
select c1.ID,c1.DEG,c1.DTPRAKT from STUD_PTYX c1 where ID='EL10234'
--@ grades.all_exams
select c1.DEG1, c1.DEG2, c1.DEG3, c1.DEG, c1.DT,   c2.NAME,c2.PERID, c2.PRGID  from CLASSD c1, CLASS c2  where c1.CLID=c2.ID and c1.STID='EL10234' order by c2.PERIDSORT, c2.PRGID 
--@ history.registrations :STID=EL10234
select c1.* 
from STUDREG c1
where stid = :stid
order by c1.DT DESC
--@ history.classes :STREG=1234
select c1.ROWID,c1.*, c3.DIMO,
SUBSTR(F_CLASSD_DEPTPRGNAME(c1.ID),1,60) as XCLASSNAME
 from CLASSD c1, CLASS c2, DEPTPRG c3
where streg = :streg
and c1.CLID=c2.ID and c2.PRGID=c3.ID
order by CLID
--@ programme.active
select c1.ID, c1.SEM,c1.NAME, c1.PKAT1DSC, c1.XARAKTHR,   c1.ALYSID, c1.HOURS, c1.HR_ASKHS, c1.DIMO, c1.FORTOSERG,   DECODE(c1.IsERGAST,'1','*','') as C_ISERGAST, c1.COMMPRG   , c1.ISERGAST, c1.ISYPOXR, c1.EPIL, c1.KATEY,c1.ISACTIVE,c1.ISTEACHED  from DEPTPRG c1  where c1.ID like 'EL%' and IsMAST='0'  and IsActive='1'  order by c1.SEM, c1.ORD1 
--@ programme.all
select c1.ID, c1.SEM,c1.NAME, c1.PKAT1DSC, c1.XARAKTHR,   c1.ALYSID, c1.HOURS, c1.HR_ASKHS, c1.DIMO, c1.FORTOSERG,   DECODE(c1.IsERGAST,'1','*','') as C_ISERGAST, c1.COMMPRG   , c1.ISERGAST, c1.ISYPOXR, c1.EPIL, c1.KATEY,c1.ISACTIVE,c1.ISTEACHED  from DEPTPRG c1  where c1.ID like 'EL%' and IsMAST='0'  order by c1.SEM, c1.ORD1 
--@ programme.group_members
select c1.*,c2.NAME from DEPTPRG_EPILD c1, DEPTPRG c2  where c1.PRGID0=c2.ID and c1.EPILID like 'EL%'
--@ programme.active_groups
select c1.* from DEPTPRG_EPIL c1 where c1.ID like 'EL%' and c1.ACTV='1' 
--@ textbook.list
select  m.ID,m.ISBN,m.DEPTID,m.DSC,m.TYP,  m.AUTHOR,m.OIKOS,m.TOPOSPUB,m.YRPUB,  d.EPISTR as DISTR_EPISTR   from MED_DISTR d , MEDIA m   where d.MEDID=m.ID and d.CLID='EL0521101'
--@ myclasses.active
select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC   ,F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,'TM00012') as cEDGRP   from CLASS c1  where (STAFFID='TM00012'  or c1.ID in (select CLID from CLGRP where STAFFIDS like '%TM00012;%') ) and c1.ISACTIVE='1'  order by ID
--@ myclasses.all
select c1.*, F_DEPT_SNAME(c1.DEPTID) as FDEPTSNAME, F_PERDSC(c1.PERID, c1.DEPTID) as FPERDSC   ,F_CLGRP_GET1(ID) as cALLGRP, F_CLGRP_GET1(ID,1,'TM00012') as cEDGRP   from CLASS c1  where (STAFFID='TM00012'  or c1.ID in (select CLID from CLGRP where STAFFIDS like '%TM00012;%') ) order by ID
--@ myclasses.class_info
select c1.*, c2.NAME as DEPTNAME, c3.DSC as STAFFNAME,   c4.SEM, c4.DIMO, c4.HOURS, c4.ISERGAST,c4.ISYPOXR,   c4.FORTOSERG  from CLASS c1, DEPT c2, STAFF c3, DEPTPRG c4  where c1.DEPTID=c2.ID and c1.STAFFID=c3.ID and c1.PRGID=c4.ID   and c1.ID='EL0521101'
--@ myclasses.calc_type
select DSCBIG from QCALCTYP where ID='2'
--@ gradeentry.is_lab
select ISERGAST from DEPTPRG where ID='EL1102'
--@ gradeentry.list_by_name
select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1  from CLASSD c1, STUD c2  where c1.STID=c2.ID    and c1.CLID='EL0521101' order by c2.DSC,c1.STID  
--@ gradeentry.list_one_group
select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1  from CLASSD c1, STUD c2  where c1.STID=c2.ID    and c1.CLID='EL0521102' AND  (c1.GRP='2')  order by c1.STID
--@ gradeentry.list_groups
select c1.*, c2.DSC, UPPER(c2.DSC) as UCDSC, F_CLASSD_CNT1(c1.PRGID, c1.STID) as CNT1  from CLASSD c1, STUD c2  where c1.STID=c2.ID    and c1.CLID='EL0521102' AND  ( c1.GRP IN ( '1','3' ) )  order by c2.DSC,c1.STID  
--@ gradeentry.other_classes
select c1.*, c3.DSC  from CLASSD c1, CLASS c2, STAFF c3  where c1.CLID=c2.ID and c2.STAFFID=c3.ID   and c2.PRGID='EL1101'and c1.STID ='EL10234' and c1.CLID<>'EL0521101' order by c1.ID
--@ gradeentry.post_grade
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';UPDATE DT.CLASSD SET DEG2=7.5 WHERE ID=5012 ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ gradeentry.post_grade_comment
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';UPDATE DT.CLASSD SET DEG1=6, COMM='Δεν προσήλθε στην πρόοδο' WHERE ID=5013 ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ gradeentry.post_grade_cleared
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';UPDATE DT.CLASSD SET DEG3=NULL WHERE ID=5014 ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ papers.list
select c1.*, c3.DSC , c2.*  from CLASSD_INDEG c1, CLASSD c2, STUD c3  where c1.CLID=c2.CLID and c1.STID=c2.STID and c1.STID=c3.ID   and c1.CLID='EL0521101' and c1.DEGKIND=2 order by c1.AA 
--@ papers.list_group
select c1.*, c3.DSC , c2.*  from CLASSD_INDEG c1, CLASSD c2, STUD c3  where c1.CLID=c2.CLID and c1.STID=c2.STID and c1.STID=c3.ID   and c1.CLID='EL0521102' and c1.DEGKIND=3 AND  (c2.GRP='1')  order by c1.AA 
--@ papers.students
select c1.*, UPPER(c2.DSC) as DSC, c1.CLID||';'||c1.STID as cKEYF  from CLASSD c1, STUD c2  where c1.STID=c2.ID  and c1.CLID='EL0521101'
--@ papers.stored_grade
select * from CLASSD_INDEG  where CLID='EL0521101' and STID='EL10234' and DEGKIND='2'
--@ papers.record_grade
begin CLASSD_INDEG_InVals('EL0521101','EL10234','2',7.5); end;
--@ papers.finalize
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';    CLASSD_INDEG_FINALIZE('EL0521101','EL10234',7.5,2);  CLASSD_INDEG_FINALIZE('EL0521101','EL10377',8.0,2);    P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ papers.post_grade
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';UPDATE DT.CLASSD_INDEG SET DEG0=6.25 WHERE CLID='EL0521101' AND STID='EL10234' AND DEGKIND=2 ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ delivery.responsible
select STAFFID from CLASS where ID='EL0521101'
--@ delivery.deliver
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';   update CLASS set DT0=SYSDATE where ID='EL0521101';  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ sheet.class
select c1.*, c2.DSC, c3.ISERGAST  from CLASS c1, STAFF c2, DEPTPRG c3  where c1.STAFFID=c2.ID and c1.PRGID=c3.ID    and c1.ID='EL0521101'
--@ sheet.by_name
select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and c1.CLID='EL0521101' order by c2.DSC, c1.STID 
--@ sheet.by_code
select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and c1.CLID='EL0521101' order by c1.STID 
--@ sheet.by_grade
select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and c1.CLID='EL0521101' order by c1.DEG DESC,c1.STID 
--@ sheet.unsorted
select c1.*, c2.AA, c2.DSC, c2.PEREISAG  from CLASSD c1, STUD c2  where c1.STID=c2.ID and c1.CLID='EL0521101'
--@ announce.courses
select c1.ID, c1.ID||'-'||c1.SEM||'-'||c1.NAME from DEPTPRG c1  where ID like 'EL%'  and IsMast='0' and IsActive='1'  order by SEM,NAME 
--@ announce.insert
insert into ANAKOIN (APOSTID,AFORA_TYPE,AFORAID,DSC,URL,DTEND) VALUES ('TM00012','1','EL1101','Η πρόοδος μεταφέρεται την Πέμπτη 17/12 ώρα 10:00','http://www.example.edu/c1/N_Show_Classd1?p_clid=EL0521101','31/12/2026') 
--@ announce.insert_no_date
insert into ANAKOIN (APOSTID,AFORA_TYPE,AFORAID,DSC,URL,DTEND) VALUES ('TM00012','2','EL','Αλλαγή ωραρίου γραμματείας','','') 
--@ announce.list_all
select c1.* from ANAKOIN c1 where 1=1  order by c1.DTIN DESC
--@ announce.list_filtered
select c1.* from ANAKOIN c1 where 1=1  AND c1.AFORA_TYPE='1' AND c1.AFORAID like 'EL%' AND c1.DTEnd>=TRUNC(SYSDATE) AND ( (TRUNC(c1.DTIN)>='01/12/2026') AND (TRUNC(c1.DTIN)<='13/12/2026') )  order by c1.DTIN DESC
--@ announce.list_day
select c1.* from ANAKOIN c1 where 1=1  AND c1.DTEnd>=TRUNC(SYSDATE) AND (TRUNC(c1.DTIN)='13/12/2026')  order by c1.DTIN DESC
--@ labgroups.students
select c1.ID, c1.STID, c1.CLID, c1.GRP, c2.DSC  from CLASSD c1, STUD c2  where c1.STID=c2.ID  and c1.CLID='EL0521102' order by c2.DSC  
--@ labgroups.students_of_group
select c1.ID, c1.STID, c1.CLID, c1.GRP, c2.DSC  from CLASSD c1, STUD c2  where c1.STID=c2.ID  and c1.CLID='EL0521102' AND  c1.GRP='1' order by c2.DSC  
--@ labgroups.move
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';   update CLASSD set GRP='2' where ID=5012 and GRP<>'2';
update CLASSD set GRP='2' where ID=5020 and GRP<>'2';
update CLASSD set GRP='2' where ID=5031 and GRP<>'2';
  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ labgroups.groups
select c1.*, F_CLGRP_CNT(c1.CLID,c1.GRP) as cCNT  from CLGRP c1 where CLID='EL0521102' order by GRP 
--@ labgroups.post_new_group
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';INSERT INTO DT.CLGRP (CLID,GRP,DSC,STAFFIDS,CAP1,ACTV1) VALUES ('EL0521102','3','Τμήμα Πέμπτης','TM00012;TE00007;',12,'1') ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ labgroups.post_changed_group
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';UPDATE DT.CLGRP SET STAFFIDS='TM00012;' WHERE ID='EL05211023' ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ labgroups.post_deleted_group
BEGIN P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';DELETE FROM DT.CLGRP WHERE ID='EL05211023' ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ web.title_exists
select count(*) from WWW_ANAK where TIT='Ημερίδα Ενέργειας'
--@ web.insert
insert into WWW_ANAK (USR,TIT,HomePage,Img,fils,DTEND) values ('NETPOST1','Ημερίδα Ενέργειας','hmerida.htm','hmerida.jpg','programma.pdf;afisa.pdf','20/01/2027') 
--@ staff.search
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  order by UPPER(s.EPI),UPPER(s.ONO) 
--@ staff.search_category
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  (s.KAT='TM')  order by s.ID 
--@ staff.search_categories_names
select s.*, F_STAFF_SYMB_AE(s.ID, 0)  SYMBDEPT_ from STAFF s where 1=1  AND  ( s.KAT IN ( 'TM','TE' ) )  AND  ( (s.UCDSC LIKE 'ΠΑΠ%'))  AND  ( (s.AT LIKE 'ΑΒ123456%'))  order by UPPER(s.EPI),UPPER(s.ONO) 
--@ staff.record :ID=TM00012
select * from STAFF where ID=:ID order by 1 
--@ staff.next_code
select MAX(ID) from STAFF where ID like 'TE%'
--@ staff.same_name
select count(*) from STAFF where UPPER(EPI)=UPPER('Παπαδόπουλος') and UPPER(ONO)=UPPER('Γιώργος') 
--@ staff.duplicate_afm
select count(*) as RES from STAFF  where ID like 'TM%' and ID<>'TM00012' and AFM='012345678'
--@ staff.duplicate_at
select count(*) as RES from STAFF  where ID like 'TM%' and ID<>'TM00012' and AT='ΑΒ123456'
--@ staff.post_row
BEGIN P1.USRID:='TM00001';P1.USRIP:='192.168.1.40';UPDATE DT.STAFF SET ADDR='Οδός Ερμού 12', CITY='Βέρκαλη', DTBIRTH='04/05/1971' WHERE ID='TM00012' ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
--@ staff.post_new_row
BEGIN P1.USRID:='TM00001';P1.USRIP:='192.168.1.40';INSERT INTO DT.STAFF (ID,EPI,ONO,KAT,ATDT) VALUES ('TE00031','Νικολάου','Ελένη','TE',TO_DATE('01/09/2026 09:30:00','DD/MM/YYYY HH24:MI:SS')) ;  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT; END;
