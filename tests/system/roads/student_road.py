#!/usr/bin/python3
"""The student's road in the real program: log in, see his grades, declare a
class and save the declaration, each step checked against the database."""

import os
import sys

import velmora_drive
from velmora_drive import expect


def grade_text(value):
    return ("%.2f" % float(value)).replace(".", ",") if value else ""


def road(r):
    login = r.log_in("student")
    dept = login[:2]

    # The main window names him as the database does.
    r.find("push button", "Καταχώρηση Νέας Δήλωσης Μαθημάτων")
    user_frame = r.find("label", "Κωδικός :").parent
    code_box = r.find("text", index=0, within=user_frame)
    r.wait_for("his code in the main window", lambda: r.text(code_box) == login)
    name = r.sql("select epi || ' ' || ono from dt.stud where id = '%s'" % login)[0]
    name_box = r.find("text", index=1, within=user_frame)
    expect(r.text(name_box) == name, "the main window shows %r, the database %r" % (r.text(name_box), name))
    r.screenshot("main-window")

    # His grades: every graded course of the programme, in its order, with
    # the final grade the database holds.
    r.press("push button", "Οι βαθμοί μου")
    grid = r.find("table column header", "Κωδ.Μαθ").parent
    expected = r.sql(
        "select p.id || '|' || coalesce(g.deg::text, '') from dt.deptprg p join dt.stgrad g on g.prgid = p.id "
        "and g.stid = '%s' where p.ismast = '1' and p.deptid = '%s' and "
        "coalesce(g.deg1, 0) + coalesce(g.deg2, 0) + coalesce(g.deg, 0) > 0 order by p.ord1" % (login, dept))
    expect(expected, "the demo student has no grades")
    code_x = r.column_x(grid, "Κωδ.Μαθ")
    r.wait_for("the grade rows", lambda: len([c for c in r.all("table cell", within=grid)
                                              if r.extents(c)[0] == code_x]) == len(expected))
    for line in expected:
        course, final = line.split("|")
        shown = r.text(r.cell(grid, course, "Τελικός"))
        expect(shown == grade_text(final), "%s: the final grade shows %r, the database %r" % (course, shown, final))
    r.screenshot("grades")
    r.key("Escape")
    r.gone("table column header", "Κωδ.Μαθ")

    # The declaration: tick a class not declared yet and save.
    r.press("push button", "Καταχώρηση Νέας Δήλωσης Μαθημάτων")
    r.press("push button", "ΟΚ")  # the instructions before the window
    table = r.find("table column header", "Δηλ").parent
    r.find("table cell", within=table)
    period = r.sql("select reg_period from dt.dept where id = '%s'" % dept)[0]
    code_x = r.column_x(table, "Κωδικός")
    chosen = None
    for cell in r.all("table cell", within=table):
        if r.extents(cell)[0] != code_x:
            continue
        tick = r.cell(table, cell.name, "Δηλ")
        if not r.checked(tick):
            chosen = cell.name
            break
    expect(chosen, "every class is declared already")
    r.click(r.cell(table, chosen, "Δηλ"))
    r.wait_for("the tick", lambda: r.checked(r.cell(table, chosen, "Δηλ")))
    r.screenshot("declaration-ticked")
    r.press("push button", "Καταχώρηση Αλλαγών")
    count = ("select count(*) from dt.classd d join dt.class c on c.id = d.clid where d.stid = '%s' "
             "and c.prgid = '%s' and c.perid = '%s'" % (login, dept + chosen, period))
    r.wait_for("the saved declaration row", lambda: r.sql(count) == ["1"])
    r.gone("table column header", "Δηλ")  # saving closes the window
    r.screenshot("declaration-saved")

    # Finalise: the window opens with the saved tick, finalisation asks once,
    # then offers the print-out.
    registration = r.sql("select id from dt.studreg where stid = '%s' and perid = '%s'" % (login, period))[0]
    r.press("push button", "Καταχώρηση Νέας Δήλωσης Μαθημάτων")
    r.press("push button", "ΟΚ")
    table = r.find("table column header", "Δηλ").parent
    r.wait_for("the saved tick", lambda: r.checked(r.cell(table, chosen, "Δηλ")))
    lab = dept + period + chosen
    r.press("push button", "Οριστικοποίηση Δήλωσης")
    question = r.find("text", within=r.find("push button", "Άκυρο").parent.parent)
    asked = r.text(question)
    expect("Να οριστικοποιηθεί?" in asked, "finalisation said: " + asked)
    r.screenshot("finalise-question")
    r.press("push button", "ΟΚ")
    r.wait_for("the finalised registration",
               lambda: r.sql("select finalized from dt.studreg where id = %s" % registration) == ["1"])
    # The validated print-out, to a PDF file (the machine has no printer),
    # carrying the code the database issued for this registration.
    r.message("εκτυπωθεί", "ΟΚ")
    pdf = os.path.join(r.artifacts, "declaration-validated.pdf")
    r.save_pdf_as(pdf)
    text = r.pdf_text(pdf)
    issued = r.sql("select code from dt.paper_code where kind = 'DHL' and login = '%s' and document = 'DHL,%s,%s'"
                   % (login, login, registration))
    expect(len(issued) == 1, "the database issued %d codes for the declaration" % len(issued))
    expect("ID=" + issued[0] in text, "the print-out does not carry the code %s" % issued[0])
    surname, first = r.sql("select epi || '|' || ono from dt.stud where id = '%s'" % login)[0].split("|")
    course = r.sql("select name from dt.class where id = '%s'" % lab)[0]
    for line in ("ΔΗΛΩΣΗ ΑΤΟΜΙΚΟΥ ΠΡΟΓΡΑΜΜΑΤΟΣ ΣΠΟΥΔΩΝ & ΕΓΓΡΑΦΗΣ", "ΕΠΩΝΥΜΟ :", surname, first,
                 "ΑΡ.ΜΗΤΡΩΟΥ :", login, course):
        expect(line in text, "the print-out lacks %r" % line)
    expect(any(l.split()[:1] == [chosen] and course in l for l in text.splitlines()),
           "the print-out has no line for the declared class %s %s" % (chosen, course))
    state = r.find("text", within=table.parent, index=0)
    r.wait_for("the frozen declaration", lambda: r.text(state) == "ΟΡΙΣΤΙΚΟΠΟΙΗΜΕΝΗ!")
    r.screenshot("declaration-finalised")
    r.press("push button", "Έξοδος")
    r.gone("table column header", "Δηλ")

    # The laboratory groups.
    r.press("push button", "Δηλώσεις Εργαστηρίων")
    groups = r.find("table column header", "Γκρουπ").parent
    r.click(r.find("table cell", lab, within=groups))
    r.screenshot("labgroups")
    r.press("push button", "Αλλαγή")
    pick = r.window("Επιλογή Γκρουπ Τάξης")
    choices = r.find("table column header", "Χωρητ", within=pick).parent
    r.click(r.cell(choices, "2", "Περιγραφή Γκρουπ"))
    r.screenshot("labgroups-pick")
    r.press("push button", "OK", within=pick)
    group = ("select g.grp from dt.classd d join dt.clgrp g on g.id = d.grpid where d.stid = '%s' and d.clid = '%s'"
             % (login, lab))
    r.wait_for("the move to group 2", lambda: r.sql(group) == ["2"])
    r.wait_for("the list showing group 2",
               lambda: r.text(r.cell(groups, lab, "Γκρουπ")) == "2")
    r.screenshot("labgroups-moved")


if __name__ == "__main__":
    sys.exit(velmora_drive.main(road, "student"))
