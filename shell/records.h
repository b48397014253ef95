#pragma once
// The hidden shared data module of the program: it holds the master combo
// boxes of the shared lookup lists, which the combo boxes of other windows
// copy (TETwwDBCBox1::SetzMastCB, then Loaded). The department and student
// records and the domain's start-up live in domain/records.h.

#include <QString>
#include <QWidget>

#include <map>

namespace velmora {

class ClientSession;
class Session;
class TETwwDBCBox1;

// Its lookup lists live in the session and count as not loaded when it is
// made; the fixed lists are in their boxes at once. The window is never
// shown.
class TDMALLF : public QWidget {
    Q_OBJECT
public:
    explicit TDMALLF(Session& session, QWidget* parent = nullptr);

    // The master box of a shared list ("dbc_DEPT1", ...); null for a name
    // that is not one of them.
    TETwwDBCBox1* MasterBox(const QString& name) const;
    // Fills the server lists once a run (the session's lists) and puts every
    // list into its master box; the entry operations of the windows that
    // copy them call it.
    void LoadLookupLists();

private:
    void FillBoxes();

    Session& session_;
    std::map<QString, TETwwDBCBox1*> boxes_;
};

// The session's module; made when it does not exist yet (the program entry
// does this first).
TDMALLF* CreateDMALLF(ClientSession& session);

}  // namespace velmora
