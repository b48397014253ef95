#pragma once
// The mapped combo box TETwwDBCBox1. With mapping on, each item is a display
// text, a tab and a value: the box shows the text and answers the value.
// A box can name a master box (zMastCB) whose items it copies once, when
// its window has been built (Loaded).

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace velmora {

class TETwwDBCBox1 : public QComboBox {
    Q_OBJECT
public:
    explicit TETwwDBCBox1(QWidget* parent = nullptr);

    // Whether items are mapped "text<TAB>value" pairs.
    bool MapList() const { return mapList_; }
    void SetMapList(bool on);

    // The items as given ("text\tvalue" when mapped).
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    void AddItem(const QString& item);
    void ClearItems();

    // Mapped: the value of the selected item (empty when none); otherwise
    // the selected item's text.
    QString Value() const;
    // Mapped: selects the item with that value (none when no item has it);
    // otherwise the item with that text.
    void SetValue(const QString& value);
    // The display text of the item with a value; empty when none.
    QString DisplayTextOf(const QString& value) const;

    // Drop-down (editable) or drop-down list.
    bool IsDropDownList() const { return !isEditable(); }
    void SetDropDownList(bool on) { setEditable(!on); }

    TETwwDBCBox1* zMastCB() const { return master_; }
    void SetzMastCB(TETwwDBCBox1* master) { master_ = master; }
    // Copies from the master, in order: mapping, items, selected index,
    // style. Nothing without a master. Windows call it once their layout is
    // built.
    void Loaded();

    static QString DisplayPart(const QString& item);
    static QString ValuePart(const QString& item);

signals:
    // The user chose an item (not when the value is set by code).
    void valueChosen(const QString& value);

private:
    void Rebuild();

    QStringList items_;
    bool mapList_ = true;
    QPointer<TETwwDBCBox1> master_;
    bool settingByCode_ = false;
};

}  // namespace velmora
