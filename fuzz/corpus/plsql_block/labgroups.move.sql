P1.USRID:='TM00012';P1.USRIP:='192.168.1.30';   update CLASSD set GRP='2' where ID=5012 and GRP<>'2';
update CLASSD set GRP='2' where ID=5020 and GRP<>'2';
update CLASSD set GRP='2' where ID=5031 and GRP<>'2';
  P1.USRID:=NULL; P1.USRIP:=NULL; COMMIT;