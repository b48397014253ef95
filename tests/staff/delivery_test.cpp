// Delivery: only the responsible teacher delivers, before the deadline;
// the stamp closes the kind (in the window and in the database) and My
// classes shows it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTest>

#include "controls/grade_statistics_panel.h"
#include "dialogs/message_window.h"

#include "data/db_error.h"
#include "data/query_dataset.h"
#include "data/sql_helpers.h"
#include "data/statements.h"
#include "domain/staff_rules.h"
#include "staff/delivery.h"
#include "staff/my_classes.h"
#include "staff/staff_windows.h"
#include "staff_support.h"
#include "util/strings.h"

namespace velmora::testing {
namespace {

class DeliveryTest : public StaffWindowsTest {
protected:
    QDate Today() { return QDate::fromString(Admin(QStringLiteral("select dt.today()::text")), Qt::ISODate); }
    QString Stamp(const QString& cls, const QString& column) {
        return Admin(QStringLiteral("select ") + column + QStringLiteral("::text from dt.class where id = '") + cls +
                     u'\'');
    }
};

TEST_F(DeliveryTest, OnlyTheResponsibleTeacherDelivers) {
    LogInTeacher("group-teacher");
    const QString cls = Admin(QStringLiteral(
        "select min(c.clid) from dt.clgrp c join dt.class k on k.id = c.clid where position('TE00001;' in "
        "c.staffids) > 0 and k.state = 1"));
    const QString owner = Admin(QStringLiteral("select staffid from dt.class where id = '") + cls + u'\'');
    EXPECT_FALSE(DeliverGrades(session(), cls));
    EXPECT_EQ(messages, QStringList{OnlyDelivererText(owner)});
    EXPECT_FALSE(DeliverGrades(session(), QString()));
    EXPECT_EQ(messages.size(), 1) << "an empty class code ends silently";
    // His stamp changes nothing in the database either (the class row is
    // not his to update).
    try {
        ExecStamped(session(), DeliverySQL(2, cls), 1);
    } catch (const DbError&) {
    }
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt2")).isEmpty());
}

struct OtherTeacherCase {
    const char* name;
    const char* role;
};
// Test lists and failures name the case, not its bytes.
void PrintTo(const OtherTeacherCase& c, std::ostream* os) { *os << c.name; }

class OtherTeacherDeliveryTest : public DeliveryTest, public ::testing::WithParamInterface<OtherTeacherCase> {};

// Past the window's own check (the class changed hands while it was open,
// or any other road to the statement): the database refuses another
// teacher's stamp with the reason, and the window shows it instead of
// reporting a delivery that did not happen.
TEST_P(OtherTeacherDeliveryTest, TheDatabaseRefusesAnotherTeachersStampAndTheWindowSaysSo) {
    LogInTeacher(GetParam().role);
    // A class of TM00001 in grading, open for kind 2, of which TE00001
    // teaches a group.
    const QString cls = Admin(QStringLiteral(
        "select min(c.id) from dt.class c join dt.clgrp g on g.clid = c.id where c.staffid = 'TM00001' "
        "and c.state = 1 and c.isactive = '1' and c.dt2 is null and c.dt0 is null "
        "and position('TE00001;' in g.staffids) > 0"));
    ASSERT_FALSE(cls.isEmpty());
    AdminDo(QStringLiteral("update dt.class set dtdeg2 = dt.today() + 3 where id = '") + cls + u'\'');
    // Every grade given: the delivery asks only its own question.
    AdminDo(QStringLiteral("update dt.classd set deg2 = 7 where clid = '") + cls + u'\'');
    ASSERT_NE(me, QStringLiteral("TM00001"));

    TxParadoshBathmF window(session(), cls);
    window.show();
    window.ChoosePeriod();
    window.ChooseKindItem(1);
    ASSERT_TRUE(window.btnDeliver()->isEnabled());
    AnswerNextQuestion(true);
    window.DeliverClick();
    EXPECT_EQ(messages, QStringList{OnlyDelivererText(QStringLiteral("TM00001"))});
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt2")).isEmpty());

    // The bare update the row rules leave without a row changes nothing.
    ExecStatement(session(), DeliverySQL(2, cls), true);
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt2")).isEmpty());
}

// The check in the delivery block holds for the responsible teacher too: it
// passes only when the block itself stamped the kind.
TEST_F(DeliveryTest, TheDeliveryBlockIsRefusedUnlessItStampsTheKind) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    EXPECT_EQ(TxParadoshBathmF::DeliveryBlockSQL(2, cls),
              QStringLiteral("update CLASS set DT2=SYSDATE where ID='") + cls +
                  QStringLiteral("'; CLASS_DELIVERY_CHECK('") + cls + QStringLiteral("',2)"));
    // Delivered a while ago: the check alone, without a stamp of its own, fails.
    AdminDo(QStringLiteral("update dt.class set dt1 = now() - interval '1 hour' where id = '") + cls + u'\'');
    try {
        ExecStamped(session(), QStringLiteral("CLASS_DELIVERY_CHECK('") + cls + QStringLiteral("',1)"), 1);
        ADD_FAILURE() << "an old stamp passed the check";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Η παράδοση της βαθμολογίας δεν καταχωρήθηκε."));
    }
    // A stamp of the block itself passes.
    ExecStamped(session(), TxParadoshBathmF::DeliveryBlockSQL(2, cls), 1);
    EXPECT_FALSE(Stamp(cls, QStringLiteral("dt2")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Teachers, OtherTeacherDeliveryTest,
                         ::testing::Values(OtherTeacherCase{"AnotherResponsibleTeacher", "teacher-2"},
                                           OtherTeacherCase{"ATeacherOfAGroup", "group-teacher"}),
                         [](const ::testing::TestParamInfo<OtherTeacherCase>& info) { return info.param.name; });

TEST_F(DeliveryTest, DeliveringAKindStampsItAndTheDatabaseThenRefusesTheKind) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    // Every student graded: the delivery asks only its own question.
    AdminDo(QStringLiteral("update dt.classd set deg2 = 7.5 where clid = '") + cls + u'\'');
    TxParadoshBathmF window(session(), cls);
    window.show();
    EXPECT_TRUE(window.TopPanel()->isEnabled());
    EXPECT_FALSE(window.MiddlePanel()->isEnabled());
    EXPECT_FALSE(window.BottomPanel()->isEnabled());
    window.rbPeriod()->click();
    EXPECT_TRUE(window.MiddlePanel()->isEnabled());
    window.ChooseKindItem(1);
    EXPECT_EQ(window.ChosenKind(), 2);
    EXPECT_EQ(window.edDeadline()->text(), Today().addDays(14).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(window.edDelivered()->text().isEmpty());
    ASSERT_TRUE(window.btnDeliver()->isEnabled());
    AnswerNextQuestion(true);
    window.btnDeliver()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{DeliveryDoneText()});
    EXPECT_FALSE(Stamp(cls, QStringLiteral("dt2")).isEmpty());
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt1")).isEmpty());

    // Kind 2 is closed: grade changes and a second stamp are refused.
    const QString student =
        Admin(QStringLiteral("select min(stid) from dt.classd where clid = '") + cls + u'\'');
    EXPECT_THROW(ExecStatement(session(),
                               QStringLiteral("update CLASSD set DEG2=6 where CLID='") + cls +
                                   QStringLiteral("' and STID='") + student + u'\'',
                               true),
                 DbError);
    // (An hour earlier, so the second stamp cannot fall in the same second.)
    AdminDo(QStringLiteral("update dt.class set dt2 = dt2 - interval '1 hour' where id = '") + cls + u'\'');
    const QString first = Stamp(cls, QStringLiteral("dt2"));
    EXPECT_THROW(ExecStamped(session(), DeliverySQL(2, cls), 1), DbError);
    EXPECT_EQ(Stamp(cls, QStringLiteral("dt2")), first);

    // Opened again, the kind shows its delivery and cannot be delivered.
    messages.clear();
    TxParadoshBathmF again(session(), cls);
    again.show();
    again.ChoosePeriod();
    again.ChooseKindItem(1);
    EXPECT_FALSE(again.edDelivered()->text().isEmpty());
    EXPECT_FALSE(again.btnDeliver()->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

// Missing grades of the kind are shown in the statistics beside the window
// and asked about once more; declining leaves the kind undelivered.
TEST_F(DeliveryTest, MissingGradesAreAskedAboutBeforeTheDelivery) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    ASSERT_FALSE(cls.isEmpty());
    AdminDo(QStringLiteral("update dt.classd set deg2 = 7 where clid = '") + cls + u'\'');
    AdminDo(QStringLiteral("update dt.classd set deg2 = null where id = (select min(id) from dt.classd where clid = '") +
            cls + QStringLiteral("')"));
    const int students = Admin(QStringLiteral("select count(*) from dt.classd where clid = '") + cls + u'\'').toInt();
    ASSERT_GE(students, 1);
    TxParadoshBathmF window(session(), cls);
    window.show();
    window.ChoosePeriod();
    window.ChooseKindItem(1);
    ASSERT_TRUE(window.Statistics()->isVisible());
    EXPECT_EQ(window.Statistics()->Current().missing, 1);
    EXPECT_EQ(window.Statistics()->Current().given, students - 1);
    ASSERT_TRUE(window.btnDeliver()->isEnabled());
    QString asked;
    DriveNextModal([&asked](QDialog* dialog) {
        if (auto* message = qobject_cast<TzzErrorF*>(dialog)) asked = message->M1()->toPlainText();
        dialog->reject();
        return true;
    });
    window.btnDeliver()->click();
    EXPECT_EQ(asked, MissingGradesQuestionText(1, students));
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt2")).isEmpty()) << "declined, yet delivered";
}

TEST_F(DeliveryTest, PastTheDeadlineTheWindowClosesWithTheMessage) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    AdminDo(QStringLiteral("update dt.class set dtdeg3 = dt.today() - 1, dtdeg0 = null where id = '") + cls + u'\'');
    const QDate today = ServerDay(session(), true);
    for (const bool final : {false, true}) {
        messages.clear();
        TxParadoshBathmF window(session(), cls);
        window.show();
        if (final) {
            window.rbFinal()->click();
        } else {
            window.ChoosePeriod();
            window.ChooseKindItem(2);
        }
        EXPECT_EQ(messages, QStringList{DeliveryDeadlineText(today)}) << final;
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt3")).isEmpty());
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt0")).isEmpty());
    // The database refuses a stamp past the deadline as well.
    EXPECT_THROW(ExecStamped(session(), DeliverySQL(3, cls), 1), DbError);
    EXPECT_TRUE(Stamp(cls, QStringLiteral("dt3")).isEmpty());
}

TEST_F(DeliveryTest, ADeliveryFromMyClassesReloadsTheList) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    AdminDo(QStringLiteral("update dt.classd set deg1 = 6 where clid = '") + cls + u'\'');
    TxQV3GroupsF classes(session());
    classes.show();
    ASSERT_TRUE(classes.Classes()->Locate(QStringLiteral("ID"), cls));
    EXPECT_TRUE(CurrentText(*classes.Classes(), QStringLiteral("DT1")).isEmpty());
    DriveNextModal([](QDialog* dialog) {
        auto* window = qobject_cast<TxParadoshBathmF*>(dialog);
        if (window == nullptr) return false;
        window->ChoosePeriod();
        window->ChooseKindItem(0);
        AnswerNextQuestion(true);
        window->DeliverClick();
        return true;
    });
    classes.DeliveryClick();
    EXPECT_FALSE(Stamp(cls, QStringLiteral("dt1")).isEmpty());
    ASSERT_TRUE(classes.Classes()->Locate(QStringLiteral("ID"), cls));
    EXPECT_FALSE(CurrentText(*classes.Classes(), QStringLiteral("DT1")).isEmpty());
}

TEST_F(DeliveryTest, ScreenshotDeliveryWindow) {
    LogInTeacher("teacher");
    const QString cls = GradingClass(me, false);
    TxParadoshBathmF window(session(), cls);
    window.resize(800, 300);
    window.show();
    window.ChoosePeriod();
    window.ChooseKindItem(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SaveScreenshot(window, QStringLiteral("delivery"));
    EXPECT_TRUE(window.lblCaption()->text().startsWith(cls + QStringLiteral(" # ")));
    EXPECT_TRUE(window.rbPeriod()->isChecked());
    EXPECT_EQ(window.cbKind()->currentText(), QStringLiteral("Α' Εξεταστική"));
    EXPECT_GE(window.edDeadline()->width(), window.edDeadline()->fontMetrics().horizontalAdvance("00/00/0000"));
}

}  // namespace
}  // namespace velmora::testing
