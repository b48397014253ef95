#pragma once
// The hidden shared data module of the program. The department and student
// records and the domain's start-up live in domain/records.h.

#include <QObject>

namespace velmora {

// Its lookup lists live in the data library and count as not loaded when it
// is made.
class TDMALLF : public QObject {
    Q_OBJECT
public:
    explicit TDMALLF(QObject* parent = nullptr);
};

// Null before it is made.
TDMALLF* DMALLF();
// Makes it when it does not exist yet (the program entry does this first).
TDMALLF* CreateDMALLF();

}  // namespace velmora
