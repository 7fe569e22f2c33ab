/*
 * Defines the TQGTFormFactory singleton through the singleton macro.
 */
#include "uQGTFormFactory.h"

QGT_DEFINE_SINGLETON(TQGTFormFactory, TSingleton)
