select c1.*, DECODE(c1.SEX,'1','O дгкым','г дгкоуса')  as SEX_1,
TO_CHAR(SYSDATE,'DD/MM/YYYY') as SYSDATE_1
from STUD c1
where c1.ID=:ID