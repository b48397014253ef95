#!/usr/bin/python3
"""The teacher's road in the real program: his classes, grades typed into the
class list, exam-paper grades recorded and transferred, two deliveries, the
definitive grade sheet printed to a PDF file, an announcement about the
course, two students moved to another laboratory group, and a file sent to his
remote folder and fetched back; each step checked against the database (or the
server's files folder)."""

import os
import subprocess
import sys

import velmora_drive
from velmora_drive import expect

CLASS_CODE = r"[A-Z]{2}\d{7}"


def pick_class(r, login):
    """A class of his own that is being graded, with at least four declared students, no
    kind delivered yet and the deadlines of the A' exam and of the final
    grades ahead, not a laboratory (whose kind is fixed)."""
    rows = r.sql(
        "select c.id from dt.class c join dt.deptprg p on p.id = c.prgid "
        "where c.staffid = '%s' and c.isactive = '1' and c.state = '1' and p.isergast = '0' "
        "and c.dt1 is null and c.dt2 is null and c.dt3 is null and c.dt0 is null "
        "and c.dtdeg2 >= current_date and c.dtdeg0 >= current_date "
        "and (select count(*) from dt.classd d where d.clid = c.id) >= 4 order by c.id" % login)
    expect(rows, "the demo has no class of %s open for grading" % login)
    return rows[0]


def my_classes_grid(r):
    return r.find("table", within=r.window("Οι τάξεις μου"))


def choose_class(r, code):
    r.select_row(my_classes_grid(r), "ID", code, row=r.class_row)


def all_groups(r, code):
    """The group choice opens unless the class's groups (its CALLGRP and
    CEDGRP cells in My classes) leave one answer; "Όλα όσα με αφορούν",
    checked when it opens, is what he wants."""
    table = my_classes_grid(r).queryTable()
    columns = {table.getColumnHeader(c).name: c for c in range(table.nColumns)}
    row = r.class_row
    expect(table.getAccessibleAt(row, columns["ID"]).name == code, "row %d is not %s" % (row, code))
    every = table.getAccessibleAt(row, columns["CALLGRP"]).name
    mine = table.getAccessibleAt(row, columns["CEDGRP"]).name
    if (every == "1" and mine in ("*", "1")) or (mine != "*" and len(mine.split(",")) == 1):
        return
    dialog = r.window("Επιλογή Γρουπ")
    r.screenshot("group-choice")
    r.press("push button", "OK", within=dialog)
    r.gone("dialog", "Επιλογή Γρουπ")


def grade_text(value):
    return ("%.2f" % float(value)).replace(".", ",")


def deliver(r, code, final):
    choose_class(r, code)
    r.press("push button", "Παράδοση Βαθμολογίας")
    window = r.window("Παράδοση/Εκτύπωση Βαθμολογίας")
    if final:
        r.press("radio button", "Τελικής Βαθμολογίας (Εργαστήρια)", within=window)
    else:
        r.press("radio button", "Περίοδου", within=window)
        r.click(r.find("combo box", within=window))
        r.press("list item", "Α' Εξεταστική")
    button = r.find("push button", "Παράδοση", within=window)
    r.wait_for("the delivery button enabled", lambda: button.getState().contains(velmora_drive.pyatspi.STATE_ENABLED))
    r.screenshot("delivery-final" if final else "delivery-kind2")
    r.click(button)
    # Students without a grade are asked about first.
    said = r.message("", "ΟΚ")
    if "Λείπουν βαθμοί" in said:
        said = r.message("Παράδοση Βαθμολογίας", "ΟΚ")
    expect(said.startswith("Παράδοση Βαθμολογίας"), "delivery asked: " + said)
    r.message("Η παράδοση έγινε ηλεκτρονικά!")
    r.gone("dialog", "Παράδοση/Εκτύπωση Βαθμολογίας")


def road(r):
    login = r.log_in("teacher")
    r.find("push button", "Οι Τάξεις Μου")
    r.screenshot("main-window")

    # My classes: every active class he is responsible for or teaches a
    # group of, in the order of their codes, as the database has them.
    r.press("push button", "Οι Τάξεις Μου")
    grid = my_classes_grid(r)
    expected = r.sql(
        "select id from dt.class where isactive = '1' and (staffid = '%s' or id in "
        "(select clid from dt.clgrp where staffids like '%%%s;%%')) order by id" % (login, login))
    table = grid.queryTable()
    id_column = [c for c in range(table.nColumns) if table.getColumnHeader(c).name == "ID"][0]
    r.wait_for("the class rows", lambda: table.nRows == len(expected))
    listed = [table.getAccessibleAt(row, id_column).name for row in range(table.nRows)]
    expect(listed == expected, "My classes lists %s, the database %s" % (listed[:5], expected[:5]))
    r.screenshot("my-classes")

    code = pick_class(r, login)
    r.class_row = listed.index(code)  # the list keeps its order when it is read again
    students = r.sql("select d.stid from dt.classd d join dt.stud s on s.id = d.stid where d.clid = '%s' "
                     "order by s.dsc, d.stid" % code)

    # Grade entry: the A' exam grades of the first two students in the list,
    # typed down the column; each row is written when he leaves it.
    choose_class(r, code)
    r.press("push button", "Εισαγωγή Βαθμολογίας σε κατάσταση")
    all_groups(r, code)
    window = r.window("Εισαγωγή Βαθμολογίας")
    r.press("push button", "Εμφάνιση Δηλωθέντων Σπουδαστών", within=window)
    entry = r.find("table column header", "Κωδ.Σπουδ", within=window).parent
    r.find("table cell", students[0], within=entry)
    typed = {students[0]: ("8", "8.00"), students[1]: ("6,5", "6.50")}
    r.click(r.cell(entry, students[0], "Α'Εξετ"))
    for student in students[:2]:
        r.type(typed[student][0])
        r.key("Return")
    grades = "select d.stid || '|' || coalesce(d.deg2::text, '') from dt.classd d where d.clid = '%s' " \
             "and d.stid in ('%s', '%s') order by d.stid" % (code, students[0], students[1])
    want = sorted("%s|%s" % (s, typed[s][1]) for s in students[:2])
    r.wait_for("the typed grades in the database", lambda: r.sql(grades) == want)
    for student in students[:2]:
        shown = r.text(r.cell(entry, student, "Α'Εξετ"))
        expect(shown == grade_text(typed[student][1]), "%s shows %r" % (student, shown))
    r.screenshot("grade-entry")
    r.key("Escape")
    r.gone("dialog", "Εισαγωγή Βαθμολογίας")

    # Exam papers: the third student's paper by his registration number; a
    # grade above 10 is refused, 7,5 is recorded, then transferred once.
    paper_student = students[2]
    r.press("push button", "Εισαγωγή Βαθμολογίας από αταξινόμητα γραπτά")
    all_groups(r, code)
    papers = r.window("Εισαγωγή βαθμολογίας από γραπτά")
    r.screenshot("paper-list")
    r.press("push button", "Εισαγωγή Βαθμών", within=papers)
    dialog = r.window("Εισαγωγή Βαθμού Γραπτού")
    r.press("radio button", "Αριθμό Μητρώου", within=dialog)
    number = r.find("text", within=dialog, index=0)
    r.click(number)
    r.type(str(int(paper_student[2:])))
    r.key("Return")
    found = r.find("table cell", paper_student, within=dialog)
    expect(found is not None, "the paper dialog did not find " + paper_student)
    r.screenshot("paper-found")
    r.type("11")
    r.key("Return")
    r.message("Άκυρος Βαθμός!")
    paper = "select deg0 || '|' || status from dt.classd_indeg where clid = '%s' and stid = '%s' and degkind = 2" \
            % (code, paper_student)
    expect(r.sql(paper) == [], "a refused paper grade was written")
    r.key("ctrl+a")
    r.type("7,5")
    r.key("Return")
    r.wait_for("the paper grade recorded", lambda: r.sql(paper) == ["7.50|0"])
    r.press("push button", "Τέλος", within=dialog)
    r.gone("dialog", "Εισαγωγή Βαθμού Γραπτού")
    r.find("table cell", paper_student, within=papers)
    r.screenshot("paper-recorded")
    r.press("push button", "Οριστικοποίηση Βαθμολογίας", within=papers)
    r.message("Οριστικοποίηση Βαθμολογίας")
    r.wait_for("the paper grade transferred", lambda: r.sql(paper) == ["7.50|2"])
    transferred = r.sql("select deg2 from dt.classd where clid = '%s' and stid = '%s'" % (code, paper_student))
    expect(transferred == ["7.50"], "the transferred grade is %s" % transferred)
    r.screenshot("paper-transferred")
    r.key("Escape")
    r.gone("dialog", "Εισαγωγή βαθμολογίας από γραπτά")

    # Delivery of the A' exam grades, then of the final grades.
    stamped = "select count(*) from dt.class where id = '" + code + "' and %s is not null"
    deliver(r, code, final=False)
    r.wait_for("the A' exam delivery stamp", lambda: r.sql(stamped % "dt2") == ["1"])

    # That kind is closed now: grade entry says so and shows the list read
    # only, so a grade typed into it is not written.
    choose_class(r, code)
    r.press("push button", "Εισαγωγή Βαθμολογίας σε κατάσταση")
    all_groups(r, code)
    window = r.window("Εισαγωγή Βαθμολογίας")
    r.press("push button", "Εμφάνιση Δηλωθέντων Σπουδαστών", within=window)
    r.message("Η βαθμολογία έχει παραδοθεί στις")
    entry = r.find("table column header", "Κωδ.Σπουδ", within=window).parent
    ungraded = r.sql("select stid from dt.classd where clid = '%s' and deg2 is null" % code)
    closed = [s for s in students[3:] if s in ungraded]
    expect(closed, "every other student of %s has an A' exam grade" % code)
    closed = closed[0]
    r.click(r.cell(entry, closed, "Α'Εξετ"))
    r.type("9")
    r.key("Return")
    r.screenshot("grade-entry-delivered")
    expect(r.text(r.cell(entry, closed, "Α'Εξετ")) == "", "a delivered kind took a typed grade")
    r.key("Escape")
    r.gone("dialog", "Εισαγωγή Βαθμολογίας")
    unchanged = r.sql("select count(*) from dt.classd where clid = '%s' and stid = '%s' and deg2 is null"
                      % (code, closed))
    expect(unchanged == ["1"], "a grade was written for %s after the delivery" % closed)
    deliver(r, code, final=True)
    r.wait_for("the final delivery stamp", lambda: r.sql(stamped % "dt0") == ["1"])
    r.screenshot("my-classes-delivered")

    # The definitive grade sheet: sorted by registration number, previewed,
    # and printed to a PDF file (the machine has no printer).
    pdf = os.path.join(r.artifacts, "sheet-definitive.pdf")
    choose_class(r, code)
    r.press("push button", "Οριστική Εκτύπωση Βαθμολογίου")
    r.window("Ταξινόμηση")
    r.press("list item", "Αριθμό Μητρώου")
    r.key("Return")
    preview = r.window("Βαθμολογία μαθήματος (Οριστική) " + code, timeout=40)
    r.screenshot("sheet-preview")
    r.press("push button", "Print", within=preview)
    printing = r.window("Print")
    r.find("combo box", "Print to File (PDF)", within=printing)
    r.replace_text(r.find("text", "Output file:", within=printing), pdf)
    r.screenshot("sheet-print-to-file")
    r.press("push button", "Print", within=printing)
    r.wait_for("the PDF file", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, timeout=40)
    r.gone("dialog", "Βαθμολογία μαθήματος (Οριστική) " + code)
    text = r.pdf_text(pdf)
    issued = r.sql("select code from dt.paper_code where login = '%s' and document = '%s' order by issued desc"
                   % (login, login + "," + code))
    expect(len(issued) == 1, "the database issued %d codes for the sheet" % len(issued))
    expect("ID=" + issued[0] in text, "the sheet does not carry the code %s" % issued[0])
    title = r.sql("select name from dt.class where id = '%s'" % code)[0]
    for line in ("Βαθμολογία μαθήματος (Οριστική)", "Μάθημα : " + code, title, "ΤΜΗΜΑ : ΗΛΕΚΤΡΟΝΙΚΗΣ"):
        expect(line in text, "the sheet lacks %r" % line)
    for student in students:
        name = r.sql("select dsc from dt.stud where id = '%s'" % student)[0]
        expect(name in text, "the sheet lacks the student %r" % name)

    # An announcement about the course of the class.
    choose_class(r, code)
    r.press("push button", "Ανακοίνωση")
    window = r.window("Καταχώρηση νέας ανακοίνωσης")
    title = "Αναπλήρωση διάλεξης " + code
    body = "Η διάλεξη της Τρίτης γίνεται την Πέμπτη στις 10:00."
    r.enter_text(r.find("text", "Σύντομος Τίτλος :", within=window), title)
    r.enter_text(r.find("text", "Σύντομο κείμενο ανακοίνωσης :", within=window), body)
    r.screenshot("announcement")
    r.press("push button", "Καταχώρηση", within=window)
    r.message("Η καταχώρηση έγινε")
    posted = r.sql("select apostid || '|' || afora_type || '|' || aforaid || '|' || replace(dsc, chr(10), '/') "
                   "|| '|' || url from dt.anakoin where dsc like '%s%%'" % title)
    expect(posted == ["%s|1|%s|%s/%s|http://localhost/c1/N_Show_Classd1?p_clid=%s"
                      % (login, code[:2] + code[5:], title, body, code)], "the announcement row: %s" % posted)
    # The group split of a laboratory class of his: the first two students
    # of group 1 moved, in one block, to group 2 (the target the window
    # offers first).
    lab = r.sql(
        "select c.id from dt.class c join dt.deptprg p on p.id = c.prgid "
        "where c.staffid = '%s' and c.isactive = '1' and p.isergast = '1' "
        "and (select count(*) from dt.classd d where d.clid = c.id and d.grp = '1') >= 2 "
        "and exists (select 1 from dt.clgrp g where g.clid = c.id and g.grp = '2' and g.actv1 = '1' "
        "and g.cap1 - (select count(*) from dt.classd d where d.clid = c.id and d.grp = '2') >= 2) "
        "order by c.id" % login)
    expect(lab, "the demo has no laboratory class of %s with room in group 2" % login)
    lab = lab[0]
    r.select_row(my_classes_grid(r), "ID", lab, row=listed.index(lab))
    r.press("push button", "Χωρισμός τάξης σε Group")
    window = r.window("Χωρισμός Τάξης Σε Γκρουπ")
    r.find("combo box", "2", within=window)
    split = r.find("table", within=window)
    moving = r.sql("select s.dsc || '|' || d.stid from dt.classd d join dt.stud s on s.id = d.stid "
                   "where d.clid = '%s' and d.grp = '1' order by s.dsc, d.stid limit 2" % lab)
    names = [line.split("|")[0] for line in moving]
    r.click(r.find("table cell", names[0], within=split))
    x, y, w, h = r.extents(r.find("table cell", names[1], within=split))
    r.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
    r.xdotool("keydown", "shift", "click", "1", "keyup", "shift")
    r.screenshot("group-split-chosen")
    r.press("push button", "Μετακίνηση επιλεγμένων σε Γκρουπ >>", within=window)
    moved = "select d.stid from dt.classd d where d.clid = '%s' and d.grp = '2' order by d.stid" % lab
    r.wait_for("the two students in group 2", lambda: r.sql(moved) == sorted(line.split("|")[1] for line in moving))
    for name in names:
        r.wait_for("%s shown in group 2" % name, lambda: r.text(r.cell(split, name, "Γκρουπ")) == "2")
    r.screenshot("group-split-moved")
    r.key("Escape")
    r.gone("dialog", "Χωρισμός Τάξης Σε Γκρουπ")

    r.key("Escape")
    r.gone("dialog", "Οι τάξεις μου")

    # Remote files: a file of his home folder sent to his folder on the
    # server, removed here, and fetched back.
    name = "Σημειώσεις-" + code + ".bin"
    local = os.path.join(r.home, name)
    content = os.urandom(5000) + "Ελληνικά\n".encode()
    with open(local, "wb") as f:
        f.write(content)
    r.press("push button", "...")
    r.key("Down", "Down", "Return")  # the second item: "Τα απομακρυσμένα αρχεία μου"
    window = r.window("Τα απομακρυσμένα αρχεία μου")
    r.click(r.find("combo box", within=window))
    r.press("list item", r.home)
    trees = r.all("tree", within=window)
    local_list, remote_list = sorted(trees, key=lambda t: r.extents(t)[0])
    r.click(r.find("table cell", name, within=local_list))
    r.screenshot("remote-files-chosen")
    r.click(r.described("push button", "Αποστολή", within=window))
    stored = os.path.join(r.inst, "files", login, name)
    r.wait_for("the file on the server", lambda: os.path.exists(stored) and open(stored, "rb").read() == content)
    r.find("table cell", name, within=remote_list)
    r.screenshot("remote-files-sent")
    os.remove(local)
    r.click(r.find("table cell", name, within=remote_list))
    r.click(r.described("push button", "Λήψη", within=window))
    r.wait_for("the file fetched back", lambda: os.path.exists(local) and open(local, "rb").read() == content)
    r.screenshot("remote-files-fetched")
    r.key("Escape")
    r.gone("dialog", "Τα απομακρυσμένα αρχεία μου")


if __name__ == "__main__":
    sys.exit(velmora_drive.main(road, "teacher"))
