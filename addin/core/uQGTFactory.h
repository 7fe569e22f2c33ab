// TQGTFactory: makes every IDE-facing and model object whose class differs
// between the two IDEs, so no call site names such a class. The C++Builder 3
// library substitutes TQGTB3Factory, which overrides the operations whose
// products differ there.
//
// The operations are added together with the classes they create (menu,
// notifier, login, projects, hooks, items, associations); each returns an
// object the caller owns.
#pragma once

#include "uSingleton.h"

class TQGTFactory : public TSingleton {
    QGT_SINGLETON(TQGTFactory, TSingleton)
};

class TQGTB3Factory : public TQGTFactory {
    QGT_SINGLETON(TQGTB3Factory, TQGTFactory)
};

TQGTFactory &QGTFactory();
