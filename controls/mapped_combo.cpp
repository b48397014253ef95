/*
 * Holds items as strings that may carry a tab: with mapList_ on, the combo shows the part before
 * it and keeps the part after as item data, otherwise the whole string is both. Value, SetValue
 * and DisplayTextOf work on that data. settingByCode_ is raised around changes made in code, so
 * the activated handler emits valueChosen only outside them.
 */
#include "controls/mapped_combo.h"

namespace velmora {

TETwwDBCBox1::TETwwDBCBox1(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!settingByCode_) emit valueChosen(Value());
    });
}

// "Yes\tY" displays Yes with value Y; an item without a tab is both.
QString TETwwDBCBox1::DisplayPart(const QString& item) {
    const qsizetype tab = item.indexOf(QLatin1Char('\t'));
    return tab < 0 ? item : item.left(tab);
}

QString TETwwDBCBox1::ValuePart(const QString& item) {
    const qsizetype tab = item.indexOf(QLatin1Char('\t'));
    return tab < 0 ? item : item.mid(tab + 1);
}

void TETwwDBCBox1::SetMapList(bool on) {
    mapList_ = on;
    Rebuild();
}

void TETwwDBCBox1::SetItems(const QStringList& items) {
    items_ = items;
    Rebuild();
}

void TETwwDBCBox1::AddItem(const QString& item) {
    items_.append(item);
    addItem(mapList_ ? DisplayPart(item) : item, mapList_ ? ValuePart(item) : item);
}

void TETwwDBCBox1::ClearItems() {
    items_.clear();
    Rebuild();
}

// Keeps the old index while it is below the new count, else selects nothing.
void TETwwDBCBox1::Rebuild() {
    const int index = currentIndex();
    settingByCode_ = true;
    clear();
    for (const QString& item : items_) addItem(mapList_ ? DisplayPart(item) : item, mapList_ ? ValuePart(item) : item);
    setCurrentIndex(index < count() ? index : -1);
    settingByCode_ = false;
}

QString TETwwDBCBox1::Value() const {
    const int i = currentIndex();
    // With nothing selected only an editable unmapped box returns its typed text.
    if (i < 0) return isEditable() && !mapList_ ? currentText() : QString();
    return itemData(i).toString();
}

void TETwwDBCBox1::SetValue(const QString& value) {
    settingByCode_ = true;
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == value) {
            found = i;
            break;
        }
    setCurrentIndex(found);
    if (found < 0 && isEditable() && !mapList_) setEditText(value);
    settingByCode_ = false;
}

QString TETwwDBCBox1::DisplayTextOf(const QString& value) const {
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString() == value) return itemText(i);
    return {};
}

// Copies mapping, items, index and list mode from master_.
void TETwwDBCBox1::Loaded() {
    if (!master_) return;
    mapList_ = master_->MapList();
    items_ = master_->Items();
    Rebuild();
    settingByCode_ = true;
    setCurrentIndex(master_->currentIndex() < count() ? master_->currentIndex() : -1);
    settingByCode_ = false;
    SetDropDownList(master_->IsDropDownList());
}

}  // namespace velmora
