/*
 * Tests the keyboard handling of TF102Form through TestWindow, a subclass holding named edits, a
 * memo and a combo box, whose hook overrides log to actions. Datasets reach the window through
 * RegisterDataset, SetNavigationDataset or as QObject children, and each one records the calls the
 * window makes on it. Each test presses keys on a focused control and compares the recorded calls,
 * the logged actions, the focus and whether the window closed. Esc and F10 deal with a dataset in
 * edit mode first and close the window only when none is editing. Enter moves focus or runs the
 * lookup hook.
 */
#include <ostream>
#include "dialogs/f102_form.h"
#include "data/form_dataset.h"
#include "dialogs/message_window.h"
#include "util/errors.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::ClickButton;
using testing::PressKey;
using testing::WhenModalShows;

// A dataset of the test window: records what the window asked of it.
class RecordingDataset : public FormDataset {
public:
    // IsEditing reports this flag; Post and Cancel clear it.
    bool editing = false;
    bool postFails = false;
    QStringList calls;

    bool IsEditing() const override { return editing; }
    void Post() override {
        calls.append(QStringLiteral("Post"));
        // The throw comes before editing is cleared, so a refused Post leaves the record in edit
        // mode.
        if (postFails) throw ActionError(QStringLiteral("refused"));
        editing = false;
    }
    void Cancel() override {
        calls.append(QStringLiteral("Cancel"));
        editing = false;
    }
    void First() override { calls.append(QStringLiteral("First")); }
    void Prior() override { calls.append(QStringLiteral("Prior")); }
    void Next() override { calls.append(QStringLiteral("Next")); }
    void Last() override { calls.append(QStringLiteral("Last")); }
};

// The same as a child object of the window, as the data layer's datasets are.
class ChildDataset : public QObject, public RecordingDataset {
public:
    using QObject::QObject;
};

// Form under test with object names ED1 to ED3, M1, CB1 and ED4, created in that order, which is
// Qt's default tab order that Enter follows.
class TestWindow : public TF102Form {
public:
    TestWindow() {
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"ED1", "ED2", "ED3"}) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QString::fromLatin1(name));
            layout->addWidget(edit);
        }
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("M1"));
        layout->addWidget(memo);
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("CB1"));
        layout->addWidget(combo);
        last = new QLineEdit(this);
        last->setObjectName(QStringLiteral("ED4"));
        layout->addWidget(last);
    }
    // Looks an edit up by object name; it gives null for a name with no QLineEdit.
    QLineEdit* Edit(const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // The hooks only log their names, so tests can see which ones ran.
    void LookupHook() override { actions.append(QStringLiteral("Lookup")); }
    void DoF8() override { actions.append(QStringLiteral("F8")); }
    void DoF12() override { actions.append(QStringLiteral("F12")); }

    QPlainTextEdit* memo = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* last = nullptr;
    QStringList actions;
};

class KeyboardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TestWindow>();
        testing::ShowActive(window.get());
    }
    // The target is focused first, so keys that move focus start from it.
    void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        target->setFocus();
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }
    std::unique_ptr<TestWindow> window;
};

TEST_F(KeyboardWindow, EscAsksAboutAnEditedRecordThenCloses) {
    RecordingDataset ds;
    ds.editing = true;
    window->RegisterDataset(&ds);
    QString question;
    WhenModalShows([&](QWidget* m) {
        question = m->findChild<QPlainTextEdit*>()->toPlainText();
        ClickButton(m, QStringLiteral("OKBtn"));
    });
    // The question appears in the message window. OK cancels the edit but leaves the window open.
    Key(window->Edit("ED1"), Qt::Key_Escape);
    EXPECT_EQ(question, QStringLiteral("Προσοχή υπάρχουν στοιχεία που δεν έχουν καταχωρηθεί!. Συνέχεια?"));
    EXPECT_EQ(ds.calls, QStringList{QStringLiteral("Cancel")});
    EXPECT_TRUE(window->isVisible());

    // With nothing in edit mode, the second Esc closes the dialog as Rejected.
    Key(window->Edit("ED1"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(KeyboardWindow, EscAnsweredNoKeepsTheEdit) {
    RecordingDataset ds;
    ds.editing = true;
    window->RegisterDataset(&ds);
    WhenModalShows([](QWidget* m) { ClickButton(m, QStringLiteral("CancelBtn")); });
    Key(window->Edit("ED2"), Qt::Key_Escape);
    // Answering Cancel touches no dataset and keeps it in edit mode.
    EXPECT_TRUE(ds.calls.isEmpty());
    EXPECT_TRUE(ds.editing);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KeyboardWindow, OnlyTheFirstEditedDatasetInCreationOrderIsTouched) {
    RecordingDataset browsing, editedFirst, editedSecond;
    editedFirst.editing = editedSecond.editing = true;
    window->RegisterDataset(&browsing);
    window->RegisterDataset(&editedFirst);
    window->RegisterDataset(&editedSecond);
    // Registration order decides: only the first editing dataset is posted, the second is left
    // alone, and the window stays open because something was posted.
    Key(window->Edit("ED1"), Qt::Key_F10);
    EXPECT_TRUE(browsing.calls.isEmpty());
    EXPECT_EQ(editedFirst.calls, QStringList{QStringLiteral("Post")});
    EXPECT_TRUE(editedSecond.calls.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KeyboardWindow, F10PostsAnEditedRecordThenClosesWithOk) {
    RecordingDataset ds;
    ds.editing = true;
    window->RegisterDataset(&ds);
    Key(window->Edit("ED1"), Qt::Key_F10);
    EXPECT_EQ(ds.calls, QStringList{QStringLiteral("Post")});
    EXPECT_TRUE(window->isVisible());
    // Nothing is editing now, so F10 closes the window with Accepted.
    Key(window->Edit("ED1"), Qt::Key_F10);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(KeyboardWindow, RefusedPostIsReportedAndTheWindowStays) {
    RecordingDataset ds;
    ds.editing = true;
    ds.postFails = true;
    window->RegisterDataset(&ds);
    QString shown;
    WhenModalShows([&](QWidget* m) {
        shown = m->findChild<QPlainTextEdit*>()->toPlainText();
        // The Post error's text is shown in the message window, and Escape closes that window.
        PressKey(m, Qt::Key_Escape);
    });
    Key(window->Edit("ED1"), Qt::Key_F10);
    EXPECT_EQ(shown, QStringLiteral("refused"));
    EXPECT_TRUE(ds.editing);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KeyboardWindow, EnterMovesFromEditsButBreaksLinesInMemos) {
    Key(window->Edit("ED1"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit("ED2"));
    // Keypad Enter arrives with KeypadModifier and moves focus just like Return.
    Key(window->Edit("ED2"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit("ED3"));

    window->memo->setFocus();
    QTest::keyClicks(window->memo, QStringLiteral("a"));
    // In the memo, Return inserts a line break and focus stays.
    QTest::keyClick(window->memo, Qt::Key_Return);
    QTest::keyClicks(window->memo, QStringLiteral("b"));
    EXPECT_EQ(window->memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), window->memo);
}

TEST_F(KeyboardWindow, ControlsTaggedToKeepEnterAreLeftAlone) {
    QLineEdit* edit = window->Edit("ED1");
    // kKeepEnterTag in the tag property exempts a control: Return reaches it, firing returnPressed
    // once, and focus stays on it.
    edit->setProperty("tag", kKeepEnterTag);
    int returns = 0;
    QObject::connect(edit, &QLineEdit::returnPressed, [&] { ++returns; });
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

// One Enter press: the list given to SetLookupControls, the control to focus, text for an edit,
// and whether the lookup hook must run.
struct LookupCase {
    const char* name;
    const char* lookupNames;
    const char* control;  // object name of the focused control
    const char* text;     // for an edit
    bool runsLookup;
};
// Failures name the case, not its bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name << " (focus " << c.control << ", lookups \"" << c.lookupNames << "\")";
}

class LookupControls : public KeyboardWindow, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupControls, EnterRunsTheLookupOrMovesOn) {
    const LookupCase c = GetParam();
    window->SetLookupControls(QString::fromLatin1(c.lookupNames));
    auto* control = window->findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(control, nullptr);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(QString::fromLatin1(c.text));
    Key(control, Qt::Key_Return);
    EXPECT_EQ(window->actions, c.runsLookup ? QStringList{QStringLiteral("Lookup")} : QStringList{});
    // A lookup keeps focus on the control; otherwise Enter moves focus on.
    if (c.runsLookup)
        EXPECT_EQ(QApplication::focusWidget(), control);
    else
        EXPECT_NE(QApplication::focusWidget(), control);
}

// Names are split on ';', trimmed and compared without case, so "ed2 " matches ED2. An edit runs
// the lookup only when it has text, while the combo runs it with none.
INSTANTIATE_TEST_SUITE_P(Cases, LookupControls,
                         ::testing::Values(LookupCase{"FilledLookupEdit", "ED1", "ED1", "12", true},
                                           LookupCase{"EmptyLookupEdit", "ED1", "ED1", "", false},
                                           LookupCase{"NamesCompareWithoutCase", "xx;ed2 ; ED3", "ED2", "7", true},
                                           LookupCase{"EditNotInTheList", "ED1;ED3", "ED2", "7", false},
                                           LookupCase{"NonEditLookupControl", "CB1", "CB1", "", true}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardWindow, FunctionKeysRunTheirOperations) {
    QLineEdit* edit = window->Edit("ED2");
    // F7 runs the lookup hook, and F8 and F12 run their own hooks.
    for (int key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F12}) Key(edit, key);
    EXPECT_EQ(window->actions, (QStringList{"Lookup", "F8", "F12"}));
    // Shift+F7 adds no action, so F7 acts only without the modifier.
    Key(edit, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(window->actions.size(), 3);
}

TEST_F(KeyboardWindow, CtrlPagingKeysMoveTheNavigationDataset) {
    QLineEdit* edit = window->Edit("ED1");
    Key(edit, Qt::Key_PageDown, Qt::ControlModifier);  // no navigation dataset: nothing
    EXPECT_TRUE(window->isVisible());

    RecordingDataset ds;
    window->SetNavigationDataset(&ds);
    const std::pair<int, const char*> cases[] = {
        {Qt::Key_PageUp, "Prior"}, {Qt::Key_PageDown, "Next"}, {Qt::Key_Home, "First"}, {Qt::Key_End, "Last"}};
    QStringList expected;
    for (const auto& [key, call] : cases) {
        Key(edit, key, Qt::ControlModifier);
        expected.append(QString::fromLatin1(call));
    }
    EXPECT_EQ(ds.calls, expected);
    // Adding Shift to Ctrl makes the paging keys do nothing.
    Key(edit, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ds.calls, expected);
}

TEST_F(KeyboardWindow, ControlsAddedAfterShowingAreWatchedToo) {
    // This control is added after the window was shown, yet Enter on it still runs the lookup.
    auto* late = new QLineEdit(window.get());
    window->layout()->addWidget(late);
    late->show();
    late->setObjectName(QStringLiteral("LATE"));
    window->SetLookupControls(QStringLiteral("LATE"));
    late->setText(QStringLiteral("x"));
    Key(late, Qt::Key_Return);
    EXPECT_EQ(window->actions, QStringList{QStringLiteral("Lookup")});
}

TEST(KeyboardWindowDatasets, ChildDatasetsAreFoundInCreationOrderWhenShown) {
    TestWindow window;
    auto* first = new ChildDataset(&window);
    auto* second = new ChildDataset(&window);
    auto* gone = new ChildDataset(&window);
    RecordingDataset registered;
    window.RegisterDataset(&registered);
    testing::ShowActive(&window);
    // Registered datasets come first, then child datasets in creation order.
    EXPECT_EQ(window.Datasets(), (QList<FormDataset*>{&registered, first, second, gone}));
    delete gone;
    // Deleting a child drops it from the list.
    EXPECT_EQ(window.Datasets(), (QList<FormDataset*>{&registered, first, second}));

    second->editing = true;
    window.findChild<QLineEdit*>(QStringLiteral("ED1"))->setFocus();
    QTest::keyClick(window.findChild<QLineEdit*>(QStringLiteral("ED1")), Qt::Key_F10);
    // F10 posts second because it is the only child editing; first is left untouched.
    EXPECT_EQ(second->calls, QStringList{QStringLiteral("Post")});
    EXPECT_TRUE(first->calls.isEmpty());
}

}  // namespace
}  // namespace velmora
