/*
 * Checks a combo box whose items, with mapping on, are a shown text and a value joined by a tab:
 * it shows the texts and answers the values. With mapping off, items stay whole and the value is
 * the text itself. A master set through SetzMastCB is copied once, when Loaded runs, and only a
 * choice made by the user sends valueChosen.
 */
#include "controls/mapped_combo.h"
#include "../dialogs/widget_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

const QStringList kKinds = {QStringLiteral("Μάθημα\t1"), QStringLiteral("Τμήμα\t2"),
                            QStringLiteral("Εκπαιδ.Προσωπικό\t3"), QStringLiteral("Σπουδαστές\t4"),
                            QStringLiteral("Προσωπικό ΤΕΙ\t5")};

TEST(MappedCombo, ShowsTextsAndAnswersValues) {
    TETwwDBCBox1 box;
    box.SetItems(kKinds);
    EXPECT_EQ(box.count(), 5);
    EXPECT_EQ(box.itemText(1), QStringLiteral("Τμήμα"));
    box.SetValue(QStringLiteral("4"));
    EXPECT_EQ(box.currentText(), QStringLiteral("Σπουδαστές"));
    EXPECT_EQ(box.Value(), QStringLiteral("4"));
    // An unknown value clears the choice to index -1, and both Value and DisplayTextOf then answer
    // empty.
    box.SetValue(QStringLiteral("9"));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.Value(), QString());
    EXPECT_EQ(box.DisplayTextOf(QStringLiteral("1")), QStringLiteral("Μάθημα"));
    EXPECT_EQ(box.DisplayTextOf(QStringLiteral("7")), QString());
}

TEST(MappedCombo, WithoutMappingItemsArePlainTexts) {
    TETwwDBCBox1 box;
    box.SetMapList(false);
    box.SetItems({QStringLiteral("Α"), QStringLiteral("Β")});
    box.setCurrentIndex(1);
    EXPECT_EQ(box.Value(), QStringLiteral("Β"));
    box.SetMapList(true);
    box.SetItems(kKinds);
    // Turning mapping off after mapped items were set shows them whole again, tab and value
    // included.
    box.SetMapList(false);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Μάθημα\t1"));
}

TEST(MappedCombo, CopiesMappingItemsIndexAndStyleFromItsMaster) {
    TETwwDBCBox1 master;
    master.SetItems(kKinds);
    master.setCurrentIndex(2);
    master.SetDropDownList(false);

    TETwwDBCBox1 box;
    box.SetMapList(false);
    box.SetzMastCB(&master);
    // The copy happens at Loaded, not at SetzMastCB, and brings the mapping flag, items, index and
    // drop-down style along.
    box.Loaded();
    EXPECT_TRUE(box.MapList());
    EXPECT_EQ(box.Items(), kKinds);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.Value(), QStringLiteral("3"));
    EXPECT_FALSE(box.IsDropDownList());

    // Taken once: later changes of the master do not reach the copy.
    master.SetItems({QStringLiteral("Άλλο\t9")});
    EXPECT_EQ(box.count(), 5);
}

TEST(MappedCombo, EmptyMasterGivesAnEmptyBoxAndNoMasterChangesNothing) {
    TETwwDBCBox1 master;
    TETwwDBCBox1 box;
    box.SetItems(kKinds);
    box.Loaded();  // no master
    EXPECT_EQ(box.count(), 5);
    box.SetzMastCB(&master);
    // An empty master still replaces the items, leaving nothing chosen.
    box.Loaded();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.Value(), QString());
}

TEST(MappedCombo, ChoosingAnItemReportsItsValue) {
    TETwwDBCBox1 box;
    box.SetItems(kKinds);
    QStringList chosen;
    QObject::connect(&box, &TETwwDBCBox1::valueChosen, [&](const QString& v) { chosen.append(v); });
    box.SetValue(QStringLiteral("2"));  // by code: not reported
    testing::ShowActive(&box);
    // Down moves from index 1 to 2, whose value is 3, and that single user change is the only one
    // reported.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.Value(), QStringLiteral("3"));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("3")});
}

}  // namespace
}  // namespace velmora
