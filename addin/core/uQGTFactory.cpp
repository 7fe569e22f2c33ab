/*
 * Registers both factories as singletons; QGTFactory returns the registry's instance.
 */
#include "uQGTFactory.h"

QGT_DEFINE_SINGLETON(TQGTFactory, TSingleton)
QGT_DEFINE_SINGLETON(TQGTB3Factory, TQGTFactory)

TQGTFactory &QGTFactory() { return TQGTFactory::_Instance(); }
